#include "red/Plazo.h"

namespace red
{
    namespace
    {
        constexpr int pieza = 1024;          // at curl's floor of 100 B/s, about ten seconds
        constexpr double rafagaMs = 250;     // a read returns at least this often while data flows
        double ahora()                       { return juce::Time::getMillisecondCounterHiRes(); }
    }

    Limites limitesComprobacion()
    {
        Limites l;
        l.plazoTotalMs = 120000;
        return l;
    }

    Limites limitesPaquete (juce::int64 bytes)
    {
        Limites l;
        l.plazoTotalMs = 600000 + juce::jmax ((juce::int64) 0, bytes) / 16;   // 16 KiB/s is 16 bytes a millisecond
        return l;
    }

    FlujoConPlazo::FlujoConPlazo (std::unique_ptr<juce::InputStream> i, const Limites& l, double inicioMs)
        : interior (std::move (i)), limites (l), inicio (inicioMs), inicioVentana (ahora())
    {
    }

    bool FlujoConPlazo::dentroDePlazo()
    {
        const auto t = ahora();

        if (limites.plazoTotalMs > 0 && t - inicio > (double) limites.plazoTotalMs)
            return false;

        if (t - inicioVentana >= limites.ventanaMs)
        {
            if (leidos - leidosAlEmpezarVentana < limites.minimoEnVentana)
                return false;

            inicioVentana = t;
            leidosAlEmpezarVentana = leidos;
        }

        return true;
    }

    int FlujoConPlazo::read (void* destino, int bytes)
    {
        const auto empiezo = ahora();
        int total = 0;

        while (total < bytes)
        {
            if (! dentroDePlazo())
            {
                vencido = true;
                break;
            }

            const auto n = interior->read (static_cast<char*> (destino) + total, juce::jmin (pieza, bytes - total));

            if (n <= 0)
                break;

            total += n;
            leidos += n;

            if (interior->isExhausted() || ahora() - empiezo >= rafagaMs)
                break;
        }

        return total;
    }
}
