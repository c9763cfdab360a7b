#include "install/Instalacion.h"
#include "red/Descarga.h"
#include "install/Paquete.h"
#include "install/Reemplazo.h"
#include "install/Suma.h"
#include "red/Mensajes.h"
#include "gestor/NombreArchivo.h"
#include "plataforma/Plataforma.h"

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
                              juce::File carpetaTrabajo,
                              const juce::String& origen,
                              std::function<void (const juce::String&)> progreso,
                              std::function<bool()> seguir,
                              juce::File carpetaVST3,
                              juce::File carpetaAAX,
                              red::Cancelacion* cancelacion,
                              const red::Avance& avance)
{
    // Both names come from the catalogue and become paths here: neither may lead
    // out of the working folder or the packages' folder. Checked for the whole
    // list before anything is deleted, fetched or unpacked.
    ResultadoInstalacion resultado;
    auto fallo = [&resultado] (const juce::Result& r) { resultado.resultado = r; return resultado; };

    for (const auto& p : lista)
        for (const auto& nombre : { p.archivo, p.id })
            if (! gestor::esNombreSimple (nombre))
                return fallo (juce::Result::fail (mensajes::nombreNoValido (nombre)));

    // Clears what an interrupted earlier run left behind.
    carpetaTrabajo.deleteRecursively (false);
    carpetaTrabajo.createDirectory();

    // Packages are unpacked beside the plugin folders, from where their
    // bundles are moved into place; where that folder cannot be made, in the
    // working folder, from where they are copied. Gone whatever the outcome.
    auto desempaque = carpetaPreparacion (carpetaVST3);
    const bool mover = carpetaVST3.getParentDirectory().createDirectory() && desempaque.createDirectory();

    if (! mover)
        desempaque = carpetaTrabajo;

    const juce::ScopeGuard borrarDesempaque { [&] { if (mover) desempaque.deleteRecursively (false); } };

    juce::Array<juce::File> desempaquetados;
    juce::StringArray usados;   // compared without letter case, as Windows names are
    juce::StringArray nombres;

    for (const auto& p : lista)
        nombres.add (p.id), nombres.add (p.archivo);
    const auto n = lista.size();

    for (int i = 0; i < n; ++i)
    {
        const auto& p = lista.getReference (i);

        // A plugin a DAW holds could only fail once every download is done:
        // it is left alone, and named at the end.
        if (auto bloqueo = buscarBloqueo (p, carpetaVST3, carpetaAAX))
        {
            resultado.retenidos.add (*bloqueo);
            continue;
        }

        progreso (etiquetaProgreso (p, i + 1, n));

        const auto zip = carpetaTrabajo.getChildFile (p.archivo);
        const auto direccion = origen.startsWith ("http") ? juce::URL (origen + p.archivo)
                                                          : juce::URL (juce::File (origen).getChildFile (p.archivo));

        if (const auto r = descargar (direccion, zip, seguir, cancelacion, avance, p.bytes, red::limitesPaquete (p.bytes)); r.failed())
            return fallo (r);

        // Checked before anything is unpacked: nothing installed is touched.
        if (const auto r = comprobarSuma (zip, p.sha256, p.archivo); r.failed())
            return fallo (r);

        // Two entries with the same id never share their unpacked files: a
        // repeated id goes one level down, into a folder named after its list
        // position that no id or package of the list uses.
        auto carpeta = desempaque.getChildFile (p.id);

        if (usados.contains (p.id, true))
        {
            auto aparte = juce::String (i + 1) + "-" + p.id;

            while (usados.contains (aparte, true) || nombres.contains (aparte, true))
                aparte << "-";

            usados.add (aparte);
            carpeta = desempaque.getChildFile (aparte).getChildFile (p.id);
        }

        usados.add (p.id);

        if (const auto r = descomprimirPaquete (zip, carpeta, avance, mover, seguir, { carpetaVST3, carpetaAAX }); r.failed())
            return fallo (r);

        zip.deleteFile();
        desempaquetados.add (carpeta);
    }

    if (avance)
        avance (0, desempaquetados.size());

    for (int i = 0; i < desempaquetados.size(); ++i)
    {
        if (const auto r = instalarBundles (desempaquetados.getReference (i), carpetaVST3, carpetaAAX, mover); r.failed())
            return fallo (r);

        ++resultado.instalados;

        if (avance)
            avance (i + 1, desempaquetados.size());
    }

    return resultado;
}

ResultadoInstalacion instalarLista (const juce::Array<gestor::Plugin>& lista,
                            juce::File carpetaTrabajo,
                            const juce::String& origen,
                            std::function<void (const juce::String&)> progreso,
                            std::function<bool()> seguir,
                            juce::File carpetaVST3,
                            juce::File carpetaAAX,
                            red::Cancelacion* cancelacion,
                            const red::Avance& avance)
{
    juce::Array<gestor::Plugin> validos;
    juce::String rechazado;
    bool hayRechazado = false;

    for (const auto& p : lista)
    {
        const auto nombreMalo = ! gestor::esNombreSimple (p.archivo) ? p.archivo
                              : ! gestor::esNombreSimple (p.id)      ? p.id
                                                                     : std::optional<juce::String>();
        if (nombreMalo.has_value())
        {
            if (! hayRechazado)
                rechazado = *nombreMalo;

            hayRechazado = true;
        }
        else
        {
            validos.add (p);
        }
    }

    ResultadoInstalacion resultado;

    if (! validos.isEmpty())
        resultado = instalarPlugins (validos, carpetaTrabajo, origen, std::move (progreso), std::move (seguir),
                                     carpetaVST3, carpetaAAX, cancelacion, avance);

    if (hayRechazado)
        resultado.rechazo = juce::Result::fail (mensajes::nombreNoValido (rechazado));

    return resultado;
}
