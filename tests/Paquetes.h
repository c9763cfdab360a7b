#pragma once

#include <juce_core/juce_core.h>
#include <cstring>
#include <utility>
#include <vector>

#if JUCE_LINUX
 #include <fcntl.h>
 #include <linux/fs.h>
 #include <sys/ioctl.h>
 #include <unistd.h>
#elif JUCE_WINDOWS
 #include "plataforma/Windows.h"
#endif

namespace prueba
{
    using Entradas = std::vector<std::pair<juce::String, juce::String>>;

    // A zip holding the given entries (stored path, text), deflated unless nivel is 0.
    inline void crearZip (const juce::File& zip, const Entradas& entradas, int nivel = 6)
    {
        juce::ZipFile::Builder constructor;

        for (const auto& [ruta, texto] : entradas)
            constructor.addEntry (new juce::MemoryInputStream (texto.toRawUTF8(), texto.getNumBytesAsUTF8(), true),
                                  nivel, ruta, juce::Time::getCurrentTime());

        zip.getParentDirectory().createDirectory();
        zip.deleteFile();
        juce::FileOutputStream salida (zip);
        constructor.writeToStream (salida, nullptr);
    }

    // The entries of one bundle folder at ruta (for instance "Eco 1.1/Eco.vst3"),
    // whose moduleinfo.json gives version.
    inline Entradas entradasBundle (const juce::String& ruta, const juce::String& version)
    {
        const auto nombre = ruta.fromLastOccurrenceOf ("/", false, false);
        return { { ruta + "/Contents/Resources/moduleinfo.json", "{ \"Version\": \"" + version + "\" }" },
                 { ruta + "/Contents/x86_64-win/" + nombre, "binario " + version } };
    }

    // Names in a plugin folder that start with a dot, sorted: what an
    // interrupted replacement may leave.
    inline juce::String ocultosEn (const juce::File& carpeta)
    {
        juce::StringArray nombres;

        for (const auto& f : carpeta.findChildFiles (juce::File::findFilesAndDirectories, false))
            if (f.getFileName().startsWithChar ('.'))
                nombres.add (f.getFileName());

        nombres.sort (false);
        return nombres.joinIntoString (",");
    }

    inline Entradas juntar (Entradas a, const Entradas& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    // Rewrites a 32-bit field of the first central-directory entry, at
    // desplazamiento bytes from its signature: 24 is the announced size, 38 the
    // external attributes.
    inline void cambiarCampoZip (const juce::File& zip, size_t desplazamiento, juce::uint32 valor)
    {
        juce::MemoryBlock datos;
        zip.loadFileAsData (datos);
        auto* bytes = static_cast<juce::uint8*> (datos.getData());

        for (size_t i = 0; i + desplazamiento + 4 <= datos.getSize(); ++i)
        {
            if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2)
            {
                for (size_t b = 0; b < 4; ++b)
                    bytes[i + desplazamiento + b] = (juce::uint8) (valor >> (8 * b));
                break;
            }
        }

        zip.replaceWithData (datos.getData(), datos.getSize());
    }

    // Gives a zip without a comment (its end record is its last 22 bytes) the
    // comment comentario, whose length its end record then states; copias > 0
    // appends after it that many copies of the end record itself, each stating
    // the whole comment's length. Then appends cola after everything.
    inline void comentarZip (const juce::File& zip, const juce::MemoryBlock& comentario, int copias = 0,
                             const juce::MemoryBlock& cola = {})
    {
        juce::MemoryBlock datos;
        zip.loadFileAsData (datos);
        const auto fin = datos.getSize() - 22;
        const auto largo = comentario.getSize() + (size_t) copias * 22;
        auto* e = static_cast<juce::uint8*> (datos.getData()) + fin;
        e[20] = (juce::uint8) (largo & 0xff);
        e[21] = (juce::uint8) (largo >> 8);

        juce::MemoryBlock registro (e, 22);
        datos.append (comentario.getData(), comentario.getSize());

        for (int i = 0; i < copias; ++i)
            datos.append (registro.getData(), 22);

        datos.append (cola.getData(), cola.getSize());
        zip.replaceWithData (datos.getData(), datos.getSize());
    }

