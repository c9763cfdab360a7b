#include "gestor/Comprobacion.h"
#include "gestor/Imagenes.h"
#include "Ayudas.h"
#include "ServidorPrueba.h"
#include <gtest/gtest.h>

using namespace gestor;
using prueba::Respuesta;

TEST (Imagenes, NombreDelArchivoEnLaCache)
{
    prueba::Sandbox s;
    const auto cache = carpetaImagenes();
    EXPECT_EQ (cache, (s.carpeta / "home/.config/Vorquelindra/Gestor/imagenes"));

    EXPECT_EQ (archivoImagen ("https://cdn.x.com/img/a.png"), cache.getChildFile ("cdn.x.com_img_a.png"));
    EXPECT_EQ (archivoImagen ("https://x.com/a.png?v=2&t=1"), cache.getChildFile ("x.com_a.pngv=2&t=1"));
    EXPECT_EQ (archivoImagen ("HTTPS://x.com/b.png"), cache.getChildFile ("x.com_b.png"));

    // Names that would point at the cache folder itself, its parent or home.
    for (auto* mala : { "", "sin-esquema", "https://", "x://..", "x://.", "x://~", "x://~user" })
        EXPECT_EQ (archivoImagen (mala), juce::File()) << mala;
}

TEST (Imagenes, DescargaLasQueFaltanYNuncaDejaPartes)
{
    prueba::Sandbox s;
    prueba::Servidor servidor;
    servidor.poner ("/a.png", Respuesta::datos (prueba::png()));
    servidor.poner ("/pagina.png", Respuesta::texto ("<html>no es una imagen</html>"));
    auto cortada = Respuesta::texto ("PN");
    cortada.longitudAnunciada = 500;
    servidor.poner ("/cortada.png", cortada);

    Catalogo c;
    for (auto* ruta : { "/a.png", "/a.png", "/falta.png", "/cortada.png", "/pagina.png", "" })
    {
        Plugin p;
        p.imagen = *ruta ? servidor.direccion (ruta) : juce::String();
        c.plugins.add (p);
    }

    c.descargarImagenes();

    juce::MemoryBlock cacheada;
    archivoImagen (servidor.direccion ("/a.png")).loadFileAsData (cacheada);
    EXPECT_EQ (cacheada, prueba::png());
    EXPECT_EQ (servidor.peticiones ("/a.png"), 1) << "the second plugin finds it cached";
    EXPECT_FALSE (archivoImagen (servidor.direccion ("/falta.png")).exists());
    EXPECT_FALSE (archivoImagen (servidor.direccion ("/cortada.png")).exists());
    EXPECT_FALSE (archivoImagen (servidor.direccion ("/pagina.png")).exists()) << "a page is not a picture";

    juce::StringArray nombres;
    for (auto& f : carpetaImagenes().findChildFiles (juce::File::findFiles, false))
        nombres.add (f.getFileName());

    EXPECT_EQ (nombres.size(), 1) << nombres.joinIntoString (",");

    c.descargarImagenes();
    EXPECT_EQ (servidor.peticiones ("/a.png"), 1) << "a cached picture is never fetched again";
    EXPECT_EQ (servidor.peticiones ("/falta.png"), 2) << "a failed one is tried at the next check";
    EXPECT_EQ (servidor.peticiones ("/pagina.png"), 2) << "so is one that was not a picture";
}

TEST (Comprobar, DesdeArchivoYDesdeDireccion)
{
    prueba::Sandbox s;
    prueba::Servidor servidor;
    prueba::crearBundle (s.vst3, "Eco.vst3", "1.0");

    const juce::String json = R"({ "gestor": { "version": "1.0" },
        "plugins": [ { "id": "eco", "sistemas": { "Windows": { "version": "1.1", "bundle": "Eco" } } } ] })";
    const auto archivo = s.carpeta / "catalogo.json";
    prueba::escribir (archivo, json);
    servidor.poner ("/catalogo.json", Respuesta::texto (json));
    servidor.poner ("/error", Respuesta::texto ("<html>404</html>", 404));
    servidor.poner ("/lista", Respuesta::texto ("[]"));

    for (auto ubicacion : { archivo.getFullPathName(), servidor.direccion ("/catalogo.json") })
    {
        auto c = comprobar (ubicacion, s.vst3, s.aax);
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
    EXPECT_EQ (servidor.peticiones ("/eco.png"), 0);
    EXPECT_FALSE (archivoImagen (c->plugins[0].imagen).exists());
}

TEST (Comprobar, UnCatalogoDemasiadoGrandeNoSeLee)
{
    prueba::Sandbox s;
    prueba::Servidor servidor;
    const auto grande = "{\"x\": \"" + juce::String::repeatedString ("a", (int) tamanoMaximoCatalogo) + "\"}";
    auto r = Respuesta::texto (grande);
    servidor.poner ("/grande", r);
    auto sinLongitud = r;
    sinLongitud.sinLongitud = true;
    servidor.poner ("/sinLongitud", sinLongitud);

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
    juce::MemoryBlock cuerpo (bytes, sizeof (bytes) - 1);

    prueba::Sandbox s;
    prueba::Servidor servidor;
    servidor.poner ("/catalogo.json", Respuesta::datos (cuerpo));
    const auto archivo = s.carpeta / "catalogo.json";
    archivo.replaceWithData (cuerpo.getData(), cuerpo.getSize());

    const auto deRed = leerTextoCatalogo (servidor.direccion ("/catalogo.json"));
    EXPECT_EQ (deRed, leerTextoCatalogo (archivo.getFullPathName()));
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (deRed.toRawUTF8(), (int) deRed.getNumBytesAsUTF8()));

    const auto c = leerCatalogo (analizarCatalogo (deRed), "Windows");
    ASSERT_EQ (c.plugins.size(), 1);
    EXPECT_EQ (c.plugins[0].id, juce::String::fromUTF8 ("\xc3\xad"));   // 0xed in Windows-1252
    EXPECT_EQ (archivoImagen (c.plugins[0].imagen).getFileName(), juce::String::fromUTF8 ("x\xc3\x80_a.png"));
}
