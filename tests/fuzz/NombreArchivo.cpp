// Texts from outside that become file names: a picture address names a file
// in the picture cache, a name that passes the plain-name check stays one
// file directly inside its folder, and a package entry's path below it.
#include "Entrada.h"
#include "gestor/Imagenes.h"
#include "gestor/NombreArchivo.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    static const auto cache = gestor::carpetaImagenes();
    static const juce::File carpeta ("/tmp/carpeta");

    const auto texto = fuzz::comoArchivo (datos, tamano);

    const auto imagen = gestor::archivoImagen (texto);
    fuzz::exigir (imagen.getParentDirectory() == cache);
    fuzz::exigir (gestor::esNombreSimple (imagen.getFileName()) && imagen.getFileName().length() == 64);

    if (gestor::esNombreSimple (texto))
    {
        const auto hijo = carpeta.getChildFile (texto);
        fuzz::exigir (hijo.getParentDirectory() == carpeta);
        fuzz::exigir (hijo.getFileName() == texto);
    }

    // A package entry's path whose every component is plain stays below its folder.
    if (gestor::esRutaSimple (texto))
        fuzz::exigir (carpeta.getChildFile (texto).isAChildOf (carpeta));

    return 0;
}
