/*
 * Exercises the two halves of putting in a plugin package: descomprimirPaquete writes the entries
 * of a zip below a folder, and instalarBundles then searches that folder and copies the bundles to
 * the VST3 or AAX folder their extension calls for. A test builds the zip or the bundles it needs
 * under a temporary folder, runs one half or both, and checks the result and what lies on disk.
 * The last test turns to copia::crearCarpeta alone, called by several threads at once.
 */
#include "install/Paquete.h"
#include "gestor/NombreArchivo.h"
#include "plataforma/Plataforma.h"
#include "red/Copia.h"
#include "red/Mensajes.h"
#include "Ayudas.h"
#include "Paquetes.h"
#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <thread>
#include <vector>

using namespace instalacion;

namespace
{
    // The paths are built from t, so t must stay the first member. Two of the names show up in
    // expected messages: paquete.zip in the damaged-zip one and eco, the name of carpeta, in the
    // one for a package without plugins.
    struct Paquetes : public ::testing::Test
    {
        prueba::CarpetaTemporal t;
        juce::File zip { t / "descargas/paquete.zip" };
        juce::File carpeta { t / "descargas/eco" };
        juce::File vst3 { t / "Common Files/VST3" };
        juce::File aax { t / "Common Files/Avid/Audio/Plug-Ins" };

        // Returns the whole text of moduleinfo.json, not the bare number, so callers compare it
        // with the full JSON or search in it. A missing file gives an empty string.
        static juce::String versionDe (const juce::File& bundle)
        {
            return bundle.getChildFile ("Contents/Resources/moduleinfo.json").loadFileAsString();
        }
    };
}

TEST_F (Paquetes, DescomprimeYSobrescribe)
{
    prueba::crearZip (zip, prueba::juntar (prueba::entradasBundle ("Eco 1.1/Eco.vst3", "1.1"), { { "Eco 1.1/LEEME.txt", "hola" } }));
    // The old text is longer than the new one on purpose: writing over it without cutting the file
    // would leave its tail after "hola".
    prueba::escribir (carpeta.getChildFile ("Eco 1.1/LEEME.txt"), "un texto anterior mucho mas largo");

    const auto r = descomprimirPaquete (zip, carpeta);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

    EXPECT_EQ (carpeta.getChildFile ("Eco 1.1/LEEME.txt").loadFileAsString(), "hola");
    EXPECT_EQ (versionDe (carpeta.getChildFile ("Eco 1.1/Eco.vst3")), "{ \"Version\": \"1.1\" }");
    EXPECT_TRUE (zip.existsAsFile()) << "the caller deletes the zip";
}

