// Start-up: from a process's start to the first frame drawn for the screen
// that holds cards, the program as it starts against an empty JUCE window's
// first frame; with 200 plugins (two picture sizes) and with 2,000.
#include "Escena.h"
#include "Ayudas.h"

// The child: opens the program on catalogo= (none: the empty window) and
// reports when its first frame, and its first frame holding cards, were
// drawn; with fotos=N it stays until N pictures are in the cache and reports
// that moment too.
int hijoArranque (const medida::Valores& v)
{
    const auto fotos = (int) v.numero ("fotos", 0);
    double primerCuadro = 0.0, conTarjetas = 0.0, cacheLlena = 0.0, revisado = 0.0;

    const bool hecho = escena::abrir (v.texto ("catalogo"), 10, [&] (const escena::Vista& vista) {
        primerCuadro = vista.sonda.primerCuadro;
        conTarjetas = vista.sonda.primerCuadroConTarjetas;
        const auto t = medida::ahora();

        // A look at the cache folder now and then: it runs on the message thread too.
        if (fotos > 0 && cacheLlena == 0.0 && t - revisado > 0.05)
        {
            revisado = t;
            cacheLlena = escena::fotosEnCache() >= fotos ? t : 0.0;
        }

        const auto mostrado = vista.ventana == nullptr ? primerCuadro : conTarjetas;
        return mostrado != 0.0 && (fotos == 0 || cacheLlena != 0.0);
    });

    if (primerCuadro != 0.0)
        medida::reportar ("primerCuadro", primerCuadro);

    if (conTarjetas != 0.0)
        medida::reportar ("primerCuadroConTarjetas", conTarjetas);

    if (cacheLlena != 0.0)
        medida::reportar ("cacheLlena", cacheLlena);

    return hecho ? 0 : 1;
}

namespace
{
    bool medirEscena (int rondas, int plugins, const juce::String& fotos, const juce::File& catalogo)
    {
        std::vector<double> tarjetas, cualquiera, vacia;

        // The program and the empty window in turns, after one untimed start of each.
        for (int i = -1; i < rondas; ++i)
        {
            const auto programa = escena::arrancar (catalogo.getFullPathName());
            const auto otra = escena::arrancar ({});

            if (i < 0)
                continue;

            tarjetas.push_back (programa.numero ("primerCuadroConTarjetas"));
            cualquiera.push_back (programa.numero ("primerCuadro"));
            vacia.push_back (otra.numero ("primerCuadro"));
        }

        return medida::informar ("Start-up, " + juce::String (plugins) + " plugins, " + fotos
                                     + ": from just before the process starts to the end of drawing the first frame"
                                       " for the screen that shows cards in the list (the program as it starts, its own"
                                       " application object and frame); against an empty JUCE window's first frame;"
                                       " median of "
                                     + juce::String (rondas),
                                 "program, first frame with cards", medida::mediana (tarjetas),
                                 "empty JUCE window, first frame", medida::mediana (vacia), 2.0, "s",
                                 { medida::linea ("program, first frame of any content", medida::mediana (cualquiera)),
                                   medida::linea ("program, first frame with cards, slowest", medida::maximo (tarjetas)) });
    }
}

bool medirArranque (int rondas)
{
    struct Caso
    {
        int plugins, ancho, alto;
    };

    bool cumple = true;

    for (const auto c : { Caso { escena::tarjetas, 1000, 500 }, Caso { escena::tarjetas, 2000, 2000 }, Caso { 2000, 1000, 500 } })
    {
        prueba::Sandbox s;
        const auto catalogo = escena::conFotosEnCache (s.carpeta.raiz, c.plugins, c.ancho, c.alto);
        cumple &= medirEscena (rondas, c.plugins, "pictures " + juce::String (c.ancho) + " x " + juce::String (c.alto) + " cached", catalogo);
    }

    return cumple;
}
