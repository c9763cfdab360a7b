// Rebuilds in the program's shown window: a refresh of a window whose cards
// are all in (refrescar brings each up to date, none is made) with the frame
// that follows, against one frame at 60 Hz; and a rebuild from no cards until
// the last of 2,000 is in (they come in slices over several message-loop
// turns), against 50 ms, with the same at 200 cards beside it.
#include "Escena.h"
#include "Ayudas.h"
#include "ui/Ventana.h"

// The child: the program on catalogo= with plugins= cards; once they are
// in, rondas= refreshes each timed with the frame it asks for (refresco: the
// median, refrescoMayor: the slowest), then rondas= rebuilds from an empty
// list (reconstruccion, reconstruccionMayor).
int hijoReconstruccion (const medida::Valores& v)
{
    // The program's window only.
    if (v.texto ("catalogo").isEmpty())
        return 2;

    const auto n = (int) v.numero ("plugins", 0);
    const auto rondas = (int) v.numero ("rondas", 1);
    std::vector<double> refrescos, reconstrucciones;
    gestor::Catalogo lleno;
    double t0 = 0.0, fin = 0.0;

    // Looks again right after each slice of the rebuild (each posts the next
    // before this runs), so that its end is seen when the last slice is done.
    std::function<void()> mirar;

    enum class Paso
    {
        esperar,
        refrescar,
        vaciar,
        vaciando,
        llenando
    };
    auto paso = Paso::esperar;

    const bool hecho = escena::abrir (v.texto ("catalogo"), 20, [&] (const escena::Vista& vista) {
        auto& ventana = *vista.ventana;

        switch (paso)
        {
            case Paso::esperar:
                if (escena::fotosListas (ventana, n))
                    paso = Paso::refrescar;

                return false;

            case Paso::refrescar:
            {
                // Each from a window up to date. The frame goes out at once,
                // unless the display still takes in the previous one: that
                // turn is not counted.
                if (! ventana.tarjetasAlDia())
                    return false;

                if ((int) refrescos.size() > rondas)
                {
                    paso = Paso::vaciar;
                    return false;
                }

                auto* par = vista.marco.getPeer();
                const auto cuadros = vista.sonda.cuadros;
                const auto t = medida::ahora();
                ventana.refrescar();
                par->performAnyPendingRepaintsNow();

                if (vista.sonda.cuadros > cuadros)
                    refrescos.push_back (medida::ahora() - t);

                return false;
            }

            case Paso::vaciar:
                lleno = ventana.catalogo();
                ventana.motor().ponerCatalogo ({});
                paso = Paso::vaciando;
                return false;

            case Paso::vaciando:
                if (! ventana.tarjetasAlDia())
                    return false;

                fin = 0.0;
                t0 = medida::ahora();
                ventana.motor().ponerCatalogo (lleno);
                paso = Paso::llenando;
                mirar = [&mirar, &fin, s = juce::Component::SafePointer<Ventana> (&ventana)] {
                    if (auto* w = s.getComponent())
                    {
                        if (w->tarjetasAlDia())
                            fin = medida::ahora();
                        else
                            juce::MessageManager::callAsync (mirar);
                    }
                };
                mirar();
                return false;

            case Paso::llenando:
                break;
        }

        if (fin == 0.0)
            return false;

        reconstrucciones.push_back (fin - t0);
        paso = Paso::vaciar;
        return (int) reconstrucciones.size() > rondas;
    });

    if (! hecho)
        return 1;

    // The first of each, in a process just started, is left out.
    refrescos.erase (refrescos.begin());
    reconstrucciones.erase (reconstrucciones.begin());
    medida::reportar ("refresco", medida::mediana (refrescos));
    medida::reportar ("refrescoMayor", medida::maximo (refrescos));
    medida::reportar ("reconstruccion", medida::mediana (reconstrucciones));
    medida::reportar ("reconstruccionMayor", medida::maximo (reconstrucciones));
    return 0;
}

namespace
{
    medida::Valores reconstruir (const juce::File& catalogo, int n, int rondas)
    {
        return medida::hijo ("reconstruccion", medida::Valores()
                                                   .con ("catalogo", catalogo.getFullPathName())
                                                   .con ("plugins", juce::String (n))
                                                   .con ("rondas", juce::String (rondas)));
    }
}

bool medirReconstruccion (int rondas)
{
    prueba::Sandbox s;
    const auto conFotos = reconstruir (escena::conFotosEnCache (s.carpeta / "200", escena::tarjetas, 1000, 500), escena::tarjetas, rondas);
    const auto muchas = reconstruir (escena::sinFotos (s.carpeta / "2000", 2000), 2000, rondas);
    const auto veces = " median of " + juce::String (rondas);

    const bool refresco = medida::informar ("Refresh: Ventana::refrescar on the shown window whose " + juce::String (escena::tarjetas)
                                                + " cards (pictures 1000 x 500) are all in, each card brought up to date and none made,"
                                                  " plus drawing the frame it asks for (1100 x 760);"
                                                + veces,
                                            "refrescar + frame", conFotos.numero ("refresco"), "one frame at 60 Hz", medida::cuadro, 1.0, "s",
                                            { medida::linea ("slowest", conFotos.numero ("refrescoMayor")),
                                              medida::linea ("the same with 2000 cards (in view: at once)", muchas.numero ("refresco")) });

    const bool reconstruccion = medida::informarValor ("Rebuild: Ventana::refrescar on the shown window from no cards until the last of 2000"
                                                       " (no pictures) is in, made in slices over several message-loop turns;"
                                                           + veces,
                                                       "rebuild of 2000 cards", muchas.numero ("reconstruccion"), 0.050, "s",
                                                       { medida::linea ("slowest", muchas.numero ("reconstruccionMayor")),
                                                         medida::linea ("rebuild of 200 cards (with pictures)", conFotos.numero ("reconstruccion")) });

    return refresco && reconstruccion;
}
