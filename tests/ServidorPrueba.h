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
        juce::MemoryBlock cuerpo;
        juce::StringPairArray cabeceras;
        juce::int64 longitudAnunciada = -1;  // -1: the body's own length
        bool sinLongitud = false;            // no Content-Length, close to end the body
        bool estancar = false;               // send the headers, then nothing
        std::vector<size_t> pausas;          // body offsets to wait at until Servidor::soltar
        std::shared_ptr<std::atomic<bool>> retener;   // when set: the body waits while it holds true
        int goteo = 0;                       // > 0: the body trickles, this many bytes every 50 ms
        bool sinFin = false;                 // the body over and over until the client hangs up (no length)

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
        juce::String direccion (const juce::String& ruta = "/") const;
        int puerto() const { return numeroPuerto; }
        int peticiones (const juce::String& ruta) const;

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
        std::condition_variable cambio;
        int permisos = 0;
        juce::OwnedArray<juce::Thread> clientes;
    };
}
