/*
 * Keeps replaced plugin bundles on disk, in one folder per change inside one folder per plugin, so
 * that they can be listed, verified and discarded. For a change, preverGuardado notes the version,
 * guardarBundle moves the bundles in and sellarGuardado writes their digest in a seal. guardados
 * lists just the folders with a readable seal; trimming to a size and clearing unsealed leftovers
 * both go through descartarGuardado, which takes the seal off first. All state is in the folders,
 * so a process that starts later sees the same copies.
 */
#include "install/Guardados.h"
#include "install/Pasos.h"
#include "gestor/NombreArchivo.h"
#include "plataforma/ArchivosPropios.h"
#include "plataforma/Plataforma.h"
#include "plataforma/Suma.h"
#include <algorithm>
#include <map>

namespace instalacion
{
    namespace
    {
        // First line of both the note and the seal. leerCampos gives no fields for a file that
        // starts otherwise, so changing this text makes existing copies count as unsealed.
        constexpr char cabecera[] = "vorquelindra guardado 1";
        constexpr char nombreSello[] = "guardado";
        // Holds the version from before the bundles are moved in until the seal is written, when
        // it is copied there.
        constexpr char nombrePrevisto[] = "previsto";

        // The store, only when no other account could have put it there.
        std::optional<juce::File> almacen()
        {
            const auto carpeta = plataforma::carpetaAnteriores();

            if (! plataforma::prepararCarpetaPropia (carpeta))
                return std::nullopt;

            return carpeta;
        }

        // Direct subfolders, without symbolic links, so that what walks or deletes through this
        // list stays inside the store.
        juce::Array<juce::File> hijas (const juce::File& carpeta)
        {
            juce::Array<juce::File> lista;

            if (carpeta.isDirectory())
                for (const auto& e : juce::RangedDirectoryIterator (carpeta, false, "*", juce::File::findDirectories,
                                                                    juce::File::FollowSymlinks::no))
                    if (! e.getFile().isSymbolicLink())
                        lista.add (e.getFile());

            return lista;
        }

        // Plugin folders by their id, change folders by the form of a change's id.
        juce::Array<juce::File> cambiosEn (const juce::File& raiz)
        {
            juce::Array<juce::File> lista;

            for (const auto& plugin : hijas (raiz))
                if (gestor::esNombreSimple (plugin.getFileName()))
                    for (const auto& cambio : hijas (plugin))
                        if (plataforma::esIdentificadorUnico (cambio.getFileName()))
                            lista.add (cambio);

            return lista;
        }

        bool esBundle (const juce::File& f)
        {
            // A bundle is a folder here: a plugin that is a single file with the same extension
            // does not count.
            return f.isDirectory() && ! f.isSymbolicLink() && f.hasFileExtension ("vst3;aaxplugin");
        }

        // Written under a name of its own, forced to disk and renamed: there
        // whole or not at all.
        bool escribirEntero (const juce::File& archivo, const juce::String& texto)
        {
            const auto temporal = archivo.getSiblingFile (archivo.getFileName() + ".tmp");
            temporal.deleteFile();

            {
                plataforma::SalidaPropia salida (temporal, plataforma::SalidaPropia::Modo::nuevo);

                // The content must be on disk before the rename. Otherwise, after a power cut, the
                // final name could stand for an empty or half-written file.
                if (! salida.abierta() || ! salida.writeText (texto, false, false, "\n") || ! salida.sincronizar())
                {
                    temporal.deleteFile();
                    return false;
                }
            }

            if (! plataforma::renombrar (temporal, archivo))
            {
                temporal.deleteFile();
                return false;
            }

            // Makes the rename itself last. A false from here can come with the file already in
            // its place.
            return plataforma::sincronizarCarpeta (archivo.getParentDirectory());
        }

