#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <condition_variable>
#include <memory>
#include <map>
#include <vector>

namespace prueba
{
    // What the test server answers on one path.
    struct Respuesta
    {
        int estado = 200;
        // Shared, never copied: one big body serves many answers at once.
        std::shared_ptr<const juce::MemoryBlock> cuerpo = std::make_shared<const juce::MemoryBlock>();
        juce::StringPairArray cabeceras;
        juce::int64 longitudAnunciada = -1;  // -1: the body's own length
        bool sinLongitud = false;            // no Content-Length, close to end the body
        bool estancar = false;               // send the headers, then nothing
        std::vector<size_t> pausas;          // offsets of the whole body to wait at until Servidor::soltar
        std::shared_ptr<std::atomic<bool>> retener;   // when set: the body waits while it holds true
        int goteo = 0;                       // > 0: the body trickles, this many bytes every 50 ms
        bool sinFin = false;                 // the body over and over until the client hangs up (no length)

        // Ranges: "Range: bytes=N-" is answered 206 from N (416 past the end),
        // "bytes=N-M" 206 from N to M (one range a request),
        // unless an If-Range names another validator than this ETag (or the
        // Last-Modified among cabeceras).
        bool rangos = false;
        juce::String etag;                   // sent as ETag when not empty; with a Last-Modified among
                                             // cabeceras, a request naming the same answers 304 without a body
        bool ignorarSiRango = false;         // a faulty server: ranges whatever If-Range says
        juce::int64 desfaseRango = 0;        // a faulty server: ranged answers start this far from what was asked
        bool finEnElRango = false;           // a faulty server: every range refused (416) as past an end it names at the range's start

        // A paced link: each answer waits latenciaMs before its headers, and
        // its body goes at no more than bytesPorSegundo (0: as fast as it can).
        int latenciaMs = 0;
        juce::int64 bytesPorSegundo = 0;

        // Offsets of the whole body at which a connection is dropped, each
        // once: the next answer that reaches one stops there.
        std::vector<juce::int64> cortes;

        static Respuesta texto (const juce::String& t, int estado = 200);
        static Respuesta datos (const juce::MemoryBlock& m);
        static Respuesta redireccion (const juce::String& destino, int estado = 302);
    };

    // A small HTTP/1.0 server on 127.0.0.1, on a port the system picks.
    class Servidor : private juce::Thread
    {
    public:
        Servidor();
        ~Servidor() override;

        void poner (const juce::String& ruta, Respuesta r);

        // New cuts for a path's answer, its body untouched.
        void cortar (const juce::String& ruta, std::vector<juce::int64> cortes);
        juce::String direccion (const juce::String& ruta = "/") const;
        int puerto() const { return numeroPuerto; }
        int peticiones (const juce::String& ruta) const;

        // Body bytes sent on that path, over all its answers.
        juce::int64 enviados (const juce::String& ruta) const;

        // The headers of the last request on that path, one per line.
        juce::String ultimaPeticion (const juce::String& ruta) const;

        // Lets a response paused at one of its offsets go on to the next.
        void soltar();

    private:
        void run() override;
        void atender (juce::StreamingSocket& s);

        juce::StreamingSocket escucha;
        int numeroPuerto = 0;
        mutable std::mutex candado;
        std::map<juce::String, Respuesta> rutas;
        std::map<juce::String, int> cuenta;
        std::map<juce::String, juce::int64> bytesEnviados;
        std::map<juce::String, juce::String> peticionesRecibidas;
        std::condition_variable cambio;
        int permisos = 0;
        juce::OwnedArray<juce::Thread> clientes;
    };
}
