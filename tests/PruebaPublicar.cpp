// The maker's tool, vorquelindra-publicar, through its library and its
// command line. Built into both programs.
#include "publicar/Publicar.h"
#include "publicar/Json.h"
#include "gestor/Comprobacion.h"
#include "gestor/FechaUTC.h"
#include "install/Paquete.h"
#include "install/Indice.h"
#include "plataforma/Plataforma.h"
#include "Ayudas.h"
#include "Paquetes.h"
#include <gtest/gtest.h>

using namespace instalacion;

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
    // The result of loadFileAsData is dropped, so a file that is missing gives an empty block.
    // Comparing two blocks compares whole files byte for byte.
    juce::MemoryBlock datosDe (const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m;
    }

    // An empty list of faults joins to an empty text, so the tests compare with "" rather than ask
    // isEmpty(); when such a check fails, the message then prints the faults themselves.
    juce::String lineas (const publicar::Faltas& faltas)
    {
        return faltas.joinIntoString ("\n");
    }

    // A bundle folder with its version in moduleinfo.json (VST3) or Info.plist (AAX).
    void bundle (const juce::File& carpeta, const juce::String& nombre, const juce::String& version)
    {
        // The name serves twice: for the bundle's folder and for the binary inside it. Calling
        // this again for the same bundle with another version rewrites the version file and leaves
        // the binary's bytes equal, which is how a test changes a version and later puts it back.
        const auto b = carpeta.getChildFile (nombre);

        if (nombre.endsWith (".aaxplugin"))
            prueba::escribir (b.getChildFile ("Contents/Info.plist"),
                              "<plist><dict><key>CFBundleShortVersionString</key><string>" + version + "</string></dict></plist>");
        else
            prueba::escribir (b.getChildFile ("Contents/Resources/moduleinfo.json"), "{ \"Version\": \"" + version + "\" }");

        // The same 8 characters 300 times, 2400 bytes whatever the bundle or version, so two
        // folders made apart hold equal binaries and their packages can be compared byte for byte.
        prueba::escribir (b.getChildFile ("Contents/x86_64-win/" + nombre), juce::String::repeatedString ("binario ", 300));
    }

    // Months count from 0 and the last argument turns local time off, so this is
    // 2030-01-15T12:00:00Z on every machine. It is handed to completar, revisar and verificar in
    // place of the clock; the expiry dates expected below are counted from it.
    const juce::Time ahora (juce::Time (2030, 0, 15, 12, 0, 0, 0, false));

    // A publication as the maker makes it: bundles packed, the catalogue
    // filled in from the packages.
    struct Publicacion : public ::testing::Test
    {
        // The order matters: packing needs the bundles, and completar needs the packages it takes
        // hashes and sizes from. The checks are EXPECT because a constructor cannot hold ASSERT,
        // which returns from the function; a fault here therefore shows up, and the test's body
        // still runs.
        Publicacion()
        {
            bundle (t / "fuentes/Eco", "Eco.vst3", "1.1.0");
            bundle (t / "fuentes/Eco", "Eco.aaxplugin", "1.1.0");
            bundle (t / "fuentes/Sala", "Sala.vst3", "2.0");
            EXPECT_EQ (lineas (publicar::empaquetar (t / "fuentes/Eco", paquetes.getChildFile ("Eco-1.1.0.zip"))), "");
            EXPECT_EQ (lineas (publicar::empaquetar (t / "fuentes/Sala", paquetes.getChildFile ("Sala-2.0.zip"))), "");

            // Written without "serie", "caduca", hashes, sizes or indexes, since completar has to
            // supply them. Each "bundle" value is the folder's name without its suffix, and each
            // "archivo" must match a package made just above.
            prueba::escribir (catalogo, R"({
              "gestor": { "version": "1.2.0", "sistemas": { "Windows": { "archivo": "" } } },
              "plugins": [
                { "id": "eco", "nombre": "Eco", "descripcion": { "es": "Retardo", "en": "Delay" }, "color": "#d7b579",
                  "imagen": "https://x.com/eco.png", "gratis": false,
                  "sistemas": { "Windows": { "version": "1.1.0", "archivo": "Eco-1.1.0.zip", "bundle": "Eco" } },
                  "novedades": [ { "version": "1.1.0", "es": "Nuevo modo", "en": "New mode" } ] },
                { "id": "sala", "nombre": "Sala", "descripcion": { "es": "Sala", "en": "Hall" }, "color": "#93a7b8",
                  "imagen": "", "gratis": true,
                  "sistemas": { "Windows": { "version": "2.0", "archivo": "Sala-2.0.zip", "bundle": "Sala" } } }
              ] })");
            EXPECT_EQ (lineas (publicar::completar (catalogo, paquetes, 30, ahora)), "");
        }

        // Parses the file anew at each call, so it shows what the last completar or guardar left
        // on disk. Changes to the returned document reach the file only through guardar.
        juce::var documento() const
        {
            return gestor::analizarCatalogo (catalogo.loadFileAsString());
        }

        void guardar (const juce::var& d) const
        {
            prueba::escribir (catalogo, publicar::escribirJson (d));
        }

        // The Windows entry of plugin i.
        static juce::DynamicObject* entrada (const juce::var& d, int i)
        {
            // The pointer leads to the object that the document itself holds, so setProperty
            // through it changes d even though d is const here. It stays good only while something
            // keeps that object alive. Plugin 0 is eco and plugin 1 is sala, in the order of the
            // catalogue above.
            return d["plugins"][i]["sistemas"]["Windows"].getDynamicObject();
        }

        // Declared before the two paths because members are initialised in this order and both are
        // built from it.
        prueba::CarpetaTemporal t;
        juce::File paquetes { t / "publicado" };
        juce::File catalogo { t / "publicado/catalogo.json" };
    };
}

