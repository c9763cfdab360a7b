#pragma once

#include "red/Plazo.h"
#include <juce_core/juce_core.h>
#include <functional>
#include <mutex>

namespace red
{
    // Lets the message thread abort the transfer that a job is blocked on, so
    // that closing the window does not wait on a stalled server.
    class Cancelacion
    {
    public:
        // Called on the worker around each blocking stream.
        bool registrar (juce::WebInputStream* flujo);
        void soltar (juce::WebInputStream* flujo);

        // Any thread. Aborts the current transfer and every later one.
        void cancelar();
        bool cancelada() const noexcept { return cancelado.load(); }

        // Any thread: whether a transfer is registered now.
        bool enCurso();

    private:
        std::mutex candado;
        juce::WebInputStream* activo = nullptr;
        std::atomic<bool> cancelado { false };
    };

    // How far a step has gone: hechos of total (bytes of a download, entries
    // of an unpack, bundles of an install); total is 0 or less when unknown.
    // Called on the thread that does the work.
    using Avance = std::function<void (juce::int64 hechos, juce::int64 total)>;

    // What every long operation (a download, an unpack, an install, a
    // self-update) is given to be stopped and followed; any part may be empty.
    struct Control
    {
        // Asked between steps (pieces of a transfer, entries of an unpack,
        // tries); false ends the operation with "cancelado". Some operations
        // ask it from several threads at once.
        std::function<bool()> seguir {};

        // Lets another thread end a transfer the operation is blocked on.
        Cancelacion* cancelacion = nullptr;

        // How far each step has gone.
        Avance avance {};

        // Each step as it starts: the plugin whose package is fetched ("Eco
        // (1/3)") and, when it is tried again, which try.
        struct Etapa
        {
            juce::String nombre;
            int reintento = 0;  // 0: the first try
            int reintentos = 0; // how many more tries there may be at most
        };

        std::function<void (const Etapa&)> etapa {};

        bool sigue() const { return ! seguir || seguir(); }

        // How a pause between two tries is waited out; false: stop instead
        // of trying again. Empty: a real pause, cut short when seguir says
        // stop. Tests give their own, to keep their time.
        std::function<bool (int ms)> pausa {};

        bool esperar (int ms) const;
    };

    inline constexpr int tiempoConexionMs = 15000;
    inline constexpr int maximoRedirecciones = 5;

    // An opened input stream and what the server said about it. While it lives,
    // its HTTP stream stays registered with the cancellation it was opened with.
    struct Flujo
    {
        Flujo() = default;
        Flujo (Flujo&& otro) noexcept;
        Flujo& operator= (Flujo&&) = delete;
        ~Flujo();

        std::unique_ptr<juce::InputStream> entrada;
        int estado = 0;                      // HTTP status; 0 when no HTTP exchange took place
        juce::int64 longitud = -1;           // announced length, -1 when unknown
        juce::StringPairArray cabeceras;     // the answer\'s headers, keys in any letter case
        juce::WebInputStream* web = nullptr; // the HTTP stream, when it is one
        Cancelacion* cancelacion = nullptr;
        FlujoConPlazo* plazo = nullptr; // the time limits around an HTTP stream

        // True when a time limit ended the transfer (or its connection).
        bool vencido() const noexcept { return plazoVencido || (plazo != nullptr && plazo->vencido); }

        // True when that limit was the speed floor.
        bool lento() const noexcept { return plazo != nullptr && plazo->lento; }
        bool plazoVencido = false;
    };

    // A plain GET (or a local file for a file address) with a 15000 ms connection
    // time-out, following up to 5 redirects. A redirect from https to any other
    // scheme is not followed: the stream is then empty and estado the redirect's status.
    // The limits bound the whole transfer (see red/Plazo.h); a stream that passes
    // one ends early and the flow reports vencido(). cabecerasExtra, when
    // given, go with every request ("Name: value" lines, each ending in "\r\n").
    Flujo abrir (const juce::URL& direccion, Cancelacion* cancelacion = nullptr, const Limites& limites = {},
                 const juce::String& cabecerasExtra = {});

    // The value of a header of the answer, whatever the letter case of its name.
    juce::String cabecera (const Flujo& flujo, const juce::String& nombre);

    // The address a redirect leads to, resolved against the current one; empty
    // when it may not be followed: out of https, or out of the web altogether.
    juce::String destinoPermitido (const juce::String& original, const juce::String& actual, const juce::String& location);

    // Reads a whole stream, or fails when it holds more than limite bytes or
    // when the transfer broke off. No stream reads as no bytes.
    std::optional<juce::MemoryBlock> leerBytes (Flujo& flujo, juce::int64 limite);

    // The same, decoded into text (red/Texto.h).
    std::optional<juce::String> leerTexto (Flujo& flujo, juce::int64 limite);

    // True when a finished read left the stream in error or short of its announced length.
    bool incompleto (const Flujo& flujo, juce::int64 leidos);
}
