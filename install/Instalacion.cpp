#include "install/Instalacion.h"
#include "red/Descarga.h"
#include "install/Paquete.h"
#include "install/Reemplazo.h"
#include "install/Reutilizacion.h"
#include "install/Traida.h"
#include "install/Tiempos.h"
#include "red/Fallos.h"
#include "gestor/NombreArchivo.h"
#include "plataforma/Plataforma.h"

namespace instalacion
{
    namespace
    {
        // Only folders of exactly the form carpetaTrabajoPrivada makes.
        void borrarDeLaForma (const juce::File& temporal, const juce::String& prefijo)
        {
            if (! temporal.isDirectory())
                return;

            for (const auto& e : juce::RangedDirectoryIterator (temporal, false, prefijo + "-*", juce::File::findDirectories,
                                                                juce::File::FollowSymlinks::no))
                if (plataforma::esIdentificadorUnico (e.getFile().getFileName().substring (prefijo.length() + 1)))
                    e.getFile().deleteRecursively (false);
        }

        // The first name of the list that is not one plain file name: both
        // become paths, and neither may lead out of the working folder or the
        // packages' folder.
        std::optional<juce::String> nombreMalo (const gestor::Plugin& p)
        {
            for (const auto& nombre : { p.archivo, p.id })
                if (! gestor::esNombreSimple (nombre))
                    return nombre;

            return std::nullopt;
        }

        // Where the unpacked packages of one job go: a folder of the job beside
        // the plugin folders, from where their bundles are moved into place, or,
        // where that cannot be made, the working folder, from where they are
        // copied. Gone with the object, whatever the outcome.
        struct Desempaque
        {
            Desempaque (const juce::File& carpetaVST3, const juce::File& carpetaTrabajo)
                : carpeta (carpetaPreparacion (carpetaVST3)),
                  mover (carpetaVST3.getParentDirectory().createDirectory() && carpeta.createDirectory())
            {
                if (! mover)
                    carpeta = carpetaTrabajo;
            }

            ~Desempaque()
            {
                const tiempos::Tramo tramo (tiempos::Paso::limpieza);

                if (mover)
                    carpeta.deleteRecursively (false);
            }

            // Two entries with the same id never share their unpacked files: a
            // repeated id goes one level down, into a folder named after its
            // list position that no id or package of the list uses.
            juce::File para (const gestor::Plugin& p, int i, const juce::StringArray& nombres)
            {
                if (! usados.contains (p.id, true))
                {
                    usados.add (p.id);
                    return carpeta.getChildFile (p.id);
                }

                auto aparte = juce::String (i + 1) + "-" + p.id;

                while (usados.contains (aparte, true) || nombres.contains (aparte, true))
                    aparte << "-";

                usados.add (aparte);
                return carpeta.getChildFile (aparte).getChildFile (p.id);
            }

            juce::File carpeta;
            bool mover;
            juce::StringArray usados; // compared without letter case, as Windows names are

            JUCE_DECLARE_NON_COPYABLE (Desempaque)
        };

        // One plugin's package fetched (traerPaquete) and unpacked into carpeta.
        // An installed plugin whose new package is listed entry by entry is
        // first built from its installed files and the entries that changed;
        // anything that does not check takes the whole package instead.
        Traido traerYDesempaquetar (const Encargo& encargo, const juce::File& carpetaTrabajo, const juce::File& carpeta,
                                    bool sincronizar, const gestor::CarpetasPlugins& carpetas, const red::Control& control,
                                    const gestor::Plugin& plugin)
        {
            if (plugin.indiceArchivo.isNotEmpty() && encargo.origen.startsWith ("http"))
            {
                const tiempos::Tramo tramo (tiempos::Paso::traer);

                if (control.etapa)
                    control.etapa ({ encargo.etiqueta, 0, 0 });

                const auto reusado = reutilizarInstalado (plugin, encargo.origen, carpeta, carpetas, sincronizar, control);

                if (reusado.hecho)
                    return {};

                carpeta.deleteRecursively (false);

                if (reusado.cancelado)
                {
                    Traido t;
                    t.resultado = juce::Result::fail (mensajes::cancelado());
                    t.fallo = red::Fallo::cancelado;
                    return t;
                }
            }

            auto traido = traerPaquete (encargo, carpetaTrabajo, control);

            if (traido.resultado.wasOk())
            {
                const tiempos::Tramo tramo (tiempos::Paso::desempaque);
                traido.resultado = descomprimirPaquete (traido.archivo, carpeta, control, sincronizar, carpetas);
            }

            return traido;
        }
    }

