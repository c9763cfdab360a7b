/*
 * Reads, writes and locks small shared files through POSIX descriptors, so that each check is made
 * on the object actually opened. The write and the lock both start by making the folder and
 * opening it with abrirCarpetaMia; what they create is then named relative to that descriptor. The
 * read of a shared file changes nothing on disk and judges the opened file by its type, link
 * count, owner and mode. Writers replace the file by rename, which is why the lock lives on a
 * separate file.
 */
#include "plataforma/ArchivosComunes.h"
#include "plataforma/Plataforma.h"
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plataforma
{
    namespace
    {
        const char* ruta (const juce::File& f)
        {
            return f.getFullPathName().toRawUTF8();
        }

        // Reads what is left of fd, at most maximo + 1 bytes; false on an error
        // or when the time limit passed.
        bool leerHasta (int fd, size_t maximo, juce::MemoryBlock& datos, juce::uint32 limite = 0)
        {
            char bloque[8192];

            // The loop lets in one byte more than maximo, which is how a caller sees that a file
            // is too long. With maximo 10000 the reads ask for at most 8192 and then 1809 bytes,
            // and the loop ends at 10001.
            while (datos.getSize() <= maximo)
            {
                // Checked between reads only, and a limite of 0 means no limit.
                if (limite != 0 && juce::Time::getMillisecondCounter() > limite)
                    return false;

                const auto cabe = juce::jmin (sizeof (bloque), maximo + 1 - datos.getSize());
                const auto n = ::read (fd, bloque, cabe);

                if (n < 0 && errno == EINTR)
                    continue;

                if (n < 0)
                    return false;

                if (n == 0)
                    break;

                datos.append (bloque, (size_t) n);
            }

            return true;
        }

        // The folder of a machine-wide file, opened without following a link,
        // when this account owns it and no other may change it; else -1. Every
        // account reads in it, whatever the umask it was made under: 0755.
        int abrirCarpetaMia (const juce::File& carpeta)
        {
            const auto fd = ::open (ruta (carpeta), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat st
            {
            };

            // The order matters: fchmod is reached only once the owner and the write bits have
            // passed. A folder at 0700 is widened to 0755, while one at 0775 is refused and left
            // as it is.
            if (fd >= 0 && (::fstat (fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || ((st.st_mode & 07777) != 0755 && ::fchmod (fd, 0755) != 0)))
            {
                ::close (fd);
                return -1;
            }

            return fd;
        }
    }

    bool prepararCarpetaComun (const juce::File& carpeta)
    {
        // The results of both creations are ignored because an existing folder is the usual case;
        // abrirCarpetaMia decides, and it also corrects a mode the umask cut down.
        carpeta.getParentDirectory().createDirectory();
        ::mkdir (ruta (carpeta), 0755);
        const auto fd = abrirCarpetaMia (carpeta);

        if (fd < 0)
            return false;

        ::close (fd);
        return true;
    }

    ArchivoComun leerArchivoComun (const juce::File& archivo, size_t maximo)
    {
        ArchivoComun r;
        const auto fd = ::open (ruta (archivo), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
        {
            // A link at the name makes O_NOFOLLOW fail with ELOOP, which falls through to ajena.
            // ENOTDIR means a part of the path above is no folder, so the file cannot exist.
            r.lectura = errno == ENOENT || errno == ENOTDIR ? Lectura::ausente
                        : errno == EACCES || errno == EPERM ? Lectura::ilegible
                                                            : Lectura::ajena;
            return r;
        }

        struct stat st
        {
        }, carpeta {};

        // Judged on the opened file; its folder's owner is the installing account.
        const bool deConfianza = ::fstat (fd, &st) == 0 && S_ISREG (st.st_mode) && st.st_nlink == 1
                                 && ::stat (ruta (archivo.getParentDirectory()), &carpeta) == 0
                                 && (st.st_uid == 0 || st.st_uid == carpeta.st_uid)
                                 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;

        // All three read bits are needed: 0644 gives true, 0640 gives false.
        r.paraTodos = (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == (S_IRUSR | S_IRGRP | S_IROTH);

        // Bytes read before an error stay in datos, so they count only when lectura is leida.
        if (! deConfianza)
            r.lectura = Lectura::ajena;
        else
            r.lectura = leerHasta (fd, maximo, r.datos) ? Lectura::leida : Lectura::ilegible;

        ::close (fd);
        return r;
    }

    bool escribirArchivoComun (const juce::File& archivo, const juce::MemoryBlock& datos)
    {
        const auto carpeta = archivo.getParentDirectory();
        carpeta.getParentDirectory().createDirectory();
        ::mkdir (ruta (carpeta), 0755);

        // Holding the folder open keeps the calls made through dir in this same folder, even if
        // its path is renamed meanwhile.
        const auto dir = abrirCarpetaMia (carpeta);

        if (dir < 0)
            return false;

        const auto nombre = archivo.getFileName();

        // The pattern also matches a file another writer is still filling, so writers of one name
        // must take turns under CerrojoComun.
        for (const auto& resto : carpeta.findChildFiles (juce::File::findFiles, false, nombre + ".nuevo-*"))
            ::unlinkat (dir, resto.getFileName().toRawUTF8(), 0);

        const auto nuevo = nombre + ".nuevo-" + identificadorUnico();
        const auto fd = ::openat (dir, nuevo.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // The umask cuts the mode given to openat (077 would leave 0600), hence the explicit
        // fchmod.
        bool ok = fd >= 0 && ::fchmod (fd, 0644) == 0;

        // A write may take only part of the bytes, so hecho advances by what was taken. Empty
        // datos skips the loop and leaves an empty file.
        for (size_t hecho = 0; ok && hecho < datos.getSize();)
        {
            const auto n = ::write (fd, static_cast<const char*> (datos.getData()) + hecho, datos.getSize() - hecho);

            if (n < 0 && errno == EINTR)
                continue;

            ok = n > 0;
            hecho += ok ? (size_t) n : 0;
        }

        // The bytes must be on disk before the rename, or a power cut could leave the final name
        // on an incomplete file.
        ok = ok && ::fsync (fd) == 0;

        if (fd >= 0)
            ::close (fd);

        // A rename replaces a file or a link by itself; it is a folder at the name that makes it
        // fail and needs the removal below.
        if (ok && ::renameat (dir, nuevo.toRawUTF8(), dir, nombre.toRawUTF8()) != 0)
        {
            // A folder at the name is nothing of ours to keep: it goes, links inside it untouched.
            struct stat st
            {
            };

            ok = ::fstatat (dir, nombre.toRawUTF8(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR (st.st_mode)
                 && archivo.deleteRecursively (false)
                 && ::renameat (dir, nuevo.toRawUTF8(), dir, nombre.toRawUTF8()) == 0;
        }

        // Makes the rename itself durable. A failure here returns false although the new file
        // already stands at its name.
        ok = ok && ::fsync (dir) == 0;

        if (! ok)
            ::unlinkat (dir, nuevo.toRawUTF8(), 0);

        ::close (dir);
        return ok;
    }

    CerrojoComun::CerrojoComun (const juce::File& archivo)
    {
        const auto carpeta = archivo.getParentDirectory();
        carpeta.getParentDirectory().createDirectory();
        ::mkdir (ruta (carpeta), 0755);

        const auto dir = abrirCarpetaMia (carpeta);

        if (dir < 0)
            return;

        // The lock is on a file that is never renamed over: a flock on the data file would stay
        // with the old inode after a write, and the next holder would lock the new one.
        const auto fd = ::openat (dir, (archivo.getFileName() + ".lock").toRawUTF8(),
                                  O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        ::close (dir);

        struct stat st
        {
        };

        if (fd < 0)
            return;

        if (::fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode) || st.st_uid != ::geteuid())
        {
            ::close (fd);
            return;
        }

        // Its holders keep it for one small read and write: a few seconds is plenty.
        for (int intento = 0; intento < 500; ++intento)
        {
            // A flock belongs to this one open, so two objects in the same process exclude each
            // other too. 500 tries 10 ms apart wait about 5 seconds.
            if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            {
                // Stored as fd + 1 so that descriptor 0 does not look like nullptr, which means
                // not taken; the destructor subtracts it again.
                asa = reinterpret_cast<void*> ((intptr_t) fd + 1);
                return;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        ::close (fd);
    }

    CerrojoComun::~CerrojoComun()
    {
        if (asa != nullptr)
            ::close ((int) (reinterpret_cast<intptr_t> (asa) - 1));
    }

    Leido leerArchivoNormal (const juce::File& archivo, size_t maximo, int plazoMs)
    {
        // Starts as falta, which is what a failed open returns.
        Leido r;
        const auto fd = ::open (ruta (archivo), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
            return r;

        struct stat st
        {
        };

        // The reported size only gives an early refusal; files such as those in /proc report 0 and
        // are caught by the count. A plazoMs of 0 or less becomes 1 ms. When the read fails, the
        // clock tells a timeout from a read error.
        if (::fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode))
            r.fallo = FalloLectura::noEsArchivo;
        else if ((juce::uint64) st.st_size > (juce::uint64) maximo) // said at once; the count below bounds the rest
            r.fallo = FalloLectura::demasiadoLargo;
        else if (const auto limite = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (1, plazoMs);
                 ! leerHasta (fd, maximo, r.datos, limite))
            r.fallo = juce::Time::getMillisecondCounter() > limite ? FalloLectura::tiempo : FalloLectura::falta;
        else if (r.datos.getSize() > maximo)
            r.fallo = FalloLectura::demasiadoLargo;
        else
            r.fallo = FalloLectura::ninguno;

        ::close (fd);

        // A failed read hands back no partial bytes.
        if (r.fallo != FalloLectura::ninguno)
            r.datos.reset();

        return r;
    }
}