    // Rewrites a zip of one entry so that its central directory lists that
    // entry copias times, named ruta + "0", ruta + "1"..., all at the one local
    // header and its data: a small file that unpacks to copias times the entry
    // (what "unzip -t" calls a possible zip bomb).
    inline void solaparEntradas (const juce::File& zip, int copias, const juce::String& ruta)
    {
        juce::MemoryBlock datos;
        zip.loadFileAsData (datos);
        const auto* b = static_cast<const juce::uint8*> (datos.getData());
        size_t c = 0;

        while (c + 46 <= datos.getSize() && ! (b[c] == 'P' && b[c + 1] == 'K' && b[c + 2] == 1 && b[c + 3] == 2))
            ++c;

        juce::MemoryOutputStream salida;
        salida.write (b, c);

        for (int k = 0; k < copias; ++k)
        {
            const auto nombre = ruta + juce::String (k);
            juce::MemoryBlock registro (b + c, 46);
            auto* r = static_cast<juce::uint8*> (registro.getData());
            const auto largo = (int) nombre.getNumBytesAsUTF8();
            r[28] = (juce::uint8) largo;
            r[29] = (juce::uint8) (largo >> 8);
            r[30] = r[31] = r[32] = r[33] = 0;   // no extra field, no comment
            salida.write (registro.getData(), registro.getSize());
            salida.write (nombre.toRawUTF8(), (size_t) largo);
        }

        const auto tamano = (int) (salida.getPosition() - (juce::int64) c);
        salida.write ("PK\x05\x06\0\0\0\0", 8);
        salida.writeShort ((short) copias);
        salida.writeShort ((short) copias);
        salida.writeInt (tamano);
        salida.writeInt ((int) c);
        salida.writeShort (0);
        zip.replaceWithData (salida.getData(), salida.getDataSize());
    }

    // A zip of one entry at ruta holding bytes zeros, deflated (1 GiB is
    // about 1 MB), beside the entries given.
    inline void crearZipDeCeros (const juce::File& zip, const juce::String& ruta, juce::int64 bytes, const Entradas& otras = {})
    {
        struct Ceros final : public juce::InputStream
        {
            explicit Ceros (juce::int64 n) : total (n) {}
            juce::int64 getTotalLength() override     { return total; }
            bool isExhausted() override               { return posicion >= total; }
            juce::int64 getPosition() override        { return posicion; }
            bool setPosition (juce::int64 p) override { posicion = p; return true; }

            int read (void* destino, int n) override
            {
                const auto k = (int) juce::jmin ((juce::int64) n, total - posicion);
                std::memset (destino, 0, (size_t) juce::jmax (0, k));
                posicion += juce::jmax (0, k);
                return juce::jmax (0, k);
            }

            juce::int64 total, posicion = 0;
        };

        juce::ZipFile::Builder constructor;
        constructor.addEntry (new Ceros (bytes), 6, ruta, juce::Time::getCurrentTime());

        for (const auto& [r, texto] : otras)
            constructor.addEntry (new juce::MemoryInputStream (texto.toRawUTF8(), texto.getNumBytesAsUTF8(), true), 6, r,
                                  juce::Time::getCurrentTime());

        zip.getParentDirectory().createDirectory();
        zip.deleteFile();
        juce::FileOutputStream salida (zip);
        constructor.writeToStream (salida, nullptr);
    }

    // Makes a file undeletable for the object's life, as an open host holds a
    // plugin's files on Windows: there by an open handle, on Linux (where root
    // deletes anything) by the immutable flag, which also works on folders.
    // ok is false where neither holds, and the test is skipped.
    class Inmutable
    {
    public:
        explicit Inmutable (const juce::File& f) : archivo (f)
        {
           #if JUCE_LINUX
            ok = cambiar (true);
           #elif JUCE_WINDOWS
            // Shared for reading only, as a host keeps a loaded plugin.
            manija = ::CreateFileW (archivo.getFullPathName().toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);

            if (manija != INVALID_HANDLE_VALUE)
            {
                // Where the handle does not block a rename it does not block a delete either.
                const auto movido = archivo.getSiblingFile (archivo.getFileName() + ".movido");
                ok = ! archivo.moveFileTo (movido);

                if (! ok)
                    movido.moveFileTo (archivo);
            }
           #endif
        }

        ~Inmutable()
        {
           #if JUCE_LINUX
            if (ok)
                cambiar (false);
           #elif JUCE_WINDOWS
            if (manija != INVALID_HANDLE_VALUE)
                ::CloseHandle (manija);
           #endif
        }

        bool ok = false;

    private:
        juce::File archivo;

       #if JUCE_LINUX
        bool cambiar (bool poner)
        {
            const int fd = ::open (archivo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);

            if (fd < 0)
                return false;

            int banderas = 0;
            bool hecho = ::ioctl (fd, FS_IOC_GETFLAGS, &banderas) == 0;

            if (hecho)
            {
                banderas = poner ? (banderas | FS_IMMUTABLE_FL) : (banderas & ~FS_IMMUTABLE_FL);
                hecho = ::ioctl (fd, FS_IOC_SETFLAGS, &banderas) == 0;
            }

            ::close (fd);
            return hecho;
        }
       #elif JUCE_WINDOWS
        HANDLE manija = INVALID_HANDLE_VALUE;
       #endif
    };
}
