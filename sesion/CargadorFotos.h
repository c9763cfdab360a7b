#pragma once

#include "gestor/LecturaImagen.h"
#include "red/Red.h"
#include "sesion/FuenteFotos.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

// Fetches pictures into the cache and decodes them for the cards, on a few
// threads of its own, so that neither the message thread nor the window's
// worker ever waits on a picture. The fetchers only fetch (a picture is
// judged by its header); one thread decodes, each picture once, at the size
// its card draws. Results reach the asker only as a posted callback.
class CargadorFotos : public FuenteFotos
{
public:
    // numeroHilos: one decodes, the others fetch (at least one). Eight
    // transfers at once: JUCE's HTTP stream waits 100 ms before each one
    // sends a byte, so many small pictures need several in flight.
    // milisegundosCPU: the processor time one picture may take to decode.
    explicit CargadorFotos (int numeroHilos = 9, int milisegundosCPU = gestor::milisegundosCPUImagen);
    ~CargadorFotos() override;

    // Message thread. Queues a picture; fetched first when missing; scaled
    // to cover ancho x alto pixels, never enlarged.
    void pedir (const void* clave, const juce::String& imagen, int ancho, int alto,
                std::function<void (const juce::Image&)> entregar) override;

    // Message thread. Drops clave's requests that have not started.
    void olvidar (const void* clave) override;

    // Message thread. A new check: failed addresses may be tried again, and
    // these are fetched into the cache in the background, after the cards' own.
    // catalogoLocal: the catalogue came from a local file (file addresses allowed).
    void nuevaRonda (const juce::StringArray& imagenes, bool catalogoLocal);

    // Any thread. Ends every thread, aborting their transfers and the
    // decode under way; waits for them. False when one had to be killed.
    bool parar();

    // The picture scaled down to cover ancho x alto with its proportions kept;
    // as it is when it is no larger than that. Pure; any thread.
    static juce::Image aTamano (const juce::Image& foto, int ancho, int alto);

    // Pictures decoded from their cache file (not from what the cache kept
    // of an earlier decode), and decodes begun.
    std::atomic<int> decodificadas { 0 }, empezadas { 0 };

private:
    struct Pedido
    {
        const void* clave = nullptr; // compared only, never dereferenced
        juce::String imagen;
        int ancho = 0, alto = 0;
        std::function<void (const juce::Image&)> entregar;
    };

    struct Hilo : public juce::Thread
    {
        Hilo (CargadorFotos& c) : juce::Thread ("fotos"), cargador (c) {}
        void run() override;

        CargadorFotos& cargador;
        red::Cancelacion cancelacion;
    };

    void trabajar (Hilo& hilo);
    static void entregar (const Pedido& p, const juce::Image& foto);

    // Fetches imagen into the cache unless it is there or failed this round.
    // Called with the lock held and no other thread on the same address (one
    // transfer per address); the lock is released during the transfer.
    enum class Descarga
    {
        lista,
        fallida
    };
    Descarga asegurar (const juce::String& imagen, Hilo& hilo, std::unique_lock<std::mutex>& lock);

    std::mutex candado;
    // Each kind of thread waits on its own signal and is woken only for work
    // of its kind: a woken thread takes a core from the message thread.
    std::condition_variable avisoDescarga, avisoDecodificacion;
    std::deque<Pedido> pedidos, porDecodificar;
    std::deque<juce::String> porDescargar;
    std::set<juce::String> enCurso, fallidas;
    bool salir = false;
    bool catalogoLocal = false;
    bool cacheLimpia = false; // fetching waits until the decoder thread has cleared the cache
    const int milisegundosCPU;
    juce::OwnedArray<Hilo> hilos;

    JUCE_DECLARE_NON_COPYABLE (CargadorFotos)
};