TEST_F (Publicacion, EmpaquetarDaSiempreLosMismosBytes)
{
    // The same bundles made again in another order, with other times and
    // permissions, and beside things that are no bundle.
    const auto otra = t / "otra";
    // The fixture made the VST3 first and the AAX second; here it is the other way round, so a
    // package that followed the order of creation would differ.
    bundle (otra, "Eco.aaxplugin", "1.1.0");
    bundle (otra, "Eco.vst3", "1.1.0");
    // Neither of these may enter the package: one is a loose text file, the other has a bundle's
    // suffix but is no folder. If either did, the byte comparison below and the list of unpacked
    // files would both fail.
    prueba::escribir (otra.getChildFile ("LEEME.txt"), "no es un bundle");
    prueba::escribir (otra.getChildFile ("suelto.vst3"), "a file, not a bundle");

    // Runs after all the writing, since a later write would give a file a fresh time again. It
    // covers folders as well as files, at every depth.
    for (const auto& e : juce::RangedDirectoryIterator (otra, true, "*", juce::File::findFilesAndDirectories))
        e.getFile().setLastModificationTime (juce::Time (2001, 5, 7, 8, 9, 10));

   #if ! JUCE_WINDOWS
    ::chmod (otra.getChildFile ("Eco.vst3/Contents/x86_64-win/Eco.vst3").getFullPathName().toRawUTF8(), 0700);
   #endif

    const auto zip = t / "otra.zip";
    ASSERT_EQ (lineas (publicar::empaquetar (otra, zip)), "");
    // Equal bytes mean an equal hash, so packing unchanged sources again does not upset a hash
    // already published for that address. The cases of RevisarEncuentraCadaFalta lean on this when
    // they pack again and go back to a saved catalogue.
    EXPECT_EQ (datosDe (zip), datosDe (paquetes.getChildFile ("Eco-1.1.0.zip")));

    // An existing package is replaced only when asked to.
    const auto hecho = datosDe (zip);
    // Plain text stands where the package was, so the next lines can tell a refusal that left the
    // file alone from one that had already written over it.
    prueba::escribir (zip, "publicado antes");
    EXPECT_TRUE (lineas (publicar::empaquetar (otra, zip)).contains ("already exists; give --reemplazar"));
    EXPECT_EQ (zip.loadFileAsString(), "publicado antes");
    ASSERT_EQ (lineas (publicar::empaquetar (otra, zip, true)), "");
    EXPECT_EQ (datosDe (zip), hecho);

    // What the program unpacks is the bundles, whole, and nothing else.
    const auto fuera = t / "fuera";
    ASSERT_TRUE (descomprimirPaquete (zip, fuera).wasOk());
    juce::StringArray archivos;
    // The separators are turned to '/' so that one expected list serves on Windows too, and the
    // list is sorted because a folder is walked in no promised order.
    for (const auto& e : juce::RangedDirectoryIterator (fuera, true, "*", juce::File::findFiles))
        archivos.add (e.getFile().getRelativePathFrom (fuera).replaceCharacter ('\\', '/'));
    archivos.sort (false);
    EXPECT_EQ (archivos.joinIntoString (","), "Eco.aaxplugin/Contents/Info.plist,Eco.aaxplugin/Contents/x86_64-win/Eco.aaxplugin,"
                                              "Eco.vst3/Contents/Resources/moduleinfo.json,Eco.vst3/Contents/x86_64-win/Eco.vst3");
    EXPECT_EQ (datosDe (fuera.getChildFile ("Eco.vst3/Contents/x86_64-win/Eco.vst3")),
               datosDe (otra.getChildFile ("Eco.vst3/Contents/x86_64-win/Eco.vst3")));

    // The folder holds packages, their lists and the catalogue, but no bundle. That is one fault,
    // and no empty package is left behind.
    EXPECT_EQ (publicar::empaquetar (t / "publicado", t / "nada.zip").size(), 1) << "no bundle there";
    EXPECT_FALSE ((t / "nada.zip").exists());
}

