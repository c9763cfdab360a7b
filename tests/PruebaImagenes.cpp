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
        { "a 1 KB JPEG that says 65000 x 65000",  prueba::jpeg (64, 32, juce::Colours::red, { 65000, 65000 }),
                                                                                                     Medidas { 65000, 65000 }, false },
        { "a JPEG whose eighth is the budget",    prueba::jpeg (64, 32, juce::Colours::red, { 32768, 32768 }),
                                                                                                     Medidas { 32768, 32768 }, true },
        { "a JPEG whose eighth is a row past it", prueba::jpeg (64, 32, juce::Colours::red, { 32768, 32776 }),
                                                                                                     Medidas { 32768, 32776 }, false },
        { "a GIF",                                prueba::gif ({ 3, 2 }, 1, 1),                      Medidas { 3, 2 },         true },
        { "a GIF whose screen is past the budget", prueba::gif ({ 5000, 4000 }, 1, 1),               std::nullopt,             false },
        { "a GIF whose first image is past it",   prueba::gif ({ 4, 4 }, 5000, 4000),                std::nullopt,             false },
        { "a GIF of an empty screen",             prueba::gif ({ 0, 0 }, 1, 1),                      std::nullopt,             false },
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

    // A camera's picture: past the budget whole, drawn from an eighth.
    const auto camara = prueba::guardar (t / "d", prueba::jpeg (6000, 4000, juce::Colour (0xff3366cc)));

    struct Caso { juce::File archivo; int ancho, alto, w, h; };
    const Caso casos[] = {
        { camara, 700,  300,  750,  500 },
        { camara, 1400, 600,  1500, 1000 },
        { camara, 0,    0,    0,    0 },      // whole: past the budget, not decoded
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

// libpng reads every form of PNG into B, G, R (and A) rows of 8 bits:
// interlaced passes put back in place, a palette and its see-through entries,
// grey, 16 bits cut to 8, alpha premultiplied.
TEST (LecturaImagen, CadaFormaDePNG)
{
    prueba::CarpetaTemporal t;
    const auto patron = [] (int x, int y) { return (x * 37 + y * 101) % 256; };

    struct Caso
    {
        const char* que;
        juce::MemoryBlock datos;
        std::function<juce::uint32 (int x, int y)> esperado;
    };

    const Caso casos[] = {
        { "RGB, interlaced", prueba::pngDe (13, 11, PNG_COLOR_TYPE_RGB, 8, true,
                                            [&] (int x, int y) { return std::vector<int> { patron (x, y), x * 10, y * 20 }; }),
          [&] (int x, int y) { return juce::Colour ((juce::uint8) patron (x, y), (juce::uint8) (x * 10), (juce::uint8) (y * 20)).getARGB(); } },
        { "palette of 2 bits, one entry see-through, interlaced",
          prueba::pngDe (9, 10, PNG_COLOR_TYPE_PALETTE, 2, true, [] (int x, int y) { return std::vector<int> { (x + y) % 3 }; },
                         { juce::Colours::red, juce::Colours::blue, juce::Colours::white }, { 255, 0 }),
          [] (int x, int y) { return (x + y) % 3 == 0 ? 0xffff0000u : (x + y) % 3 == 1 ? 0u : 0xffffffffu; } },
        { "grey of 16 bits", prueba::pngDe (7, 5, PNG_COLOR_TYPE_GRAY, 16, false, [&] (int x, int y) { return std::vector<int> { patron (x, y) * 257 }; }),
          [&] (int x, int y) { const auto g = (juce::uint8) patron (x, y); return juce::Colour (g, g, g).getARGB(); } },
        { "RGBA, alpha 0 and 255", prueba::pngDe (6, 6, PNG_COLOR_TYPE_RGB_ALPHA, 8, false,
                                                  [] (int x, int) { return std::vector<int> { 0, 255, 0, x % 2 == 0 ? 255 : 0 }; }),
          [] (int x, int) { return x % 2 == 0 ? 0xff00ff00u : 0u; } },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        const auto imagen = decodificarImagen (prueba::guardar (t / "forma.png", c.datos));
        ASSERT_TRUE (imagen.isValid());

        for (int y = 0; y < imagen.getHeight(); ++y)
            for (int x = 0; x < imagen.getWidth(); ++x)
                ASSERT_EQ (imagen.getPixelAt (x, y).getARGB(), c.esperado (x, y)) << x << ", " << y;
    }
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

    // A 1 KB JPEG that announces 30000 x 30000: its eighth is within the
    // budget, but its data ends long before the picture does.
    const auto corta = prueba::guardar (t / "corta.jpg", prueba::jpeg (64, 32, juce::Colours::red, { 30000, 30000 }));
    EXPECT_TRUE (esImagen (corta));
    EXPECT_FALSE (decodificarImagen (corta, 350, 150).isValid());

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

// A GIF is decoded by giflib: its first image on its logical screen, what the
// image does not cover and its see-through colour left transparent; the rest
// of an animation is not read. A crafted or cut file decodes to nothing.
TEST (LecturaImagen, UnGIFDaSuPrimeraImagen)
{
    prueba::CarpetaTemporal t;
    const std::vector<juce::Colour> paleta { juce::Colours::black, juce::Colours::red, juce::Colours::blue, juce::Colours::white };

    // Rows of red and blue by the row's number: an interlaced image whose
    // passes were put back in the wrong order shows other colours.
    const auto porFilas = [] (int, int y) { return y % 3 == 0 ? 1 : 2; };
    const auto esperadoPorFilas = [] (int y) { return y % 3 == 0 ? 0xffff0000u : 0xff0000ffu; };

    const auto quieto = prueba::guardar (t / "quieto.gif", prueba::gifDe ({ 40, 30 }, paleta, {
        { { 0, 0, 40, 30 }, porFilas, true } }));
    const auto animado = prueba::gifDe ({ 20, 20 }, paleta, {
        { { 5, 4, 10, 8 }, [] (int x, int) { return x < 5 ? 1 : 0; }, false, 0 },
        { { 0, 0, 20, 20 }, [] (int, int) { return 3; } } });
    const auto fotoAnimada = prueba::guardar (t / "animado.gif", animado);

    {
        const auto imagen = decodificarImagen (quieto);
        ASSERT_EQ (imagen.getBounds(), juce::Rectangle<int> (0, 0, 40, 30));

        for (int y = 0; y < 30; ++y)
            for (int x : { 0, 39 })
                ASSERT_EQ (imagen.getPixelAt (x, y).getARGB(), esperadoPorFilas (y)) << x << ", " << y;
    }

    {
        // The first image only: 10 x 8 at (5, 4), its left half red, the
        // right half see-through, as is everything around it.
        const auto imagen = decodificarImagen (fotoAnimada);
        ASSERT_EQ (imagen.getBounds(), juce::Rectangle<int> (0, 0, 20, 20));
        EXPECT_EQ (imagen.getPixelAt (6, 5).getARGB(), 0xffff0000u);
        EXPECT_EQ (imagen.getPixelAt (12, 5).getAlpha(), 0);
        EXPECT_EQ (imagen.getPixelAt (1, 1).getAlpha(), 0);
        EXPECT_EQ (imagen.getPixelAt (18, 18).getAlpha(), 0) << "the second image is not drawn";
    }

    auto cortado = animado;
    cortado.setSize (60);
    const juce::MemoryBlock rotos[] = { prueba::gifCiclico(), prueba::gif ({ 8, 8 }, 8, 8), cortado };

    for (const auto& datos : rotos)
        EXPECT_FALSE (decodificarImagen (prueba::guardar (t / "roto.gif", datos)).isValid());
}

// A decode asks its keep-going check between rows, scans and chunks and ends
// at the first no, never asking again; a picture heavy to decode ends once
// the thread has spent its processor time, refused (not cancelled, which
// leaves it to be tried again). The verdicts are kept apart: what the header
// refuses is judged cheaply again, what failed to decode is worth remembering.
TEST (LecturaImagen, UnaDecodificacionSeDetieneYTieneSuPresupuesto)
{
    prueba::CarpetaTemporal t;
    const auto ceros = prueba::pngPesado (t / "ceros.png", 0, (juce::int64) (15.8 * (1LL << 30)));
    ASSERT_LE (ceros.getSize(), bytesMaximosImagen);
    const std::vector<juce::Colour> paleta { juce::Colours::red, juce::Colours::blue };
    const auto gif = prueba::guardar (t / "a.gif", prueba::gifDe ({ 40, 30 }, paleta, { { { 0, 0, 40, 30 }, [] (int, int) { return 1; } } }));
    const auto jpeg = prueba::guardar (t / "a.jpg", prueba::jpeg (64, 48, juce::Colours::red));
    const auto png = prueba::guardar (t / "a.png", prueba::pngNegro (64, 48));
    const auto enorme = prueba::guardar (t / "enorme.png", prueba::pngNegro (30000, 30000));
    const auto rota = prueba::guardar (t / "rota.gif", prueba::gifCiclico());

    constexpr int nunca = -1;

    struct Caso
    {
        const char* que;
        juce::File archivo;
        int paradaEn;          // the call of the keep-going check that says no
        int milisegundosCPU;
        Decodificacion esperado;
    };

    const Caso casos[] = {
        { "PNG stopped",                 ceros,  3,     0,    Decodificacion::cancelada },
        { "PNG past its CPU time",       ceros,  nunca, 50,   Decodificacion::rechazada },
        { "JPEG stopped",                jpeg,   3,     0,    Decodificacion::cancelada },
        { "GIF stopped",                 gif,    3,     0,    Decodificacion::cancelada },
        { "a PNG",                       png,    nunca, 2000, Decodificacion::bien },
        { "a JPEG",                      jpeg,   nunca, 2000, Decodificacion::bien },
        { "a GIF",                       gif,    nunca, 2000, Decodificacion::bien },
        { "past the pixel budget",       enorme, nunca, 2000, Decodificacion::noEsImagen },
        { "a crafted GIF",               rota,   nunca, 2000, Decodificacion::rechazada },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        int llamadas = 0;
        bool preguntadoTrasElNo = false;
        LimitesDecodificacion limites { [&]
        {
            preguntadoTrasElNo = preguntadoTrasElNo || (c.paradaEn != nunca && llamadas >= c.paradaEn);
            return ++llamadas != c.paradaEn;
        }, c.milisegundosCPU };

        const auto r = decodificar (c.archivo, 350, 150, limites);
        EXPECT_EQ (r.resultado, c.esperado);
        EXPECT_EQ (r.imagen.isValid(), c.esperado == Decodificacion::bien);
        EXPECT_FALSE (preguntadoTrasElNo);

        if (c.paradaEn != nunca)
        {
            EXPECT_EQ (llamadas, c.paradaEn);
        }
    }
}
