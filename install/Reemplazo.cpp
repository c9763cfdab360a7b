#include "install/Reemplazo.h"
#include "install/Pasos.h"
#include "red/Copia.h"
#include "red/Mensajes.h"
#include "plataforma/Plataforma.h"
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include <optional>

namespace
{
    constexpr char prefijoPreparacion[] = ".Vorquelindra-preparacion-";

    // What a hidden name in a plugin folder stands for.
    struct Resto
    {
        juce::String destino;   // name of the installed bundle
        juce::String clase;     // "nuevo", "viejo" or "diario"
        juce::String id;        // empty for the fixed names of earlier versions
        bool temporal = false;  // a journal not yet in place (".tmp")
    };

    bool esId (const juce::String& id)
    {
        const auto pid = id.upToFirstOccurrenceOf ("-", false, false);
        const auto azar = id.fromFirstOccurrenceOf ("-", false, false);
        return pid.isNotEmpty() && pid.containsOnly ("0123456789")
            && azar.length() == 8 && azar.containsOnly ("0123456789abcdef");
    }

    std::optional<Resto> leerNombre (const juce::String& nombre)
    {
        if (! nombre.startsWithChar ('.'))
            return std::nullopt;

        for (const auto* clase : { "nuevo", "viejo", "diario" })
        {
            const auto marca = juce::String (".") + clase;
            const auto donde = nombre.lastIndexOf (marca);

            if (donde <= 1)
                continue;

            Resto r;
            r.destino = nombre.substring (1, donde);
            r.clase = clase;
            auto cola = nombre.substring (donde + marca.length());

            if (r.clase == "diario" && cola.endsWith (".tmp"))
            {
                r.temporal = true;
                cola = cola.dropLastCharacters (4);
            }

            if (cola.isNotEmpty())
            {
                if (! cola.startsWithChar ('-') || ! esId (cola.substring (1)))
                    continue;

                r.id = cola.substring (1);
            }

            // Only our own bundles; a journal always has its job's part.
            if (! juce::File (r.destino).hasFileExtension ("vst3;aaxplugin")
                || r.destino.containsAnyOf ("/\\")
                || (r.clase == "diario" && r.id.isEmpty()))
                continue;

            return r;
        }

        return std::nullopt;
    }

    juce::File hermano (const juce::File& destino, const juce::String& clase, const juce::String& id)
    {
        return destino.getSiblingFile ("." + destino.getFileName() + "." + clase + (id.isEmpty() ? "" : "-" + id));
    }