TEST_F (Publicacion, CompletarLlenaLoQueSeEscribiaAMano)
{
    const auto d = documento();
    // The catalogue had no "serie" at all, so the first run starts it at 1.
    EXPECT_EQ (static_cast<juce::int64> (d["serie"]), 1);
    // Thirty days after 15 January at the same hour: 15 + 30 = 45, less January's 31 days, is 14
    // February.
    EXPECT_EQ (d["caduca"].toString(), "2030-02-14T12:00:00Z");

    const auto eco = paquetes.getChildFile ("Eco-1.1.0.zip");
    EXPECT_EQ (entrada (d, 0)->getProperty ("sha256").toString(), plataforma::sha256 (eco));
    EXPECT_EQ (static_cast<juce::int64> (entrada (d, 0)->getProperty ("bytes")), eco.getSize());
    EXPECT_EQ (d["plugins"][0]["descripcion"]["es"].toString(), "Retardo") << "the rest as it was";

    // A second run over a catalogue already filled in: the serial goes from 1 to 2, and the expiry
    // is counted again from the time given, 15 + 7 = 22 January, not from the earlier expiry.
    ASSERT_EQ (lineas (publicar::completar (catalogo, paquetes, 7, ahora)), "");
    EXPECT_EQ (static_cast<juce::int64> (documento()["serie"]), 2) << "raised at each run";
    EXPECT_EQ (documento()["caduca"].toString(), "2030-01-22T12:00:00Z");

    // Each plugin package's entries listed beside it, named with their hash and
    // size; every file of the bundles is there with its own hash.
    const auto indice = entrada (documento(), 0)->getProperty ("indice");
    const auto lista = paquetes.getChildFile ("Eco-1.1.0.zip.indice");
    EXPECT_EQ (indice["archivo"].toString(), "Eco-1.1.0.zip.indice");
    EXPECT_EQ (indice["sha256"].toString(), plataforma::sha256 (lista));
    EXPECT_EQ (static_cast<juce::int64> (indice["bytes"]), lista.getSize());
    // Read back with the program's own reader, which is also told the size of the package the list
    // should describe.
    const auto leido = instalacion::leerIndice (datosDe (lista), eco.getSize());
    ASSERT_TRUE (leido.has_value());
    juce::StringArray rutas;

    for (const auto& e : leido->entradas)
    {
        rutas.add (e.ruta);
        // The paths in the list start at the bundle's name, so they can be joined straight to the
        // sources' folder. The hash and size are those of the unpacked file, not of its compressed
        // data.
        const auto fuente = (t / "fuentes/Eco").getChildFile (e.ruta);
        EXPECT_EQ (e.sha256, plataforma::sha256 (fuente)) << e.ruta;
        EXPECT_EQ (e.bytes, fuente.getSize()) << e.ruta;
    }

    rutas.sort (false);
    EXPECT_EQ (rutas.joinIntoString ("|"), "Eco.aaxplugin/Contents/Info.plist|Eco.aaxplugin/Contents/x86_64-win/Eco.aaxplugin|"
                                           "Eco.vst3/Contents/Resources/moduleinfo.json|Eco.vst3/Contents/x86_64-win/Eco.vst3");
    EXPECT_TRUE (documento()["gestor"]["sistemas"]["Windows"]["indice"].isVoid()) << "the manager's package is not listed";

    // A package that is not there: a fault, and the catalogue as it was.
    const auto antes = datosDe (catalogo);
    paquetes.getChildFile ("Sala-2.0.zip").deleteFile();
    const auto faltas = publicar::completar (catalogo, paquetes, 7, ahora);
    // Eco's package is still there and could have been filled in, yet nothing is written: one
    // missing package stops the whole run, and the serial does not rise either.
    ASSERT_EQ (faltas.size(), 1) << lineas (faltas);
    EXPECT_TRUE (faltas[0].contains ("Sala-2.0.zip")) << faltas[0];
    EXPECT_EQ (datosDe (catalogo), antes);
}

