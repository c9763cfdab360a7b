// The first start on a machine: an empty picture cache (a fresh data folder
// for every start), the 200 pictures on a loopback server. When the cards
// show, against an empty JUCE window's first frame, and when every picture
// is in the cache.
#include "Escena.h"
#include "Ayudas.h"
#include "ServidorPrueba.h"

bool medirFotos (int rondas)
{
    rondas = juce::jmax (1, rondas / 3);
    prueba::CarpetaTemporal carpeta;
    prueba::Servidor servidor;
    const auto catalogo = escena::conFotosEnServidor (carpeta.raiz, servidor, escena::tarjetas, 1000, 500);
    std::vector<double> tarjetas, todas, vacia;

    for (int i = 0; i < rondas; ++i)
    {
        prueba::Sandbox s;
        const auto programa = escena::arrancar (catalogo.getFullPathName(), escena::tarjetas);
        tarjetas.push_back (programa.numero ("primerCuadroConTarjetas"));
        todas.push_back (programa.numero ("cacheLlena"));
        vacia.push_back (escena::arrancar ({}).numero ("primerCuadro"));
    }

    const auto titulo = "First start with an empty picture cache, " + juce::String (escena::tarjetas)
                        + " pictures of 1000 x 500 on a loopback server, median of " + juce::String (rondas);

    const bool tarjetasAntes = medida::informar (titulo + ": from just before the process starts to the end of drawing"
                                                          " the first frame for the screen that shows cards; against an"
                                                          " empty JUCE window's first frame",
                                                 "program, first frame with cards", medida::mediana (tarjetas),
                                                 "empty JUCE window, first frame", medida::mediana (vacia), 2.0);

    const bool fotosAntes = medida::informarValor (titulo + ": from just before the process starts until every picture"
                                                            " is in the cache (looked at every 50 ms)",
                                                   "all pictures cached", medida::mediana (todas), 3.0);

    return tarjetasAntes && fotosAntes;
}
