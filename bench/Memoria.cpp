// Memory: the peak resident memory of the program with 200 cards whose
// pictures are 2000 x 2000 pixels, started with every picture in the cache
// (warm) and with an empty cache that fetches them all from a loopback server
// (cold, a fresh data folder for every start); each against 150 MiB, and the
// cold peak against the warm one.
#include "Escena.h"
#include "Ayudas.h"
#include "ServidorPrueba.h"
#include "ui/Ventana.h"

namespace
{
    // A line of /proc/self/status in MiB ("VmHWM:", "VmRSS:").
    double mebibytes (const juce::String& estado, const char* clave)
    {
        return (double) estado.fromFirstOccurrenceOf (clave, false, false).trim().getLargeIntValue() / 1024.0;
    }
}

// The child: the program on catalogo= with plugins= cards until every card is
// in, the pictures in view are, and (with fotos=N) N pictures are in the
// cache; then one more drawing at twice the size, as capture mode makes.
// Reports the peak (pico) and current (residente) resident memory in MiB, and
// what card 0 keeps of its picture and how many cards hold one.
int hijoMemoria (const medida::Valores& v)
{
    // The program's window only.
    if (v.texto ("catalogo").isEmpty())
        return 2;

    const auto n = (int) v.numero ("plugins", 0);
    const auto fotos = (int) v.numero ("fotos", 0);
    medida::Valores r;

    const bool hecho = escena::abrir (v.texto ("catalogo"), 20, [&] (const escena::Vista& vista) {
        auto& ventana = *vista.ventana;

        if (! escena::fotosListas (ventana, n) || (fotos > 0 && escena::fotosEnCache() < fotos))
            return false;

        ventana.createComponentSnapshot (ventana.getLocalBounds(), true, 2.0f);

        const auto estado = juce::File ("/proc/self/status").loadFileAsString();
        const auto& foto = ventana.tarjetas[0]->foto;
        int conFoto = 0;

        for (auto* t : ventana.tarjetas)
            conFoto += t->foto.isValid() ? 1 : 0;

        r.con ("pico", mebibytes (estado, "VmHWM:"))
            .con ("residente", mebibytes (estado, "VmRSS:"))
            .con ("fotoAncho", foto.getWidth())
            .con ("fotoAlto", foto.getHeight())
            .con ("bytesPorPixel", foto.getFormat() == juce::Image::RGB ? 3 : 4)
            .con ("conFoto", conFoto);
        return true;
    });

    for (auto nombre : { "pico", "residente", "fotoAncho", "fotoAlto", "bytesPorPixel", "conFoto" })
        if (r.hay (nombre))
            medida::reportar (nombre, r.numero (nombre));

    return hecho ? 0 : 1;
}

namespace
{
    struct Picos
    {
        std::vector<double> pico, residente;
        medida::Valores ultimo;

        void anotar (const medida::Valores& r)
        {
            pico.push_back (r.numero ("pico"));
            residente.push_back (r.numero ("residente"));
            ultimo = r;
        }
    };

    juce::String entero (const medida::Valores& v, const char* nombre)
    {
        return juce::String (juce::roundToInt (v.numero (nombre, 0.0)));
    }

    medida::Valores medir (const juce::File& catalogo, int fotos)
    {
        return medida::hijo ("memoria", medida::Valores()
                                            .con ("catalogo", catalogo.getFullPathName())
                                            .con ("plugins", juce::String (escena::tarjetas))
                                            .con ("fotos", juce::String (fotos)));
    }
}

bool medirMemoria (int rondas)
{
    constexpr double techo = 150.0;
    Picos tibio, frio;

    {
        prueba::Sandbox s;
        const auto catalogo = escena::conFotosEnCache (s.carpeta.raiz, escena::tarjetas, 2000, 2000);

        for (int i = 0; i < rondas; ++i)
            tibio.anotar (medir (catalogo, 0));
    }

    {
        prueba::CarpetaTemporal carpeta;
        prueba::Servidor servidor;
        const auto catalogo = escena::conFotosEnServidor (carpeta.raiz, servidor, escena::tarjetas, 2000, 2000);

        for (int i = 0; i < rondas; ++i)
        {
            prueba::Sandbox s;
            frio.anotar (medir (catalogo, escena::tarjetas));
        }
    }

    // One start's peak depends on whether its decoding meets the first
    // paint: the highest of several, the medians beside it.
    const auto veces = "highest of " + juce::String (rondas) + " starts";
    const auto& u = tibio.ultimo;
    const bool caliente = medida::informarValor ("Memory: peak resident memory (VmHWM) of the program with " + juce::String (escena::tarjetas)
                                                     + " cards whose pictures are 2000 x 2000 (opaque PNG), every picture already in the cache,"
                                                       " until the pictures in view are in and drawn once more at twice the size; "
                                                     + veces,
                                                 "peak, warm cache", medida::maximo (tibio.pico), techo, "MiB",
                                                 { medida::linea ("peak, median", medida::mediana (tibio.pico), "MiB"),
                                                   medida::linea ("after that drawing (VmRSS), median", medida::mediana (tibio.residente), "MiB"),
                                                   medida::linea ("picture kept by card 0", entero (u, "fotoAncho") + " x " + entero (u, "fotoAlto") + " pixels, "
                                                                                                + entero (u, "bytesPorPixel") + " bytes each"),
                                                   medida::linea ("cards holding a picture", entero (u, "conFoto")) });

    const bool frioBajo = medida::informarValor ("Memory: the same from an empty picture cache (a fresh data folder each start), the "
                                                     + juce::String (escena::tarjetas)
                                                     + " pictures on a loopback server, until every one is in the cache; "
                                                     + veces,
                                                 "peak, cold cache", medida::maximo (frio.pico), techo, "MiB",
                                                 { medida::linea ("peak, median", medida::mediana (frio.pico), "MiB") });

    const bool parecidos = medida::informar ("Memory: the cold start's peak against the warm start's (fetching keeps no more than"
                                             " showing), "
                                                 + veces,
                                             "peak, cold cache", medida::maximo (frio.pico), "peak, warm cache", medida::maximo (tibio.pico),
                                             1.2, "MiB");

    return caliente && frioBajo && parecidos;
}
