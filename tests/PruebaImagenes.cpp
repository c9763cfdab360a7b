#include "gestor/Comprobacion.h"
#include "gestor/DireccionImagen.h"
#include "gestor/Imagenes.h"
#include "Ayudas.h"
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