    // A bundle of thousands of files goes several files at a time: each
    // removal mostly waits on the file system. Links are removed, never followed.
    void borrar (const juce::File& f)
    {
        if (! f.isDirectory() || f.isSymbolicLink())
        {
            f.deleteFile();
            return;
        }

        juce::Array<juce::File> archivos, carpetas;

        for (const auto& e : juce::RangedDirectoryIterator (f, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
            (e.isDirectory() && ! e.getFile().isSymbolicLink() ? carpetas : archivos).add (e.getFile());

        std::atomic<int> siguiente { 0 };
        std::vector<std::thread> hilos;

        for (int h = 0; h < 4; ++h)
            hilos.emplace_back ([&]
            {
                for (int i = siguiente++; i < archivos.size(); i = siguiente++)
                    archivos.getReference (i).deleteFile();
            });

        for (auto& hilo : hilos)
            hilo.join();

        // Inner folders first; whatever could not go keeps its folder, and
        // the walk below picks it up.
        for (int i = carpetas.size(); --i >= 0;)
            carpetas.getReference (i).deleteFile();

        f.deleteRecursively (false);
    }

    // Written whole under a temporary name, forced to disk and renamed, so it
    // is either absent or complete.
    bool escribirDiario (const juce::File& diario, const juce::File& destino,
                         const juce::File& nuevo, const juce::File& viejo)
    {
        const auto temporal = diario.getSiblingFile (diario.getFileName() + ".tmp");
        const auto texto = "destino " + destino.getFileName() + "\n"
                         + "nuevo " + nuevo.getFileName() + "\n"
                         + "viejo " + viejo.getFileName() + "\n";

        if (! temporal.replaceWithText (texto, false, false, "\n")
            || ! plataforma::sincronizarArchivo (temporal))
        {
            temporal.deleteFile();
            return false;
        }

        pasos::paso ("diario escrito");

        if (! plataforma::renombrar (temporal, diario))
        {
            temporal.deleteFile();
            return false;
        }

        plataforma::sincronizarCarpeta (diario.getParentDirectory());
        return true;
    }

    // The swap this journal describes, finished or undone.
    void aplicarDiario (const juce::File& diario, const Resto& r)
    {
        const auto destino = diario.getSiblingFile (r.destino);
        const auto nuevo = hermano (destino, "nuevo", r.id);
        const auto viejo = hermano (destino, "viejo", r.id);
        const auto carpeta = diario.getParentDirectory();

        if (destino.exists())
        {
            // Either the swap never started (back to the old one) or it is done.
            borrar (nuevo);
            borrar (viejo);
        }
        else if (nuevo.exists())
        {
            // The new copy was complete before the journal was written.
            if (plataforma::renombrar (nuevo, destino))
                borrar (viejo);
            else if (viejo.exists())
                plataforma::renombrar (viejo, destino);
        }
        else if (viejo.exists())
        {
            plataforma::renombrar (viejo, destino);
        }

        plataforma::sincronizarCarpeta (carpeta);
        diario.deleteFile();
        plataforma::sincronizarCarpeta (carpeta);
    }

    juce::Array<std::pair<juce::File, Resto>> restos (const juce::File& carpeta)
    {
        juce::Array<std::pair<juce::File, Resto>> lista;

        for (const auto& e : juce::RangedDirectoryIterator (carpeta, false, "*", juce::File::findFilesAndDirectories))
            if (auto r = leerNombre (e.getFile().getFileName()))
                lista.add ({ e.getFile(), *r });

        return lista;
    }
}

juce::Result reemplazarBundle (const juce::File& bundle, const juce::File& destino, bool mover)
{
    const auto id = plataforma::identificadorUnico();
    const auto nuevo = hermano (destino, "nuevo", id);
    const auto viejo = hermano (destino, "viejo", id);
    const auto diario = hermano (destino, "diario", id);
    const auto carpeta = destino.getParentDirectory();

    pasos::paso ("antes de copiar");

    // Every file and folder of the staged bundle on disk before anything
    // points at it: a moved one was forced to disk as it was unpacked.
    const bool movido = mover && ! bundle.isSymbolicLink() && plataforma::renombrar (bundle, nuevo);

    if (! movido && copia::copiarCarpeta (bundle, nuevo, true).failed())
    {
        borrar (nuevo);
        return juce::Result::fail (mensajes::noSePuedeCopiar (destino));
    }

    pasos::paso ("copiado");

    if (! escribirDiario (diario, destino, nuevo, viejo))
    {
        borrar (nuevo);
        return juce::Result::fail (mensajes::noSePuedeCopiar (destino));
    }

    pasos::paso ("diario en su sitio");

    const bool habia = destino.exists();

    if (habia && ! plataforma::renombrar (destino, viejo))
    {
        diario.deleteFile();
        borrar (nuevo);
        return juce::Result::fail (mensajes::noSePuedeReemplazar (destino));
    }

    pasos::paso ("viejo apartado");

    if (! plataforma::renombrar (nuevo, destino))
    {
        if (habia)
            plataforma::renombrar (viejo, destino);

        plataforma::sincronizarCarpeta (carpeta);
        diario.deleteFile();
        borrar (nuevo);
        return juce::Result::fail (mensajes::noSePuedeCopiar (destino));
    }

    pasos::paso ("nuevo en su sitio");
    plataforma::sincronizarCarpeta (carpeta);

    // A host still holding a file of the old bundle only leaves it behind, for
    // the next run's repair.
    if (habia)
        borrar (viejo);

    pasos::paso ("viejo borrado");

    diario.deleteFile();
    plataforma::sincronizarCarpeta (carpeta);
    pasos::paso ("terminado");
    return juce::Result::ok();
}

void recuperarCarpeta (const juce::File& carpeta)
{
    if (! carpeta.isDirectory())
        return;

    // Journals first: they say which way each interrupted swap goes.
    for (const auto& [f, r] : restos (carpeta))
    {
        if (r.clase != "diario")
            continue;

        if (r.temporal)
            f.deleteFile();
        else
            aplicarDiario (f, r);
    }

    // Without a journal a staged copy never went live, and a set-aside copy is
    // either redundant or the only one left.
    for (const auto& [f, r] : restos (carpeta))
    {
        if (r.clase == "nuevo")
        {
            borrar (f);
        }
        else if (r.clase == "viejo")
        {
            const auto destino = carpeta.getChildFile (r.destino);

            // Never deleted while it is the only copy.
            if (destino.exists())
                borrar (f);
            else
                plataforma::renombrar (f, destino);
        }
    }

    plataforma::sincronizarCarpeta (carpeta);
}

juce::File carpetaPreparacion (const juce::File& carpetaVST3)
{
    return carpetaVST3.getSiblingFile (prefijoPreparacion + plataforma::identificadorUnico());
}

void recuperarInstalacion (const juce::File& carpetaVST3, const juce::File& carpetaAAX)
{
    recuperarCarpeta (carpetaVST3);
    recuperarCarpeta (carpetaAAX);

    // Nothing in an unpacking folder is installed; the lock says its job is dead.
    const auto padre = carpetaVST3.getParentDirectory();

    if (padre.isDirectory())
        for (const auto& e : juce::RangedDirectoryIterator (padre, false, juce::String (prefijoPreparacion) + "*", juce::File::findDirectories,
                                                            juce::File::FollowSymlinks::no))
            if (esId (e.getFile().getFileName().substring ((int) std::strlen (prefijoPreparacion))))
                borrar (e.getFile());
}
