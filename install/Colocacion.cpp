#include "install/Colocacion.h"

bool colocarGestor()
{
    // Self-placement arrives with the self-update; until then every start carries on.
    return false;
}
