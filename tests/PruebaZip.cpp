/*
 * Builds whole and damaged zip packages in a sandbox, puts them through instalarPlugins or the
 * package functions, and compares the message, the installed version and the files on disk with
 * what is expected. The Zips fixture starts a test with version 1.0 of a bundle installed and a
 * catalogue entry for 2.0; the test writes a package at zip(), calls instalar() and then asks
 * versionInstalada(). The rounds of a loop share one sandbox, so loops that can install write 1.0
 * back between rounds. The Sumas tests check the file checksum and the signer's fingerprint
 * without the fixture.
 */
#include "install/Instalacion.h"
#include "install/Paquete.h"
#include "red/Mensajes.h"
#include "plataforma/Plataforma.h"
#include "gestor/NombreArchivo.h"
#include "Ayudas.h"
#include "Paquetes.h"
#include <gtest/gtest.h>

using namespace instalacion;

// Packages as real tools make them (zip64 records, more than 65,535 entries)
// and damaged ones, through the real install job: a damaged package is refused
// and the installed bundle stays as it was.
namespace
{
    // GoogleTest makes a new object for each test, so a bundle installed by one test is not seen
    // by the next. Inside one test the state stays, and whatever a round installs is still there
    // for the round after it.
    struct Zips : public ::testing::Test
    {
        Zips()
        {
            p.id = "eco";
            p.nombre = "Eco";
            p.version = "2.0";
            p.archivo = "Eco-2.0.zip";
            p.bundle = "Eco";
            viejo = prueba::crearBundle (s.vst3, "Eco.vst3", "1.0");
            prueba::escribir (viejo.getChildFile ("Contents/x86_64-win/Eco.vst3"), "binario 1.0");
        }

        // The entry p is copied into the list on each call, so a test can change p, as the sha256
        // one does, and the next call uses the new value. The temporary folder lies inside the
        // sandbox as well.
        red::Resultado instalar()
        {
            juce::Array<gestor::Plugin> lista;
            lista.add (p);
            return instalarPlugins (lista, paquetes.getFullPathName(), s.carpeta / "tmp/VorquelindraGestor", { s.vst3, s.aax }).resultado;
        }

        // Looks at the plugin folders again through a catalogue of its own, so the answer rests on
        // what is on disk and not on what the install job reported. The detected version goes into
        // the copy in c, and p stays as it was.
        juce::String versionInstalada()
        {
            gestor::Catalogo c;
            c.plugins.add (p);
            c.detectarInstaladas (s.vst3, s.aax);
            return c.plugins[0].versionInstalada;
        }

        juce::File zip() const { return paquetes.getChildFile (p.archivo); }

        // Runs a program (python3, zip) and fails the test when it fails.
        static void ejecutar (const juce::StringArray& orden)
        {
            // A failed ASSERT returns from this function only, not from the test that called it.
            // The test then goes on, and its own checks run without the package the tool should
            // have made.
            juce::ChildProcess proceso;
            ASSERT_TRUE (proceso.start (orden)) << orden.joinIntoString (" ");
            // The output is read to its end before waiting: a child with a full pipe would block
            // on writing and not finish. The exit code is asked last, once the process is over.
            const auto salida = proceso.readAllProcessOutput();
            proceso.waitForProcessToFinish (120000);
            ASSERT_EQ (proceso.getExitCode(), 0u) << salida;
        }

        // Flips one byte of the first place where marca is found in the file.
        static void voltearByte (const juce::File& f, const char* marca)
        {
            // Works on the bytes as they lie in the file, so marca is found only where the entry
            // is stored uncompressed. The ASSERT stops here before an index is made from a search
            // that found nothing.
            juce::MemoryBlock datos;
            f.loadFileAsData (datos);
            auto* inicio = static_cast<char*> (datos.getData());
            const auto* fin = inicio + datos.getSize();
            const auto* donde = std::search (inicio, const_cast<char*> (fin), marca, marca + std::strlen (marca));
            ASSERT_NE (donde, fin) << marca;
            // The fourth byte of the mark changes, so marca needs at least four. In "CONTENIDO"
            // that is the T, 0x54, which becomes 0x74, a small t. The length stays the same, so
            // sizes and offsets still agree and only the checksum is wrong.
            inicio[donde - inicio + 3] ^= 0x20;
            f.replaceWithData (datos.getData(), datos.getSize());
        }