TEST_F (Publicacion, RevisarEncuentraCadaFalta)
{
    ASSERT_EQ (lineas (publicar::revisar (catalogo, paquetes, {}, ahora)), "") << "a sound publication passes";
    // The sound catalogue is kept as bytes and put back before each case. It still fits after the
    // packages have been made again because packing the same sources gives the same bytes, and so
    // the same hashes.
    const auto bien = datosDe (catalogo);

    const auto anterior = t / "anterior.json";

    // Each case changes the catalogue, or the sources and packages (and
    // fills the catalogue in again), or writes the previous catalogue.
    struct Caso
    {
        // A case sets one of the two functions and leaves the other empty; the loop picks by
        // whether the first is set. The last field is a part of the expected fault, not the whole
        // of it.
        const char* que;
        std::function<void (juce::var&)> catalogo;
        std::function<void()> archivos;
        const char* falta;
    };

    // Used both to carry a changed source into a package and to restore everything afterwards. The
    // faults of these three calls are dropped, since some cases pack sources that are wrong on
    // purpose and are judged by what revisar says.
    auto reempaquetar = [this]
    {
        publicar::empaquetar (t / "fuentes/Eco", paquetes.getChildFile ("Eco-1.1.0.zip"), true);
        publicar::empaquetar (t / "fuentes/Sala", paquetes.getChildFile ("Sala-2.0.zip"), true);
        publicar::completar (catalogo, paquetes, 30, ahora);
    };

    // Ninety-six characters, used twice in a row for the long path case. The places before it take
    // 81 characters up to "sala\", and "Sala.vst3\Contents\Resources\" 29 more, so the first long
    // folder ends at 206 and the second at 206 + 1 + 96 = 303. The fault names that folder, which
    // is over the 247 for a folder, not the file within it.
    const auto largo = juce::String::repeatedString ("carpeta-", 12);
    const auto carpetaLarga = (t / "fuentes/Sala").getChildFile ("Sala.vst3/Contents/Resources/" + largo);

    // The rows share one set of sources and packages, so whatever a row changes has to be undone
    // at the end of the loop. A row that touches something new needs its own undoing there.
    const Caso casos[] = {
        { "wrong hash", [] (juce::var& d) { entrada (d, 0)->setProperty ("sha256", juce::String::repeatedString ("0", 64)); }, {},
          "Eco-1.1.0.zip: its sha256 is " },
        { "wrong size", [] (juce::var& d) { entrada (d, 1)->setProperty ("bytes", 12); }, {},
          " bytes, not the catalogue's 12" },
        { "bundle version differs", [] (juce::var& d) { entrada (d, 0)->setProperty ("version", "1.2.0"); }, {},
          "Eco-1.1.0.zip: Eco.vst3 says version 1.1.0, the catalogue 1.2.0" },
        { "AAX version differs", {}, [&] { bundle (t / "fuentes/Eco", "Eco.aaxplugin", "1.0.9"); reempaquetar(); },
          "Eco-1.1.0.zip: Eco.aaxplugin says version 1.0.9, the catalogue 1.1.0" },
        { "no bundle the program reads", [] (juce::var& d) { entrada (d, 1)->setProperty ("bundle", "Salon"); }, {},
          "Sala-2.0.zip: no Salon.vst3" },
       #if ! JUCE_WINDOWS
        // Windows itself takes no such path in the test's own folders.
        { "a path over 260 characters", {}, [&] { prueba::escribir (carpetaLarga.getChildFile (largo + "/a.txt"), "x"); reempaquetar(); },
          "Sala-2.0.zip: a path of 303 characters on the way in (Windows takes 259, 247 for a folder): "
          "C:\\Program Files\\Common Files\\.Vorquelindra-preparacion-4294967295-ffffffff\\sala\\Sala.vst3\\Contents" },
       #endif
        { "a reused address with new bytes", {}, [&]
          {
              // The present catalogue is left sound; the previous one gives the same package name
              // with another hash. Both carry the same serial, which is a fault of its own, and
              // the case looks for its words among the rest.
              auto viejo = documento();
              entrada (viejo, 1)->setProperty ("sha256", juce::String::repeatedString ("1", 64));
              prueba::escribir (anterior, publicar::escribirJson (viejo));
          },
          "Sala-2.0.zip: published before with other bytes" },
        { "an id the program refuses", [] (juce::var& d) { d["plugins"][0].getDynamicObject()->setProperty ("id", "con"); }, {},
          "plugins[0]: \"id\" must be a plain file name (con)" },
        { "a package name the program refuses", [] (juce::var& d) { entrada (d, 1)->setProperty ("archivo", "Sala:2.zip"); }, {},
          "plugins[1], Windows: \"archivo\" must be a plain file name (Sala:2.zip)" },
        { "a version the program misreads", [] (juce::var& d) { d["gestor"].getDynamicObject()->setProperty ("version", "v1.2"); }, {},
          "gestor: \"version\" must be numbers between dots" },
        { "expired", [] (juce::var& d) { d.getDynamicObject()->setProperty ("caduca", "2030-01-01T00:00:00Z"); }, {},
          "catalogue: expired at 2030-01-01T00:00:00Z" },
        { "no serial", [] (juce::var& d) { d.getDynamicObject()->removeProperty ("serie"); }, {},
          "catalogue: \"serie\" must be a positive integer" },
        { "a package that is not there", [] (juce::var& d) { entrada (d, 0)->setProperty ("archivo", "Eco-9.zip"); }, {},
          "plugins[0] (eco), Windows: no package \"Eco-9.zip\"" },
        { "a package the program cannot unpack", {}, [&]
          {
              // The package keeps its name and holds something that is no zip. Whatever completar
              // answers is passed over here; the words looked for come from revisar.
              prueba::escribir (paquetes.getChildFile ("Sala-2.0.zip"), "<html>not a zip</html>");
              publicar::completar (catalogo, paquetes, 30, ahora);
          },
          "Sala-2.0.zip: Zip da" },
        { "a comment repeating the end record", {}, [&]
          {
              prueba::comentarZip (paquetes.getChildFile ("Sala-2.0.zip"), {}, 2977);
              publicar::completar (catalogo, paquetes, 30, ahora);
          },
          "Sala-2.0.zip: Zip da" },
        { "an index of another package", {}, [&]
          {
              // Sala's list is well formed but belongs to Sala's package. The catalogue is not
              // filled in again, because completar would write Eco's right list back over it.
              paquetes.getChildFile ("Sala-2.0.zip.indice").copyFileTo (paquetes.getChildFile ("Eco-1.1.0.zip.indice"));
          },
          "Eco-1.1.0.zip.indice: does not list Eco-1.1.0.zip as it is" },
        { "an index that is not there", {}, [&] { paquetes.getChildFile ("Sala-2.0.zip.indice").deleteFile(); },
          "plugins[1] (sala), Windows, indice: no file \"Sala-2.0.zip.indice\" beside the package" },
        { "an index named wrongly", [] (juce::var& d) { entrada (d, 0)->getProperty ("indice").getDynamicObject()->setProperty ("archivo", "../x"); }, {},
          "plugins[0] (eco), Windows, indice: must be an object whose \"archivo\" is a plain file name" },
       #if ! JUCE_WINDOWS
        // Sources that only a case-sensitive file system holds.
        { "two names that are one on Windows", {}, [&]
          {
              // Both files go into the folder that the end of the loop deletes, so this case
              // leaves nothing in Sala's sources for the later ones.
              prueba::escribir (carpetaLarga.getChildFile ("Foo"), "1");
              prueba::escribir (carpetaLarga.getChildFile ("foo"), "2");
              reempaquetar();
          },
          "son un solo nombre en Windows" },
       #endif
    };

    for (const auto& c : casos)
    {
        // Undoes the previous case's changes, and also the serial and dates that reempaquetar
        // wrote at its end.
        catalogo.replaceWithData (bien.getData(), bien.getSize());
        // One case writes a previous catalogue; left in place, it would be compared in the cases
        // after it too.
        anterior.deleteFile();

        if (c.catalogo)
        {
            auto d = documento();
            c.catalogo (d);
            guardar (d);
        }
        else
        {
            c.archivos();
        }

        // A default File means there is no previous catalogue, so the checks on reused addresses
        // and serials have nothing to compare with.
        const auto faltas = publicar::revisar (catalogo, paquetes, anterior.existsAsFile() ? anterior : juce::File(), ahora);
        // Looks for the expected words anywhere in the answer, since one change can bring several
        // faults: a version changed for Eco, for example, disagrees with both of its bundles.
        EXPECT_TRUE (lineas (faltas).contains (c.falta)) << c.que << ":\n" << lineas (faltas);

        // The sources and packages as they were.
        bundle (t / "fuentes/Eco", "Eco.aaxplugin", "1.1.0");
        // Two cases add files under this folder; for the others it is not there and there is
        // nothing to delete. It has to go before packing, as does the AAX version put back just
        // above, or the restored packages would not match the saved catalogue.
        carpetaLarga.deleteRecursively();
        reempaquetar();
    }

    // The same packages under the previous catalogue: nothing reused wrongly;
    // but its serial must stay below the new one, as every machine asks.
    catalogo.replaceWithData (bien.getData(), bien.getSize());
    // Fixed at 10 so that the table below has room on both sides: 9 passes, while 10 and 16 are
    // refused. An equal serial counts as not above.
    const juce::int64 serie = 10;
    auto actual = documento();
    actual.getDynamicObject()->setProperty ("serie", serie);
    guardar (actual);

    struct Previa { juce::int64 serie; const char* falta; };

    const Previa previas[] = {
        { serie - 1, "" },
        { serie, "is not above the previous catalogue's" },
        { serie + 6, "is not above the previous catalogue's" },
    };

    for (const auto& p : previas)
    {
        // A copy of the present catalogue in which only the serial differs. The packages have the
        // same names and the same hashes, so with serial 9 there must be no fault at all.
        auto viejo = documento();
        viejo.getDynamicObject()->setProperty ("serie", p.serie);
        prueba::escribir (anterior, publicar::escribirJson (viejo));

        const auto faltas = lineas (publicar::revisar (catalogo, paquetes, anterior, ahora));

        if (*p.falta == 0)
            EXPECT_EQ (faltas, "") << p.serie;
        else
            EXPECT_TRUE (faltas.contains ("catalogue: \"serie\" " + juce::String (serie) + " " + p.falta)) << p.serie << ":\n" << faltas;
    }
}

