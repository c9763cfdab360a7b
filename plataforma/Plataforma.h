#pragma once

#include <juce_core/juce_core.h>

// What the manager takes from the operating system, behind one neutral header.
// The Windows implementation follows the product's behaviour exactly; the Linux
// one is a documented stand-in so that every step builds, runs and is tested here.
namespace plataforma
{
    // An environment variable, or porDefecto when it does not exist.
    juce::String entorno (const juce::String& nombre, const juce::String& porDefecto);

    // Common Files folder: "CommonProgramFiles", else the platform's fallback
    // (Windows: "C:\Program Files\Common Files"; Linux: "/opt/Common Files").
    juce::File carpetaArchivosComunes();

    // Text of the Common Files fallback used when "CommonProgramFiles" is unset.
    juce::String archivosComunesPorDefecto();

    // All-users program data: "ProgramData", else "C:\ProgramData" (Linux: "/var/opt").
    juce::File carpetaDatosProgramas();

    // This user's data that stays on this machine (large files a roaming
    // profile must not carry): the local application data (Linux: the
    // user's application data, as for everything else).
    juce::File carpetaLocalUsuario();

    // Program-files folder (Linux: "/opt").
    juce::File carpetaProgramas();

    // The user's desktop.
    juce::File carpetaEscritorio();

    // The sans-serif face every text is drawn in: the system's default
    // (Windows: Verdana). Linux: "DejaVu Sans", the nearest in width of
    // Debian's faces, so that what fits here fits on Windows, and the same
    // whichever other faces are installed.
    juce::String letraSans();

    // Puts the calling thread below the others of the process, so that
    // background work (decoding pictures, say) leaves the cores to the thread
    // that draws whenever both want one. Windows: below-normal thread priority;
    // Linux: this thread's nice value 10 (JUCE leaves every thread at 0 there).
    void hiloDeFondo();

    // Two-letter ISO 639 code of the user's language, lower case ("es", "en"...);
    // empty when the system does not say.
    juce::String idiomaUsuario();

    // Where the manager installs itself: program files, folder "Vorquelindra",
    // "Vorquelindra.exe" (Linux: "Vorquelindra").
    juce::File copiaInstalada();

    // The two shortcut files: all-users Start Menu (under "ProgramData") and
    // desktop, "Vorquelindra.lnk" (Linux: freedesktop launchers, "Vorquelindra.desktop",
    // in the all-users applications menu and on the desktop).
    juce::File accesoMenuInicio();
    juce::File accesoEscritorio();

    // Writes (or replaces) a shortcut at acceso that starts destino.
    bool crearAcceso (const juce::File& acceso, const juce::File& destino, const juce::String& descripcion);

    // The detached signature that travels beside a program file in its package
    // (Linux: the file's name + ".sig"); empty where the signature is inside the
    // program file itself (Windows, Authenticode).
    juce::MemoryBlock firmaAdjunta (const juce::File& programa);

    // The system's trust check of a program file before it replaces the running
    // one. Windows: Authenticode (WinVerifyTrust) and, besides, the signer
    // certificate's SHA-1 thumbprint must be clavePublica (hexadecimal): a valid
    // signature by anyone else is refused. Linux: an Ed25519 signature over the
    // whole file against clavePublica (hexadecimal). Either way an empty or
    // malformed value trusts nothing.
    bool firmaValida (const juce::File& programa, const juce::MemoryBlock& firma, const juce::String& clavePublica);

    // True when firma is the Ed25519 signature (64 raw bytes, as libsodium's
    // crypto_sign_detached makes it) of the tamano bytes at datos by the key
    // clavePublica (64 hexadecimal digits, either case). An empty or malformed
    // key trusts nothing. libsodium on both builds.
    bool firmaEd25519Valida (const void* datos, size_t tamano, const juce::MemoryBlock& firma,
                             const juce::String& clavePublica);

    // True when huella (raw bytes) is the thumbprint written in esperada as
    // hexadecimal digits, spaces and colons allowed, either letter case.
    // An empty or malformed esperada matches nothing.
    bool huellaCoincide (const juce::String& esperada, const juce::MemoryBlock& huella);

    // SHA-256 of a whole file as 64 lower-case hexadecimal digits; empty when
    // it cannot be read. Windows: BCrypt; Linux: OpenSSL's libcrypto.
    juce::String sha256 (const juce::File& archivo);

    // Lets a program file be started (Linux: the execute bits, which neither an
    // unpacked nor a copied file keeps). Nothing to do on Windows.
    bool hacerEjecutable (const juce::File& programa);

    // Starts a program file with no arguments, without waiting for it.
    bool iniciar (const juce::File& programa);

    //==============================================================================
    // Crash safety of what is installed.

