// A catalogue only the maker can write: signed with the maker's key (made and
// used here through the maker's own tool), with a serial this machine keeps
// and an expiry. Built into both programs: under wine the Windows build signs
// and verifies with its own libsodium.
#include "gestor/Comprobacion.h"
#include "gestor/FechaUTC.h"
#include "gestor/Firmado.h"
#include "gestor/SerieCatalogo.h"
#include "plataforma/Plataforma.h"
#include "publicar/Publicar.h"
#include "red/Mensajes.h"
#include "ui/Ventana.h"
#include "ui/Textos.h"
#include "ui/Aspecto.h"
#include "Ayudas.h"
#include "Pixeles.h"
#include "ServidorPrueba.h"
#include <gtest/gtest.h>

using prueba::Respuesta;
using gestor::Rechazo;

TEST (FechaUTC, SoloLaFormaExacta)
{
    struct Caso { const char* texto; juce::int64 segundos; };   // -1: refused

    const Caso casos[] = {
        { "1970-01-01T00:00:00Z", 0 },
        { "2000-02-29T12:34:56Z", 951827696 },
        { "2038-01-19T03:14:08Z", 2147483648 },
        { "9999-12-31T23:59:59Z", 253402300799 },
        { "2024-12-31T23:59:59Z", 1735689599 },
        { "2100-02-29T00:00:00Z", -1 },   // not a leap year
        { "2023-02-29T00:00:00Z", -1 },
        { "2024-04-31T00:00:00Z", -1 },
        { "2024-13-01T00:00:00Z", -1 },
        { "2024-00-01T00:00:00Z", -1 },
        { "2024-01-00T00:00:00Z", -1 },
        { "2024-01-01T24:00:00Z", -1 },
        { "2024-01-01T23:60:00Z", -1 },
        { "2024-01-01T23:59:60Z", -1 },   // no leap second
        { "1969-12-31T23:59:59Z", -1 },
        { "2024-01-01T00:00:00", -1 },
        { "2024-01-01 00:00:00Z", -1 },
        { "2024-01-01T00:00:00+00:00", -1 },
        { "2024-1-01T00:00:00Z", -1 },
        { " 2024-01-01T00:00:00Z", -1 },
        { "2024-01-01T00:00:00z", -1 },
        { "+024-01-01T00:00:00Z", -1 },
        { "", -1 },
    };

    for (const auto& c : casos)
    {
        const auto fecha = gestor::leerFechaUTC (c.texto);
        ASSERT_EQ (fecha.has_value(), c.segundos >= 0) << c.texto;

        if (fecha)
        {
            EXPECT_EQ (fecha->toMilliseconds(), c.segundos * 1000) << c.texto;
            EXPECT_EQ (gestor::textoFechaUTC (*fecha), c.texto);
        }
    }

    EXPECT_EQ (gestor::textoFechaUTC (juce::Time (1735689599999)), "2024-12-31T23:59:59Z") << "seconds rounded down";
}

TEST (FechaUTC, VigenciaDeUnDocumento)
{
    struct Caso { const char* json; bool valida; };

    const Caso casos[] = {
        { R"({ "serie": 1, "caduca": "2030-01-01T00:00:00Z" })", true },
        { R"({ "serie": 12345678901, "caduca": "2030-01-01T00:00:00Z" })", true },
        { R"({ "serie": 0, "caduca": "2030-01-01T00:00:00Z" })", false },
        { R"({ "serie": -3, "caduca": "2030-01-01T00:00:00Z" })", false },
        { R"({ "serie": 1.5, "caduca": "2030-01-01T00:00:00Z" })", false },
        { R"({ "serie": "7", "caduca": "2030-01-01T00:00:00Z" })", false },
        { R"({ "serie": 1, "caduca": "2030-01-01" })", false },
        { R"({ "serie": 1, "caduca": 1893456000 })", false },
        { R"({ "caduca": "2030-01-01T00:00:00Z" })", false },
        { R"({ "serie": 1 })", false },
    };

    for (const auto& c : casos)
        EXPECT_EQ (gestor::leerVigencia (gestor::analizarCatalogo (c.json)).has_value(), c.valida) << c.json;
}