TEST_F (Publicacion, FirmarYVerificarComoElPrograma)
{
    const auto secreto = t / "claves/secreto";
    (t / "claves").createDirectory();
    juce::String publica, otra;
    // The secret goes to the file and the public key comes back through the second argument. The
    // folder is made first, just above.
    ASSERT_EQ (lineas (publicar::claves (secreto, publica)), "");
    // Sixty-four lowercase hexadecimal digits are the 32 bytes of an Ed25519 public key.
    EXPECT_EQ (publica.length(), 64);
    EXPECT_TRUE (publica.containsOnly ("0123456789abcdef"));

   #if ! JUCE_WINDOWS
    // The mask drops the bits for the kind of file and leaves the permissions; 0600 is read and
    // write for the owner and nothing for the group or others.
    struct stat datos {};
    ASSERT_EQ (::stat (secreto.getFullPathName().toRawUTF8(), &datos), 0);
    EXPECT_EQ (datos.st_mode & 0777, 0600u) << "only this account reads the secret";
   #endif

    const auto antes = datosDe (secreto);
    EXPECT_EQ (publicar::claves (secreto, otra).size(), 1) << "a key is never overwritten";
    EXPECT_EQ (datosDe (secreto), antes);
    // A second pair under another name. Its public key is well formed but is not the one that
    // signs below, so it serves as the wrong key.
    ASSERT_EQ (lineas (publicar::claves (t / "claves/otro", otra)), "");

    ASSERT_EQ (lineas (publicar::firmar (catalogo, secreto)), "");
    const auto firma = catalogo.getSiblingFile ("catalogo.json.sig");
    // An Ed25519 signature is 64 bytes, so this size also shows that it is stored raw, not as
    // text, and with no line end.
    EXPECT_EQ (firma.getSize(), 64);
    EXPECT_EQ (lineas (publicar::verificar (catalogo, publica, ahora)), "");
    EXPECT_EQ (publicar::verificar (catalogo, otra, ahora).size(), 1);
    // The signature still holds; only the date fails, as the fixture's catalogue expires on 14
    // February 2030. This time is a local one, but no time zone moves it by ten months.
    EXPECT_EQ (publicar::verificar (catalogo, publica, juce::Time (2031, 0, 1, 0, 0)).size(), 1) << "expired by then";
    // The platform's own check, given the raw bytes of both files, must agree with verificar: what
    // is signed is the file as it stands on disk, not a rewritten form of its JSON.
    EXPECT_TRUE (plataforma::firmaEd25519Valida (datosDe (catalogo).getData(), datosDe (catalogo).getSize(), datosDe (firma), publica));

    // A space at the end leaves the JSON with the same meaning, but the signature covers bytes, so
    // it no longer holds. The catalogue must not be saved again after signing.
    catalogo.appendText (" ");
    EXPECT_EQ (publicar::verificar (catalogo, publica, ahora).size(), 1) << "a byte more";

    // A catalogue every program would refuse is not signed.
    prueba::escribir (catalogo, R"({ "plugins": [] })");
    // This one has neither a serial nor an expiry date.
    EXPECT_EQ (publicar::firmar (catalogo, secreto).size(), 1);
    EXPECT_EQ (publicar::firmar (catalogo, t / "claves/ninguno").size(), 1);
}

