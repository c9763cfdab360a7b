/*
 * Checks the reading of the catalogue and the cache of its pictures, using a sandboxed home and a
 * local server that counts requests. comprobar takes a path or an address, reads the text under a
 * size limit, parses it and adds the versions found in the plugin folders, but fetches no
 * pictures. That is left to descargarImagenes, which stores each picture in a file whose name
 * archivoImagen derives from its address. The tests create the sandbox before touching the cache,
 * because the cache folder lies under its home.
 */
#include "gestor/Comprobacion.h"
#include "gestor/Imagenes.h"
#include "Ayudas.h"
#include "Fotos.h"
#include "ServidorPrueba.h"
#include <gtest/gtest.h>

using namespace gestor;
using prueba::Respuesta;

TEST (Imagenes, NombreDelArchivoEnLaCache)
{
    prueba::Sandbox s;
    const auto cache = carpetaImagenes();
    EXPECT_EQ (cache, (s.carpeta / "home/.config/Vorquelindra/Gestor/imagenes"));

    // One file per resource: the scheme and the host in either case name the
    // same one; anything else that differs is another address.
    struct Caso { const char* a; const char* b; bool misma; };
    // Some pairs would collide if names were made by replacing or dropping characters: a/b.png
    // with a_b.png, and a.png?v=2 with a.pngv=2. The user and password keep their case even though
    // the host beside them does not.
    const Caso casos[] = {
        { "https://cdn.x.com/img/a.png",  "HTTPS://CDN.X.COM/img/a.png",  true },
        { "https://x.com/a.png",          "Https://x.Com/a.png",          true },
        { "https://u:P@x.com/a.png",      "https://u:P@X.COM/a.png",      true },
        { "http://x.com/a.png",           "https://x.com/a.png",          false },
        { "HTTP://x.com/a.png",           "https://x.com/a.png",          false },
        { "https://x.com/a.png",          "https://x.com/A.png",          false },
        { "https://x.com/a/b.png",        "https://x.com/a_b.png",        false },
        { "https://x.com/a.png?v=2",      "https://x.com/a.png?v=3",      false },
        { "https://x.com/a.png?v=2",      "https://x.com/a.pngv=2",       false },
        { "https://u:p@x.com/a.png",      "https://u:P@x.com/a.png",      false },
    };

    for (const auto& c : casos)
        EXPECT_EQ (archivoImagen (c.a) == archivoImagen (c.b), c.misma) << c.a << " / " << c.b;

    // Always a file of 64 hexadecimal digits directly in the cache, whatever
    // the address: never the cache folder itself, its parent or home, and
    // never too long for Windows.
    const auto larga = "https://x.com/" + juce::String::repeatedString ("a/", 2000) + "b.png";

    // As raw names, ".." would climb out of the cache and a leading "~" would be taken as an
    // absolute path by getChildFile. The long address has 14 + 2000 x 2 + 5 = 4019 characters, yet
    // its name is as short as the others.
    for (const auto& mala : { juce::String(), juce::String ("sin-esquema"), juce::String ("https://"), juce::String ("x://.."),
                              juce::String ("x://."), juce::String ("x://~"), juce::String ("x://~user"), larga })
    {
        const auto f = archivoImagen (mala);
        EXPECT_EQ (f.getParentDirectory(), cache) << mala;
        EXPECT_EQ (f.getFileName().length(), 64) << mala;
        EXPECT_TRUE (f.getFileName().containsOnly ("0123456789abcdef")) << mala;
    }
}