        // Declared first because paquetes is initialised from s.carpeta, and members are built in
        // the order they are declared.
        prueba::Sandbox s;
        juce::File paquetes { s.carpeta / utf8 ("paquetes \xc3\xb1") };   // a non-ASCII path reaches libzip
        gestor::Plugin p;
        juce::File viejo;
    };

    // The package wraps the bundle in a folder of its own, "Eco 2.0", which is not part of the
    // installed path: the bundle lands directly in the VST3 folder as Eco.vst3.
    const juce::String bundleEco = "Eco 2.0/Eco.vst3";
}

TEST_F (Zips, UnPaqueteDanadoNoTocaElBundleInstalado)
{
    struct Caso
    {
        const char* que;
        // Writes the damaged package at z.zip(), replacing the one of the case before.
        std::function<void (Zips&)> preparar;
    };

    // The mark has 22 characters and the filling 300, so the entry is 322 bytes long. The mark
    // gives voltearByte something to find, and the repeated letter gives the deflated case
    // something to compress.
    const auto binario = juce::String ("CONTENIDO-DEL-BINARIO-") + juce::String::repeatedString ("x", 300);

    const Caso casos[] = {
        { "a flipped byte in a stored entry (CRC mismatch)",
          [&] (Zips& z)
          {
              prueba::crearZip (z.zip(), prueba::juntar (prueba::entradasBundle (bundleEco, "2.0"),
                                                         { { bundleEco + "/Contents/binario", binario } }), 0);
              voltearByte (z.zip(), "CONTENIDO-DEL-BINARIO-");
          } },
        { "central-directory sizes inflated by 100",
          [&] (Zips& z)
          {
              prueba::crearZip (z.zip(), { { bundleEco + "/Contents/binario", binario } }, 0);
              // Offsets 20 and 24 of a central directory record hold the compressed and the
              // uncompressed size. Both go from 322 to 422, so they still agree with each other,
              // as a stored entry's must, but no longer with the data.
              prueba::cambiarCampoZip (z.zip(), 20, (juce::uint32) binario.length() + 100);
              prueba::cambiarCampoZip (z.zip(), 24, (juce::uint32) binario.length() + 100);
          } },
        { "a flipped byte in a deflated entry",
          [&] (Zips& z)
          {
              prueba::crearZip (z.zip(), { { bundleEco + "/Contents/binario", binario } }, 9);
              // The index used below is 30 + 16 + 20 = 66. The entry's name has 33 characters, so
              // it ends at 63 and the changed bit falls a few bytes into the compressed data.
              juce::MemoryBlock datos;
              z.zip().loadFileAsData (datos);
              // Past the local header and the name: inside the deflate stream.
              static_cast<char*> (datos.getData())[30 + bundleEco.length() + 20] ^= 0x01;
              z.zip().replaceWithData (datos.getData(), datos.getSize());
          } },
        { "an announced size larger than the entry",
          [&] (Zips& z)
          {
              prueba::crearZip (z.zip(), prueba::entradasBundle (bundleEco, "2.0"), 0);
              // Only the uncompressed size changes. In a stored entry the two sizes are equal, so
              // this one now contradicts the compressed size beside it.
              prueba::cambiarCampoZip (z.zip(), 24, 1000);
          } },
    };

    // No step puts the bundle back between rounds, because no case may touch it. If one did, the
    // checks of the rounds after it would start from the wrong state too.
    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.que);
        caso.preparar (*this);

        EXPECT_EQ (instalar().getErrorMessage(), mensajes::zipDanado (zip()));
        EXPECT_EQ (versionInstalada(), "1.0");
        EXPECT_EQ (viejo.getChildFile ("Contents/x86_64-win/Eco.vst3").loadFileAsString(), "binario 1.0");
        // Exactly one item directly in the VST3 folder: the old bundle, with no half-copied or
        // renamed one beside it.
        EXPECT_EQ (s.vst3.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
    }
}