TEST_F (Paquetes, DescomprimirFalla)
{
    // The message is a function of the fixture, asked for after preparar has run, so a case can
    // build it from the fixture's paths.
    struct Caso
    {
        const char* que;
        std::function<void (Paquetes&)> preparar;
        std::function<juce::String (Paquetes&)> mensaje;
    };

    // The literal is split after \xb1 because a and d are hex digits too: unsplit, the escape
    // would swallow them.
    const auto danado = [] (Paquetes&) { return utf8 ("Zip da\xc3\xb1" "ado: paquete.zip"); };

    const Caso casos[] = {
        { "an error page saved as the package",
          [] (Paquetes& p) { prueba::escribir (p.zip, "<html><body>404 Not Found</body></html>"); }, danado },
        { "a missing file", [] (Paquetes&) {}, danado },
        { "an empty zip", [] (Paquetes& p) { prueba::crearZip (p.zip, {}); }, danado },
        { "an entry that leads out of the folder",
          [] (Paquetes& p) { prueba::crearZip (p.zip, { { "../fuera.txt", "x" } }); },
          [] (Paquetes&) { return juce::String ("Entry ../fuera.txt is outside the target directory"); } },
        { "a symbolic link",
          [] (Paquetes& p)
          {
              // A link to the root folder, as a Unix zip tool stores one.
              prueba::crearZip (p.zip, { { "Malo.vst3", "/" } }, 0);
              // Offset 38 of a central directory record holds the external attributes, with the
              // Unix mode in the upper 16 bits. 0xA1ED is octal 120755: a symbolic link with
              // permissions 755.
              prueba::cambiarCampoZip (p.zip, 38, 0xA1ED0000);
          },
          danado },
        { "an entry shorter than announced",
          [] (Paquetes& p)
          {
              prueba::crearZip (p.zip, { { "A.vst3/Contents/binario", "abcdef" } }, 0);
              // Offset 24 of the central record is the uncompressed size: 100 bytes are announced
              // where the entry holds the 6 of "abcdef".
              prueba::cambiarCampoZip (p.zip, 24, 100);
          },
          danado },
        { "an entry longer than announced (a zip bomb)",
          [] (Paquetes& p)
          {
              prueba::crearZip (p.zip, { { "A.vst3/Contents/binario", juce::String::repeatedString ("a", 200000) } }, 9);
              // Here the announced size is 10 and the deflated data grows to 200000 bytes, so an
              // unpacker that trusted the stream would fill the disk.
              prueba::cambiarCampoZip (p.zip, 24, 10);
          },
          danado },
        { "a corrupt deflate stream",
          [] (Paquetes& p)
          {
              // The local header takes 30 bytes and this name 23, so without an extra field the
              // compressed data starts at 53. The bytes changed below, 60 to 89, fall inside it.
              prueba::crearZip (p.zip, { { "A.vst3/Contents/binario", juce::String::repeatedString ("abc", 20000) } }, 9);
              juce::MemoryBlock datos;
              p.zip.loadFileAsData (datos);
              for (size_t i = 60; i < 90; ++i)
                  static_cast<char*> (datos.getData())[i] ^= 0x5a;
              p.zip.replaceWithData (datos.getData(), datos.getSize());
          },
          danado },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.que);
        // Wiping the root also removes the zip of the case before; the missing-file case prepares
        // nothing and depends on that.
        t.raiz.deleteRecursively();
        t.raiz.createDirectory();
        caso.preparar (*this);

        const auto r = descomprimirPaquete (zip, carpeta);
        EXPECT_EQ (r.getErrorMessage(), caso.mensaje (*this));
        // From descargas/eco, the entry ../fuera.txt would land here.
        EXPECT_FALSE ((t / "descargas/fuera.txt").exists());
        EXPECT_FALSE (carpeta.getChildFile ("Malo.vst3").exists());
        // A file that does not exist has size 0, so the cases without this entry pass as well.
        EXPECT_LE (carpeta.getChildFile ("A.vst3/Contents/binario").getSize(), 11) << "never written past the declared size";
    }
}

// Packages of many entries are unpacked by several threads; what is left and
// the failure reported are those of unpacking the entries in order.
TEST_F (Paquetes, MuchasEntradasComoUnaTrasOtra)
{
    // Builds 400 small files spread over 20 folders, swaps the entries at the given indexes and
    // adds the extra ones at the end. Entry 120, for instance, goes to folder 0 with its text
    // repeated 1 + 120 % 50 = 21 times.
    const auto muchas = [] (prueba::Entradas extra, std::map<int, prueba::Entradas::value_type> cambios = {})
    {
        prueba::Entradas e;

        for (int i = 0; i < 400; ++i)
            e.push_back ({ "Eco.vst3/Contents/Resources/" + juce::String (i % 20) + "/preset" + juce::String (i) + ".xml",
                           juce::String::repeatedString ("valor " + juce::String (i) + " ", 1 + i % 50) });

        // Swapping in place keeps the position of each entry, which decides what failure counts as
        // the first.
        for (const auto& [i, entrada] : cambios)
            e[(size_t) i] = entrada;

        e.insert (e.end(), extra.begin(), extra.end());
        return e;
    };

    struct Caso
    {
        const char* que;
        prueba::Entradas entradas;
        juce::String mensaje;   // empty: unpacks whole
    };

    // In the second case entry 120 must be reported even if a thread reaches 350 sooner. In the
    // third, entry 400 is the file dato and entry 401 needs a folder of that same name.
    const Caso casos[] = {
        { "all good", muchas ({}), {} },
        { "two entries leading out: the first one is named",
          muchas ({}, { { 120, { "../primera.txt", "x" } }, { 350, { "../segunda.txt", "x" } } }),
          "Entry ../primera.txt is outside the target directory" },
        { "a file where a later entry needs a folder",
          muchas ({ { "Eco.vst3/dato", "x" }, { "Eco.vst3/dato/dentro.txt", "x" } }),
          "Failed to create target folder: " + carpeta.getChildFile ("Eco.vst3/dato").getFullPathName() },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        carpeta.deleteRecursively();
        prueba::crearZip (zip, c.entradas);

        // Both values of the flag must give the same message and the same files.
        for (const bool sincronizar : { false, true })
        {
            carpeta.deleteRecursively();
            const auto r = descomprimirPaquete (zip, carpeta, {}, sincronizar);
            EXPECT_EQ (r.getErrorMessage(), c.mensaje);

            if (c.mensaje.isEmpty())
            {
                for (const auto& [ruta, texto] : c.entradas)
                    ASSERT_EQ (carpeta.getChildFile (ruta).loadFileAsString(), texto) << ruta;
            }
        }
    }
}

