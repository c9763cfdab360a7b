#include "red/Copia.h"
#include "red/Fallos.h"
#include "plataforma/Plataforma.h"
#include "plataforma/Volcados.h"
#include <optional>
#include <thread>
#include <vector>

namespace copia
{
    Volcado volcar (juce::InputStream& entrada, juce::OutputStream& salida,
                    juce::int64 limite, const std::function<bool()>& seguir,
                    const std::function<void (juce::int64)>& avance)
    {
        // A transfer that may hold at most limite bytes needs no read of more
        // than a 256th of that (a picture: 64 KiB): each of several at once
        // then holds less memory, and a large one still reads in large pieces.
        const auto tamano = (int) juce::jlimit ((juce::int64) bloqueMinimo, (juce::int64) tamanoBloque, limite / 256);
        juce::HeapBlock<char> bloque (tamano);
        Volcado v;

        while (v.escritos <= limite && ! entrada.isExhausted())
        {
            if (seguir && ! seguir())
            {
                v.cancelado = true;
                break;
            }

            const auto resto = limite - v.escritos;
            const auto pedir = resto >= tamano ? tamano : (int) resto + 1;
            const auto n = entrada.read (bloque, pedir);

            if (n <= 0)
                break;

            v.leidos += n;

            if (! salida.write (bloque, (size_t) n))
            {
                v.fallaEscritura = true;
                break;
            }

            v.escritos += n;

            if (avance)
                avance (v.escritos);
        }

        return v;
    }

    red::Resultado volcar (juce::InputStream& entrada, juce::FileOutputStream& salida,
                           const juce::File& destino, juce::int64 limite, juce::int64& escritos,
                           const std::function<bool()>& seguir)
    {
        const auto v = volcar (entrada, salida, limite, seguir);
        escritos = v.escritos;

        if (v.cancelado)
            return fallos::cancelado();

        // No flush(): JUCE's also syncs the file to disk (fsync, FlushFileBuffers),
        // which made unpacking and copying a bundle of thousands of files several
        // times slower. Callers write unbuffered, so every write's outcome is
        // already known, and they check the size on disk once the file is closed.
        if (v.fallaEscritura || salida.getStatus().failed())
            return fallos::discoLlenoEn (destino);

        return juce::Result::ok();
    }

    red::Resultado copiarArchivo (const juce::File& origen, const juce::File& destino, bool sincronizar, bool* destinoCerrado)
    {
        if (destinoCerrado != nullptr)
            *destinoCerrado = false;

        juce::FileInputStream entrada (origen);

        if (entrada.failedToOpen())
            return fallos::noSePuedeCopiar (destino);

        destino.deleteFile();
        const auto tamano = origen.getSize();
        juce::int64 escritos = 0;

        {
            juce::FileOutputStream salida (destino, 0);

            if (salida.failedToOpen())
            {
                if (destinoCerrado != nullptr)
                    *destinoCerrado = true;

                return fallos::noSePuedeEscribir (destino);
            }

            if (auto r = volcar (entrada, salida, destino, tamano, escritos); r.failed())
                return r;

            // One fsync for the whole file; a failed one means the bytes may not be there.
            if (sincronizar)
            {
                salida.flush();

                if (salida.getStatus().failed())
                    return fallos::discoLlenoEn (destino);
            }
        }

        if (escritos != tamano || destino.getSize() != tamano)
            return fallos::discoLlenoEn (destino);

        destino.setLastModificationTime (origen.getLastModificationTime());
        return juce::Result::ok();
    }

