#include "gestor/Imagenes.h"
#include "gestor/Catalogo.h"
#include "gestor/Datos.h"
#include "gestor/DireccionImagen.h"
#include "gestor/NombreArchivo.h"
#include "red/Copia.h"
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

    bool descargarImagen (const juce::String& imagen, bool catalogoLocal, red::Cancelacion* cancelacion)
    {
        if (imagen.isEmpty() || ! direccionImagenPermitida (imagen, catalogoLocal))
            return false;

        const auto archivo = archivoImagen (imagen);

        if (archivo == juce::File())
            return false;

        if (archivo.existsAsFile())
            return true;

        // Several threads fetch pictures at once into the same cache folders.
        copia::crearCarpeta (archivo.getParentDirectory());
        const auto parcial = archivo.getSiblingFile (archivo.getFileName() + ".part");

        // Only a picture enters the cache: an error page answered with 200
        // would otherwise stand in for the picture for good.
        if (descargar (juce::URL (imagen), parcial, {}, cancelacion, {}, 0, red::limitesComprobacion()).wasOk()
             && esImagen (parcial))
            return parcial.moveFileTo (archivo);

        parcial.deleteFile();
        return false;
    }

    void Catalogo::descargarImagenes (red::Cancelacion* cancelacion) const
    {
        for (const auto& p : plugins)
            descargarImagen (p.imagen, origenLocal, cancelacion);
    }
}