// Windows takes no file path past 259 UTF-16 units and no folder past 247:
// every entry must fit where it is unpacked, and where it lies in a bundle,
// below its plugin folder under the name the bundle has while it is staged
// there (.<bundle>.nuevo-<id>), the longest it gets.
TEST_F (Paquetes, CadaRutaCabeDondeSeDescomprimeYDondeSeInstala)
{
    const auto largo = [] (const juce::File& f) { return gestor::longitudWindows (f.getFullPathName()); };
    // The 60 extra letters make the VST3 path long enough for the staged bundle, not the unpack
    // folder, to set the limit for entries of A.vst3.
    const gestor::CarpetasPlugins destinos { t / ("Common Files/" + juce::String::repeatedString ("v", 60)), aax };
    // Below which base an entry of A.vst3 is staged: <VST3>/.A.vst3.nuevo-<id>/... is
    // base + 1 + its path in the package.
    const auto enBundle = largo (destinos.vst3) + 1 + gestor::longitudWindows (".nuevo-" + plataforma::identificadorUnico());
    const auto suelto = largo (carpeta);
    // The base counts the suffix and the leading dot, leaving one unit for the separator. With a
    // VST3 path of 100 units and a suffix of 30, an entry of 20 is staged at 100 + 1 + 30 + 1 + 20
    // = 152.
    ASSERT_GT (enBundle, suelto + 10) << "the bundle's place is the longer one here";

    // A name that makes the entry's path (below base, after prefijo) hasta units long.
    const auto nombre = [] (int base, const juce::String& prefijo, int hasta)
    {
        // With base 100, the prefix "otros/" (6 units) and a target of 259, this adds 152 letters:
        // 100 + 1 + 6 + 152 = 259.
        return prefijo + juce::String::repeatedString ("n", hasta - base - 1 - gestor::longitudWindows (prefijo));
    };
    const auto maxA = gestor::rutaMaximaArchivo, maxC = gestor::rutaMaximaCarpeta;

    struct Caso { juce::String ruta; bool cabe; };
    // Each limit is tried at its last good length and one past it. With "/f" added, a folder of
    // 248 units gives a file of 250, still within 259, so the folder limit alone refuses it. The
    // emoji is one character but two units: counting characters would let the 260-unit path
    // through.
    const Caso casos[] = {
        { nombre (enBundle, "A.vst3/Contents/", maxA), true },
        { nombre (enBundle, "A.vst3/Contents/", maxA + 1), false },
        { nombre (enBundle, "A.vst3/Contents/", maxC) + "/f", true },
        { nombre (enBundle, "A.vst3/Contents/", maxC + 1) + "/f", false },
        { nombre (enBundle, "A.vst3/Contents/", maxC + 1) + "/", false },
        { nombre (suelto, "otros/", maxA), true },
        { nombre (suelto, "otros/", maxA + 1), false },
        { nombre (suelto, "otros/" + utf8 ("\xf0\x9f\x98\x80"), maxA), true },   // two UTF-16 units
        { nombre (suelto, "otros/" + utf8 ("\xf0\x9f\x98\x80"), maxA + 1), false },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.ruta);
        carpeta.deleteRecursively();
        prueba::crearZip (zip, { { c.ruta, "x" } });

        const auto r = descomprimirPaquete (zip, carpeta, {}, false, destinos);

        if (c.cabe)
        {
            ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
            EXPECT_TRUE (carpeta.getChildFile (c.ruta).exists());
        }
        else
        {
            EXPECT_TRUE (r.getErrorMessage().startsWith ("Ruta demasiado larga en el zip: ")) << r.getErrorMessage();
            // The folder itself must be absent: lengths are checked before anything is created.
            EXPECT_FALSE (carpeta.exists()) << "nothing written";
        }
    }

    // Without the plugin folders, only where it is unpacked counts.
    carpeta.deleteRecursively();
    // This path is 260 units long when staged, but the unpack folder is at least 11 units shorter
    // than that base, so there it takes 249 at most and fits.
    prueba::crearZip (zip, { { nombre (enBundle, "A.vst3/Contents/", maxA + 1), "x" } });
    EXPECT_TRUE (descomprimirPaquete (zip, carpeta).wasOk());
}