TEST (Publicar, LineaDeOrdenes)
{
    prueba::CarpetaTemporal t;

    // The arguments come without the program's own name. The two texts are parts looked for in
    // what goes to each stream, and the number is the status the program would end with.
    struct Caso { juce::StringArray argumentos; int estado; const char* salida; const char* errores; };

    const auto secreto = (t / "secreto").getFullPathName();
    // The rows run in order within one temporary folder, and the order counts: the first "claves"
    // row makes the secret, and the second, with the same arguments, has to find it there and
    // refuse.
    const Caso casos[] = {
        { { "--help" }, 0, "vorquelindra-publicar claves SECRETO", "" },
        { { "revisar", "-h" }, 0, "Publish in this order: empaquetar, completar, revisar, firmar", "" },
        { {}, 1, "", ": no command\nvorquelindra-publicar --help lists the commands\n" },
        { { "publicar" }, 1, "", "publicar: \"publicar\" is not a command\n" },
        { { "completar", "c.json" }, 1, "", "completar: --paquetes is missing\n" },
        { { "completar", "c.json", "--paquetes", "p", "--dias", "x" }, 1, "", "--dias must be a whole number" },
        { { "revisar", "c.json", "--paquetes", "p", "--otra", "v" }, 1, "", "revisar: --otra is not an option of this command\n" },
        { { "firmar", "c.json", "--clave" }, 1, "", "firmar: --clave needs a value\n" },
        { { "empaquetar", "solo" }, 1, "", "empaquetar: expected 2 arguments, got 1\n" },
        { { "claves", secreto }, 0, "", "" },
        { { "claves", secreto }, 1, "", "already exists" },
        { { "verificar", (t / "falta.json").getFullPathName(), "--publica", "00" }, 1, "", "falta.json: cannot be read\n" },
    };

    for (const auto& c : casos)
    {
        juce::MemoryOutputStream salida, errores;
        EXPECT_EQ (publicar::ejecutar (c.argumentos, salida, errores), c.estado) << c.argumentos.joinIntoString (" ");
        EXPECT_TRUE (salida.toString().contains (c.salida)) << salida.toString();
        EXPECT_TRUE (errores.toString().contains (c.errores)) << errores.toString();

        // The status is asked first, which leaves out the refused "claves" row and the row with no
        // arguments. The 65 characters are the 64 digits and the line end, so a caller can take
        // the output as the key.
        if (c.estado == 0 && c.argumentos[0] == "claves")
        {
            EXPECT_EQ (salida.toString().length(), 65) << "the public key in hexadecimal, on one line";
            EXPECT_TRUE (salida.toString().endsWithChar ('\n'));
        }
    }
}

