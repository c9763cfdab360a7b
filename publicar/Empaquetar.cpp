// empaquetar: the bundles of a folder in a zip that is the same, byte for
// byte, whenever the bundles are: entries sorted by name, every time the first
// a zip can hold, every permission fixed, each entry deflated at one level.
#include "publicar/Comun.h"
#include "gestor/NombreArchivo.h"
#include "plataforma/Plataforma.h"
#include <zip.h>
#include <cstring>
#include <algorithm>
#include <memory>

namespace publicar
{
    namespace
    {
        bool esBundle (const juce::File& f)
        {
            return f.isDirectory() && f.hasFileExtension ("vst3;aaxplugin");
        }

        struct Miembro
        {
            juce::String nombre; // path in the zip, "/" between parts, "/" at the end of a folder
            juce::File archivo;
        };

        // Every folder and file of the bundles, as zip entries; faults for
        // what no package may carry (links) and names the program refuses.
        std::vector<Miembro> miembros (const juce::File& carpeta, Faltas& faltas)
        {
            std::vector<Miembro> lista;
            juce::Array<juce::File> bundles;

            for (const auto& e : juce::RangedDirectoryIterator (carpeta, true, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
            {
                const auto f = e.getFile();
                const auto dentro = std::any_of (bundles.begin(), bundles.end(), [&] (const juce::File& b) { return f.isAChildOf (b); });

                if (! dentro && ! esBundle (f))
                    continue;

                if (! dentro)
                    bundles.add (f);

                const auto ruta = f.getRelativePathFrom (carpeta).replaceCharacter ('\\', '/');

                if (f.isSymbolicLink())
                    faltas.add (f.getFullPathName() + ": a link; packages carry files and folders only");

                juce::StringArray partes;
                partes.addTokens (ruta, "/", "");

                for (const auto& parte : partes)
                    if (! gestor::esNombreSimple (parte))
                        faltas.add (f.getFullPathName() + ": \"" + parte + "\" is not a name Windows takes");

                lista.push_back ({ ruta + (f.isDirectory() ? "/" : ""), f });
            }

            if (bundles.isEmpty())
                faltas.add (carpeta.getFullPathName() + ": no .vst3 or .aaxplugin bundle");

            // By the bytes of the names, whatever order the file system lists them in.
            std::sort (lista.begin(), lista.end(), [] (const Miembro& a, const Miembro& b) { return std::strcmp (a.nombre.toRawUTF8(), b.nombre.toRawUTF8()) < 0; });
            return lista;
        }

        struct CerrarZip
        {
            void operator() (zip_t* z) const { zip_discard (z); }
        };
    }

    Faltas empaquetar (const juce::File& carpeta, const juce::File& paquete, bool reemplazar)
    {
        if (! carpeta.isDirectory())
            return { carpeta.getFullPathName() + ": not a folder" };

        // A package already made may be published: never lost without a word.
        if (! reemplazar && (paquete.exists() || paquete.isSymbolicLink()))
            return { paquete.getFullPathName() + ": already exists; give --reemplazar to replace it" };

        Faltas faltas;
        const auto lista = miembros (carpeta, faltas);

        if (! faltas.isEmpty())
            return faltas;

        // Built beside its place and renamed over it only when whole.
        const auto nuevo = paquete.getSiblingFile (paquete.getFileName() + ".nuevo");
        paquete.getParentDirectory().createDirectory();
        nuevo.deleteFile();
        int error = 0;
        std::unique_ptr<zip_t, CerrarZip> zip (zip_open (nuevo.getFullPathName().toRawUTF8(), ZIP_CREATE | ZIP_EXCL, &error));

        if (zip == nullptr)
            return { paquete.getFullPathName() + ": cannot be written" };

        constexpr zip_uint16_t horaDos = 0, fechaDos = (0 << 9) | (1 << 5) | 1; // 1980-01-01 00:00:00

        for (const auto& m : lista)
        {
            const bool esCarpeta = m.nombre.endsWithChar ('/');
            zip_int64_t indice = -1;

            if (esCarpeta)
            {
                indice = zip_dir_add (zip.get(), m.nombre.dropLastCharacters (1).toRawUTF8(), ZIP_FL_ENC_UTF_8);
            }
            else if (auto* fuente = zip_source_file (zip.get(), m.archivo.getFullPathName().toRawUTF8(), 0, -1))
            {
                indice = zip_file_add (zip.get(), m.nombre.toRawUTF8(), fuente, ZIP_FL_ENC_UTF_8);

                if (indice < 0)
                    zip_source_free (fuente);
            }

            const auto modo = (zip_uint32_t) (esCarpeta ? 040755 : 0100644) << 16;

            if (indice < 0
                || zip_file_set_dostime (zip.get(), (zip_uint64_t) indice, horaDos, fechaDos, 0) != 0
                || zip_file_set_external_attributes (zip.get(), (zip_uint64_t) indice, 0, ZIP_OPSYS_UNIX, modo) != 0
                || (! esCarpeta && zip_set_file_compression (zip.get(), (zip_uint64_t) indice, ZIP_CM_DEFLATE, 9) != 0))
                return { m.archivo.getFullPathName() + ": cannot be packed (" + zip_strerror (zip.get()) + ")" };
        }

        if (zip_close (zip.get()) != 0)
        {
            const juce::String motivo (zip_strerror (zip.get()));
            nuevo.deleteFile();
            return { paquete.getFullPathName() + ": cannot be written (" + motivo + ")" };
        }

        zip.release();

        if (! plataforma::sincronizarArchivo (nuevo) || ! plataforma::renombrar (nuevo, paquete))
        {
            nuevo.deleteFile();
            return { paquete.getFullPathName() + ": cannot be written" };
        }

        return {};
    }
}