        std::map<juce::String, juce::String> leerCampos (const juce::File& archivo)
        {
            std::map<juce::String, juce::String> campos;
            const auto datos = plataforma::leerArchivoPropio (archivo, 4096);

            if (! datos)
                return campos;

            juce::StringArray lineas;
            lineas.addLines (datos->toString());

            // Asking a StringArray for a line it does not have gives an empty string, so an empty
            // file ends here as well.
            if (lineas[0] != cabecera)
                return campos;

            // Split at the first space, so values may contain spaces: "version 1.2 beta" gives the
            // key version and the value "1.2 beta". If a key is repeated, the last line wins.
            for (int i = 1; i < lineas.size(); ++i)
                campos[lineas[i].upToFirstOccurrenceOf (" ", false, false)] = lineas[i].fromFirstOccurrenceOf (" ", false, false);

            return campos;
        }

        std::optional<Guardado> leerSello (const juce::File& carpeta)
        {
            auto campos = leerCampos (carpeta.getChildFile (nombreSello));

            // A missing key reads as an empty string, so an incomplete seal is no seal. 64 is the
            // length of a SHA-256 digest in hexadecimal. bytes and hora are not required and read
            // as 0 when missing.
            if (campos["version"].isEmpty() || campos["sha256"].length() != 64)
                return std::nullopt;

            Guardado g;
            // The plugin's id is not in the seal: it is the name of the folder above.
            g.id = carpeta.getParentDirectory().getFileName();
            g.version = campos["version"];
            g.suma = campos["sha256"];
            g.bytes = campos["bytes"].getLargeIntValue();
            g.hora = campos["hora"].getLargeIntValue();
            g.carpeta = carpeta;
            return g;
        }

