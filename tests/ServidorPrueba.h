#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <map>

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
        int goteo = 0;                       // > 0: the body trickles, this many bytes every 50 ms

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

    private:
        void run() override;
        void atender (juce::StreamingSocket& s);

        juce::StreamingSocket escucha;
        int numeroPuerto = 0;
        mutable std::mutex candado;
        std::map<juce::String, Respuesta> rutas;
        std::map<juce::String, int> cuenta;
        juce::OwnedArray<juce::Thread> clientes;
    };
}
