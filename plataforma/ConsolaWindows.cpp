#include "plataforma/Windows.h"

#include "plataforma/Consola.h"
#include <cstdio>

namespace plataforma
{
    namespace
    {
        // A handle the caller gave (a pipe, a file, a console): kept as it is.
        bool dado (DWORD cual)
        {
            const auto h = GetStdHandle (cual);
            return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType (h) != FILE_TYPE_UNKNOWN;
        }
    }

    void unirseAConsolaDelPadre()
    {
        const bool salida = dado (STD_OUTPUT_HANDLE);
        const bool error = dado (STD_ERROR_HANDLE);

        if ((salida && error) || ! AttachConsole (ATTACH_PARENT_PROCESS))
            return;

        FILE* f = nullptr;

        if (! salida)
            freopen_s (&f, "CONOUT$", "w", stdout);

        if (! error)
            freopen_s (&f, "CONOUT$", "w", stderr);
    }
}
