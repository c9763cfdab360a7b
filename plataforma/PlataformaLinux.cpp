#include "plataforma/Plataforma.h"
#include "plataforma/Suma.h"
#include "plataforma/TiempoCPU.h"
#include "plataforma/Volcados.h"
#include <atomic>
#include <ctime>
#include <sodium.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <cstdio>
#include <set>
#include <random>
#include <unistd.h>
#include <malloc.h>

namespace
{
    // A freed large block (a decoded picture, a transfer's buffer) goes back
    // to the system, as Windows' heap does with its large blocks. glibc would
    // otherwise raise its threshold to the size of the first such block freed
    // and keep later ones in its heap, where a first start that fetches and
    // decodes pictures on several threads piled them up (bench figure 4b).
    struct UmbralFijo
    {
        UmbralFijo() { mallopt (M_MMAP_THRESHOLD, 1 << 20); }
    } umbralFijo;
}

// Linux stand-in. The same environment variables as on Windows are honoured, so
// tests and the demo can point every place at a temporary folder; unset ones
// fall back to folders under /opt and /var/opt.
namespace plataforma
{
    juce::String archivosComunesPorDefecto()
    {
        return "/opt/Common Files";
    }

    void hiloDeFondo()
    {
        // Linux keeps a nice value per thread; raising it needs no rights.
        setpriority (PRIO_PROCESS, (id_t) syscall (SYS_gettid), 10);
    }

