#include "install/Instalacion.h"
#include "red/Descarga.h"
#include "install/Paquete.h"
#include "red/Mensajes.h"
#include "gestor/NombreArchivo.h"

juce::String etiquetaProgreso (const gestor::Plugin& p, int i, int n)
{
    return p.nombre + " (" + juce::String (i) + "/" + juce::String (n) + ")";
}

juce::Result instalarPlugins (const juce::Array<gestor::Plugin>& lista,
                              juce::File carpetaTrabajo,
                              const juce::String& origen,
                              std::function<void (const juce::String&)> progreso,
                              std::function<bool()> seguir,
                              juce::File carpetaVST3,
                              juce::File carpetaAAX,
                              red::Cancelacion* cancelacion)
{
    // Both names come from the catalogue and become paths here: neither may lead
    // out of the working folder or the packages' folder. Checked for the whole
    // list before anything is deleted, fetched or unpacked.
    for (const auto& p : lista)
        for (const auto& nombre : { p.archivo, p.id })
            if (! gestor::esNombreSimple (nombre))
                return juce::Result::fail (mensajes::nombreNoValido (nombre));

    // Clears what an interrupted earlier run left behind.
    carpetaTrabajo.deleteRecursively (false);
    carpetaTrabajo.createDirectory();

    juce::Array<juce::File> desempaquetados;
    const auto n = lista.size();

    for (int i = 0; i < n; ++i)
    {
        const auto& p = lista.getReference (i);
        progreso (etiquetaProgreso (p, i + 1, n));

        const auto zip = carpetaTrabajo.getChildFile (p.archivo);
        const auto direccion = origen.startsWith ("http") ? juce::URL (origen + p.archivo)
                                                          : juce::URL (juce::File (origen).getChildFile (p.archivo));

        if (const auto r = descargar (direccion, zip, seguir, cancelacion, red::limitesPaquete (p.bytes)); r.failed())
            return r;

        const auto carpeta = carpetaTrabajo.getChildFile (p.id);

        if (const auto r = descomprimirPaquete (zip, carpeta); r.failed())
            return r;

        zip.deleteFile();
        desempaquetados.add (carpeta);
    }

    for (const auto& carpeta : desempaquetados)
        if (const auto r = instalarBundles (carpeta, carpetaVST3, carpetaAAX); r.failed())
            return r;

    return juce::Result::ok();
}
