/*
 * Splits one thread's wall-clock time among the steps of an install. A thread-local record holds
 * the table to fill, the running step and its start; a Medicion attaches the table, and nested
 * Tramo objects switch steps and restore the outer one as they close.
 */
#include "install/Tiempos.h"

namespace tiempos
{
    namespace
    {
        using Reloj = std::chrono::steady_clock;

        struct Estado
        {
            // Not owned, so the table must outlive its Medicion; null means nothing is measured.
            Tiempos* destino = nullptr;
            Paso actual = Paso::otro;
            Reloj::time_point desde;

            // What passed since the last change goes to the step that ran.
            void cambiarA (Paso siguiente)
            {
                const auto ahora = Reloj::now();
                // With traer begun at 0 s, suma open from 2 s to 5 s and traer closed at 6 s,
                // traer gets 2 + 1 and suma 3.
                destino->segundos[(size_t) actual] += std::chrono::duration<double> (ahora - desde).count();
                actual = siguiente;
                desde = ahora;
            }
        };

        thread_local Estado estado;
    }

    double Tiempos::total() const
    {
        double t = 0;

        for (const auto s : segundos)
            t += s;

        return t;
    }

    Medicion::Medicion (Tiempos& destino)
    {
        estado = { &destino, Paso::otro, Reloj::now() };
    }

    Medicion::~Medicion()
    {
        // The last stretch is added before destino is cleared, since cambiarA writes through it.
        estado.cambiarA (Paso::otro);
        estado.destino = nullptr;
    }

    Tramo::Tramo (Paso paso)
    {
        if (estado.destino == nullptr)
            return;

        activo = true;
        anterior = estado.actual;
        estado.cambiarA (paso);
    }

    Tramo::~Tramo()
    {
        if (activo && estado.destino != nullptr)
            estado.cambiarA (anterior);
    }

    const char* nombre (Paso paso)
    {
        switch (paso)
        {
            case Paso::traer: return "fetch";
            case Paso::suma: return "checksum";
            case Paso::desempaque: return "unpack";
            case Paso::sincronizacion: return "sync";
            case Paso::preparacion: return "stage";
            case Paso::cambio: return "swap";
            case Paso::limpieza: return "clean-up";
            case Paso::otro: break;
        }

        return "other";
    }
}