// A path inside a package is judged by the places Windows unpacks it in (beside
// the plugin folders, or the longest temporary folder Windows gives), never by
// the maker's own temporary folder, however long.
TEST_F (Publicacion, LasRutasSeMidenEnLasCarpetasDeWindows)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "the long folders are made on a Linux file system";
   #else
    // Twice 90 characters and a separator, 181 below the test's own folder. Measured from there,
    // even the 130 case would pass 259, so a check that used the maker's folder would refuse it.
    const auto temporalLargo = t.raiz.getChildFile (juce::String::repeatedString ("temporal-largo-", 6) + "/"
                                                    + juce::String::repeatedString ("temporal-largo-", 6));
    temporalLargo.createDirectory();

    const struct
    {
        // At 150, the place beside the plugin folders still has room: 81 characters up to "sala\",
        // 10 for "Sala.vst3\" and 150 make 241, under 259. The fault must therefore come from the
        // long Windows temporary folder, as the expected text shows.
        int largo;              // of the path below the bundle's folder
        bool temporalLargoDelFabricante;
        const char* falta;      // empty: it passes
    } casos[] = {
        { 130, true, "" },
        { 150, false, "on the way in (Windows takes 259, 247 for a folder): C:\\Users\\uuuuuuuuuuuuuuuuuuuu.ddddddddddddddd" },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.largo);
        // The 19 taken off are "Contents/Resources/", so a length of 130 gives a name of 111
        // characters and 150 gives one of 131.
        const auto archivo = (t / "fuentes/Sala/Sala.vst3/Contents/Resources").getChildFile (juce::String::repeatedString ("x", c.largo - 19));
        prueba::escribir (archivo, "x");
        EXPECT_TRUE (publicar::empaquetar (t / "fuentes/Sala", paquetes.getChildFile ("Sala-2.0.zip"), true).isEmpty());
        publicar::completar (catalogo, paquetes, 30, ahora);

        juce::String faltas;
        {
            // Set just around revisar and after packing, so the long folder bears on the check
            // alone and not on how the package was made.
            prueba::Entorno entorno;
            if (c.temporalLargoDelFabricante)
                entorno.poner ("TMPDIR", temporalLargo.getFullPathName());
            faltas = lineas (publicar::revisar (catalogo, paquetes, {}, ahora));
        }

        if (juce::String (c.falta).isEmpty())
            EXPECT_EQ (faltas, "");
        else
            EXPECT_TRUE (faltas.contains (c.falta)) << faltas;

        // Removed so that the next case's package holds its own long file and not this one as
        // well.
        archivo.deleteFile();
    }
   #endif
}

