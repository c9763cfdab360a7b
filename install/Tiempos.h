#pragma once

#include <array>
#include <chrono>

// Where an install's time goes, step by step, so that the cost of each
// guarantee can be seen (the install benchmark prints it). Nothing is
// measured unless a Medicion is alive on the install's thread; otherwise a
// Tramo costs one thread-local read.
namespace tiempos
{
    enum class Paso
    {
        traer,          // the package fetched (or found where it lies)
        suma,           // its checksum computed and compared
        desempaque,     // its entries written to disk
        sincronizacion, // waiting for unpacked files and folders to reach the disk
        preparacion,    // each bundle staged beside its destination
        cambio,         // the journal written and the bundles swapped
        limpieza,       // old bundles, the journal, downloads and work folders removed
        otro,           // anything between the steps above
    };

    inline constexpr int numeroPasos = (int) Paso::otro + 1;

    // Wall-clock seconds per step on the measured thread, every moment counted
    // once: a step begun inside another (the sync at the end of unpacking)
    // pauses the outer one, and time outside every step is otro. So the steps
    // add up to the whole.
    struct Tiempos
    {
        std::array<double, numeroPasos> segundos {};

        double de (Paso p) const { return segundos[(size_t) p]; }
        double total() const;
    };

    // While it lives, the steps run on this thread are added to destino.
    // One at a time per thread.
    class Medicion
    {
    public:
        explicit Medicion (Tiempos& destino);
        ~Medicion();

        Medicion (const Medicion&) = delete;
        Medicion& operator= (const Medicion&) = delete;
    };

    // One step, from its construction to the end of its scope.
    class Tramo
    {
    public:
        explicit Tramo (Paso paso);
        ~Tramo();

        Tramo (const Tramo&) = delete;
        Tramo& operator= (const Tramo&) = delete;

    private:
        bool activo = false;
        Paso anterior = Paso::otro;
    };

    // The English name of a step, as the benchmark prints it.
    const char* nombre (Paso paso);
}
