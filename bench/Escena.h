#pragma once

#include "Medida.h"

class Ventana;

namespace prueba
{
    class Servidor;
}

// What the window figures share: the pictures and catalogues they show, and
// a child process that runs the program's own application object (or an
// empty JUCE window in the same frame) and watches what reaches the screen.
namespace escena
{
    // The cards of the window figures, unless one says otherwise.
    constexpr int tarjetas = 200;

    // A catalogue file in carpeta of n plugins, all with pictures of ancho x
    // alto (opaque PNG) already in the picture cache of the current data
    // folder (a prueba::Sandbox): hard links to one file, so that the cards
    // still decode each on its own.
    juce::File conFotosEnCache (const juce::File& carpeta, int n, int ancho, int alto);

    // The same catalogue, its pictures served by servidor: the cache of a
    // fresh data folder fetches every one of them.
    juce::File conFotosEnServidor (const juce::File& carpeta, prueba::Servidor& servidor, int n, int ancho, int alto);

    // A catalogue file of n plugins without pictures.
    juce::File sinFotos (const juce::File& carpeta, int n);

    // Pictures in the picture cache of the current data folder (whole files only).
    int fotosEnCache();

    // Watches the frames a window draws: the last component painted in it,
    // on top of everything and transparent, so that its paint ends each frame
    // just before the frame goes to the display.
    class Sonda : public juce::Component
    {
    public:
        Sonda();

        void paint (juce::Graphics&) override;
        void parentSizeChanged() override;

        int cuadros = 0;                      // frames drawn so far
        double primerCuadro = 0.0;            // when the first frame was drawn (medida::ahora)
        double primerCuadroConTarjetas = 0.0; // ... the first whose drawn area held a card in view

    private:
        // Whether the area (in this component's coordinates) shows part of a
        // card that stands in the visible part of its list.
        bool muestraTarjetas (juce::Rectangle<int> area) const;
    };

    // What a child sees of its window on the message thread.
    struct Vista
    {
        juce::DocumentWindow& marco;
        Ventana* ventana; // the program's window; nullptr in the empty one
        const Sonda& sonda;
    };

    // Runs, in this process, the program as it starts ("--catalogo"
    // catalogo, its own application object, frame and Ventana) or, with no
    // catalogue, an empty JUCE window in the same frame; the pointer away
    // from the window. cada runs on the message thread every intervaloMs
    // until it returns true, then the application quits. False when the
    // window did not come up or limite seconds passed first.
    bool abrir (const juce::String& catalogo, int intervaloMs, std::function<bool (const Vista&)> cada,
                double limite = 120.0);

    // One start of the child "arranque" (Arranque.cpp) on catalogo (empty:
    // the empty window), waiting for fotos pictures in the cache when given:
    // seconds from just before the process started to each moment it
    // reported (primerCuadro, primerCuadroConTarjetas, cacheLlena), and
    // medida::sinMedida for one it never reached.
    medida::Valores arrancar (const juce::String& catalogo, int fotos = 0);

    // Every card of n in and up to date, the worker idle, and the pictures of
    // the cards in view in.
    bool fotosListas (Ventana& v, int n);
}