    juce::File carpetaTrabajoPrivada (const juce::File& temporal, const juce::String& prefijo)
    {
        borrarDeLaForma (temporal, prefijo);
        return temporal.getChildFile (prefijo + "-" + plataforma::identificadorUnico());
    }

    void borrarCarpetasDeTrabajo (const juce::File& temporal)
    {
        borrarDeLaForma (temporal, prefijoTrabajo);
        borrarDeLaForma (temporal, prefijoActualizacion);
    }

    juce::String etiquetaProgreso (const gestor::Plugin& p, int i, int n)
    {
        return p.nombre + " (" + juce::String (i) + "/" + juce::String (n) + ")";
    }

    ResultadoInstalacion instalarPlugins (const juce::Array<gestor::Plugin>& lista,
                                          const juce::String& origen,
                                          const juce::File& carpetaTrabajo,
                                          const gestor::CarpetasPlugins& carpetas,
                                          const red::Control& control)
    {
        ResultadoInstalacion resultado;
        const auto fallo = [&resultado] (const red::Resultado& r) { resultado.resultado = r; return resultado; };

        // Checked for the whole list before anything is deleted, fetched or unpacked.
        for (const auto& p : lista)
            if (const auto malo = nombreMalo (p))
                return fallo (fallos::nombreNoValido (*malo));

        // Clears what an interrupted earlier run left behind.
        {
            const tiempos::Tramo tramo (tiempos::Paso::limpieza);
            carpetaTrabajo.deleteRecursively (false);
            carpetaTrabajo.createDirectory();
        }

        Desempaque desempaque (carpetas.vst3, carpetaTrabajo);
        juce::Array<juce::File> desempaquetados;
        juce::Array<gestor::Plugin> suyos; // the plugin of each unpacked folder
        std::vector<Traido> traidos;
        juce::StringArray nombres;

        for (const auto& p : lista)
            nombres.add (p.id), nombres.add (p.archivo);

        const auto n = lista.size();

        for (int i = 0; i < n; ++i)
        {
            const auto& p = lista.getReference (i);

            // A plugin a DAW holds could only fail once every download is done:
            // it is left alone, and named at the end.
            if (auto bloqueo = buscarBloqueo (p, carpetas.vst3, carpetas.aax))
            {
                resultado.retenidos.add (*bloqueo);
                continue;
            }

            const auto carpeta = desempaque.para (p, i, nombres);
            const Encargo encargo { origen, p.archivo, p.sha256, p.bytes, etiquetaProgreso (p, i + 1, n) };
            auto traido = traerYDesempaquetar (encargo, carpetaTrabajo, carpeta, desempaque.mover, carpetas, control, p);

            if (traido.resultado.failed())
                return fallo (traido.resultado);

            traidos.push_back (traido);
            desempaquetados.add (carpeta);
            suyos.add (p);
        }

        if (control.avance)
            control.avance (0, desempaquetados.size());

        for (int i = 0; i < desempaquetados.size(); ++i)
        {
            auto hecho = instalarPaquete (desempaquetados.getReference (i), suyos.getReference (i), carpetas, desempaque.mover);

            if (hecho.resultado.failed())
                return fallo (hecho.resultado);

            resultado.retirados.addArray (hecho.retirados);

            // A kept download is of no more use once its plugin is in place;
            // one whose install failed stays, checked again when next used.
            traidos[(size_t) i].soltar();
            ++resultado.instalados;

            if (control.avance)
                control.avance (i + 1, desempaquetados.size());
        }

        return resultado;
    }

    ResultadoInstalacion instalarLista (const juce::Array<gestor::Plugin>& lista,
                                        const juce::String& origen,
                                        const juce::File& carpetaTrabajo,
                                        const gestor::CarpetasPlugins& carpetas,
                                        const red::Control& control)
    {
        juce::Array<gestor::Plugin> validos;
        std::optional<juce::String> rechazado;

        for (const auto& p : lista)
        {
            if (const auto malo = nombreMalo (p))
            {
                if (! rechazado)
                    rechazado = malo;
            }
            else
            {
                validos.add (p);
            }
        }

        ResultadoInstalacion resultado;

        if (! validos.isEmpty())
            resultado = instalarPlugins (validos, origen, carpetaTrabajo, carpetas, control);

        if (rechazado)
            resultado.rechazo = fallos::nombreNoValido (*rechazado);

        return resultado;
    }
}