// The end record a reader looks for in the file's last 64 KiB: only a package
// with exactly one, its comment running to the end, is read at all, so a
// comment full of end records costs one pass over the tail, not one pass over
// the directory per record. A zip stored as the last entry holds an end record
// of its own that is no package's.
TEST_F (Zips, UnSoloRegistroDeFin)
{
    // Takes the bytes without the closing zero, which would otherwise become part of the comment.
    // The signature used below holds no zero byte, so strlen counts all of it.
    const auto texto = [] (const char* t) { return juce::MemoryBlock (t, std::strlen (t)); };

    // Made before the table, whose last case captures it by reference, and kept until the end of
    // the test because that case reads it without a copy.
    juce::MemoryBlock interior;
    {
        const auto z = s.carpeta / "interior.zip";
        prueba::crearZip (z, { { "dentro.txt", "texto" } }, 0);
        z.loadFileAsData (interior);
    }

    const struct
    {
        const char* que;
        // Gets a good package already written at the path and changes it in place; the last case
        // writes a new one instead. An end record without a comment takes 22 bytes, so 2,977
        // copies make 65,494, still under the 65,535 that a zip comment's 16-bit length can state.
        std::function<void (const juce::File&)> preparar;
        bool sirve;
    } casos[] = {
        { "no comment", [] (const juce::File&) {}, true },
        { "a comment of text", [&] (const juce::File& z) { prueba::comentarZip (z, texto ("hecho por el fabricante")); }, true },
        { "the end record repeated 2,977 times in the comment", [] (const juce::File& z) { prueba::comentarZip (z, {}, 2977); }, false },
        { "one copy of the end record in the comment", [] (const juce::File& z) { prueba::comentarZip (z, {}, 1); }, false },
        { "the signature alone in the comment", [&] (const juce::File& z) { prueba::comentarZip (z, texto ("xxPK\x05\x06yy")); }, false },
        { "bytes after the comment", [&] (const juce::File& z) { prueba::comentarZip (z, texto ("c"), 0, texto ("basura")); }, false },
        { "a zip stored as the last entry", [&] (const juce::File& z)
          {
              // A zip's dates start in 1980.
              const juce::Time fecha (2020, 0, 1, 0, 0);
              // The builder reads its streams only in writeToStream. The texts of the loop are
              // gone by then, so their streams keep a copy (true), while interior is still alive
              // and needs none (false).
              juce::ZipFile::Builder b;
              for (const auto& [ruta, t] : prueba::entradasBundle (bundleEco, "2.0"))
                  b.addEntry (new juce::MemoryInputStream (t.toRawUTF8(), t.getNumBytesAsUTF8(), true), 0, ruta, fecha);
              // Level 0 leaves the inner zip's bytes as they are, so its end record can be seen in
              // the outer file. Being the last entry, it lies right before the outer directory,
              // within the tail a reader searches.
              b.addEntry (new juce::MemoryInputStream (interior, false), 0, bundleEco + "/Contents/Resources/extra.zip", fecha);
              // A FileOutputStream opened on an existing file writes after its end, so the old
              // package has to go first.
              z.deleteFile();
              juce::FileOutputStream salida (z);
              b.writeToStream (salida, nullptr);
          }, true },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        prueba::crearZip (zip(), prueba::entradasBundle (bundleEco, "2.0"));
        c.preparar (zip());

        // The reader on its own and the whole install job must agree on which packages are good.
        EXPECT_EQ (rutasDelPaquete (zip()).has_value(), c.sirve);
        EXPECT_EQ (instalar().getErrorMessage(), c.sirve ? juce::String() : mensajes::zipDanado (zip()));
        EXPECT_EQ (versionInstalada(), c.sirve ? "2.0" : "1.0");

        // Only a case that was installed leaves 2.0 behind. Without this step a later refused case
        // would find 2.0 and fail its version check.
        if (c.sirve)
            prueba::crearBundle (s.vst3, "Eco.vst3", "1.0");
    }
}

