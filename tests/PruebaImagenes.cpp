#include "gestor/Comprobacion.h"
#include "gestor/DireccionImagen.h"
#include "gestor/Imagenes.h"
#include "gestor/LecturaImagen.h"
#include "Ayudas.h"
#include "Fotos.h"
#include "ServidorPrueba.h"
#include <gtest/gtest.h>

using namespace gestor;
using prueba::Respuesta;

TEST (DireccionesDeImagen, SoloLaWebYArchivosDeUnCatalogoLocal)
{
    struct Caso { const char* direccion; bool desdeLaRed; bool desdeArchivo; };

    const Caso casos[] = {
        { "https://cdn.x.com/a.png",              true,  true },
        { "http://cdn.x.com/a.png",               true,  true },
        { "HTTPS://cdn.x.com/a.png",              true,  true },
        { "file:///etc/passwd",                   false, true },
        { "file:///C:/Imagenes/a.png",            false, true },
        { "file://servidor/recurso/a.png",        false, false },
        { "file:////servidor/recurso/a.png",      false, false },
        { "file:///%5C%5Cservidor/recurso/a.png", false, false },
        { "file:///\\\\servidor\\recurso\\a.png", false, false },
        { "FILE:///etc/passwd",                   false, false },
        { "gopher://127.0.0.1:6379/_SET%20x",     false, false },
        { "dict://127.0.0.1:11211/stat",          false, false },
        { "ftp://x.com/a.png",                    false, false },
        { "ldap://x.com/",                        false, false },
        { "/etc/passwd",                          false, false },
        { "a.png",                                false, false },
        { "",                                     false, false },
    };

    for (const auto& c : casos)
    {
        EXPECT_EQ (direccionImagenPermitida (c.direccion, false), c.desdeLaRed) << c.direccion;
        EXPECT_EQ (direccionImagenPermitida (c.direccion, true), c.desdeArchivo) << c.direccion;
    }
}