TEST (SerieCatalogo, SoloSubeYSeEscribeEntera)
{
    prueba::CarpetaTemporal t;
    const auto archivo = t / "Vorquelindra/catalogo.serie";

    EXPECT_EQ (gestor::serieVista (archivo), std::optional<juce::int64> (0)) << "nothing accepted yet";

    // What a kill between writing and renaming leaves, and a stranger's file.
    prueba::escribir (t / "Vorquelindra/catalogo.serie.nuevo-77-0000abcd", "99");
    prueba::escribir (t / "Vorquelindra/otro", "x");

    ASSERT_TRUE (gestor::guardarSerie (archivo, 7));
    EXPECT_EQ (gestor::serieVista (archivo), std::optional<juce::int64> (7));
    ASSERT_TRUE (gestor::guardarSerie (archivo, 5));
    EXPECT_EQ (gestor::serieVista (archivo), std::optional<juce::int64> (7)) << "never lowered";
    ASSERT_TRUE (gestor::guardarSerie (archivo, 123456789012));
    EXPECT_EQ (gestor::serieVista (archivo), std::optional<juce::int64> (123456789012));

    juce::StringArray nombres;
    for (const auto& f : archivo.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false))
        nombres.add (f.getFileName());
    nombres.sort (false);
    EXPECT_EQ (nombres.joinIntoString (","), "catalogo.serie,otro") << "its own leftovers go, nothing else";

    // Something there that is not a serial: no catalogue can be judged against it.
    for (auto* malo : { "", "abc", "-4", "12x", "1234567890123456789" })
    {
        prueba::escribir (archivo, malo);
        EXPECT_FALSE (gestor::serieVista (archivo).has_value()) << malo;
    }
}

namespace
{
    juce::MemoryBlock leerDatos (const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m;
    }

    juce::String catalogoJson (int serie, const juce::String& caduca, const juce::String& notaEco = "Nuevo modo")
    {
        const auto suma = juce::String::repeatedString ("ab", 32);
        return R"({ "serie": )" + juce::String (serie) + R"(, "caduca": ")" + caduca + R"(",
          "gestor": { "version": "1.2", "sistemas": { "Windows": { "archivo": "Gestor.zip" } } },
          "plugins": [
            { "id": "eco", "nombre": "Eco", "novedades": [ { "version": "1.1", "es": ")" + notaEco + R"(", "en": "x" } ],
              "sistemas": { "Windows": { "version": "1.1", "archivo": "Eco-1.1.zip", "bundle": "Eco", "sha256": ")" + suma + R"(", "bytes": 100 } } },
            { "id": "nuevo", "nombre": "Nuevo",
              "sistemas": { "Windows": { "version": "1.0", "archivo": "Nuevo-1.0.zip", "bundle": "Nuevo" } } }
          ] })";
    }

    constexpr const char* futuro = "2099-01-01T00:00:00Z";

    // Catalogues signed with a key pair made for the test by the maker's own
    // tool, served by the loopback server with their signatures.
    struct Firmados : public ::testing::Test
    {
        Firmados()
        {
            (s.carpeta / "claves").createDirectory();
            EXPECT_TRUE (publicar::claves (secreto, publica).isEmpty());
            EXPECT_TRUE (publicar::claves (otroSecreto, otraPublica).isEmpty());
            EXPECT_NE (publica, otraPublica);
        }

        // Writes the catalogue and signs it; its bytes and signature.
        std::pair<juce::MemoryBlock, juce::MemoryBlock> firmado (const juce::String& json, const juce::File& clave)
        {
            prueba::escribir (archivo, json);
            const auto faltas = publicar::firmar (archivo, clave);
            EXPECT_TRUE (faltas.isEmpty()) << faltas.joinIntoString ("\n");
            return { leerDatos (archivo), leerDatos (archivo.getSiblingFile ("catalogo.json.sig")) };
        }

        void servir (const juce::MemoryBlock& bytes, std::optional<juce::MemoryBlock> firma)
        {
            servidor.poner ("/catalogo.json", Respuesta::datos (bytes));
            servidor.poner ("/catalogo.json.sig", ! firma ? Respuesta::texto ("<html>404</html>", 404)
                                                  : firma->isEmpty() ? Respuesta::texto ({}) : Respuesta::datos (*firma));
        }

        gestor::Comprobado comprobar (const juce::String& ubicacion = {})
        {
            return gestor::comprobarCatalogo (ubicacion.isEmpty() ? servidor.direccion ("/catalogo.json") : ubicacion,
                                              s.vst3, s.aax, { publica, plataforma::archivoSerieCatalogo() });
        }

        prueba::Sandbox s;
        prueba::Servidor servidor;
        juce::File secreto { s.carpeta / "claves/secreto" }, otroSecreto { s.carpeta / "claves/otro" };
        juce::String publica, otraPublica;
        juce::File archivo { s.carpeta / "publicado/catalogo.json" };
    };
}

