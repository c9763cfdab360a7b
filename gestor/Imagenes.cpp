/*
 * Keeps catalogue pictures in a cache folder under the SHA-256 of their address. A picture, its
 * thumbnails and its refusal mark share that hash and differ only in suffix, so each is found from
 * the address and recognised by its name alone. A download goes to a part file, is checked as a
 * picture and only then moved to its final name. The clean-up deletes whatever does not follow
 * this naming, leftover part files included.
 */
#include "gestor/Imagenes.h"
#include "gestor/Catalogo.h"
#include "gestor/Datos.h"
#include "gestor/DireccionImagen.h"
#include "gestor/LecturaImagen.h"
#include "plataforma/Plataforma.h"
#include "red/Copia.h"
#include "red/Descarga.h"
#include <juce_cryptography/juce_cryptography.h>

namespace gestor
{
    namespace
    {
        // The address with its scheme and host (not the user or the path) in lower case.
        juce::String normalizada (const juce::String& imagen)
        {
            if (! imagen.contains ("://"))
                return imagen;

            const auto esquema = imagen.upToFirstOccurrenceOf ("://", true, false).toLowerCase();
            const auto resto = imagen.fromFirstOccurrenceOf ("://", false, false);
            // The host part ends at the first slash, question mark or hash, or with the text. What
            // follows keeps its case, since a server may tell paths apart by it: HOST/Foto.PNG
            // becomes host/Foto.PNG.
            const auto finAutoridad = resto.indexOfAnyOf ("/?#");
            const auto autoridad = finAutoridad < 0 ? resto : resto.substring (0, finAutoridad);
            const auto ruta = finAutoridad < 0 ? juce::String() : resto.substring (finAutoridad);
            // One past the last @, or 0 when there is none, because the search then gives -1;
            // usuario is empty in that case.
            const auto arroba = autoridad.lastIndexOfChar ('@') + 1;
            const auto usuario = autoridad.substring (0, arroba);
            const auto anfitrion = autoridad.substring (arroba);

            return esquema + usuario + anfitrion.toLowerCase() + ruta;
        }

        const juce::String sufijoRechazo = ".rechazada";

        bool esHuella (const juce::String& texto)
        {
            return texto.length() == 64 && texto.containsOnly ("0123456789abcdef");
        }

        // "-<ancho>x<alto>.png"
        bool esSufijoMiniatura (const juce::String& texto)
        {
            if (! texto.startsWithChar ('-') || ! texto.endsWith (".png"))
                return false;

            // Drops the dash and the four characters of the extension: "-320x200.png" leaves
            // "320x200". A second x would end up in alto and fail its digit test.
            const auto medidas = texto.substring (1, texto.length() - 4);
            const auto ancho = medidas.upToFirstOccurrenceOf ("x", false, false);
            const auto alto = medidas.fromFirstOccurrenceOf ("x", false, false);
            return medidas.containsChar ('x') && ancho.isNotEmpty() && alto.isNotEmpty() && ancho.containsOnly ("0123456789")
                   && alto.containsOnly ("0123456789");
        }
    }


    // The name has to keep the form esSufijoMiniatura accepts, or limpiarImagenes would delete the
    // thumbnail.
    juce::File archivoMiniatura (const juce::String& imagen, int ancho, int alto)
    {
        const auto archivo = archivoImagen (imagen);
        return archivo.getSiblingFile (archivo.getFileName() + "-" + juce::String (ancho) + "x" + juce::String (alto) + ".png");
    }

    juce::File archivoRechazo (const juce::String& imagen)
    {
        const auto archivo = archivoImagen (imagen);
        return archivo.getSiblingFile (archivo.getFileName() + sufijoRechazo);
    }

    bool esNombreDeCache (const juce::String& nombre)
    {
        // A name shorter than 64 characters leaves resto empty, and esHuella then refuses it by
        // its length.
        const auto resto = nombre.substring (64);
        return esHuella (nombre.substring (0, 64)) && (resto.isEmpty() || resto == sufijoRechazo || esSufijoMiniatura (resto));
    }

    juce::File carpetaImagenes()
    {
        return carpetaDatos().getChildFile ("imagenes");
    }

    juce::File archivoImagen (const juce::String& imagen)
    {
        const auto texto = normalizada (imagen);
        // Hashing the normalised text lets spellings that differ only in the case of scheme or
        // host share one file. Changing normalizada would orphan pictures already stored under the
        // old hashes.
        return carpetaImagenes().getChildFile (juce::SHA256 (texto.toRawUTF8(), texto.getNumBytesAsUTF8()).toHexString());
    }

    void limpiarImagenes()
    {
        // Folders are removed too, without following links. A transfer under way would lose its
        // part file here, so this belongs before the downloads start.
        for (const auto& e : juce::RangedDirectoryIterator (carpetaImagenes(), false, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
            if (! esNombreDeCache (e.getFile().getFileName()))
                e.getFile().deleteRecursively (false);
    }

    bool descargarImagen (const juce::String& imagen, bool catalogoLocal, red::Cancelacion* cancelacion)
    {
        if (imagen.isEmpty() || ! direccionImagenPermitida (imagen, catalogoLocal))
            return false;

        const auto archivo = archivoImagen (imagen);

        // A file under the final name has already passed the checks below, so it is neither
        // fetched nor checked again.
        if (archivo.existsAsFile())
            return true;

        // Several threads fetch pictures at once into the same cache folders.
        copia::crearCarpeta (archivo.getParentDirectory());

        // A part file of this transfer alone: two fetches of one address never
        // write into one file, nor move the other's half picture into place.
        const auto parcial = archivo.getSiblingFile (archivo.getFileName() + "." + plataforma::identificadorUnico() + ".part");
        auto limites = red::limitesComprobacion();
        limites.bytesMaximos = bytesMaximosImagen;

        // Only a picture within the budgets enters the cache: an error page
        // answered with 200 would otherwise stand in for the picture for good,
        // and a huge one would be decoded at every start.
        if (descargar (juce::URL (imagen), parcial, red::Control { {}, cancelacion }, 0, limites).wasOk()
            && esImagen (parcial)
            && parcial.moveFileTo (archivo))
            return true;

        // Reached when the transfer, the check or the move failed. Another thread may have put the
        // same picture in place meanwhile, so the answer comes from the final file and not from
        // this attempt.
        parcial.deleteFile();
        return archivo.existsAsFile();
    }

    void Catalogo::descargarImagenes (red::Cancelacion* cancelacion) const
    {
        // Results are ignored, so one picture that fails does not keep the rest from being
        // fetched.
        for (const auto& p : plugins)
            descargarImagen (p.imagen, origenLocal, cancelacion);
    }
}