// Names that are one on Windows (letter case, composed and decomposed
// accents) are refused, naming both; names Windows keeps apart are not.
TEST_F (Zips, NombresQueEnWindowsSonUno)
{
    const auto e = utf8 ("\xc3\xa9");          // é composed
    const auto e2 = utf8 ("e\xcc\x81");        // e and a combining acute accent

    const struct
    {
        const char* que;
        // The paths are compared whole. In the second case Contents/DATOS/b shares a folder with
        // the other two but ends in another name, so it clashes with neither, and the two named
        // are the first and the third. An installed case has both names empty.
        juce::StringArray rutas; // below the bundle
        juce::String primero, segundo; // the two named; empty: installed
    } casos[] = {
        { "letter case", { "Contents/Foo", "Contents/foo" }, "Contents/Foo", "Contents/foo" },
        { "letter case of a folder", { "Contents/Datos/a", "Contents/DATOS/b", "Contents/datos/a" }, "Contents/Datos/a", "Contents/datos/a" },
        { "composed and decomposed", { "Contents/caf" + e, "Contents/caf" + e2 }, "Contents/caf" + e, "Contents/caf" + e2 },
        { "accented letter case", { "Contents/" + e, "Contents/" + utf8 ("\xc3\x89") }, "Contents/" + e, "Contents/" + utf8 ("\xc3\x89") },
        { "different names", { "Contents/Foo", "Contents/Fooo", "Contents/f" + e }, {}, {} },
        { "sharp s and SS", { "Contents/stra" + utf8 ("\xc3\x9f") + "e", "Contents/STRASSE" }, {}, {} },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        // Starts from a complete, valid bundle, so that the added names are the only possible
        // reason for a refusal.
        auto entradas = prueba::entradasBundle (bundleEco, "2.0");
        for (const auto& r : c.rutas)
            entradas.push_back ({ bundleEco + "/" + r, r });
        prueba::crearZip (zip(), entradas);

        // An empty message stands for success here, so one comparison covers both the refused and
        // the installed cases.
        const auto esperado = c.primero.isEmpty() ? juce::String()
                                                  : mensajes::nombresQueChocan (zip(), bundleEco + "/" + c.primero, bundleEco + "/" + c.segundo);
        EXPECT_EQ (instalar().getErrorMessage(), esperado);
        EXPECT_EQ (versionInstalada(), c.primero.isEmpty() ? "2.0" : "1.0");
        prueba::crearBundle (s.vst3, "Eco.vst3", "1.0");
    }
}

// The check of a package's directory hears a closing window between records.
TEST_F (Zips, LaRevisionDelDirectorioSeDetiene)
{
    prueba::Entradas entradas;
    // Many more records than the 100 questions allowed below, so the check must stop midway and
    // cannot simply run out of entries.
    for (int i = 0; i < 300; ++i)
        entradas.push_back ({ bundleEco + "/Contents/f" + juce::String (i), "x" });
    prueba::crearZip (zip(), entradas, 0);

    int preguntas = 0;
    red::Control control;
    // Says yes to questions 1 to 99 and no to the 100th. The count stays at exactly 100 only if
    // nobody asks again after that no.
    control.seguir = [&] { return ++preguntas < 100; };

    // Called directly because instalar() has no way to pass a control.
    EXPECT_EQ (descomprimirPaquete (zip(), s.carpeta / "fuera", control).getErrorMessage(), mensajes::cancelado());
    EXPECT_EQ (preguntas, 100) << "asked once per record until told to stop";
    EXPECT_FALSE ((s.carpeta / "fuera").exists()) << "nothing written";
}