TEST_F (Firmados, CadaRechazoDejaLaSerieComoEstaba)
{
    prueba::crearBundle (s.vst3, "Eco.vst3", "1.0");

    const auto [bytes, firma] = firmado (catalogoJson (5, futuro), secreto);
    servir (bytes, firma);

    const auto bien = comprobar();
    ASSERT_TRUE (bien.catalogo.has_value());
    EXPECT_EQ (bien.rechazo, Rechazo::ninguno);
    EXPECT_TRUE (bien.catalogo->firmado);
    ASSERT_EQ (bien.catalogo->plugins.size(), 2);
    EXPECT_EQ (bien.catalogo->plugins[0].versionInstalada, "1.0");
    EXPECT_EQ (gestor::serieVista (plataforma::archivoSerieCatalogo()), std::optional<juce::int64> (5));

    auto cambiado = bytes;
    static_cast<char*> (cambiado.getData())[bytes.getSize() / 2] ^= 0x01;
    auto larga = firma;
    larga.append ("x", 1);
    const auto deOtro = firmado (catalogoJson (6, futuro), otroSecreto);
    const auto anterior = firmado (catalogoJson (4, futuro), secreto);
    const auto caducado = firmado (catalogoJson (6, "2001-02-03T04:05:06Z"), secreto);

    struct Caso { const char* que; juce::MemoryBlock bytes; std::optional<juce::MemoryBlock> firma; Rechazo rechazo; };

    const Caso casos[] = {
        { "one byte changed", cambiado, firma, Rechazo::sinFirma },
        { "no .sig", bytes, std::nullopt, Rechazo::sinFirma },
        { "an empty .sig", bytes, juce::MemoryBlock(), Rechazo::sinFirma },
        { "a .sig with a byte more", bytes, larga, Rechazo::sinFirma },
        { "another key's signature", deOtro.first, deOtro.second, Rechazo::sinFirma },
        { "another catalogue's signature", deOtro.first, firma, Rechazo::sinFirma },
        { "a lower serial", anterior.first, anterior.second, Rechazo::anterior },
        { "expired", caducado.first, caducado.second, Rechazo::caducado },
    };

    for (const auto& c : casos)
    {
        servir (c.bytes, c.firma);
        const auto r = comprobar();
        EXPECT_FALSE (r.catalogo.has_value()) << c.que;
        EXPECT_EQ (r.rechazo, c.rechazo) << c.que;
        EXPECT_EQ (gestor::serieVista (plataforma::archivoSerieCatalogo()), std::optional<juce::int64> (5)) << c.que;
    }

    servir (caducado.first, caducado.second);
    EXPECT_EQ (gestor::textoFechaUTC (comprobar().caduca), "2001-02-03T04:05:06Z");

    // The same serial again is the same catalogue: taken.
    servir (bytes, firma);
    EXPECT_TRUE (comprobar().catalogo.has_value());

    // A serial file that cannot be read takes nothing.
    prueba::escribir (plataforma::archivoSerieCatalogo(), "roto");
    EXPECT_EQ (comprobar().rechazo, Rechazo::anterior);
}