TEST (DireccionesDeImagen, UnCatalogoDeLaRedNoLeeArchivosNiHablaOtrosEsquemas)
{
    prueba::Sandbox s;
    prueba::Servidor servidor;
    const auto local = s.carpeta / "local.png";
    local.replaceWithData (prueba::png().getData(), prueba::png().getSize());
    servidor.poner ("/buena.png", Respuesta::datos (prueba::png()));

    const auto puerto = juce::String (servidor.puerto());
    const juce::StringArray imagenes {
        servidor.direccion ("/buena.png"),
        juce::URL (local).toString (false),
        "gopher://127.0.0.1:" + puerto + "/_GET%20/gopher.png",
        "dict://127.0.0.1:" + puerto + "/dict.png",
        "ftp://127.0.0.1:" + puerto + "/ftp.png",
    };

    for (auto* ruta : { "/gopher.png", "/dict.png", "/ftp.png" })
        servidor.poner (ruta, Respuesta::datos (prueba::png()));

    juce::String plugins;
    for (int i = 0; i < imagenes.size(); ++i)
        plugins << (i > 0 ? "," : "") << "{ \"id\": \"p" << i << "\", \"imagen\": \"" << imagenes[i]
                << "\", \"sistemas\": { \"Windows\": {} } }";

    const auto json = "{ \"plugins\": [" + plugins + "] }";
    servidor.poner ("/catalogo.json", Respuesta::texto (json));
    const auto archivo = s.carpeta / "catalogo.json";
    prueba::escribir (archivo, json);

    // From the network: the web picture only.
    auto c = comprobar (servidor.direccion ("/catalogo.json"), s.vst3, s.aax);
    ASSERT_TRUE (c.has_value());
    c->descargarImagenes();
    ASSERT_EQ (c->plugins.size(), imagenes.size());
    EXPECT_FALSE (c->origenLocal);
    EXPECT_TRUE (archivoImagen (imagenes[0]).existsAsFile());

    for (int i = 1; i < imagenes.size(); ++i)
        EXPECT_FALSE (archivoImagen (imagenes[i]).exists()) << imagenes[i];

    EXPECT_EQ (servidor.peticiones ("/buena.png"), 1);

    for (auto* ruta : { "/gopher.png", "/dict.png", "/ftp.png" })
        EXPECT_EQ (servidor.peticiones (ruta), 0) << "no other scheme reached the server: " << ruta;
    EXPECT_EQ (carpetaImagenes().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // From a local catalogue (--catalogo) a file picture is taken as well.
    c = comprobar (archivo.getFullPathName(), s.vst3, s.aax);
    ASSERT_TRUE (c.has_value());
    c->descargarImagenes();
    EXPECT_TRUE (c->origenLocal);
    EXPECT_TRUE (archivoImagen (imagenes[1]).existsAsFile());
    EXPECT_EQ (carpetaImagenes().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

namespace
{
    struct Muestra
    {
        const char* que;
        juce::MemoryBlock datos;
        std::optional<Medidas> medidas;   // what the header says; none: not a picture
        bool cabe;                        // within the pixel and byte budgets
    };

    std::optional<Medidas> medidasDe (const juce::File& f)
    {
        juce::FileInputStream entrada (f);
        return medidasImagen (entrada);
    }
}

// Every picture is judged by its header, before anything is decoded: a small
// file can announce a picture that takes gigabytes once decoded.
TEST (LecturaImagen, SeJuzgaPorLaCabecera)
{
    prueba::CarpetaTemporal t;

    auto larga = prueba::png();
    larga.append (juce::MemoryBlock ((size_t) bytesMaximosImagen, true).getData(), (size_t) bytesMaximosImagen);
    auto cortada = prueba::pngNegro (100, 100);
    cortada.setSize (20);

    const Muestra muestras[] = {
        { "a small PNG",                          prueba::png(),                                     Medidas { 4, 4 },         true },
        { "a 30000 x 30000 one-bit PNG (110 KB)", prueba::pngNegro (30000, 30000),                   Medidas { 30000, 30000 }, false },
        { "a PNG of the pixel budget",            prueba::pngNegro (4096, 4096),                     Medidas { 4096, 4096 },   true },
        { "a PNG one row past it",                prueba::pngNegro (4096, 4097),                     Medidas { 4096, 4097 },   false },
        { "a long, thin PNG within it",           prueba::pngNegro (16384, 1024),                    Medidas { 16384, 1024 },  true },
        { "a PNG cut inside its header",          cortada,                                           std::nullopt,             false },
        { "a PNG larger than the byte budget",    larga,                                             Medidas { 4, 4 },         false },
        { "a JPEG",                               prueba::jpeg (64, 32, juce::Colours::red),         Medidas { 64, 32 },       true },
        { "a 1 KB JPEG that says 30000 x 30000",  prueba::jpeg (64, 32, juce::Colours::red, { 30000, 30000 }),
                                                                                                     Medidas { 30000, 30000 }, false },
        { "a GIF (never decoded)",                prueba::gif ({ 1, 1 }, 1, 1),                      std::nullopt,             false },
        { "a GIF whose LZW codes loop",           prueba::gifCiclico(),                              std::nullopt,             false },
        { "an error page",                        juce::MemoryBlock ("<html>404</html>", 16),        std::nullopt,             false },
        { "a GIF signature and nothing else",     juce::MemoryBlock ("GIF89a", 6),                   std::nullopt,             false },
        { "a JPEG start and nothing else",        juce::MemoryBlock ("\xff\xd8\xff\xe0\x00\x10", 6), std::nullopt,             false },
    };

    for (const auto& m : muestras)
    {
        SCOPED_TRACE (m.que);
        const auto archivo = prueba::guardar (t / "foto", m.datos);
        const auto medidas = medidasDe (archivo);

        ASSERT_EQ (medidas.has_value(), m.medidas.has_value());

        if (medidas)
        {
            EXPECT_EQ (medidas->ancho, m.medidas->ancho);
            EXPECT_EQ (medidas->alto, m.medidas->alto);
        }

        EXPECT_EQ (esImagen (archivo), m.cabe);

        if (! m.cabe)
        {
            EXPECT_FALSE (decodificarImagen (archivo).isValid()) << "never decoded";
        }
    }
}

// Each picture is decoded once, at the size its card draws: a JPEG by libjpeg
// at the smallest eighth that still covers it, a PNG whole.
TEST (LecturaImagen, SeDecodificaAlTamanoQueSeDibuja)
{
    prueba::CarpetaTemporal t;
    const auto jpeg = prueba::guardar (t / "a", prueba::jpeg (2000, 1000, juce::Colour (0xff3366cc)));
    const auto png = prueba::guardar (t / "b", prueba::pngNegro (700, 320));

    // Half-transparent red beside opaque blue, as JUCE writes it.
    juce::Image transparente (juce::Image::ARGB, 3, 2, true);
    transparente.setPixelAt (0, 0, juce::Colours::red.withAlpha ((juce::uint8) 0x80));
    transparente.setPixelAt (1, 0, juce::Colours::blue);
    juce::MemoryOutputStream escrito;
    juce::PNGImageFormat().writeImageToStream (transparente, escrito);
    const auto conAlfa = prueba::guardar (t / "c", escrito.getMemoryBlock());

    struct Caso { juce::File archivo; int ancho, alto, w, h; };
    const Caso casos[] = {
        { jpeg, 0,    0,    2000, 1000 },   // no size asked: whole
        { jpeg, 350,  150,  500,  250 },    // a quarter still covers it, an eighth does not
        { jpeg, 700,  300,  1000, 500 },
        { jpeg, 1500, 100,  2000, 1000 },
        { jpeg, 250,  125,  250,  125 },
        { png,  350,  150,  700,  320 },    // a PNG has no smaller decoding
        { conAlfa, 0,  0,    3,    2 },
    };

    for (const auto& c : casos)
    {
        const auto imagen = decodificarImagen (c.archivo, c.ancho, c.alto);
        EXPECT_EQ (imagen.getWidth(), c.w) << c.archivo.getFileName() << " " << c.ancho << "x" << c.alto;
        EXPECT_EQ (imagen.getHeight(), c.h) << c.archivo.getFileName() << " " << c.ancho << "x" << c.alto;
    }

    const auto centro = decodificarImagen (jpeg, 350, 150).getPixelAt (250, 125);
    EXPECT_NEAR (centro.getRed(), 0x33, 6);
    EXPECT_NEAR (centro.getGreen(), 0x66, 6);
    EXPECT_NEAR (centro.getBlue(), 0xcc, 6);

    const auto leida = decodificarImagen (conAlfa);
    EXPECT_EQ (leida.getPixelAt (0, 0).getAlpha(), 0x80);
    EXPECT_NEAR (leida.getPixelAt (0, 0).getRed(), 0xff, 6);   // premultiplied at 8 bits
    EXPECT_EQ (leida.getPixelAt (1, 0).getARGB(), 0xff0000ffu);
    EXPECT_EQ (leida.getPixelAt (2, 1).getAlpha(), 0);
    EXPECT_EQ (decodificarImagen (png).getPixelAt (5, 5).getARGB(), 0xff000000u);
}

// A damaged picture decodes to nothing or to what libjpeg or libpng could
// read of it, never past its buffers (the sanitizer build runs this). A
// report from libpng once jumped back into a function that had returned.
TEST (LecturaImagen, UnaFotoDanadaNoRompeNada)
{
    prueba::CarpetaTemporal t;
    juce::Image conAlfa (juce::Image::ARGB, 300, 200, true);
    conAlfa.clear ({ 0, 0, 150, 200 }, juce::Colours::red.withAlpha (0.5f));
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (conAlfa, png);
    const juce::MemoryBlock buenas[] = { prueba::jpeg (300, 200, juce::Colours::green), png.getMemoryBlock() };
    juce::Random azar (11);

    // An IEND chunk whose length says 12800: libpng reports it as an error
    // once the picture's rows are read (tests/fuzz/semillas/LecturaImagen).
    const auto finLargo = prueba::guardar (t / "fin.png", [&]
    {
        auto datos = prueba::png();
        static_cast<juce::uint8*> (datos.getData())[datos.getSize() - 10] = 0x32;
        return datos;
    }());
    const auto leida = decodificarImagen (finLargo);
    EXPECT_TRUE (! leida.isValid() || leida.getBounds() == juce::Rectangle<int> (0, 0, 4, 4));

    for (int i = 0; i < 80; ++i)
    {
        auto datos = buenas[i % 2];
        auto* b = static_cast<juce::uint8*> (datos.getData());

        if (i % 4 < 2)
            datos.setSize ((size_t) azar.nextInt ((int) datos.getSize()));
        else
            for (int k = 0; k < 20; ++k)
                b[2 + azar.nextInt ((int) datos.getSize() - 2)] = (juce::uint8) azar.nextInt (256);

        const auto archivo = prueba::guardar (t / "rota.jpg", datos);
        const auto imagen = decodificarImagen (archivo, 100, 100);
        EXPECT_TRUE (! imagen.isValid() || (juce::int64) imagen.getWidth() * imagen.getHeight() <= pixelesMaximosImagen);
    }
}
