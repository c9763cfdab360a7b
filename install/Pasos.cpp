/*
 * Keeps one process-wide hook for paso to call.
 */
#include "install/Pasos.h"
#include <atomic>

namespace pasos
{
    namespace
    {
        std::atomic<Gancho> gancho { nullptr };
    }

    void ponerGancho (Gancho g) noexcept
    {
        gancho = g;
    }

    void paso (const char* nombre) noexcept
    {
        // Loaded once, so test and call see the same pointer.
        if (auto g = gancho.load())
            g (nombre);
    }
}
