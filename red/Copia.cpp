#include "red/Copia.h"
#include "red/Mensajes.h"
#include "plataforma/Plataforma.h"

namespace copia
{
    Volcado volcar (juce::InputStream& entrada, juce::OutputStream& salida,
                    juce::int64 limite, const std::function<bool()>& seguir)
    {
        juce::HeapBlock<char> bloque (tamanoBloque);
        Volcado v;

        while (v.escritos <= limite && ! entrada.isExhausted())
        {
            if (seguir && ! seguir())
            {
                v.cancelado = true;
                break;
            }

            const auto resto = limite - v.escritos;
            const auto pedir = resto >= tamanoBloque ? tamanoBloque : (int) resto + 1;
            const auto n = entrada.read (bloque, pedir);

            if (n <= 0)
                break;

            if (! salida.write (bloque, (size_t) n))
            {
                v.fallaEscritura = true;
                break;
            }

            v.escritos += n;
        }

        return v;
    }

    juce::Result volcar (juce::InputStream& entrada, juce::FileOutputStream& salida,
                         const juce::File& destino, juce::int64 limite, juce::int64& escritos)
    {
        const auto v = volcar (entrada, salida, limite);
        escritos = v.escritos;

        // No flush(): JUCE's also syncs the file to disk (fsync, FlushFileBuffers),
        // which made unpacking and copying a bundle of thousands of files several
        // times slower. Callers write unbuffered, so every write's outcome is
        // already known, and they check the size on disk once the file is closed.
        if (v.fallaEscritura || salida.getStatus().failed())
            return juce::Result::fail (mensajes::discoLleno (destino));

        return juce::Result::ok();
    }

    juce::Result copiarArchivo (const juce::File& origen, const juce::File& destino, bool sincronizar)
    {
        juce::FileInputStream entrada (origen);

        if (entrada.failedToOpen())
            return juce::Result::fail (mensajes::noSePuedeCopiar (destino));

        destino.deleteFile();
        const auto tamano = origen.getSize();
        juce::int64 escritos = 0;

        {
            juce::FileOutputStream salida (destino, 0);

            if (salida.failedToOpen())
                return juce::Result::fail (mensajes::noSePuedeEscribir (destino));

            if (auto r = volcar (entrada, salida, destino, tamano, escritos); r.failed())
                return r;

            // One fsync for the whole file; a failed one means the bytes may not be there.
            if (sincronizar)
            {
                salida.flush();

                if (salida.getStatus().failed())
                    return juce::Result::fail (mensajes::discoLleno (destino));
            }
        }

        if (escritos != tamano || destino.getSize() != tamano)
            return juce::Result::fail (mensajes::discoLleno (destino));

        destino.setLastModificationTime (origen.getLastModificationTime());
        return juce::Result::ok();
    }

    juce::Result copiarCarpeta (const juce::File& origen, const juce::File& destino, bool sincronizar)
    {
        if (origen.isSymbolicLink() || ! destino.createDirectory())
            return juce::Result::fail (mensajes::noSePuedeCopiar (destino));

        // Plain files first, then the subfolders, each without following links.
        for (const auto& hijo : origen.findChildFiles (juce::File::findFiles, false))
        {
            if (hijo.isSymbolicLink())
                return juce::Result::fail (mensajes::noSePuedeCopiar (destino));

            if (auto r = copiarArchivo (hijo, destino.getChildFile (hijo.getFileName()), sincronizar); r.failed())
                return r;
        }

        for (const auto& hijo : origen.findChildFiles (juce::File::findDirectories, false))
            if (auto r = copiarCarpeta (hijo, destino.getChildFile (hijo.getFileName()), sincronizar); r.failed())
                return r;

        // The names of the files and subfolders just made.
        if (sincronizar && ! plataforma::sincronizarCarpeta (destino))
            return juce::Result::fail (mensajes::noSePuedeCopiar (destino));

        return juce::Result::ok();
    }
}