// Unpacking can be stopped between entries and between the pieces of one:
// closing the window ends a long unpack at once.
TEST_F (Paquetes, SeguirDetieneElDesempaque)
{
    // 256 << 20 is 256 MiB, far more than the 16 MiB allowed below, so a stop that waited for the
    // end of the entry would be noticed.
    prueba::crearZipDeCeros (zip, "A.vst3/Contents/grande.bin", 256 << 20,
                             { { "A.vst3/Contents/a.txt", "a" }, { "A.vst3/Contents/b.txt", "b" } });

    for (const int preguntas : { 1, 3, 10 })
    {
        carpeta.deleteRecursively();
        // Atomic because the unpacking threads may ask at the same time.
        std::atomic<int> hechas { 0 };
        // The callback says yes while the count stays below preguntas: with 3 it agrees twice and
        // refuses from the third question on, with 1 it refuses at once.
        const auto r = descomprimirPaquete (zip, carpeta, { [&] { return ++hechas < preguntas; } });

        EXPECT_EQ (r.getErrorMessage(), mensajes::cancelado()) << preguntas;
        EXPECT_LT (carpeta.getChildFile ("A.vst3/Contents/grande.bin").getSize(), 16 << 20) << "stopped within the entry";
    }
}

TEST_F (Paquetes, InstalaCadaBundleEnSuCarpetaYReemplaza)
{
    const auto unpacked = carpeta;
    prueba::crearBundle (unpacked.getChildFile ("Eco 1.1"), "Eco.vst3", "1.1");
    prueba::crearBundle (unpacked.getChildFile ("Eco 1.1"), "Eco.aaxplugin", "1.1");
    prueba::crearBundle (unpacked.getChildFile ("otro"), "X.VST3", "3.0");
    prueba::escribir (unpacked.getChildFile ("LEEME.vst3"), "a file is never a bundle");

    // The plugin folders do not exist yet: they are created with their parents.
    auto r = instalarBundles (unpacked, { vst3, aax });
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_TRUE (vst3.getChildFile ("Eco.vst3").isDirectory());
    EXPECT_TRUE (aax.getChildFile ("Eco.aaxplugin").isDirectory());
    EXPECT_FALSE (vst3.getChildFile ("LEEME.vst3").exists());
    EXPECT_FALSE (aax.getChildFile ("Eco.vst3").exists());

    juce::StringArray nombres;
    // The search does not skip hidden folders, so a staging folder left behind would appear in the
    // list and break the comparison.
    for (const auto& f : vst3.findChildFiles (juce::File::findDirectories, false))
        nombres.add (f.getFileName());
    nombres.sort (false);
    EXPECT_EQ (nombres.joinIntoString (","), "Eco.vst3,X.VST3") << "the upper-case extension counts, the name is kept";

    // A second install replaces both copies whole.
    prueba::escribir (vst3.getChildFile ("Eco.vst3/viejo.txt"), "x");
    // These stray files tell a replacement from a merge: copying over the old bundle would leave
    // them there.
    prueba::escribir (aax.getChildFile ("Eco.aaxplugin/viejo.txt"), "x");
    prueba::crearBundle (aax, "Sala.aaxplugin", "2.0");
    r = instalarBundles (unpacked, { vst3, aax });
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_FALSE (vst3.getChildFile ("Eco.vst3/viejo.txt").exists());
    EXPECT_FALSE (aax.getChildFile ("Eco.aaxplugin/viejo.txt").exists());
    EXPECT_EQ (versionDe (aax.getChildFile ("Eco.aaxplugin")), versionDe (unpacked.getChildFile ("Eco 1.1/Eco.aaxplugin")));
    EXPECT_TRUE (aax.getChildFile ("Sala.aaxplugin").isDirectory()) << "bundles the package does not carry stay";
    EXPECT_TRUE (unpacked.getChildFile ("Eco 1.1/Eco.vst3").isDirectory()) << "the unpacked folder stays";
}

