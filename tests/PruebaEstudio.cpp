/*
 * Checks the zip bundle that carries a catalogue, its signature, a manifest and packages. One test
 * writes a bundle with escribirEstudio and compares what leerEstudio gives back; the other builds
 * faulty zips by hand and expects leerEstudio to fail with nothing left in the output folder.
 * Catalogue, signature and manifest come back in memory, while packages are written to that folder
 * and listed by name.
 */
#include "install/Estudio.h"
#include "gestor/Analisis.h"
#include "Ayudas.h"
#include <gtest/gtest.h>

namespace
{
    struct Entrada
    {
        juce::String nombre;
        juce::MemoryBlock datos;
    };

    juce::MemoryBlock bytes (const juce::String& texto)
    {
        // The byte count leaves out the closing null, so an entry holds the text alone.
        return { texto.toRawUTF8(), texto.getNumBytesAsUTF8() };
    }

    // A zip of these entries as another tool would write it.
    juce::File zipDe (const juce::File& zip, const std::vector<Entrada>& entradas)
    {
        juce::ZipFile::Builder builder;

        // The builder takes ownership of each stream, and the true makes the stream keep its own
        // copy of the data.
        for (const auto& e : entradas)
            builder.addEntry (new juce::MemoryInputStream (e.datos, true), 9, e.nombre, juce::Time (2026, 0, 1, 0, 0));

        // FileOutputStream opens an existing file at its end, so without this a reused name would
        // keep the previous zip in front.
        zip.deleteFile();
        juce::FileOutputStream salida (zip);
        builder.writeToStream (salida, nullptr);
        return zip;
    }

    // Counts folders as well as files, directly inside only; a folder that was never created
    // counts as 0.
    int archivosEn (const juce::File& carpeta)
    {
        return carpeta.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    }
}

// What is written is read back whole: the catalogue's and signature's exact
// bytes, the manifest, each package under its name.
TEST (Estudio, SeLeeComoSeEscribio)
{
    prueba::CarpetaTemporal t;
    (t / "p").createDirectory();
    juce::MemoryBlock paquete;

    // Appends the first byte of i, on a little-endian machine its low one, so 0 to 255 repeats
    // through 100000 bytes and a lost or shifted piece shows.
    for (int i = 0; i < 100000; ++i)
        paquete.append (&i, 1);

    (t / "p/Eco-1.1.0.zip").replaceWithData (paquete.getData(), paquete.getSize());
    (t / "p/Sala-2.0.0.zip").replaceWithText ("sala");

    instalacion::ContenidoEstudio escrito;
    // The \r\n would give away any conversion of line endings.
    escrito.catalogo = bytes ("{\"plugins\": []}\r\n");
    // Zeroed first, then one byte set, so a signature returned as plain zeros would not match. 64
    // is the full length; the next test refuses 65.
    escrito.firma.setSize (64, true);
    escrito.firma[7] = 9;
    escrito.manifiesto = "{\"formato\": 1}";

    ASSERT_TRUE (instalacion::escribirEstudio (t / "estudio.zip", escrito, { t / "p/Eco-1.1.0.zip", t / "p/Sala-2.0.0.zip" }).wasOk());
    // No partial file may remain beside the finished one.
    EXPECT_FALSE ((t / "estudio.zip.parcial").exists());

    instalacion::ContenidoEstudio leido;
    ASSERT_TRUE (instalacion::leerEstudio (t / "estudio.zip", t / "fuera", leido).wasOk());
    EXPECT_EQ (leido.catalogo, escrito.catalogo);
    EXPECT_EQ (leido.firma, escrito.firma);
    EXPECT_EQ (leido.manifiesto, escrito.manifiesto);
    // Names come back without their folder inside the zip, in the order they were given.
    EXPECT_EQ (leido.paquetes, juce::StringArray ({ "Eco-1.1.0.zip", "Sala-2.0.0.zip" }));

    juce::MemoryBlock vuelto;
    (t / "fuera/Eco-1.1.0.zip").loadFileAsData (vuelto);
    EXPECT_EQ (vuelto, paquete);
}

// Whatever a bundle holds beyond its entries, or above their bounds, is
// refused before any package is written.
TEST (Estudio, RechazaAntesDeEscribir)
{
    const auto catalogo = Entrada { "catalogo.json", bytes ("{}") };
    const auto manifiesto = Entrada { "manifiesto.json", bytes ("{\"formato\": 1}") };
    const auto paquete = Entrada { "paquetes/Eco.zip", bytes ("eco") };

    // Declared sizes over the bounds, made small by compression.
    juce::MemoryBlock grande ((size_t) gestor::tamanoMaximoCatalogo + 1, true);
    juce::MemoryBlock firmaLarga (65, true);

    // Each case takes the catalogue, manifest and package above and adds, drops, repeats or
    // enlarges one entry.
    const struct
    {
        const char* caso;
        std::vector<Entrada> entradas;
    } casos[] = {
        { "an entry of another name", { catalogo, manifiesto, paquete, { "otro.txt", bytes ("x") } } },
        { "a path out of the folder", { catalogo, manifiesto, paquete, { "paquetes/../../fuera.zip", bytes ("x") } } },
        { "a package in a subfolder", { catalogo, manifiesto, paquete, { "paquetes/a/b.zip", bytes ("x") } } },
        { "a package name Windows refuses", { catalogo, manifiesto, paquete, { "paquetes/CON.zip", bytes ("x") } } },
        { "no manifest", { catalogo, paquete } },
        { "no catalogue", { manifiesto, paquete } },
        { "an entry twice", { catalogo, manifiesto, paquete, paquete } },
        { "a catalogue over its bound", { { "catalogo.json", grande }, manifiesto, paquete } },
        { "a signature over its bound", { catalogo, { "catalogo.json.sig", firmaLarga }, manifiesto, paquete } },
    };

    prueba::CarpetaTemporal t;

    for (const auto& c : casos)
    {
        const auto carpeta = t / "fuera";
        // Emptied each round, so a file left by one case cannot be counted against the next.
        carpeta.deleteRecursively();
        instalacion::ContenidoEstudio leido;
        const auto r = instalacion::leerEstudio (zipDe (t / "estudio.zip", c.entradas), carpeta, leido);
        EXPECT_TRUE (r.failed()) << c.caso;
        EXPECT_EQ (archivosEn (carpeta), 0) << c.caso;
    }

    // Not a zip at all.
    (t / "texto.zip").replaceWithText ("not a zip");
    instalacion::ContenidoEstudio leido;
    EXPECT_TRUE (instalacion::leerEstudio (t / "texto.zip", t / "fuera", leido).failed());
}
