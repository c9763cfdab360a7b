#pragma once

#include "red/Motivo.h"
#include <juce_core/juce_core.h>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

// Byte copies: the one read/write loop that downloads, text reads, unpacking
// and file copies share, and checked file and folder copies that never take a
// short write for success and never follow symbolic links. Worker thread only.
namespace copia
{
    // Large enough that one read drains what JUCE's HTTP stream has buffered
    // from a fast transfer (smaller reads each move the rest of that buffer).
    inline constexpr int tamanoBloque = 1 << 20;

    // The smallest read, for a transfer of a bounded size (see volcar).
    inline constexpr int bloqueMinimo = 1 << 16;

    struct Volcado
    {
        juce::int64 escritos = 0;
        juce::int64 leidos = 0;      // read, the piece a failed write refused included
        bool fallaEscritura = false; // the output refused a write
        bool cancelado = false;      // seguir said stop
    };

    // Copies entrada into salida until entrada ends, reading at most limite
    // bytes plus one (so that a caller notices more than it allowed), in
    // pieces of tamanoBloque, or less for a limit under 256 of those. seguir,
    // when given, is asked before every chunk; avance is told the bytes
    // written so far after each one. Stops at the first failed write.
    Volcado volcar (juce::InputStream& entrada, juce::OutputStream& salida,
                    juce::int64 limite = std::numeric_limits<juce::int64>::max(),
                    const std::function<bool()>& seguir = {},
                    const std::function<void (juce::int64)>& avance = {});

    // The same into a file, a failed write being a full disk and a stop of
    // seguir "cancelado".
    red::Resultado volcar (juce::InputStream& entrada, juce::FileOutputStream& salida,
                           const juce::File& destino, juce::int64 limite, juce::int64& escritos,
                           const std::function<bool()>& seguir = {});

    // One file, checked for its full size once written. sincronizar forces it
    // to disk once, after its last byte (never per chunk). destinoCerrado, when
    // given, tells whether it failed because destino could not be made at all.
    red::Resultado copiarArchivo (const juce::File& origen, const juce::File& destino, bool sincronizar = false,
                                  bool* destinoCerrado = nullptr);

    // Puts datos in the file at destino, replacing a file there; a folder in
    // its place is never deleted or replaced (fails).
    red::Resultado reemplazarArchivo (const juce::File& destino, const juce::MemoryBlock& datos);

    // Makes the folder and those above it, also while other threads or
    // processes make the same ones: JUCE's createDirectory stops at a mkdir
    // that another one won, without making the folders below it.
    red::Resultado crearCarpeta (const juce::File& carpeta);

    // A folder with everything in it; a symbolic link inside is refused.
    // sincronizar forces every file and every folder of the copy to disk, one
    // fsync each, once the last file is written.
    red::Resultado copiarCarpeta (const juce::File& origen, const juce::File& destino, bool sincronizar = false);

    // Forces files to disk together (plataforma::empezarVolcado and
    // sincronizarVolcados): each file's writeback starts on threads of its
    // own while the caller goes on writing others, so that the disk's work
    // overlaps the writer's instead of following it, and the file system
    // commits them all at once at the end. Each file once, after its last byte.
    class Sincronizador
    {
    public:
        Sincronizador();
        ~Sincronizador(); // waits for what was added

        // Worker thread; a closed file.
        void anadir (const juce::File& archivo);

        // Waits for every file added, then forces them and the folders to
        // disk; carpetas must hold every folder that holds an added file
        // (inner ones first). False when any of it failed.
        bool terminar (const juce::Array<juce::File>& carpetas = {});

    private:
        void trabajar();

        std::mutex candado;
        std::condition_variable aviso;
        std::deque<juce::File> pendientes;
        bool fin = false, ok = true;
        std::vector<std::thread> hilos;
    };
}
