/*
 * Gives shared callers a call that has no effect on Linux.
 */
#include "plataforma/Consola.h"

namespace plataforma
{
    void unirseAConsolaDelPadre() {}
}