TEST_F (Paquetes, UnBundleDentroDeOtroViajaConEl)
{
    // The outer bundle is a VST3 and the inner one an AAX, so a walk that went on into a bundle
    // would wrongly copy the inner one to the AAX folder too.
    prueba::crearBundle (carpeta, "B.vst3", "1.0");
    prueba::crearBundle (carpeta.getChildFile ("B.vst3"), "A.aaxplugin", "1.0");

    const auto r = instalarBundles (carpeta, { vst3, aax });
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_TRUE (vst3.getChildFile ("B.vst3/A.aaxplugin/Contents/Resources/moduleinfo.json").existsAsFile());
    EXPECT_FALSE (aax.getChildFile ("A.aaxplugin").exists());
}

TEST_F (Paquetes, SinBundlesNoHayPlugins)
{
    prueba::escribir (carpeta.getChildFile ("X.vst3"), "a single file");
    prueba::escribir (carpeta.getChildFile ("docs/manual.pdf"), "x");

    // A file named like a bundle does not count, so the package is refused, and the message ends
    // with the name of the unpacked folder.
    EXPECT_EQ (instalarBundles (carpeta, { vst3, aax }).getErrorMessage(), "El zip no trae plugins: eco");
    EXPECT_FALSE (vst3.getChildFile ("X.vst3").exists());
}

// A plugin's bundles change together: one held by a host keeps every one of
// them as it was, whichever the walk reaches first.
TEST_F (Paquetes, UnBundleRetenidoDejaElPaqueteEnteroComoEstaba)
{
    // Holding each bundle in turn covers both orders: the held one may come first, or after the
    // other has already been dealt with.
    for (const juce::String retenido : { "A.vst3", "B.aaxplugin" })
    {
        SCOPED_TRACE (retenido);
        carpeta.deleteRecursively();
        vst3.deleteRecursively();
        aax.deleteRecursively();
        prueba::crearBundle (carpeta, "A.vst3", "2.0");
        prueba::crearBundle (carpeta, "B.aaxplugin", "2.0");
        const auto viejoA = prueba::crearBundle (vst3, "A.vst3", "1.0");
        const auto viejoB = prueba::crearBundle (aax, "B.aaxplugin", "1.0");

        // A host holding the bundle open: it can be neither moved aside nor deleted.
        prueba::Inmutable bloqueo (retenido == "A.vst3" ? viejoA : viejoB);
        if (! bloqueo.ok)
            GTEST_SKIP() << "this file system cannot hold a folder unchangeable";

        const auto r = instalarBundles (carpeta, { vst3, aax });
        EXPECT_EQ (r.getErrorMessage(), "No se puede reemplazar " + (retenido == "A.vst3" ? viejoA : viejoB).getFullPathName()
                                            + utf8 (" (\xc2\xbf" "est\xc3\xa1" " abierto el DAW?)"));
        // Both are checked because the bundle nobody holds must keep version 1.0 as well.
        EXPECT_TRUE (versionDe (viejoA).contains ("\"Version\": \"1.0\"")) << "the VST3 bundle keeps its old version";
        EXPECT_TRUE (versionDe (viejoB).contains ("\"Version\": \"1.0\"")) << "the AAX bundle keeps its old version";
        EXPECT_EQ (prueba::ocultosEn (vst3) + prueba::ocultosEn (aax), "") << "no half-made copy left beside them";
    }
}

TEST_F (Paquetes, UnaCarpetaDePluginsCerradaNoAdmiteCopias)
{
    prueba::crearBundle (carpeta, "A.vst3", "2.0");
    // The folder exists and is locked before the install, with no old A.vst3 in it. The failure is
    // therefore one of copying, with its own message, not one of replacing.
    vst3.createDirectory();
    prueba::Inmutable bloqueo (vst3);
    if (! bloqueo.ok)
        GTEST_SKIP() << "this file system cannot hold a folder unchangeable";

    EXPECT_EQ (instalarBundles (carpeta, { vst3, aax }).getErrorMessage(),
               "No se puede copiar en " + vst3.getChildFile ("A.vst3").getFullPathName());
}

