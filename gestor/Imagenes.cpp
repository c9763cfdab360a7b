#include "gestor/Imagenes.h"
#include "gestor/Catalogo.h"
#include "gestor/Datos.h"
#include "gestor/NombreArchivo.h"
#include "red/Descarga.h"

namespace gestor
{
    juce::File carpetaImagenes()
    {
        return carpetaDatos().getChildFile ("imagenes");
    }

    juce::File archivoImagen (const juce::String& imagen)
    {
        const auto nombre = juce::File::createLegalFileName (imagen.fromFirstOccurrenceOf ("://", false, false)
                                                                  .replace ("/", "_"));

        // "", "." and ".." would name the cache folder or its parents.
        if (! esNombreSimple (nombre))
            return {};

        return carpetaImagenes().getChildFile (nombre);
    }

    void Catalogo::descargarImagenes (red::Cancelacion* cancelacion) const
    {
        for (const auto& p : plugins)
        {
            if (p.imagen.isEmpty())
                continue;

            const auto archivo = archivoImagen (p.imagen);

            if (archivo == juce::File() || archivo.existsAsFile())
                continue;

            archivo.getParentDirectory().createDirectory();
            const auto parcial = archivo.getSiblingFile (archivo.getFileName() + ".part");

            if (descargar (juce::URL (p.imagen), parcial, {}, cancelacion).wasOk())
                parcial.moveFileTo (archivo);
            else
                parcial.deleteFile();
        }
    }
}
