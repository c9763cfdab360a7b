// Catalogue texts that become file names: a picture address names a file in
// the picture cache, and a name that passes the plain-name check stays one
// file directly inside its folder.
#include "Entrada.h"
#include "gestor/Imagenes.h"
#include "gestor/NombreArchivo.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    static const auto cache = gestor::carpetaImagenes();
    static const juce::File carpeta ("/tmp/carpeta");

    const auto texto = fuzz::comoArchivo (datos, tamano);

    const auto imagen = gestor::archivoImagen (texto);

    if (imagen != juce::File())
    {
        fuzz::exigir (imagen.getParentDirectory() == cache);
        fuzz::exigir (gestor::esNombreSimple (imagen.getFileName()));
    }

    if (gestor::esNombreSimple (texto))
    {
        const auto hijo = carpeta.getChildFile (texto);
        fuzz::exigir (hijo.getParentDirectory() == carpeta);
        fuzz::exigir (hijo.getFileName() == texto);
    }

    return 0;
}