TEST (Imagenes, DescargaLasQueFaltanYNuncaDejaPartes)
{
    prueba::Sandbox s;
    prueba::Servidor servidor;
    servidor.poner ("/a.png", Respuesta::datos (prueba::png()));
    // Arrives as a normal successful answer, so only its content can show that it is not a
    // picture.
    servidor.poner ("/pagina.png", Respuesta::texto ("<html>no es una imagen</html>"));
    auto cortada = Respuesta::texto ("PN");
    // Announces 500 bytes and sends 2, as a connection lost half-way would.
    cortada.longitudAnunciada = 500;
    servidor.poner ("/cortada.png", cortada);
    // 900 million pixels, about 3.6 GB when decoded at four bytes each, from a file that
    // compresses to very little.
    servidor.poner ("/enorme.png", Respuesta::datos (prueba::pngNegro (30000, 30000)));
    // Really 64 x 32, but its header claims 65000 x 65000: the declared size is enough for
    // refusal.
    servidor.poner ("/enorme.jpg", Respuesta::datos (prueba::jpeg (64, 32, juce::Colours::red, { 65000, 65000 })));

    Catalogo c;
    // The repeated address stands for two plugins sharing a picture, and the empty one for a
    // plugin without any. Neither may stop the rest of the list.
    for (auto* ruta : { "/a.png", "/a.png", "/falta.png", "/cortada.png", "/pagina.png", "/enorme.png", "/enorme.jpg", "" })
    {
        Plugin p;
        p.imagen = *ruta ? servidor.direccion (ruta) : juce::String();
        c.plugins.add (p);
    }

    c.descargarImagenes();

    juce::MemoryBlock cacheada;
    archivoImagen (servidor.direccion ("/a.png")).loadFileAsData (cacheada);
    // The cache keeps the bytes as they were received, with no re-encoding.
    EXPECT_EQ (cacheada, prueba::png());
    EXPECT_EQ (servidor.peticiones ("/a.png"), 1) << "the second plugin finds it cached";
    EXPECT_FALSE (archivoImagen (servidor.direccion ("/falta.png")).exists());
    EXPECT_FALSE (archivoImagen (servidor.direccion ("/cortada.png")).exists());
    EXPECT_FALSE (archivoImagen (servidor.direccion ("/pagina.png")).exists()) << "a page is not a picture";

    // A small file of a huge picture never enters it.
    for (auto* ruta : { "/enorme.png", "/enorme.jpg" })
        EXPECT_FALSE (archivoImagen (servidor.direccion (ruta)).exists()) << ruta;

    juce::StringArray nombres;
    for (auto& f : carpetaImagenes().findChildFiles (juce::File::findFiles, false))
        nombres.add (f.getFileName());

    // Counts every file, whatever its name, so a partial download left behind would show up here
    // as well as a refused picture.
    EXPECT_EQ (nombres.size(), 1) << nombres.joinIntoString (",");

    // Failures are not remembered: the second pass takes /falta.png and /pagina.png from one
    // request to two, while the file in the cache keeps /a.png at one.
    c.descargarImagenes();
    EXPECT_EQ (servidor.peticiones ("/a.png"), 1) << "a cached picture is never fetched again";
    EXPECT_EQ (servidor.peticiones ("/falta.png"), 2) << "a failed one is tried at the next check";
    EXPECT_EQ (servidor.peticiones ("/pagina.png"), 2) << "so is one that was not a picture";
}

// A picture whose body never ends is cut at the byte budget and never enters
// the cache, nor leaves a part file behind.
TEST (Imagenes, UnaImagenSinFinNoEntra)
{
    prueba::Sandbox s;
    prueba::Servidor servidor;
    auto sinFin = Respuesta::datos (prueba::png());
    sinFin.sinFin = true;
    servidor.poner ("/sinfin.png", sinFin);

    // The body begins with a complete PNG, so a good start is not enough: the transfer has to end
    // within the budget.
    EXPECT_FALSE (descargarImagen (servidor.direccion ("/sinfin.png"), false));
    EXPECT_TRUE (carpetaImagenes().findChildFiles (juce::File::findFiles, false).isEmpty());
}

// What killed transfers left in the cache (partial files, up to the byte
// budget each) and names of earlier versions go before the next fetch.
TEST (Imagenes, LoQueDejoUnaDescargaCortadaSeVaAlEmpezar)
{
    prueba::Sandbox s;
    const auto buena = prueba::guardar (archivoImagen ("https://x.com/a.png"), prueba::png());
    // A partial file is named after its target plus a suffix, so it sits in the cache folder
    // beside the finished picture.
    const auto parte = prueba::guardar (buena.getSiblingFile (buena.getFileName() + ".1234-9f3a5c0e.part"),
                                        juce::MemoryBlock (1 << 20, true));
    const auto vieja = prueba::guardar (carpetaImagenes().getChildFile ("x.com_a.png"), prueba::png());

    // buena and vieja hold the same bytes, so only their names can decide which one stays: 64
    // hexadecimal digits against x.com_a.png.
    limpiarImagenes();

    EXPECT_TRUE (buena.existsAsFile());
    EXPECT_FALSE (parte.exists());
    EXPECT_FALSE (vieja.exists());
}

TEST (Comprobar, DesdeArchivoYDesdeDireccion)
{
    prueba::Sandbox s;
    prueba::Servidor servidor;
    // Installed at 1.0 while the catalogue offers 1.1, so the version checked below can only have
    // come from the bundle on disk.
    prueba::crearBundle (s.vst3, "Eco.vst3", "1.0");

    const juce::String json = R"({ "gestor": { "version": "1.0" },
        "plugins": [ { "id": "eco", "sistemas": { "Windows": { "version": "1.1", "bundle": "Eco" } } } ] })";
    const auto archivo = s.carpeta / "catalogo.json";
    prueba::escribir (archivo, json);
    servidor.poner ("/catalogo.json", Respuesta::texto (json));
    servidor.poner ("/error", Respuesta::texto ("<html>404</html>", 404));
    // Valid JSON, but a list where the catalogue has to be an object.
    servidor.poner ("/lista", Respuesta::texto ("[]"));

    for (auto ubicacion : { archivo.getFullPathName(), servidor.direccion ("/catalogo.json") })
    {
        auto c = comprobar (ubicacion, s.vst3, s.aax);
        // Stops the test here on failure, because the lines below dereference the optional.
        ASSERT_TRUE (c.has_value()) << ubicacion;
        ASSERT_EQ (c->plugins.size(), 1);
        EXPECT_EQ (c->plugins[0].versionInstalada, "1.0");
    }

    // Anything unreadable is one failure, whether file or address.
    for (auto ubicacion : { (s.carpeta / "falta.json").getFullPathName(), servidor.direccion ("/error"),
                            servidor.direccion ("/lista"), servidor.direccion ("/nada") })
        EXPECT_FALSE (comprobar (ubicacion, s.vst3, s.aax).has_value()) << ubicacion;

    // Only a lower-case "http" start makes an address.
    EXPECT_FALSE (comprobar (servidor.direccion ("/catalogo.json").replace ("http", "HTTP"), s.vst3, s.aax).has_value());
}

