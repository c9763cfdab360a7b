#include "install/Paquete.h"
#include "red/Copia.h"
#include "red/Mensajes.h"
#include "install/Reemplazo.h"

namespace
{
    // One entry, written with checked writes and never past the size the zip
    // declares for it: a corrupt or lying entry is a damaged zip, a short write
    // a full disk. Mirrors JUCE's own unpacker otherwise (same messages).
    juce::Result descomprimirEntrada (juce::ZipFile& archivo, int i, const juce::File& carpeta, const juce::File& zip)
    {
        const auto* entrada = archivo.getEntry (i);

       #if JUCE_WINDOWS
        const auto ruta = entrada->filename;
       #else
        const auto ruta = entrada->filename.replaceCharacter ('\\', '/');
       #endif

        if (ruta.isEmpty())
            return juce::Result::ok();

        const auto destino = carpeta.getChildFile (ruta);

        if (! destino.isAChildOf (carpeta))
            return juce::Result::fail ("Entry " + ruta + " is outside the target directory");

        if (ruta.endsWithChar ('/') || ruta.endsWithChar ('\\'))
            return destino.createDirectory();

        std::unique_ptr<juce::InputStream> entradaZip (archivo.createStreamForEntry (i));

        if (entradaZip == nullptr)
            return juce::Result::fail ("Failed to open the zip file for reading");

        if (destino.exists() && ! destino.deleteFile())
            return juce::Result::fail ("Failed to write to target file: " + destino.getFullPathName());

        if (! destino.getParentDirectory().createDirectory())
            return juce::Result::fail ("Failed to create target folder: " + destino.getParentDirectory().getFullPathName());

        const auto declarado = entrada->uncompressedSize;
        juce::int64 escritos = 0;

        {
            // Unbuffered: copia::volcar learns each write's outcome at once.
            juce::FileOutputStream salida (destino, 0);

            if (salida.failedToOpen())
                return juce::Result::fail ("Failed to write to target file: " + destino.getFullPathName());

            if (auto r = copia::volcar (*entradaZip, salida, destino, declarado, escritos); r.failed())
                return r;
        }

        // More or fewer bytes than declared: the entry is corrupt or lies.
        if (escritos != declarado)
            return juce::Result::fail (mensajes::zipDanado (zip));

        if (destino.getSize() != declarado)
            return juce::Result::fail (mensajes::discoLleno (destino));

        destino.setCreationTime (entrada->fileTime);
        destino.setLastModificationTime (entrada->fileTime);
        destino.setLastAccessTime (entrada->fileTime);
        return juce::Result::ok();
    }
}

juce::Result descomprimirPaquete (const juce::File& zip, const juce::File& carpeta,
                                  const red::Avance& avance)
{
    juce::ZipFile archivo (zip);
    const auto n = archivo.getNumEntries();

    if (n == 0)
        return juce::Result::fail (mensajes::zipDanado (zip));

    // The unpacker would create the link, and a later entry of the same name
    // would then be written wherever it points.
    for (int i = 0; i < n; ++i)
        if (archivo.getEntry (i)->isSymbolicLink)
            return juce::Result::fail (mensajes::zipDanado (zip));

    carpeta.createDirectory();

    for (int i = 0; i < n; ++i)
    {
        if (auto r = descomprimirEntrada (archivo, i, carpeta, zip); r.failed())
            return r;

        if (avance)
            avance (i + 1, n);
    }

    return juce::Result::ok();
}

juce::Result instalarBundles (const juce::File& carpeta,
                              const juce::File& carpetaVST3,
                              const juce::File& carpetaAAX)
{
    int instalados = 0;

    // Bundle names are matched here rather than by the walk's wildcard, which
    // follows the file system's letter case: X.VST3 is a bundle too.
    for (const auto& elemento : juce::RangedDirectoryIterator (carpeta, true, "*", juce::File::findDirectories))
    {
        const auto bundle = elemento.getFile();

        if (! bundle.hasFileExtension ("vst3;aaxplugin"))
            continue;

        // A bundle directly inside another one travels with its parent.
        if (bundle.getParentDirectory().hasFileExtension ("vst3;aaxplugin"))
            continue;

        const auto destino = (bundle.hasFileExtension ("aaxplugin") ? carpetaAAX : carpetaVST3)
                                 .getChildFile (bundle.getFileName());

        destino.getParentDirectory().createDirectory();

        if (auto r = reemplazarBundle (bundle, destino); r.failed())
            return r;

        ++instalados;
    }

    if (instalados == 0)
        return juce::Result::fail (mensajes::zipSinPlugins (carpeta));

    return juce::Result::ok();
}