TEST_F (Firmados, UnArchivoLocalConSuFirmaAlLado)
{
    firmado (catalogoJson (3, futuro), secreto);

    EXPECT_TRUE (comprobar (archivo.getFullPathName()).catalogo.has_value());

    archivo.getSiblingFile ("catalogo.json.sig").deleteFile();
    EXPECT_EQ (comprobar (archivo.getFullPathName()).rechazo, Rechazo::sinFirma);

    // Without a key the same file reads as it always did.
    EXPECT_TRUE (gestor::comprobar (archivo.getFullPathName(), s.vst3, s.aax).has_value());
}

TEST (Firmado, SoloSeInstalaLoQueTraeSumaYTamano)
{
    gestor::Catalogo c;
    gestor::Plugin completo, sinSuma, sinBytes, malaSuma;
    completo.nombre = "A";
    completo.sha256 = juce::String::repeatedString ("0f", 32);
    completo.bytes = 10;
    sinSuma = completo;
    sinSuma.nombre = "B";
    sinSuma.sha256 = {};
    sinBytes = completo;
    sinBytes.nombre = "C";
    sinBytes.bytes = 0;
    malaSuma = completo;
    malaSuma.nombre = "D";
    malaSuma.sha256 = juce::String::repeatedString ("0g", 32);

    juce::Array<gestor::Plugin> lista { completo, sinSuma, sinBytes, malaSuma };
    juce::String rechazado;

    EXPECT_EQ (gestor::instalables (c, lista, rechazado).size(), 4) << "unsigned: as before";
    EXPECT_TRUE (rechazado.isEmpty());
    EXPECT_TRUE (gestor::sePuedeInstalarGestor (c));

    c.firmado = true;
    const auto validos = gestor::instalables (c, lista, rechazado);
    ASSERT_EQ (validos.size(), 1);
    EXPECT_EQ (validos[0].nombre, "A");
    EXPECT_EQ (rechazado, "B") << "the first refused";
    EXPECT_FALSE (gestor::sePuedeInstalarGestor (c));

    c.sha256Gestor = completo.sha256;
    c.bytesGestor = 5;
    EXPECT_TRUE (gestor::sePuedeInstalarGestor (c));
}

namespace
{
    struct FirmadoEnLaVentana : public Firmados
    {
        FirmadoEnLaVentana()
        {
            s.idioma ("en_US.UTF-8");
            prueba::crearBundle (s.vst3, "Eco.vst3", "1.0");
            const auto [bytes, firma] = firmado (catalogoJson (5, futuro), secreto);
            servir (bytes, firma);
        }

        ~FirmadoEnLaVentana() override { ingles = false; }

        static bool libre (Ventana& v) { return ! v.motor().ocupado() && v.botonComprobar.isEnabled(); }

        // Clicks and waits for the end of the job the click started (a quick
        // job may start and end between two looks at the window).
        static void pulsar (Ventana& v, juce::Button& boton)
        {
            const auto antes = v.motor().trabajosEmpezados();
            boton.triggerClick();
            ASSERT_TRUE (prueba::esperar ([&] { return v.motor().trabajosTerminados() > antes && libre (v); }));
        }

        // A window that reads the signed catalogue of the test server, with
        // its packages and new manager there too.
        sesion::Fuentes fuentes() const
        {
            auto f = sesion::Fuentes::delPrograma (servidor.direccion ("/catalogo.json"));
            f.baseDescargas = servidor.direccion ("/");
            f.claveCatalogo = publica;
            f.gestor.base = servidor.direccion ("/");
            return f;
        }

        // A check, to its end.
        static void comprobar (Ventana& v)
        {
            pulsar (v, v.botonComprobar);
        }

        // The brightest colour of the status line's area.
        static juce::Colour colorDelEstado (const juce::Image& im)
        {
            juce::Colour masFuerte = paleta::fondo;

            for (int y = 726 * 2; y < 760 * 2; ++y)
                for (int x = 40; x < 1000; ++x)
                    if (im.getPixelAt (x, y).getBrightness() > masFuerte.getBrightness())
                        masFuerte = im.getPixelAt (x, y);

            return masFuerte;
        }
    };
}