// The catalogue is reported as soon as it is read and detected; its pictures
// are the window's to fetch afterwards.
TEST (Comprobar, NoEsperaALasFotos)
{
    prueba::Sandbox s;
    prueba::Servidor servidor;
    servidor.poner ("/eco.png", Respuesta::texto ("PNGDATA"));
    const auto archivo = s.carpeta / "catalogo.json";
    prueba::escribir (archivo, R"({ "plugins": [ { "id": "eco", "imagen": ")" + servidor.direccion ("/eco.png")
                                   + R"(", "sistemas": { "Windows": { "version": "1.1", "bundle": "Eco" } } } ] })");

    auto c = comprobar (archivo.getFullPathName(), s.vst3, s.aax);
    ASSERT_TRUE (c.has_value());
    EXPECT_EQ (c->plugins[0].imagen, servidor.direccion ("/eco.png"));
    // The request count shows that the server was not even asked; a missing cache file alone could
    // also mean a failed download.
    EXPECT_EQ (servidor.peticiones ("/eco.png"), 0);
    EXPECT_FALSE (archivoImagen (c->plugins[0].imagen).exists());
}

TEST (Comprobar, UnCatalogoDemasiadoGrandeNoSeLee)
{
    prueba::Sandbox s;
    prueba::Servidor servidor;
    // Well-formed JSON of tamanoMaximoCatalogo + 9 characters: 7 before the run of letters and 2
    // after it. Size is thus the only reason to refuse it.
    const auto grande = "{\"x\": \"" + juce::String::repeatedString ("a", (int) tamanoMaximoCatalogo) + "\"}";
    auto r = Respuesta::texto (grande);
    servidor.poner ("/grande", r);
    auto sinLongitud = r;
    // Without an announced length the excess can't be known beforehand, so the limit has to hold
    // while the body is being read.
    sinLongitud.sinLongitud = true;
    servidor.poner ("/sinLongitud", sinLongitud);

    // Empty text is how a refused catalogue is reported, for both addresses and files.
    EXPECT_TRUE (leerTextoCatalogo (servidor.direccion ("/grande")).isEmpty());
    EXPECT_TRUE (leerTextoCatalogo (servidor.direccion ("/sinLongitud")).isEmpty());

    const auto archivo = s.carpeta / "grande.json";
    prueba::escribir (archivo, grande);
    EXPECT_TRUE (leerTextoCatalogo (archivo.getFullPathName()).isEmpty());
}

TEST (Comprobar, UTF8RotoDeLaRedSeLeeComoElDeUnArchivo)
{
    // A byte that starts a sequence but is cut off (0xed) or stands alone
    // (0xc0); kept as they came, they led string operations past the end.
    const char bytes[] = "{\"plugins\":[{\"id\":\"\xed\",\"imagen\":\"https://x\xc0/a.png\","
                         "\"sistemas\":{\"Windows\":{\"version\":\"1.\xed\"}}}]}";
    // Leaves out the terminating null of the literal. A MemoryBlock carries the broken bytes
    // untouched, which a String might not.
    juce::MemoryBlock cuerpo (bytes, sizeof (bytes) - 1);

    prueba::Sandbox s;
    prueba::Servidor servidor;
    servidor.poner ("/catalogo.json", Respuesta::datos (cuerpo));
    const auto archivo = s.carpeta / "catalogo.json";
    // Written as raw data for the same reason, so that file and server deliver identical bytes.
    archivo.replaceWithData (cuerpo.getData(), cuerpo.getSize());

    const auto deRed = leerTextoCatalogo (servidor.direccion ("/catalogo.json"));
    EXPECT_EQ (deRed, leerTextoCatalogo (archivo.getFullPathName()));
    // Valid UTF-8 is what lets later string operations walk the text without running past its end.
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (deRed.toRawUTF8(), (int) deRed.getNumBytesAsUTF8()));

    const auto c = leerCatalogo (analizarCatalogo (deRed), "Windows");
    ASSERT_EQ (c.plugins.size(), 1);
    EXPECT_EQ (c.plugins[0].id, juce::String::fromUTF8 ("\xc3\xad"));   // 0xed in Windows-1252
    // 0xc0 becomes U+00C0, written in UTF-8 as c3 80, and the slash after it is not swallowed as
    // part of a sequence.
    EXPECT_EQ (c.plugins[0].imagen, juce::String::fromUTF8 ("https://x\xc3\x80/a.png"));
}