TEST_F (Zips, HechosPorHerramientasConZip64)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "the zip tools are the Linux ones";
   #else
    const auto fuente = s.carpeta / "fuente";
    prueba::crearBundle (fuente.getChildFile ("Eco 2.0"), "Eco.vst3", "2.0");
    prueba::escribir (fuente.getChildFile ("Eco 2.0/Eco.vst3/Contents/x86_64-win/Eco.vst3"), "binario 2.0");
    // A file beside the bundle, 20,000 characters of repeated text. The package then holds
    // something that is not part of the plugin, and an entry that compresses well.
    prueba::escribir (fuente.getChildFile ("Eco 2.0/LEEME.txt"), juce::String::repeatedString ("eco ", 5000));

    // Python's zipfile writing a zip64 extra field for every (small) entry.
    const juce::String python = "import os, sys, zipfile\n"
                                "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                "    for raiz, carpetas, archivos in os.walk(sys.argv[1]):\n"
                                "        for a in archivos:\n"
                                "            ruta = os.path.join(raiz, a)\n"
                                "            with open(ruta, 'rb') as f, z.open(os.path.relpath(ruta, sys.argv[1]), 'w', force_zip64=True) as e:\n"
                                "                e.write(f.read())\n";

    // With sh -c, the arguments after the script become $0 and $1: the source folder and the
    // package. Passed that way and quoted in the script, paths with spaces or accents need no
    // escaping. The zip tool also writes entries for folders, which the Python script does not.
    const std::pair<const char*, juce::StringArray> herramientas[] = {
        { "python zip64", { "python3", "-c", python, fuente.getFullPathName(), zip().getFullPathName() } },
        { "zip -fz", { "sh", "-c", "cd \"$0\" && zip -qr -fz \"$1\" .", fuente.getFullPathName(), zip().getFullPathName() } },
        { "zip", { "sh", "-c", "cd \"$0\" && zip -qr \"$1\" .", fuente.getFullPathName(), zip().getFullPathName() } },
    };

    for (const auto& [nombre, orden] : herramientas)
    {
        SCOPED_TRACE (nombre);
        // The zip tool adds to an archive that already exists, so the package of the round before
        // must go. The tools do not make the folder they write into, hence the next line.
        zip().deleteFile();
        paquetes.createDirectory();
        ejecutar (orden);

        const auto r = instalar();
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_EQ (versionInstalada(), "2.0");
        EXPECT_EQ (viejo.getChildFile ("Contents/x86_64-win/Eco.vst3").loadFileAsString(), "binario 2.0");
        // Puts the version in the module description back to 1.0, so that the next tool cannot
        // pass the version check on the result of this one.
        prueba::escribir (viejo.getChildFile ("Contents/Resources/moduleinfo.json"), "{ \"Version\": \"1.0\" }");
    }
   #endif
}

TEST_F (Zips, ConMasDeSesentaYCincoMilEntradasSeInstalaEntero)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "the archive is made by Python";
   #else
    // 70,000 samples, the module description and the binary: zip64 end records.
    const juce::String python = "import sys, zipfile\n"
                                "b = 'Eco 2.0/Eco.vst3/Contents/'\n"
                                "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
                                "    for i in range(70000):\n"
                                "        z.writestr(b + 'Resources/muestras/%05d.txt' % i, str(i))\n"
                                "    z.writestr(b + 'Resources/moduleinfo.json', '{ \"Version\": \"2.0\" }')\n"
                                "    z.writestr(b + 'x86_64-win/Eco.vst3', 'binario 2.0')\n";
    // With the two entries after the samples the package has 70,002, more than a 16-bit count can
    // hold, so the reader has to take the number from the zip64 records.
    paquetes.createDirectory();
    ejecutar ({ "python3", "-c", python, zip().getFullPathName() });

    const auto r = instalar();
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (versionInstalada(), "2.0");
    EXPECT_EQ (viejo.getChildFile ("Contents/x86_64-win/Eco.vst3").loadFileAsString(), "binario 2.0");
    EXPECT_EQ (viejo.getChildFile ("Contents/Resources/muestras").getNumberOfChildFiles (juce::File::findFiles), 70000);
    // The last sample, whose text is its own number: the entries past the 16-bit limit arrive with
    // their own contents.
    EXPECT_EQ (viejo.getChildFile ("Contents/Resources/muestras/69999.txt").loadFileAsString(), "69999");
   #endif
}

TEST_F (Zips, EntradasCifradasOEnlacesSeRechazan)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "the zip tool is the Linux one";
   #else
    const auto fuente = s.carpeta / "fuente";
    prueba::crearBundle (fuente.getChildFile ("Eco 2.0"), "Eco.vst3", "2.0");
    // createSymbolicLink is called on the target, so this makes a link named enlace inside the
    // bundle that points to the root folder, far outside the package.
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (fuente.getChildFile ("Eco 2.0/Eco.vst3/Contents/enlace"), true));

    // The encrypted case packs only the Resources folder, so the link is not in it and encryption
    // alone must cause the refusal. In the other, -y stores the link itself; without it zip would
    // follow the link and pack the whole file system.
    const std::pair<const char*, juce::StringArray> casos[] = {
        { "zip -P (encrypted)", { "sh", "-c", "cd \"$0\" && zip -qr -P secreto \"$1\" 'Eco 2.0/Eco.vst3/Contents/Resources'", fuente.getFullPathName(), zip().getFullPathName() } },
        { "zip -y (a stored link)", { "sh", "-c", "cd \"$0\" && zip -qry \"$1\" .", fuente.getFullPathName(), zip().getFullPathName() } },
    };

    for (const auto& [nombre, orden] : casos)
    {
        SCOPED_TRACE (nombre);
        // Without this the second package would still hold the encrypted entries of the first and
        // be refused for the wrong reason.
        zip().deleteFile();
        paquetes.createDirectory();
        ejecutar (orden);

        EXPECT_EQ (instalar().getErrorMessage(), mensajes::zipDanado (zip()));
        EXPECT_EQ (versionInstalada(), "1.0");
    }
   #endif
}