TEST_F (FirmadoEnLaVentana, UnCatalogoRechazadoDejaLasTarjetasYDiceElMotivo)
{
    Ventana v (fuentes());
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));
    ASSERT_TRUE (v.estado.startsWith ("Checked at ")) << v.estado;
    ASSERT_EQ (v.tarjetas.size(), 2);
    EXPECT_TRUE (v.catalogo().firmado);

    const auto otro = firmado (catalogoJson (6, futuro, "Otro modo"), otroSecreto);
    const auto anterior = firmado (catalogoJson (4, futuro), secreto);
    const auto caducado = firmado (catalogoJson (6, "2020-05-01T10:00:00Z"), secreto);

    struct Caso { const char* nombre; std::pair<juce::MemoryBlock, juce::MemoryBlock> servido; const char* en; const char* es; };

    const Caso casos[] = {
        { "sin-firma", otro, "The catalog is not signed by the maker.", "El cat\xc3\xa1logo no est\xc3\xa1 firmado por el fabricante." },
        { "anterior", anterior, "The catalog is older than the last one seen.", "El cat\xc3\xa1logo es anterior al \xc3\xbaltimo visto." },
        { "caducado", caducado, "The catalog expired on 2020-05-01.", "El cat\xc3\xa1logo caduc\xc3\xb3 el 2020-05-01." },
    };

    for (const auto& c : casos)
    {
        servir (c.servido.first, c.servido.second);

        for (const bool en : { true, false })
        {
            ingles = en;
            comprobar (v);
            EXPECT_EQ (v.estado, utf8 (en ? c.en : c.es)) << c.nombre;
            EXPECT_TRUE (v.estadoError);
            ASSERT_EQ (v.tarjetas.size(), 2) << "the cards it had";
            EXPECT_EQ (v.catalogo().plugins[0].novedades[0].es, "Nuevo modo") << "nothing of the refused catalogue";
            EXPECT_EQ (v.botonActualizarTodo.getButtonText(), en ? "UPDATE ALL (1)" : "ACTUALIZAR TODO (1)");

            const auto imagen = v.createComponentSnapshot (v.getLocalBounds(), true, 2.0f);
            EXPECT_COLOR (colorDelEstado (imagen), 0xfff04a5e) << c.nombre << ": the reason in red";

            prueba::paraVer (imagen, juce::String ("rechazo-") + c.nombre + (en ? "-en" : "-es"));
        }
    }

    EXPECT_EQ (servidor.peticiones ("/Eco-1.1.zip"), 0);
}

// A signed entry that does not give its package's sha256 and bytes shows its
// card, and its install fetches nothing; so for the new manager.
TEST_F (FirmadoEnLaVentana, UnaEntradaSinSumaNoSeInstala)
{
    Ventana v (fuentes());
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));
    ASSERT_EQ (v.tarjetas.size(), 2);

    auto* nuevo = v.tarjetas[1];
    EXPECT_EQ (nuevo->plugin.nombre, "Nuevo");
    EXPECT_TRUE (nuevo->isVisible()) << "shown";

    pulsar (v, nuevo->boton);
    EXPECT_EQ (v.estado, mensajes::sinSumaFirmada ("Nuevo"));
    EXPECT_EQ (v.estado, utf8 ("El cat\xc3\xa1logo firmado no da sha256 y bytes de Nuevo"));
    EXPECT_TRUE (v.estadoError);
    EXPECT_EQ (servidor.peticiones ("/Nuevo-1.0.zip"), 0);
    EXPECT_FALSE (s.vst3.getChildFile ("Nuevo.vst3").exists());

    ASSERT_TRUE (v.botonGestorNuevo.isVisible());
    pulsar (v, v.botonGestorNuevo);
    EXPECT_EQ (v.estado, mensajes::sinSumaFirmada ("Gestor.zip"));
    EXPECT_EQ (servidor.peticiones ("/Gestor.zip"), 0);
}
