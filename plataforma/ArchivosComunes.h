#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// Small machine-wide files that every account reads and only the installing
// account writes (the highest catalogue serial accepted), and files given by
// the user that are read whole (a catalogue and its signature).
namespace plataforma
{
    // What a read of a machine-wide file found.
    enum class Lectura
    {
        ausente,  // nothing at the name
        leida,    // read: the bytes are what the installing account wrote
        ilegible, // there, but this account may not read it
        ajena     // not a file of the installing account's: a link, a folder, a
                  // device, a second name, or a file another account owns or may change
    };

    struct ArchivoComun
    {
        Lectura lectura = Lectura::ausente;
        juce::MemoryBlock datos; // at most maximo + 1 bytes (more: longer than maximo)
        bool paraTodos = true;   // every account may read it (Linux: mode r--r--r--; Windows: as its folder says)
    };

    // Reads the file at archivo without following a link at its name and
    // without waiting on a FIFO, judged on the opened file. Linux: a regular
    // file with one name, owned by root or by the owner of its folder, that
    // neither group nor others may write. Windows: no reparse point, one name,
    // owned by the administrators, SYSTEM or this account.
    ArchivoComun leerArchivoComun (const juce::File& archivo, size_t maximo);

    // Makes the machine-wide folder carpeta when it is missing and says whether
    // files of ours may be kept in it. Linux: this account's, writable by no
    // other, mode 0755 whatever the umask. Windows: made with a protected
    // access list (administrators and SYSTEM write, users read); a real folder,
    // no reparse point, owned by the administrators, SYSTEM or this account;
    // one that is not (made first by another account) is moved aside whole as
    // "<name>.ajena-<id>" and made anew.
    bool prepararCarpetaComun (const juce::File& carpeta);

    // Puts datos at archivo whatever was there (a damaged file, a link, a
    // folder), so that a kill leaves the old file or the new one: written
    // beside it under "<name>.nuevo-<id>" (what a kill left under that form is
    // removed first), forced to disk, renamed over it, the folder forced to
    // disk. Readable by every account whatever the umask (Linux: mode 0644;
    // Windows: the folder's inherited access list). Only in a folder this
    // account owns that no other account may change. False when it could not.
    bool escribirArchivoComun (const juce::File& archivo, const juce::MemoryBlock& datos);

    // A small lock of its own around the read, compare and write of one
    // machine-wide file, apart from the install lock (an install never keeps
    // it from being taken). Waits a few seconds for another holder. Linux:
    // flock on "<name>.lock" beside it, in a folder as escribirArchivoComun
    // asks; Windows: the named mutex "Global\VorquelindraSerie".
    class CerrojoComun
    {
    public:
        explicit CerrojoComun (const juce::File& archivo);
        ~CerrojoComun();

        bool tomado() const noexcept { return asa != nullptr; }

    private:
        void* asa = nullptr;

        JUCE_DECLARE_NON_COPYABLE (CerrojoComun)
    };

    // Why a file given by the user could not be read whole.
    enum class FalloLectura
    {
        ninguno,
        falta,          // nothing there, or it cannot be opened
        noEsArchivo,    // a folder, a device (/dev/zero), a FIFO...
        demasiadoLargo, // more than maximo bytes, counted as they are read
        tiempo          // not read within the time limit
    };

    struct Leido
    {
        FalloLectura fallo = FalloLectura::falta;
        juce::MemoryBlock datos;
    };

    // The whole of a regular file of at most maximo bytes, counted as they are
    // read (not by the size the file reports), within plazoMs milliseconds.
    // Opened without waiting on a FIFO; a link is followed.
    Leido leerArchivoNormal (const juce::File& archivo, size_t maximo, int plazoMs);
}