    namespace
    {
        // The copy of a folder, noting every file and folder made; each folder
        // comes after what it holds.
        red::Resultado copiarArbol (const juce::File& origen, const juce::File& destino,
                                    Sincronizador* sincronizador, juce::Array<juce::File>& carpetas)
        {
            if (origen.isSymbolicLink() || ! destino.createDirectory())
                return fallos::noSePuedeCopiar (destino);

            // Plain files first, then the subfolders, each without following links.
            for (const auto& hijo : origen.findChildFiles (juce::File::findFiles, false))
            {
                if (hijo.isSymbolicLink())
                    return fallos::noSePuedeCopiar (destino);

                const auto copia = destino.getChildFile (hijo.getFileName());

                if (auto r = copiarArchivo (hijo, copia); r.failed())
                    return r;

                if (sincronizador != nullptr)
                    sincronizador->anadir (copia);
            }

            for (const auto& hijo : origen.findChildFiles (juce::File::findDirectories, false))
                if (auto r = copiarArbol (hijo, destino.getChildFile (hijo.getFileName()), sincronizador, carpetas); r.failed())
                    return r;

            carpetas.add (destino);
            return juce::Result::ok();
        }
    }

    red::Resultado crearCarpeta (const juce::File& carpeta)
    {
        auto r = carpeta.createDirectory();

        // A try that lost such a race still got one level further, so the
        // path's depth bounds the tries.
        for (auto f = carpeta; r.failed() && ! carpeta.isDirectory() && f != f.getParentDirectory(); f = f.getParentDirectory())
            r = carpeta.createDirectory();

        return carpeta.isDirectory() ? juce::Result::ok() : r;
    }

    red::Resultado copiarCarpeta (const juce::File& origen, const juce::File& destino, bool sincronizar)
    {
        juce::Array<juce::File> carpetas;
        std::optional<Sincronizador> sincronizador;

        if (sincronizar)
            sincronizador.emplace();

        if (auto r = copiarArbol (origen, destino, sincronizador ? &*sincronizador : nullptr, carpetas); r.failed())
            return r;

        if (sincronizador && ! sincronizador->terminar (carpetas))
            return fallos::noSePuedeCopiar (destino);

        return juce::Result::ok();
    }

    // Several at a time: a lone fsync leaves the disk's queue short.
    Sincronizador::Sincronizador()
    {
        for (int h = 0; h < 8; ++h)
            hilos.emplace_back ([this] { trabajar(); });
    }

    Sincronizador::~Sincronizador()
    {
        terminar();
    }

    void Sincronizador::anadir (const juce::File& archivo)
    {
        {
            const std::lock_guard<std::mutex> l (candado);
            pendientes.push_back (archivo);
        }

        aviso.notify_one();
    }

    void Sincronizador::trabajar()
    {
        std::unique_lock<std::mutex> l (candado);

        for (;;)
        {
            aviso.wait (l, [this] { return fin || ! pendientes.empty(); });

            if (pendientes.empty())
                return;

            const auto archivo = pendientes.front();
            pendientes.pop_front();
            l.unlock();
            const auto hecho = plataforma::empezarVolcado (archivo);
            l.lock();
            ok = ok && hecho;
        }
    }

    bool Sincronizador::terminar (const juce::Array<juce::File>& carpetas)
    {
        {
            const std::lock_guard<std::mutex> l (candado);
            fin = true;
        }

        aviso.notify_all();

        for (auto& hilo : hilos)
            if (hilo.joinable())
                hilo.join();

        if (! carpetas.isEmpty() && ! plataforma::sincronizarVolcados (carpetas))
            ok = false;

        return ok;
    }

    red::Resultado reemplazarArchivo (const juce::File& destino, const juce::MemoryBlock& datos)
    {
        if (destino.isDirectory() || (destino.exists() && ! destino.deleteFile()))
            return fallos::noSePuedeEscribir (destino);

        juce::FileOutputStream salida (destino, 16384);

        if (! salida.openedOk() || ! salida.write (datos.getData(), datos.getSize()))
            return fallos::noSePuedeEscribir (destino);

        salida.flush();
        return salida.getStatus().wasOk() ? juce::Result::ok() : fallos::noSePuedeEscribir (destino);
    }
}