    // Forces a file's contents to disk (Linux: fsync; Windows: FlushFileBuffers).
    bool sincronizarArchivo (const juce::File& archivo);

    // Forces a folder's entries (names created, renamed or removed in it) to
    // disk (Linux: fsync of the folder). Windows journals those itself: only
    // checks that the folder exists.
    bool sincronizarCarpeta (const juce::File& carpeta);

    // Renames within one volume and nothing else (never a copy): either the new
    // name holds all of it or the old one does. An existing file at destino is
    // replaced; a folder at destino must not exist.
    bool renombrar (const juce::File& origen, const juce::File& destino);

    // A name part no other job on this machine uses: this process's id and a
    // random part, as "1234-9f3a5c0e".
    juce::String identificadorUnico();

    // Whether texto has exactly the form identificadorUnico gives: the repair
    // touches only names that carry one.
    bool esIdentificadorUnico (const juce::String& texto);

    // The highest catalogue serial this machine has accepted, kept machine-wide
    // beside the install lock: "Vorquelindra/catalogo.serie" in the shared
    // program data folder.
    juce::File archivoSerieCatalogo();

    // One install at a time across every instance of every user: the lock is
    // taken, without waiting, when the object is made and released when it goes.
    // Windows: the named mutex "Global\VorquelindraInstalacion", which only an
    // administrator's process can create, so no other account can hold it
    // first. Linux: flock on "Vorquelindra/instalacion.lock" in the shared
    // program data folder; the folder must be this account's and writable by
    // nobody else, every folder above it this account's or root's and
    // writable by no other unless sticky (checked from the root down on open
    // folders, no link followed), the file this account's and private (mode
    // 0600): a lock another account could open, make, replace or move away
    // is never used (imposible), there is no per-user fallback.
    // Taken a second time in a process that holds it, on any thread, it is
    // refused (held), on both systems. Make and destroy it on the same thread.
    // What became of a take of the install lock.
    enum class Cerrojo
    {
        tomado,
        ocupado,
        imposible
    };

    // Where the install lock lives, for a message: the mutex's name on
    // Windows, the lock file's path on Linux.
    juce::String lugarDelCerrojo();

    // Whether the install lock this process holds is still the one every
    // other instance would take: Linux: the file at the lock's path, reached
    // through folders still to be trusted, is the very file locked (same
    // device and inode); renamed or removed away, a second instance could take
    // a new lock beside this one. Windows: a named mutex cannot be split:
    // always. True too when this process holds no lock.
    bool cerrojoIntacto();

    // Whether a job of any instance (this one's included) holds the install
    // lock now, asked cheaply and without taking it for longer than an
    // instant: Linux reads the system's table of file locks; Windows opens the
    // mutex and, when it is free, holds it only to let it go at once. False
    // when the lock cannot be looked at.
    bool cerrojoEnUso();

    class CerrojoInstalacion
    {
    public:
        CerrojoInstalacion();
        ~CerrojoInstalacion();

        Cerrojo estado() const noexcept { return tomado() ? Cerrojo::tomado : imposible() ? Cerrojo::imposible
                                                                                          : Cerrojo::ocupado; }

        // False when another job holds it, or it cannot be made.
        bool tomado() const noexcept { return asa != nullptr; }

        // Not taken because the lock itself cannot be made safely; another
        // job holding it is not this.
        bool imposible() const noexcept { return sinCerrojo; }

    private:
        void* asa = nullptr;
        bool sinCerrojo = false;

        JUCE_DECLARE_NON_COPYABLE (CerrojoInstalacion)
    };

    // Sets the program file aside as apartado (which must not exist) before a
    // new file is renamed over programa. Linux: apartado becomes a second name
    // of programa (a hard link), so programa names a whole program at every
    // moment of an update; where links cannot be made, programa is renamed.
    // Windows: programa is renamed (a running program file can be renamed but
    // not replaced, so until the new file is renamed in, nothing is at
    // programa). False when it cannot be set aside.
    bool apartarPrograma (const juce::File& programa, const juce::File& apartado);

    // A new file that only this account can read or write, with datos in it,
    // forced to disk (Linux: mode 0600 from its creation; Windows: a protected
    // access list that grants the current user alone). Fails, changing
    // nothing, when anything is already at that path.
    bool crearArchivoPrivado (const juce::File& archivo, const juce::MemoryBlock& datos);

    // A command-line program's arguments, without its own name, as the system
    // gives them whatever the characters (Windows: the wide command line).
    juce::StringArray argumentos (int argc, char** argv);

    // The names of the running programs (other than this one) that hold a
    // file inside carpeta open, e.g. a DAW that loaded a plugin bundle; empty
    // when none does or the system cannot tell. Windows: the Restart Manager.
    // Linux: the open and mapped files of every process in /proc.
    juce::StringArray programasQueUsan (const juce::File& carpeta);
}
