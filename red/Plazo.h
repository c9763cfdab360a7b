#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Time limits of one transfer, so that a server that sends slowly, or sends
// nothing while keeping the connection open, cannot hold a job for as long as
// it likes.
namespace red
{
    struct Limites
    {
        // Fails when fewer than minimoEnVentana bytes arrived during the last
        // ventanaMs (about 550 bytes a second by default).
        int ventanaMs = 30000;
        juce::int64 minimoEnVentana = 16 * 1024;

        // Fails when the average over a window of ventanaPisoMs stays under
        // pisoBytesPorSegundo, judged as each window ends (the first verdict
        // once the first window is over): a connection that trickles steadily
        // enough for the rule above, yet would take days over a package.
        // 0: no floor.
        juce::int64 pisoBytesPorSegundo = 0;
        int ventanaPisoMs = 60000;

        // Fails when the whole transfer, connection included, takes longer. 0: no limit.
        juce::int64 plazoTotalMs = 0;

        // A download to disk fails when the server announces or sends more
        // bytes than this, having written at most this many. 0: no limit.
        juce::int64 bytesMaximos = 0;
    };

    // The catalogue and the pictures of a check: small, so two minutes each.
    Limites limitesComprobacion();

    // The largest package taken when the catalogue does not give its size.
    inline constexpr juce::int64 tamanoMaximoPaquete = (juce::int64) 16 << 30;

    // A package of the size the catalogue gives (0 when unknown): ten minutes
    // plus the time it takes at 16 KiB a second, a floor of pisoPaquete over
    // each minute, and no byte more than that size (else tamanoMaximoPaquete).
    Limites limitesPaquete (juce::int64 bytes);

    // A package's speed floor: a gigabyte in under five hours.
    inline constexpr juce::int64 pisoPaquete = 64 * 1024;

    // A stream whose reads end once a limit is passed. Reads are taken in
    // pieces, small while data is slow, so that a slow server is noticed
    // between two of them. The whole transfer's deadline also ends a read
    // that is blocked when it passes: the pieces of a fast transfer are large,
    // and a server that then slows to a trickle could hold one for hours.
    class FlujoConPlazo final : public juce::InputStream
    {
    public:
        FlujoConPlazo (std::unique_ptr<juce::InputStream> interior, const Limites& limites, double inicioMs);
        ~FlujoConPlazo() override;

        juce::int64 getTotalLength() override { return interior->getTotalLength(); }
        bool isExhausted() override { return vencido || interior->isExhausted(); }
        juce::int64 getPosition() override { return interior->getPosition(); }
        bool setPosition (juce::int64) override { return false; }
        int read (void* destino, int bytes) override;

        // True once a limit was passed: the transfer is then a failed connection.
        std::atomic<bool> vencido { false };

        // The limit passed was the speed floor.
        std::atomic<bool> lento { false };

    private:
        bool dentroDePlazo();
        void vigilar (juce::WebInputStream* web, double finMs);

        std::mutex candado;
        std::condition_variable aviso;
        bool cerrando = false;
        std::thread vigia;

        std::unique_ptr<juce::InputStream> interior;
        Limites limites;
        double inicio, inicioVentana, inicioPiso;
        juce::int64 leidos = 0, leidosAlEmpezarVentana = 0, leidosAlEmpezarPiso = 0;
        int pieza = 1024; // bytes asked of the stream at a time; see read()
    };
}
