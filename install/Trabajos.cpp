#include "install/Trabajos.h"
#include "install/Reemplazo.h"
#include "install/Traida.h"
#include "gestor/Firmado.h"
#include "red/Fallos.h"

namespace instalacion
{
    Instalado trabajoDeInstalacion (const gestor::Catalogo& catalogo, const juce::Array<gestor::Plugin>& pedidos,
                                    const juce::String& origen, const gestor::CarpetasPlugins& carpetas,
                                    const juce::File& temporal, const red::Control& control)
    {
        Instalado hecho;

        // A signed catalogue's entry that does not give its package's checksum
        // and size is never fetched; the others go ahead, and it is named after.
        juce::String incompleto;
        const auto lista = gestor::instalables (catalogo, pedidos, incompleto);

        if (! lista.isEmpty())
        {
            // One install at a time on the whole machine; a second one is told at once.
            plataforma::CerrojoInstalacion cerrojo;

            if (cerrojo.tomado())
            {
                // What an interrupted earlier install left, repaired before anything else.
                recuperarInstalacion (carpetas.vst3, carpetas.aax);
                borrarDescargasViejas();

                const auto carpetaTrabajo = carpetaTrabajoPrivada (temporal, prefijoTrabajo);
                hecho.resultado = instalarLista (lista, origen, carpetaTrabajo, carpetas, control);
                carpetaTrabajo.deleteRecursively (false);
            }
            else
            {
                hecho.resultado.cerrojo = cerrojo.estado();
            }
        }

        if (pedidos.size() > lista.size() && hecho.resultado.rechazo.wasOk())
            hecho.resultado.rechazo = fallos::sinSumaFirmada (incompleto);

        // What is on disk now, including plugins installed before a failure.
        hecho.catalogo = catalogo;
        hecho.catalogo.detectarInstaladas (carpetas.vst3, carpetas.aax);
        return hecho;
    }

    ResultadoGestor trabajoDeGestorNuevo (const gestor::Catalogo& catalogo, const ConfianzaGestor& confianza,
                                          const LugaresGestor& lugares, const red::Control& control)
    {
        ResultadoGestor hecho;

        // A signed catalogue that does not give the package's checksum and size
        // cannot vouch for it: nothing is fetched.
        if (! gestor::sePuedeInstalarGestor (catalogo))
        {
            hecho.resultado = fallos::sinSumaFirmada (catalogo.archivoGestor);
            return hecho;
        }

        // Replacing the program counts as an install: one at a time on the machine.
        plataforma::CerrojoInstalacion cerrojo;
        hecho.cerrojo = cerrojo.estado();

        if (! cerrojo.tomado())
            return hecho;

        const auto& lugar = lugares.carpetaActualizacion;
        hecho.resultado = actualizarGestor (confianza.base, catalogo.archivoGestor,
                                            carpetaTrabajoPrivada (lugar.getParentDirectory(), lugar.getFileName()),
                                            lugares.programa, confianza.firmante, control, catalogo.sha256Gestor,
                                            catalogo.bytesGestor);
        return hecho;
    }
}