namespace
{
    // Nothing of an install left beside the plugin folders, and only the old bundle in them.
    void nadaCambio (Zips& z)
    {
        // These are EXPECT checks, so one run reports every difference and not just the first.
        EXPECT_EQ (z.versionInstalada(), "1.0");
        EXPECT_EQ (z.viejo.getChildFile ("Contents/x86_64-win/Eco.vst3").loadFileAsString(), "binario 1.0");
        EXPECT_EQ (z.s.vst3.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
        // A refused package must not even create the folder of a format that had none.
        EXPECT_FALSE (z.s.aax.exists());
        EXPECT_TRUE (z.s.comunes.findChildFiles (juce::File::findDirectories, false, ".Vorquelindra-preparacion-*").isEmpty());
    }
}

// Windows takes some names for devices (with any extension), drops a trailing
// dot or space and reads ":" as a stream: an entry path with such a component
// anywhere is refused before anything is written.
TEST_F (Zips, NombresQueWindowsNoPuedeTenerSeRechazan)
{
    // The bad component is put at different depths: in the wrapping folder, in a folder of the
    // bundle, in a folder entry ending in "/" and in the file name. The last path has an empty
    // component, between its two slashes.
    const juce::String rutas[] = {
        bundleEco + "/Contents/CON",
        bundleEco + "/Contents/aux.txt",
        bundleEco + "/Contents/COM1.dll",
        bundleEco + "/nul/dentro.txt",
        bundleEco + "/CON/",
        "Eco 2.0./Eco.vst3/Contents/a",
        bundleEco + "/Contents/a.",
        bundleEco + "/Contents/trail ",
        bundleEco + "/Contents/x:y",
        bundleEco + "/Contents/Resources/ads.txt:stream",
        bundleEco + "/Contents/a*b",
        bundleEco + "/Contents/pre\"gunta",
        bundleEco + "/Contents/tab\tulado",
        bundleEco + "//Contents/doble",
    };

    for (const auto& ruta : rutas)
    {
        SCOPED_TRACE (ruta);
        // The bad entry joins a complete bundle, so the message naming exactly this path shows
        // that one bad name refuses the whole package.
        prueba::crearZip (zip(), prueba::juntar (prueba::entradasBundle (bundleEco, "2.0"), { { ruta, "x" } }));

        EXPECT_EQ (instalar().getErrorMessage(), mensajes::nombreNoValidoEnZip (ruta));
        nadaCambio (*this);
    }
}

// A path Windows cannot hold is refused before anything is written, however
// deep (a 20 KB package of 10,000 levels once held the install for minutes).
// The exact limits are in Paquetes.CadaRutaCabeDondeSeDescomprimeYDondeSeInstala.
TEST_F (Zips, RutasQueWindowsNoPuedeTenerSeRechazan)
{
    // Two ways to be too long: one component of 300 characters in a path of 326, and 10,000
    // components of one character in a path of 20,001. The trace shows the length, as the path
    // itself would flood the output.
    for (const auto& ruta : { bundleEco + "/Contents/" + juce::String::repeatedString ("n", 300),
                              juce::String::repeatedString ("d/", 10000) + "f" })
    {
        SCOPED_TRACE (ruta.length());
        prueba::crearZip (zip(), prueba::juntar (prueba::entradasBundle (bundleEco, "2.0"), { { ruta, "x" } }));

        const auto r = instalar();
        EXPECT_TRUE (r.getErrorMessage().startsWith ("Ruta demasiado larga en el zip: " + ruta.substring (0, 100))) << r.getErrorMessage();
        // The opening words take 32 characters and the start of the path 100, which leaves 68 for
        // whatever follows.
        EXPECT_LE (r.getErrorMessage().length(), 200) << "a long path is named by its start";
        nadaCambio (*this);
    }
}

// Entries whose data overlap (40 of them on one block) would unpack far more
// than the file holds: refused before anything is written.
TEST_F (Zips, EntradasQueCompartenDatosSeRechazan)
{
    prueba::crearZip (zip(), { { bundleEco + "/Contents/parte", juce::String::repeatedString ("a", 100000) } });
    // Unpacked, the 40 entries would give 4,000,000 bytes from data that holds 100,000.
    prueba::solaparEntradas (zip(), 40, bundleEco + "/Contents/parte");

    EXPECT_EQ (instalar().getErrorMessage(), mensajes::zipDanado (zip()));
    nadaCambio (*this);
}

TEST (Sumas, Sha256DeUnArchivo)
{
    prueba::CarpetaTemporal t;
    prueba::escribir (t / "abc", "abc");
    prueba::escribir (t / "vacio", "");

    // An empty file has a checksum of its own, while a missing file gives an empty text, so the
    // two can be told apart. The digits come in lower case.
    EXPECT_EQ (plataforma::sha256 (t / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ (plataforma::sha256 (t / "vacio"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ (plataforma::sha256 (t / "falta"), "");
}

TEST_F (Zips, ConSha256SoloSeInstalaElPaqueteQueCoincide)
{
    prueba::crearZip (zip(), prueba::entradasBundle (bundleEco, "2.0"));
    // Taken from the very file the loop installs. The package is not written again between rounds,
    // so the checksum stays right for all of them.
    const auto suma = plataforma::sha256 (zip());
    ASSERT_EQ (suma.length(), 64);

    struct Caso { const char* que; juce::String sha256; bool instala; };
    // The refused cases come first, while 1.0 is still the installed version. A value that is no
    // checksum, or is one digit short, is refused like a wrong one and does not count as none
    // given.
    const Caso casos[] = {
        { "another package's checksum", juce::String::repeatedString ("0", 64), false },
        { "not a checksum at all", "xyz", false },
        { "one digit short", suma.dropLastCharacters (1), false },
        { "none given", {}, true },
        { "the right one, in capitals", suma.toUpperCase(), true },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        p.sha256 = c.sha256;
        // Puts the version back before the install, so a 2.0 found afterwards comes from this
        // round.
        prueba::escribir (viejo.getChildFile ("Contents/Resources/moduleinfo.json"), "{ \"Version\": \"1.0\" }");

        const auto r = instalar();

        if (c.instala)
        {
            ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
            EXPECT_EQ (versionInstalada(), "2.0");
        }
        else
        {
            EXPECT_EQ (r.getErrorMessage(), "El paquete Eco-2.0.zip no coincide con su sha256 del cat" + utf8 ("\xc3\xa1") + "logo");
            EXPECT_EQ (versionInstalada(), "1.0") << "nothing touched";
        }
    }
}

TEST (Sumas, HuellaDelFirmante)
{
    juce::MemoryBlock huella (20);
    // Fills the 20 bytes with 0xa0 to 0xb3, the same sequence that hex spells out below in 40
    // digits.
    for (int i = 0; i < 20; ++i)
        static_cast<juce::uint8*> (huella.getData())[i] = (juce::uint8) (0xa0 + i);

    const juce::String hex = "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3";

    struct Caso { juce::String esperada; bool coincide; };
    // Letter case, colons and spaces make no difference. The refused ones are nearly right: 19
    // bytes of the 20, a last byte of b4 for b3, and a g, which is no hexadecimal digit.
    const Caso casos[] = {
        { hex, true },
        { hex.toUpperCase(), true },
        { "A0:A1:A2:A3:A4:A5:A6:A7:A8:A9:AA:AB:AC:AD:AE:AF:B0:B1:B2:B3", true },
        { "a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac ad ae af b0 b1 b2 b3", true },
        { {}, false },                                      // no setting: nothing is trusted
        { hex.dropLastCharacters (2), false },
        { hex.replace ("b3", "b4"), false },
        { hex.replace ("a0", "g0"), false },
    };

    for (const auto& c : casos)
        EXPECT_EQ (plataforma::huellaCoincide (c.esperada, huella), c.coincide) << c.esperada;

    EXPECT_FALSE (plataforma::huellaCoincide (hex, {})) << "no signer read: nothing matches";
}