// The list of a package's entries comes from outside: anything out of bounds
// or out of shape is refused whole.
TEST (Indice, SoloSeLeeUnaListaSana)
{
    // Sixty-four hexadecimal digits, the length of a SHA-256; the same value serves for the
    // package and for each entry, as the reader has no package here to compare it with.
    const auto suma = juce::String::repeatedString ("ab", 32);
    const auto entradaJson = [&] (const juce::String& ruta, const juce::String& resto)
    {
        return "{ \"ruta\": \"" + ruta + "\", \"sha256\": \"" + suma + "\", " + resto + " }";
    };
    // The numbers fit together in a package of 100 bytes: this entry has its header at 0 and its
    // data from 40 to 48, and the next has its header at 48 and its data from 90 to 95. They touch
    // without overlapping. In the zip format method 8 is deflate and 0 is stored, where both sizes
    // must be equal.
    const juce::String bien = "\"bytes\": 10, \"metodo\": 8, \"cabecera\": 0, \"datos\": 40, \"comprimido\": 8";
    const juce::String otra = "\"bytes\": 5, \"metodo\": 0, \"cabecera\": 48, \"datos\": 90, \"comprimido\": 5";

    struct Caso { const char* que; juce::String texto; bool leida; };
    const auto deQuien = "\"paquete\": { \"sha256\": \"" + suma + "\", \"bytes\": 100 }, ";

    // Each refused row spoils one thing in a sound list, often by the least amount: a header at 47
    // falls inside data that ends at 48, data at 29 starts within the 30 fixed bytes of a zip's
    // local header, and 40 + 61 = 101 passes the package's 100. The repeated path differs only in
    // case, "a" and "A", which is one name on Windows.
    const Caso casos[] = {
        { "sound", "{ " + deQuien + "\"entradas\": [" + entradaJson ("A.vst3/a", bien) + ", " + entradaJson ("A.vst3/b", otra) + "] }", true },
        { "not JSON", "entradas", false },
        { "no package named", "{ \"entradas\": [" + entradaJson ("A.vst3/a", bien) + "] }", false },
        { "another package's size", ("{ " + deQuien + "\"entradas\": [" + entradaJson ("A.vst3/a", bien) + "] }").replace ("\"bytes\": 100", "\"bytes\": 99"), false },
        { "no entries", "{ " + deQuien + "\"entradas\": [] }", false },
        { "a path going up", "{ " + deQuien + "\"entradas\": [" + entradaJson ("../a", bien) + "] }", false },
        { "a folder", "{ " + deQuien + "\"entradas\": [" + entradaJson ("A.vst3/", bien) + "] }", false },
        { "the same path twice", "{ " + deQuien + "\"entradas\": [" + entradaJson ("A.vst3/a", bien) + ", " + entradaJson ("A.vst3/A", otra) + "] }", false },
        { "overlapping data", "{ " + deQuien + "\"entradas\": [" + entradaJson ("A.vst3/a", bien) + ", "
              + entradaJson ("A.vst3/b", otra.replace ("\"cabecera\": 48", "\"cabecera\": 47")) + "] }", false },
        { "data before its header's end", "{ " + deQuien + "\"entradas\": [" + entradaJson ("A.vst3/a", bien.replace ("\"datos\": 40", "\"datos\": 29")) + "] }", false },
        { "past the package's end", "{ " + deQuien + "\"entradas\": [" + entradaJson ("A.vst3/a", bien.replace ("\"comprimido\": 8", "\"comprimido\": 61")) + "] }", false },
        { "a negative size", "{ " + deQuien + "\"entradas\": [" + entradaJson ("A.vst3/a", bien.replace ("\"bytes\": 10", "\"bytes\": -1")) + "] }", false },
        { "a size as text", "{ " + deQuien + "\"entradas\": [" + entradaJson ("A.vst3/a", bien.replace ("\"bytes\": 10", "\"bytes\": \"10\"")) + "] }", false },
        { "another method", "{ " + deQuien + "\"entradas\": [" + entradaJson ("A.vst3/a", bien.replace ("\"metodo\": 8", "\"metodo\": 12")) + "] }", false },
        { "stored with another size", "{ " + deQuien + "\"entradas\": [" + entradaJson ("A.vst3/b", otra.replace ("\"comprimido\": 5", "\"comprimido\": 4")) + "] }", false },
        { "a short hash", "{ " + deQuien + "\"entradas\": [" + entradaJson ("A.vst3/a", bien).replace (suma, suma.substring (2)) + "] }", false },
    };

    for (const auto& c : casos)
    {
        // The length leaves out the closing zero of the text, so the reader gets what a file would
        // hold.
        const juce::MemoryBlock bytes (c.texto.toRawUTF8(), c.texto.getNumBytesAsUTF8());
        // The 100 is the size of the package at hand and must equal the one the list gives; the
        // row with 99 fails on that alone.
        EXPECT_EQ (instalacion::leerIndice (bytes, 100).has_value(), c.leida) << c.que;
    }

    // Over its size bound, even when sound.
    juce::MemoryBlock grande ((size_t) instalacion::bytesMaximosIndice + 1, true);
    EXPECT_FALSE (instalacion::leerIndice (grande, 100).has_value());
}
