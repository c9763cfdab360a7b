#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// Files the program keeps between runs where it runs as administrator: opened
// so that no other account can turn a write or a read elsewhere, through a
// link planted at the name or a file that is not what it seems.
namespace plataforma
{
    // Where install jobs keep packages between runs: "descargas" in the
    // machine-wide folder of the install lock and the catalogue serial
    // ("ProgramData/Vorquelindra"), never a folder of a user's own.
    juce::File carpetaDescargas();

    // Where installs keep the versions they replaced: "anteriores" beside
    // carpetaDescargas, outside every folder a host scans for plugins, on the
    // plugin folders' volume where the system puts both there (so keeping a
    // bundle is a rename). Made and trusted as prepararCarpetaPropia says.
    juce::File carpetaAnteriores();

    // Makes carpeta when it is missing, and the folders above it, and says
    // whether files of ours may be kept in it: a real folder, not a link nor
    // a Windows reparse point, owned by this account (Windows: or the
    // administrators or SYSTEM) and writable by no other. Linux: made 0700
    // (those above 0755, whatever the umask); one of this account's that
    // others may write is narrowed. Windows: made with a protected access
    // list for this account, the administrators and SYSTEM alone.
    bool prepararCarpetaPropia (const juce::File& carpeta);

    // The size of the file at archivo when it is one of ours: a regular file
    // with one name, this account's (Linux), reached without following a
    // link; checked on the opened file. -1 otherwise, or when nothing is there.
    juce::int64 tamanoArchivoPropio (const juce::File& archivo);

    // The bytes of such a file, at most maximo of them (counted as they are
    // read, whatever size it claims); nothing when it is not one or is longer.
    std::optional<juce::MemoryBlock> leerArchivoPropio (const juce::File& archivo, size_t maximo);

    // Free bytes this account may still write on the volume of carpeta (or of
    // the nearest folder above it that exists); -1 when the system does not say.
    juce::int64 espacioLibre (const juce::File& carpeta);

    // The volume that holds carpeta, as people know it: "C:\" on Windows, the
    // mount point on Linux.
    juce::File volumenDe (const juce::File& carpeta);

    // A file written through a handle that never followed a link at its name
    // and was checked, once open, to be one of ours (as tamanoArchivoPropio
    // says). Writes are unbuffered: each one's outcome is known when it returns.
    class SalidaPropia final : public juce::OutputStream
    {
    public:
        enum class Modo
        {
            nuevo,  // whatever is at the name goes and a new file is made there
            anadir, // the file there, written on from its end
        };

        SalidaPropia (const juce::File& archivo, Modo modo);
        ~SalidaPropia() override;

        bool abierta() const noexcept { return asa != nullptr; }

        // A write failed because the volume is full (or the account's quota).
        bool lleno() const noexcept { return sinEspacio; }

        // The file's size as the open handle sees it; -1 when it cannot tell.
        juce::int64 tamano() const;

        // Forces the file's bytes to disk.
        bool sincronizar();

        void flush() override {}
        juce::int64 getPosition() override { return posicion; }
        bool setPosition (juce::int64) override { return false; }
        bool write (const void* datos, size_t bytes) override;

    private:
        void* asa = nullptr;
        juce::int64 posicion = 0;
        bool sinEspacio = false;

        JUCE_DECLARE_NON_COPYABLE (SalidaPropia)
    };
}