    juce::int64 microsegundosCPUHilo()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (juce::int64) t.tv_sec * 1000000 + t.tv_nsec / 1000;
    }

    juce::File carpetaDatosProgramas()
    {
        return juce::File (entorno ("ProgramData", "/var/opt"));
    }

    juce::File carpetaLocalUsuario()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }

    juce::File carpetaProgramas()
    {
        return juce::File (entorno ("ProgramFiles", "/opt"));
    }

    juce::File carpetaEscritorio()
    {
        return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    }

    juce::String letraSans()
    {
        return juce::String ("DejaVu Sans");
    }

    juce::String idiomaUsuario()
    {
        // getUserLanguage() gives the locale's language name here, not its code,
        // so read the code the way the C library picks the messages locale.
        for (auto* nombre : { "LC_ALL", "LC_MESSAGES", "LANG" })
        {
            auto valor = entorno (nombre, {}).trim();

            if (valor.isEmpty())
                continue;

            auto codigo = valor.upToFirstOccurrenceOf ("_", false, false)
                              .upToFirstOccurrenceOf (".", false, false)
                              .upToFirstOccurrenceOf ("@", false, false)
                              .toLowerCase();

            if (codigo == "c" || codigo == "posix")
                return {};

            return codigo;
        }

        return {};
    }

    //==============================================================================
    // The manager's own places, shortcuts and trust check.

    juce::File copiaInstalada()
    {
        return carpetaProgramas().getChildFile ("Vorquelindra").getChildFile ("Vorquelindra");
    }

    juce::File accesoMenuInicio()
    {
        // The applications menu of every user: the first shared data folder.
        auto datos = entorno ("XDG_DATA_DIRS", {}).upToFirstOccurrenceOf (":", false, false).trim();

        if (! juce::File::isAbsolutePath (datos))
            datos = "/usr/local/share";

        return juce::File (datos).getChildFile ("applications").getChildFile ("Vorquelindra.desktop");
    }

    juce::File accesoEscritorio()
    {
        return carpetaEscritorio().getChildFile ("Vorquelindra.desktop");
    }

    namespace
    {
        // One Exec argument: quoted, with the characters the quoting reserves
        // escaped, then escaped again as a string value; "%" starts field codes.
        juce::String argumentoExec (const juce::String& texto)
        {
            juce::String citado;

            for (auto c : texto)
            {
                if (c == '"' || c == '`' || c == '$' || c == '\\')
                    citado << '\\';

                citado << c;
            }

            return ("\"" + citado + "\"").replace ("\\", "\\\\").replace ("%", "%%");
        }

        // A value on one line of the entry.
        juce::String valorEntrada (const juce::String& texto)
        {
            return texto.replace ("\\", "\\\\").replace ("\n", "\\n").replace ("\r", "\\r");
        }
    }

    bool crearAcceso (const juce::File& acceso, const juce::File& destino, const juce::String& descripcion)
    {
        const auto entrada = juce::String ("[Desktop Entry]\n")
                             + "Type=Application\n"
                             + "Version=1.0\n"
                             + "Name=Vorquelindra\n"
                             + "Comment=" + valorEntrada (descripcion) + "\n"
                             + "Exec=" + argumentoExec (destino.getFullPathName()) + "\n"
                             + "Terminal=false\n"
                             + "Categories=AudioVideo;Audio;\n";

        // Desktops start only launchers that are marked executable.
        acceso.getParentDirectory().createDirectory();
        return acceso.replaceWithText (entrada, false, false, "\n")
               && acceso.setExecutePermission (true);
    }

    juce::MemoryBlock firmaAdjunta (const juce::File& programa)
    {
        juce::MemoryBlock firma;
        programa.getSiblingFile (programa.getFileName() + ".sig").loadFileAsData (firma);
        return firma;
    }

    juce::String sha256 (const juce::File& archivo)
    {
        juce::FileInputStream entrada (archivo);

        if (entrada.failedToOpen())
            return {};

        // OpenSSL's digest uses the processor's SHA instructions, as the
        // system's hashing does on Windows: a package of a gigabyte is
        // checked in well under a second.
        std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> estado (EVP_MD_CTX_new(), EVP_MD_CTX_free);

        if (estado == nullptr || EVP_DigestInit_ex (estado.get(), EVP_sha256(), nullptr) != 1)
            return {};

        juce::HeapBlock<unsigned char> bloque (1 << 20);

        for (;;)
        {
            const auto n = entrada.read (bloque, 1 << 20);

            if (n <= 0)
                break;

            if (EVP_DigestUpdate (estado.get(), bloque, (size_t) n) != 1)
                return {};
        }

        unsigned char suma[EVP_MAX_MD_SIZE];
        unsigned int largo = 0;

        if (entrada.getStatus().failed() || ! entrada.isExhausted() || EVP_DigestFinal_ex (estado.get(), suma, &largo) != 1 || largo != 32)
            return {};

        return juce::String::toHexString (suma, (int) largo, 0).toLowerCase();
    }

    struct SumaSha256::Estado
    {
        std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> contexto { EVP_MD_CTX_new(), EVP_MD_CTX_free };
        bool bien = false;
    };

    SumaSha256::SumaSha256() : estado (std::make_unique<Estado>())
    {
        estado->bien = estado->contexto != nullptr && EVP_DigestInit_ex (estado->contexto.get(), EVP_sha256(), nullptr) == 1;
    }

    SumaSha256::~SumaSha256() = default;

    bool SumaSha256::anadir (const void* datos, size_t bytes)
    {
        estado->bien = estado->bien && EVP_DigestUpdate (estado->contexto.get(), datos, bytes) == 1;
        return estado->bien;
    }

    juce::String SumaSha256::terminar()
    {
        unsigned char suma[EVP_MAX_MD_SIZE];
        unsigned int largo = 0;

        if (! estado->bien || EVP_DigestFinal_ex (estado->contexto.get(), suma, &largo) != 1 || largo != 32)
            return {};

        estado->bien = false;
        return juce::String::toHexString (suma, (int) largo, 0).toLowerCase();
    }

    bool firmaValida (const juce::File& programa, const juce::MemoryBlock& firma, const juce::String& clavePublica)
    {
        juce::MemoryBlock datos;

        if (! programa.existsAsFile() || ! programa.loadFileAsData (datos))
            return false;

        return firmaEd25519Valida (datos.getData(), datos.getSize(), firma, clavePublica);
    }

    bool hacerEjecutable (const juce::File& programa)
    {
        return programa.existsAsFile() && programa.setExecutePermission (true);
    }

    bool iniciar (const juce::File& programa)
    {
        // Started directly, not through a shell (JUCE's startAsProcess quotes
        // only spaces, and hands a file it cannot execute to a browser), in a
        // session of its own so that it outlives this process.
        const auto ruta = programa.getFullPathName();
        char* argumentos[] = { const_cast<char*> (ruta.toRawUTF8()), nullptr };

        posix_spawnattr_t atributos;
        posix_spawnattr_init (&atributos);
        posix_spawnattr_setflags (&atributos, POSIX_SPAWN_SETSID);

        pid_t proceso = 0;
        const auto error = posix_spawn (&proceso, ruta.toRawUTF8(), nullptr, &atributos, argumentos, environ);

        posix_spawnattr_destroy (&atributos);
        return error == 0;
    }

    bool crearArchivoPrivado (const juce::File& archivo, const juce::MemoryBlock& datos)
    {
        // O_EXCL never opens what is there, a link to elsewhere included.
        const auto fd = ::open (archivo.getFullPathName().toRawUTF8(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

        if (fd < 0)
            return false;

        const auto* p = static_cast<const char*> (datos.getData());
        size_t hechos = 0;

        while (hechos < datos.getSize())
        {
            const auto n = ::write (fd, p + hechos, datos.getSize() - hechos);

            if (n <= 0)
                break;

            hechos += (size_t) n;
        }

        const bool ok = hechos == datos.getSize() && ::fsync (fd) == 0;

        if (::close (fd) != 0 || ! ok)
        {
            archivo.deleteFile();
            return false;
        }

        return true;
    }

    juce::StringArray argumentos (int argc, char** argv)
    {
        juce::StringArray lista;

        for (int i = 1; i < argc; ++i)
            lista.add (juce::String::fromUTF8 (argv[i]));

        return lista;
    }

    //==============================================================================
    // Crash safety of what is installed.

    namespace
    {
        bool sincronizarRuta (const juce::File& ruta, int modo)
        {
            const auto fd = ::open (ruta.getFullPathName().toRawUTF8(), modo | O_CLOEXEC);

            if (fd < 0)
                return false;

            const bool ok = ::fsync (fd) == 0;
            ::close (fd);
            return ok;
        }
    }

    bool sincronizarArchivo (const juce::File& archivo)
    {
        return sincronizarRuta (archivo, O_RDONLY);
    }

    bool sincronizarCarpeta (const juce::File& carpeta)
    {
        return sincronizarRuta (carpeta, O_RDONLY | O_DIRECTORY);
    }

    bool empezarVolcado (const juce::File& archivo)
    {
        const auto fd = ::open (archivo.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return false;

        const bool ok = ::sync_file_range (fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
        ::close (fd);
        return ok;
    }

    bool sincronizarVolcados (const juce::Array<juce::File>& carpetas)
    {
        std::set<dev_t> hechos;
        bool ok = true;

        for (const auto& carpeta : carpetas)
        {
            const auto fd = ::open (carpeta.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st;

            if (fd < 0 || ::fstat (fd, &st) != 0)
                ok = false;
            else if (hechos.insert (st.st_dev).second && ::syncfs (fd) != 0)
                ok = false;

            if (fd >= 0)
                ::close (fd);
        }

        return ok;
    }

    bool renombrar (const juce::File& origen, const juce::File& destino)
    {
        return std::rename (origen.getFullPathName().toRawUTF8(), destino.getFullPathName().toRawUTF8()) == 0;
    }

    bool apartarPrograma (const juce::File& programa, const juce::File& apartado)
    {
        return ::link (programa.getFullPathName().toRawUTF8(), apartado.getFullPathName().toRawUTF8()) == 0
               || renombrar (programa, apartado);
    }

    juce::String identificadorUnico()
    {
        std::random_device azar;
        return juce::String ((int) ::getpid()) + "-" + juce::String::toHexString ((int) azar()).paddedLeft ('0', 8);
    }

    namespace
    {
        juce::File archivoCerrojo()
        {
            return carpetaDatosProgramas().getChildFile ("Vorquelindra").getChildFile ("instalacion.lock");
        }

        // Owned by this account and changeable by nobody else: then no other
        // account can make, replace or link the lock file inside it.
        bool soloMio (const struct stat& st)
        {
            return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
        }

        // A folder on the way to the lock: this account's or root's, and
        // writable by no other unless sticky (as /tmp), where no other account
        // may rename or remove what is not its own.
        bool deConfianzaEnElCamino (const struct stat& st)
        {
            return S_ISDIR (st.st_mode) && (st.st_uid == ::geteuid() || st.st_uid == 0)
                   && ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0);
        }

        // The lock's folder, reached from the root one open folder at a time
        // (openat, never following a link) with every folder on the way
        // checked on its descriptor; missing ones are made (0755, whatever the
        // umask). -1 when any of them is not to be trusted: another account
        // could rename it away and split the lock.
        int abrirCarpetaCerrojo (const juce::File& carpeta)
        {
            juce::StringArray partes;
            partes.addTokens (carpeta.getFullPathName(), "/", {});
            partes.removeEmptyStrings();

            auto fd = ::open ("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

            for (int i = 0; fd >= 0; ++i)
            {
                struct stat st
                {
                };

                const bool ultima = i == partes.size();

                if (::fstat (fd, &st) != 0 || ! (ultima ? soloMio (st) && S_ISDIR (st.st_mode) : deConfianzaEnElCamino (st)))
                {
                    ::close (fd);
                    return -1;
                }

                if (ultima)
                    return fd;

                const auto nombre = partes[i].toRawUTF8();
                auto siguiente = ::openat (fd, nombre, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

                if (siguiente < 0 && errno == ENOENT && ::mkdirat (fd, nombre, 0755) == 0)
                {
                    siguiente = ::openat (fd, nombre, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

                    if (siguiente >= 0)
                        ::fchmod (siguiente, 0755);
                }

                ::close (fd);
                fd = siguiente;
            }

            return -1;
        }

        // The lock file, this account's and private, or -1. An older version
        // made it readable by all, and any account could flock it through a
        // read-only open: its mode is narrowed here.
        int abrirCerrojo (const juce::File& archivo)
        {
            const auto carpeta = abrirCarpetaCerrojo (archivo.getParentDirectory());

            if (carpeta < 0)
                return -1;

            const auto fd = ::openat (carpeta, archivo.getFileName().toRawUTF8(),
                                      O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            ::close (carpeta);

            struct stat st;

            if (fd >= 0 && (::fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode) || st.st_uid != ::geteuid() || ((st.st_mode & 077) != 0 && ::fchmod (fd, 0600) != 0)))
            {
                ::close (fd);
                return -1;
            }

            return fd;
        }

        // The lock this process holds, for cerrojoIntacto; -1 when none.
        std::atomic<int> cerrojoTomado { -1 };
    }

    bool cerrojoIntacto()
    {
        const auto fd = cerrojoTomado.load();

        if (fd < 0)
            return true;

        const auto archivo = archivoCerrojo();
        const auto carpeta = abrirCarpetaCerrojo (archivo.getParentDirectory());

        if (carpeta < 0)
            return false;

        struct stat enLaRuta
        {
        }, tomado {};

        const bool mismo = ::fstatat (carpeta, archivo.getFileName().toRawUTF8(), &enLaRuta, AT_SYMLINK_NOFOLLOW) == 0
                           && ::fstat (fd, &tomado) == 0 && enLaRuta.st_dev == tomado.st_dev && enLaRuta.st_ino == tomado.st_ino;
        ::close (carpeta);
        return mismo;
    }

    juce::String lugarDelCerrojo()
    {
        return archivoCerrojo().getFullPathName();
    }

    // /proc/locks names each flock by its file's device and inode
    // ("1: FLOCK  ADVISORY  WRITE 123 fd:01:456 0 EOF"); a waiter's line has
    // "->" and holds nothing. Reading it takes no lock, so a job that starts
    // meanwhile is never refused because of the look.
    bool cerrojoEnUso()
    {
        struct stat datos
        {
        };

        if (::stat (archivoCerrojo().getFullPathName().toRawUTF8(), &datos) != 0)
            return false;

        const auto fd = ::open ("/proc/locks", O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return false;

        juce::MemoryOutputStream texto;
        char bloque[4096];

        for (ssize_t leidos; (leidos = ::read (fd, bloque, sizeof (bloque))) > 0;)
            texto.write (bloque, (size_t) leidos);

        ::close (fd);

        for (const auto& linea : juce::StringArray::fromLines (texto.toString()))
        {
            auto partes = juce::StringArray::fromTokens (linea, false);
            partes.removeEmptyStrings();

            if (partes.size() < 6 || partes[1] != "FLOCK")
                continue;

            const auto id = juce::StringArray::fromTokens (partes[5], ":", {});

            if (id.size() == 3 && (unsigned) id[0].getHexValue32() == major (datos.st_dev)
                && (unsigned) id[1].getHexValue32() == minor (datos.st_dev)
                && (ino_t) id[2].getLargeIntValue() == datos.st_ino)
                return true;
        }

        return false;
    }

    // flock belongs to the open file, so a second open in this same process is
    // refused as well; the system drops it when the process dies, however.
    CerrojoInstalacion::CerrojoInstalacion()
    {
        const auto fd = abrirCerrojo (archivoCerrojo());

        if (fd < 0)
        {
            sinCerrojo = true;
            return;
        }

        if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            ::close (fd);
            return;
        }

        asa = reinterpret_cast<void*> ((intptr_t) fd + 1);
        cerrojoTomado = fd;
    }

    CerrojoInstalacion::~CerrojoInstalacion()
    {
        if (asa != nullptr)
        {
            cerrojoTomado = -1;
            ::close ((int) (reinterpret_cast<intptr_t> (asa) - 1));
        }
    }
}