TEST_F (Paquetes, HechosConHerramientasDeVerdad)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "the zip tools are the Linux ones";
   #else
    const auto fuente = t / "fuente";
    prueba::crearBundle (fuente.getChildFile ("A 1.0"), "A.vst3", "1.0");
    prueba::crearBundle (fuente.getChildFile ("A 1.0/A.vst3"), "Dentro.aaxplugin", "1.0");
    prueba::crearBundle (fuente, "X.VST3", "3.0");
    prueba::crearBundle (fuente, "Solo.aaxplugin", "2.0");
    prueba::escribir (fuente.getChildFile ("LEEME.vst3"), "a file is never a bundle");

    // Writes files alone, named relative to the source folder, while zip -r stores entries for the
    // folders too. Unpacking must cope with both kinds.
    const juce::String python = "import os, sys, zipfile\n"
                                "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                "    for raiz, carpetas, archivos in os.walk(sys.argv[1]):\n"
                                "        for a in archivos:\n"
                                "            ruta = os.path.join(raiz, a)\n"
                                "            z.write(ruta, os.path.relpath(ruta, sys.argv[1]))\n";

    // The paths go to sh as $0 and $1 after the script, so their spaces need no escaping inside
    // it.
    const std::pair<const char*, juce::StringArray> herramientas[] = {
        { "zip", { "sh", "-c", "cd \"$0\" && zip -qr \"$1\" .", fuente.getFullPathName(), zip.getFullPathName() } },
        { "python", { "python3", "-c", python, fuente.getFullPathName(), zip.getFullPathName() } },
    };

    for (const auto& [nombre, orden] : herramientas)
    {
        SCOPED_TRACE (nombre);
        // zip adds to an archive that already exists, so the old one has to go first.
        zip.deleteFile();
        carpeta.deleteRecursively();
        // Both plugin folders lie below this parent, so one deletion clears the two.
        vst3.getParentDirectory().deleteRecursively();
        // The tools do not create the folder the archive is written to.
        zip.getParentDirectory().createDirectory();

        juce::ChildProcess proceso;
        ASSERT_TRUE (proceso.start (orden));
        proceso.waitForProcessToFinish (30000);
        ASSERT_EQ (proceso.getExitCode(), 0u) << proceso.readAllProcessOutput();

        auto r = descomprimirPaquete (zip, carpeta);
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        r = instalarBundles (carpeta, { vst3, aax });
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

        EXPECT_TRUE (vst3.getChildFile ("A.vst3/Dentro.aaxplugin/Contents/Resources/moduleinfo.json").existsAsFile());
        EXPECT_FALSE (aax.getChildFile ("Dentro.aaxplugin").exists()) << "a nested bundle travels with its parent";
        EXPECT_TRUE (vst3.getChildFile ("X.VST3").isDirectory()) << "upper-case extension kept";
        EXPECT_TRUE (aax.getChildFile ("Solo.aaxplugin/Contents/Resources/moduleinfo.json").existsAsFile());
        EXPECT_FALSE (vst3.getChildFile ("LEEME.vst3").exists());
    }
   #endif
}

// Unpacking threads (and picture fetchers) make the same folders at once.
TEST_F (Paquetes, VariosHilosCreanLasMismasCarpetas)
{
    // Every round uses a new path, so all the parent folders are missing again and the threads can
    // collide at any level.
    for (int ronda = 0; ronda < 20; ++ronda)
    {
        const auto hondo = t / ("hilos/" + juce::String (ronda) + "/a/b/c/d/e/f");
        std::atomic<int> listos { 0 }, bien { 0 };
        std::vector<std::thread> hilos;

        for (int h = 0; h < 8; ++h)
            hilos.emplace_back ([&, h]
            {
                ++listos;

                // Holds each thread until all eight have started, so that their calls overlap as
                // much as possible.
                while (listos < 8)
                    std::this_thread::yield();

                // Four threads ask for folder 0 and four for folder 1. Finding the folder just
                // made by another thread must count as success, or fewer than eight would report
                // it.
                if (copia::crearCarpeta (hondo.getChildFile (juce::String (h % 2))).wasOk())
                    ++bien;
            });

        // The threads use the counters and hondo by reference, so they must end before the counts
        // are read and the round's variables go.
        for (auto& hilo : hilos)
            hilo.join();

        EXPECT_EQ (bien.load(), 8) << "round " << ronda;
        EXPECT_TRUE (hondo.getChildFile ("0").isDirectory() && hondo.getChildFile ("1").isDirectory());
    }

    // A file in the way is a failure, after a bounded number of tries.
    prueba::escribir (t / "ocupado", "x");
    // First the file stands where a parent is needed, then where the folder itself should be.
    EXPECT_TRUE (copia::crearCarpeta (t / "ocupado/dentro").failed());
    EXPECT_TRUE (copia::crearCarpeta (t / "ocupado").failed());
}
