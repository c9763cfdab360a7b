#include "red/Plazo.h"

namespace red
{
    namespace
    {
        // Pieces start small, so that a slow server is noticed between two of
        // them (at curl's floor of 100 B/s, 1 KiB is about ten seconds), and
        // grow while each one takes well under a second: JUCE's stream moves
        // what is left of its buffer down after every read, and one turn of
        // curl can leave a megabyte or more there, so small reads of a fast
        // transfer cost a copy of that buffer each, and that copy, not the
        // network, can be what makes a small read take tens of milliseconds.
        constexpr int piezaMinima = 1024;
        constexpr int piezaMaxima = 1 << 20;
        constexpr double rapidaMs = 200, lentaMs = 1000;
        constexpr double rafagaMs = 250; // a read returns at least this often while data flows
        double ahora() { return juce::Time::getMillisecondCounterHiRes(); }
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
        l.plazoTotalMs = 600000 + juce::jmax ((juce::int64) 0, bytes) / 16; // 16 KiB/s is 16 bytes a millisecond
        l.bytesMaximos = bytes > 0 ? bytes : tamanoMaximoPaquete;
        l.pisoBytesPorSegundo = pisoPaquete;
        return l;
    }

    FlujoConPlazo::FlujoConPlazo (std::unique_ptr<juce::InputStream> i, const Limites& l, double inicioMs)
        : interior (std::move (i)), limites (l), inicio (inicioMs), inicioVentana (ahora()), inicioPiso (inicioVentana)
    {
        if (auto* web = dynamic_cast<juce::WebInputStream*> (interior.get()); web != nullptr && limites.plazoTotalMs > 0)
            vigia = std::thread ([this, web] { vigilar (web, inicio + (double) limites.plazoTotalMs); });
    }

    FlujoConPlazo::~FlujoConPlazo()
    {
        {
            const std::lock_guard<std::mutex> l (candado);
            cerrando = true;
        }

        aviso.notify_all();

        if (vigia.joinable())
            vigia.join();
    }

    void FlujoConPlazo::vigilar (juce::WebInputStream* web, double finMs)
    {
        const auto resto = std::chrono::duration<double, std::milli> (juce::jmax (0.0, finMs - ahora()));
        std::unique_lock<std::mutex> l (candado);

        if (aviso.wait_for (l, resto, [this] { return cerrando; }))
            return;

        vencido = true;
        web->cancel();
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

        // The average over the time that really passed: a read may end well
        // after its window did.
        if (const auto transcurrido = t - inicioPiso; limites.pisoBytesPorSegundo > 0 && transcurrido >= limites.ventanaPisoMs)
        {
            if ((double) (leidos - leidosAlEmpezarPiso) * 1000.0 < (double) limites.pisoBytesPorSegundo * transcurrido)
            {
                lento = true;
                return false;
            }

            inicioPiso = t;
            leidosAlEmpezarPiso = leidos;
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

            const auto antes = ahora();
            const auto n = interior->read (static_cast<char*> (destino) + total, juce::jmin (pieza, bytes - total));
            const auto duracion = ahora() - antes;

            if (n <= 0)
                break;

            if (duracion < rapidaMs)
                pieza = juce::jmin (pieza * 2, piezaMaxima);
            else if (duracion > lentaMs)
                pieza = juce::jmax (pieza / 2, piezaMinima);

            total += n;
            leidos += n;

            if (interior->isExhausted() || ahora() - empiezo >= rafagaMs)
                break;
        }

        return total;
    }
}