        // Adds a line for each item under carpeta and collects the files, going depth first. Paths
        // are relative to the top folder, so moving a bundle does not change its listing. A
        // 120-byte file x.bin inside Contents gives "f /Contents/x.bin 120".
        void listar (const juce::File& carpeta, const juce::String& relativa, juce::StringArray& lineas,
                     juce::Array<juce::File>& archivos)
        {
            juce::Array<juce::File> hijos;

            for (const auto& e : juce::RangedDirectoryIterator (carpeta, false, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
                hijos.add (e.getFile());

            // The system returns the items in no fixed order; without sorting, the same tree could
            // give two different digests.
            std::sort (hijos.begin(), hijos.end(), [] (const juce::File& a, const juce::File& b) {
                return a.getFileName().compare (b.getFileName()) < 0;
            });

            for (const auto& h : hijos)
            {
                const auto ruta = relativa + "/" + h.getFileName();

                // Tested before isDirectory, which follows links: a link to a folder would
                // otherwise be walked as if its content were part of the bundle.
                if (h.isSymbolicLink())
                {
                    lineas.add ("l " + ruta);
                }
                else if (h.isDirectory())
                {
                    lineas.add ("d " + ruta);
                    listar (h, ruta, lineas, archivos);
                }
                else
                {
                    lineas.add ("f " + ruta + " " + juce::String (h.getSize()));
                    archivos.add (h);
                }
            }
        }
    }

    bool preverGuardado (const juce::String& id, const juce::String& version, const juce::String& cambio)
    {
        const auto raiz = almacen();

        // The version is written as one line of the note, so a line break in it would start
        // another field.
        if (! raiz || ! gestor::esNombreSimple (id) || version.isEmpty() || version.containsAnyOf ("\r\n"))
            return false;

        const auto carpeta = raiz->getChildFile (id).getChildFile (cambio);

        if (! plataforma::prepararCarpetaPropia (carpeta))
            return false;

        return escribirEntero (carpeta.getChildFile (nombrePrevisto), juce::String (cabecera) + "\nversion " + version + "\n");
    }

    // Searches the folders of all the plugins, as just the change's id is known. Gives an empty
    // File when there is none or the store cannot be used.
    juce::File guardadoDelCambio (const juce::String& cambio)
    {
        if (const auto raiz = almacen())
            for (const auto& c : cambiosEn (*raiz))
                if (c.getFileName() == cambio)
                    return c;

        return {};
    }

    bool estaSellado (const juce::File& carpeta)
    {
        return leerSello (carpeta).has_value();
    }

    bool tieneBundles (const juce::File& carpeta)
    {
        for (const auto& h : hijas (carpeta))
            if (esBundle (h))
                return true;

        return false;
    }

    bool guardarBundle (const juce::File& viejo, const juce::File& carpeta, const juce::String& nombre)
    {
        return plataforma::renombrar (viejo, carpeta.getChildFile (nombre));
    }

    // Digest of a text with the listing first and then one digest per file, so that a change in a
    // name, a size or a content changes the result. Empty when a file cannot be read; bytes is
    // then a partial sum and must not be used.
    juce::String sumaDeArbol (const juce::File& carpeta, juce::int64& bytes)
    {
        juce::StringArray lineas;
        juce::Array<juce::File> archivos;
        listar (carpeta, {}, lineas, archivos);

        bytes = 0;

        // The listing says which file each digest belongs to: one line per
        // file, in the listing's order.
        for (const auto& f : archivos)
        {
            const auto suma = plataforma::sha256 (f);

            if (suma.isEmpty())
                return {};

            lineas.add ("s " + suma);
            bytes += f.getSize();
        }

        plataforma::SumaSha256 total;
        const auto texto = lineas.joinIntoString ("\n");
        total.anadir (texto.toRawUTF8(), texto.getNumBytesAsUTF8());
        return total.terminar();
    }

    namespace
    {
        // The digest of what a change's folder keeps: its bundles alone.
        juce::String sumaDeBundles (const juce::File& carpeta, juce::int64& bytes)
        {
            // The note and the seal lie beside the bundles and are left out. The seal holds this
            // very digest, so counting it would make the digest differ as soon as it was written.
            juce::StringArray partes;
            bytes = 0;

            auto bundles = hijas (carpeta);
            std::sort (bundles.begin(), bundles.end(), [] (const juce::File& a, const juce::File& b) {
                return a.getFileName().compare (b.getFileName()) < 0;
            });

            for (const auto& b : bundles)
            {
                if (! esBundle (b))
                    continue;

                juce::int64 n = 0;
                const auto suma = sumaDeArbol (b, n);

                // One unreadable bundle voids the whole digest, rather than sealing the copy
                // without it.
                if (suma.isEmpty())
                    return {};

                // The name goes in with the digest, because sumaDeArbol uses relative paths and
                // would not notice a renamed bundle.
                partes.add (b.getFileName() + " " + suma);
                bytes += n;
            }

            // A folder without bundles gives an empty digest, which sellarGuardado takes as a
            // failure.
            if (partes.isEmpty())
                return {};

            plataforma::SumaSha256 total;
            const auto texto = partes.joinIntoString ("\n");
            total.anadir (texto.toRawUTF8(), texto.getNumBytesAsUTF8());
            return total.terminar();
        }
    }

    // Needs the note from preverGuardado and the bundles already in place. It works from what is
    // in the folder now, so a bundle moved in later would make guardadoIntacto fail.
    bool sellarGuardado (const juce::File& carpeta)
    {
        auto previsto = leerCampos (carpeta.getChildFile (nombrePrevisto));
        const auto version = previsto["version"];
        juce::int64 bytes = 0;
        const auto suma = sumaDeBundles (carpeta, bytes);

        if (version.isEmpty() || suma.isEmpty())
            return false;

        pasos::paso ("suma del guardado");

        // hora is the moment of sealing in milliseconds; guardados and sobranDelTope order the
        // copies by it.
        const auto texto = juce::String (cabecera) + "\nversion " + version + "\nbytes " + juce::String (bytes)
                           + "\nsha256 " + suma + "\nhora " + juce::String (juce::Time::currentTimeMillis()) + "\n";

        // Written last: until this rename is done the folder counts as unsealed, so an
        // interruption before it leaves no copy that looks complete.
        return escribirEntero (carpeta.getChildFile (nombreSello), texto);
    }

    void abrirGuardado (const juce::File& carpeta)
    {
        carpeta.getChildFile (nombreSello).deleteFile();
        // The removal is put on disk before the caller goes on, so that after a power cut the old
        // seal does not come back over altered content.
        plataforma::sincronizarCarpeta (carpeta);
    }

    void descartarGuardado (const juce::File& carpeta)
    {
        // The seal goes first because deleting a tree takes many steps. If it is cut short, what
        // remains has no seal, is not listed as a copy and can be removed by limpiarGuardados.
        abrirGuardado (carpeta);
        carpeta.deleteRecursively (false);

        // A plugin's folder goes with its last kept copy.
        if (const auto padre = carpeta.getParentDirectory(); hijas (padre).isEmpty())
            padre.deleteRecursively (false);
    }

    // An empty id asks for the copies of all the plugins. Newest first.
    juce::Array<Guardado> guardados (const juce::String& id)
    {
        juce::Array<Guardado> lista;

        if (const auto raiz = almacen())
            for (const auto& c : cambiosEn (*raiz))
                if (id.isEmpty() || c.getParentDirectory().getFileName() == id)
                    if (auto g = leerSello (c))
                        lista.add (*g);

        std::sort (lista.begin(), lista.end(), [] (const Guardado& a, const Guardado& b) { return a.hora > b.hora; });
        return lista;
    }

    bool guardadoIntacto (const Guardado& g)
    {
        juce::int64 bytes = 0;
        // Reads all the kept files again. If one cannot be read the digest comes back empty, which
        // does not match the 64 characters that leerSello requires.
        return sumaDeBundles (g.carpeta, bytes) == g.suma && bytes == g.bytes;
    }

    // Gives positions in lista, which may come in any order, and deletes nothing itself.
    juce::Array<int> sobranDelTope (const juce::Array<Guardado>& lista, juce::int64 tope)
    {
        // The newest copy of each plugin.
        std::map<juce::String, int> primera;

        for (int i = 0; i < lista.size(); ++i)
        {
            const auto& g = lista.getReference (i);
            const auto donde = primera.find (g.id);

            // The comparison is strict, so of two copies sealed at the same moment the one earlier
            // in lista counts as the newest.
            if (donde == primera.end() || lista.getReference (donde->second).hora < g.hora)
                primera[g.id] = i;
        }

        juce::Array<int> orden;
        juce::int64 total = 0;

        for (int i = 0; i < lista.size(); ++i)
        {
            orden.add (i);
            total += lista.getReference (i).bytes;
        }

        // Each id in lista already has its place in primera, so the brackets find it and add
        // nothing.
        const auto esPrimera = [&] (int i) { return primera[lista.getReference (i).id] == i; };

        // Puts older copies before each plugin's newest one, and within both groups the oldest
        // first. The newest copies are thus given up last, but they are not exempt.
        std::sort (orden.begin(), orden.end(), [&] (int a, int b) {
            if (esPrimera (a) != esPrimera (b))
                return ! esPrimera (a);

            return lista.getReference (a).hora < lista.getReference (b).hora;
        });

        juce::Array<int> sobran;

        // Say plugin A has copies of 30 (hora 5) and 40 (hora 9), and B one of 50 (hora 7): 120 in
        // all, ordered A's 30, B's 50, A's 40. With a tope of 100, A's 30 goes and 90 remains.
        // With 60, B's 50 goes as well and 40 remains.
        for (const auto i : orden)
        {
            if (total <= tope)
                break;

            sobran.add (i);
            total -= lista.getReference (i).bytes;
        }

        return sobran;
    }

    void recortarGuardados (juce::int64 tope)
    {
        const auto lista = guardados();

        // The positions refer to lista, read once before the loop, so discarding folders does not
        // shift them.
        for (const auto i : sobranDelTope (lista, tope))
            descartarGuardado (lista.getReference (i).carpeta);
    }

    void limpiarGuardados (const juce::StringArray& pendientes)
    {
        if (const auto raiz = almacen())
        {
            // Sealed copies stay whatever pendientes says; an unsealed folder stays just while its
            // change is listed there. cambiosEn has built its whole list before the first
            // deletion, so the walk is not disturbed.
            for (const auto& c : cambiosEn (*raiz))
                if (! pendientes.contains (c.getFileName()) && ! estaSellado (c))
                    descartarGuardado (c);
        }
    }
}
