#include "plataforma/ArchivosPropios.h"
#include "plataforma/Plataforma.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace plataforma
{
    namespace
    {
        const char* ruta (const juce::File& f)
        {
            return f.getFullPathName().toRawUTF8();
        }

        // A regular file with one name, this account's: no hard link made by
        // another to a file of theirs (or of the system's) passes for ours.
        bool esPropio (const struct stat& st)
        {
            return S_ISREG (st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
        }

        // Opened without following a link at the name, and without waiting
        // on a FIFO planted there; closed again unless it is one of ours.
        int abrirPropio (const juce::File& archivo, int modo)
        {
            const auto fd = ::open (ruta (archivo), modo | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            struct stat st
            {
            };

            if (fd >= 0 && (::fstat (fd, &st) != 0 || ! esPropio (st)))
            {
                ::close (fd);
                return -1;
            }

            // Regular files never block; a write must not stop half-way because of it.
            if (fd >= 0)
                ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);

            return fd;
        }

        int descriptor (void* asa)
        {
            return (int) (reinterpret_cast<intptr_t> (asa) - 1);
        }

        juce::File existente (juce::File carpeta)
        {
            while (! carpeta.isDirectory() && carpeta != carpeta.getParentDirectory())
                carpeta = carpeta.getParentDirectory();

            return carpeta;
        }
    }

    juce::File carpetaDescargas()
    {
        return juce::File (lugarDelCerrojo()).getParentDirectory().getChildFile ("descargas");
    }

    juce::File carpetaAnteriores()
    {
        return carpetaDescargas().getSiblingFile ("anteriores");
    }

    bool prepararCarpetaPropia (const juce::File& carpeta)
    {
        // Missing folders above it are made with an explicit mode, so that a
        // loose umask never leaves one that others may write.
        juce::Array<juce::File> faltan;

        for (auto f = carpeta.getParentDirectory(); ! f.exists() && f != f.getParentDirectory(); f = f.getParentDirectory())
            faltan.insert (0, f);

        for (const auto& f : faltan)
            ::mkdir (ruta (f), 0755);

        ::mkdir (ruta (carpeta), 0700);

        const auto fd = ::open (ruta (carpeta), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (fd < 0)
            return false;

        struct stat st
        {
        };

        // Checked on the opened folder: what the name led to is what is judged.
        auto ok = ::fstat (fd, &st) == 0 && S_ISDIR (st.st_mode) && st.st_uid == ::geteuid();

        if (ok && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            ok = ::fchmod (fd, st.st_mode & 0700) == 0;

        ::close (fd);
        return ok;
    }

    juce::int64 tamanoArchivoPropio (const juce::File& archivo)
    {
        const auto fd = abrirPropio (archivo, O_RDONLY);

        if (fd < 0)
            return -1;

        struct stat st
        {
        };

        const auto tamano = ::fstat (fd, &st) == 0 ? (juce::int64) st.st_size : -1;
        ::close (fd);
        return tamano;
    }

    std::optional<juce::MemoryBlock> leerArchivoPropio (const juce::File& archivo, size_t maximo)
    {
        const auto fd = abrirPropio (archivo, O_RDONLY);

        if (fd < 0)
            return std::nullopt;

        juce::MemoryBlock datos;
        char bloque[4096];
        bool bien = true;

        for (;;)
        {
            const auto n = ::read (fd, bloque, sizeof (bloque));

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0 || datos.getSize() + (size_t) n > maximo)
            {
                bien = n == 0;
                break;
            }

            datos.append (bloque, (size_t) n);
        }

        ::close (fd);
        return bien ? std::optional<juce::MemoryBlock> (std::move (datos)) : std::nullopt;
    }

    juce::int64 espacioLibre (const juce::File& carpeta)
    {
        struct statvfs v
        {
        };

        if (::statvfs (ruta (existente (carpeta)), &v) != 0)
            return -1;

        return (juce::int64) v.f_bavail * (juce::int64) v.f_frsize;
    }

    juce::File volumenDe (const juce::File& carpeta)
    {
        // The mount point: the last folder upwards still on the same device.
        auto actual = existente (carpeta);
        struct stat st
        {
        };

        if (::stat (ruta (actual), &st) != 0)
            return actual;

        for (auto arriba = actual.getParentDirectory(); arriba != actual; arriba = actual.getParentDirectory())
        {
            struct stat sa
            {
            };

            if (::stat (ruta (arriba), &sa) != 0 || sa.st_dev != st.st_dev)
                break;

            actual = arriba;
        }

        return actual;
    }

    SalidaPropia::SalidaPropia (const juce::File& archivo, Modo modo)
    {
        int fd = -1;

        if (modo == Modo::nuevo)
        {
            // The name is emptied and made anew: nothing that was there, a
            // link or a file with other names, is ever opened.
            ::unlink (ruta (archivo));
            fd = abrirPropio (archivo, O_WRONLY | O_CREAT | O_EXCL);
        }
        else
        {
            fd = abrirPropio (archivo, O_WRONLY | O_APPEND);
        }

        if (fd < 0)
            return;

        asa = reinterpret_cast<void*> ((intptr_t) fd + 1);
        posicion = tamano();
    }

    SalidaPropia::~SalidaPropia()
    {
        if (asa != nullptr)
            ::close (descriptor (asa));
    }

    juce::int64 SalidaPropia::tamano() const
    {
        struct stat st
        {
        };

        return asa != nullptr && ::fstat (descriptor (asa), &st) == 0 ? (juce::int64) st.st_size : -1;
    }

    bool SalidaPropia::sincronizar()
    {
        return asa != nullptr && ::fsync (descriptor (asa)) == 0;
    }

    bool SalidaPropia::write (const void* datos, size_t bytes)
    {
        if (asa == nullptr)
            return false;

        auto* p = static_cast<const char*> (datos);

        while (bytes > 0)
        {
            const auto n = ::write (descriptor (asa), p, bytes);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
            {
                sinEspacio = n < 0 && (errno == ENOSPC || errno == EDQUOT);
                return false;
            }

            p += n;
            bytes -= (size_t) n;
            posicion += n;
        }

        return true;
    }
}
