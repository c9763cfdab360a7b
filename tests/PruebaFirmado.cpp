// A catalogue only the maker can write: signed with the maker's key (made and
// used here through the maker's own tool), with a serial this machine keeps
// and an expiry. Built into both programs: under wine the Windows build signs
// and verifies with its own libsodium.
#include "gestor/Comprobacion.h"
#include "gestor/CopiaCatalogo.h"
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
#include <functional>
#include <sodium.h>
#if ! JUCE_WINDOWS
#include <sys/stat.h>
#include <unistd.h>
#endif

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
   #if JUCE_WINDOWS
    EXPECT_EQ (nombres.joinIntoString (","), "catalogo.serie,otro") << "its own leftovers go, nothing else";
   #else
    // Besides its small lock's file (Windows: a named mutex).
    EXPECT_EQ (nombres.joinIntoString (","), "catalogo.serie,catalogo.serie.lock,otro") << "its own leftovers go, nothing else";
   #endif

    // Something there that is not a serial: no catalogue can be judged against it.
    for (auto* malo : { "", "abc", "-4", "12x", " 7", "7\n\n", "9223372036854775808", "99999999999999999999" })
    {
        prueba::escribir (archivo, malo);
        EXPECT_FALSE (gestor::serieVista (archivo).has_value()) << malo;
    }

    // Nineteen digits are a serial like any other, up to the largest.
    prueba::escribir (archivo, "9223372036854775807\n");
    EXPECT_EQ (gestor::serieVista (archivo), std::optional<juce::int64> (gestor::serieMaxima));
}

namespace
{
    juce::MemoryBlock leerDatos (const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m;
    }

    // serie as it is written in the document.
    juce::String catalogoJson (const juce::String& serie, const juce::String& caduca, const juce::String& notaEco = "Nuevo modo")
    {
        const auto suma = juce::String::repeatedString ("ab", 32);
        return R"({ "serie": )" + serie + R"(, "caduca": ")" + caduca + R"(",
          "gestor": { "version": "1.2", "sistemas": { "Windows": { "archivo": "Gestor.zip" } } },
          "plugins": [
            { "id": "eco", "nombre": "Eco", "novedades": [ { "version": "1.1", "es": ")" + notaEco + R"(", "en": "x" } ],
              "sistemas": { "Windows": { "version": "1.1", "archivo": "Eco-1.1.zip", "bundle": "Eco", "sha256": ")" + suma + R"(", "bytes": 100 } } },
            { "id": "nuevo", "nombre": "Nuevo",
              "sistemas": { "Windows": { "version": "1.0", "archivo": "Nuevo-1.0.zip", "bundle": "Nuevo" } } }
          ] })";
    }

    juce::String catalogoJson (int serie, const juce::String& caduca, const juce::String& notaEco = "Nuevo modo")
    {
        return catalogoJson (juce::String (serie), caduca, notaEco);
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

        // Signed with the same key without the tool, which refuses to sign a
        // catalogue every program would refuse.
        std::pair<juce::MemoryBlock, juce::MemoryBlock> firmadoSinRevisar (const juce::String& json) const
        {
            const auto semilla = leerDatos (secreto).toString().fromFirstOccurrenceOf (":", false, false).trim();
            unsigned char sem[crypto_sign_SEEDBYTES], pub[crypto_sign_PUBLICKEYBYTES], k[crypto_sign_SECRETKEYBYTES];

            for (size_t i = 0; i < sizeof (sem); ++i)
                sem[i] = (unsigned char) semilla.substring ((int) (2 * i), (int) (2 * i + 2)).getHexValue32();

            crypto_sign_seed_keypair (pub, k, sem);
            juce::MemoryBlock bytes (json.toRawUTF8(), json.getNumBytesAsUTF8()), firma (crypto_sign_BYTES);
            crypto_sign_detached (static_cast<unsigned char*> (firma.getData()), nullptr,
                                  static_cast<const unsigned char*> (bytes.getData()), bytes.getSize(), k);
            return { bytes, firma };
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

    // A damaged serial file is replaced by the installing account, never obeyed.
    prueba::escribir (plataforma::archivoSerieCatalogo(), "roto");
    EXPECT_TRUE (comprobar().catalogo.has_value());
    EXPECT_EQ (gestor::serieVista (plataforma::archivoSerieCatalogo()), std::optional<juce::int64> (5));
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

// Every serial a catalogue may carry is kept and read back as it was, check
// after check; one beyond the range is refused for what it is, and leaves the
// file as it was.
TEST_F (Firmados, CadaSerieSeGuardaYSeReleeIgual)
{
    struct Caso { const char* serie; juce::int64 guardada; Rechazo rechazo; };

    const Caso casos[] = {
        { "1", 1, Rechazo::ninguno },
        { "9007199254740992", 9007199254740992, Rechazo::ninguno },        // 2^53
        { "1000000000000000000", 1000000000000000000, Rechazo::ninguno },  // 10^18: nanoseconds
        { "9223372036854775807", gestor::serieMaxima, Rechazo::ninguno },  // 2^63 - 1
        { "9223372036854775808", gestor::serieMaxima, Rechazo::serieMala }, // 2^63
        { "18446744073709551617", gestor::serieMaxima, Rechazo::serieMala }, // 2^64 + 1: JUCE makes it 1
        { "-18446744073709551615", gestor::serieMaxima, Rechazo::serieMala }, // JUCE makes it 1 too
        { "00000000000000000000009223372036854775807", gestor::serieMaxima, Rechazo::ninguno },
        { "1e3", gestor::serieMaxima, Rechazo::serieMala },
        { "0", gestor::serieMaxima, Rechazo::serieMala },
    };

    for (const auto& c : casos)
    {
        const auto [bytes, firma] = firmadoSinRevisar (catalogoJson (c.serie, futuro));
        servir (bytes, firma);

        for (int vez = 0; vez < 2; ++vez)
        {
            const auto r = comprobar();
            EXPECT_EQ (r.rechazo, c.rechazo) << c.serie << " check " << vez;
            EXPECT_EQ (r.catalogo.has_value(), c.rechazo == Rechazo::ninguno) << c.serie;
            EXPECT_EQ (gestor::serieVista (plataforma::archivoSerieCatalogo()), std::optional<juce::int64> (c.guardada)) << c.serie;
        }
    }

    // In both languages, never as an older or unreachable catalogue.
    gestor::Comprobado mala;
    mala.rechazo = Rechazo::serieMala;
    ingles = true;
    EXPECT_EQ (textos::catalogoRechazado (mala), "The catalog's serial is not a whole number from 1 to 9223372036854775807.");
    ingles = false;
    EXPECT_EQ (textos::catalogoRechazado (mala),
               utf8 ("La serie del cat\xc3\xa1logo no es un n\xc3\xbamero entero de 1 a 9223372036854775807."));
}

// Written readable by every account whatever the umask, under a lock of its
// own: another instance's install never keeps a serial from being recorded.
TEST_F (Firmados, LaSerieSeGuardaParaTodosAunqueOtroInstale)
{
    const auto guardada = plataforma::archivoSerieCatalogo();
    const auto siete = firmado (catalogoJson (7, futuro), secreto);
    const auto cuatro = firmado (catalogoJson (4, futuro), secreto);

   #if ! JUCE_WINDOWS
    const auto mascara = ::umask (077);
   #endif
    {
        plataforma::CerrojoInstalacion otraInstalacion;
        ASSERT_TRUE (otraInstalacion.tomado());

        servir (siete.first, siete.second);
        EXPECT_TRUE (comprobar().catalogo.has_value());
        servir (cuatro.first, cuatro.second);
        EXPECT_EQ (comprobar().rechazo, Rechazo::anterior) << "7 was recorded while the install ran";
    }
   #if ! JUCE_WINDOWS
    ::umask (mascara);
   #endif

    EXPECT_EQ (gestor::serieVista (guardada), std::optional<juce::int64> (7));
    EXPECT_EQ (guardada.getParentDirectory().findChildFiles (juce::File::findFiles, false, "catalogo.serie.nuevo-*").size(), 0);

   #if ! JUCE_WINDOWS
    struct stat st {};
    ASSERT_EQ (::stat (guardada.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mode & 0777, 0644) << "readable by all, written by its owner alone";

    // One an older version wrote under a private umask is opened to all at the next check.
    ::chmod (guardada.getFullPathName().toRawUTF8(), 0600);
    servir (siete.first, siete.second);
    EXPECT_TRUE (comprobar().catalogo.has_value());
    ASSERT_EQ (::stat (guardada.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mode & 0777, 0644);
    EXPECT_EQ (gestor::serieVista (guardada), std::optional<juce::int64> (7));
    ASSERT_EQ (::stat (guardada.getParentDirectory().getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mode & 0777, 0755) << "its folder open to all, whatever the umask";
   #endif
}

#if ! JUCE_WINDOWS
// What is at the serial file's name and cannot be trusted (no serial in it, a
// link, a folder, a FIFO, a second name, a file others may change) is never
// obeyed: the installing account's check replaces it with what it accepts.
TEST_F (Firmados, UnaSerieDeLaQueNoSeFiaSeReemplaza)
{
    const auto guardada = plataforma::archivoSerieCatalogo();
    const auto carpeta = guardada.getParentDirectory();
    const auto otro = s.carpeta / "otro";
    const auto [bytes, firma] = firmado (catalogoJson (5, futuro), secreto);
    servir (bytes, firma);

    struct Caso { const char* que; std::function<void()> poner; };

    const Caso casos[] = {
        { "empty", [&] { prueba::escribir (guardada, ""); } },
        { "abc", [&] { prueba::escribir (guardada, "abc"); } },
        { "beyond the range", [&] { prueba::escribir (guardada, "9223372036854775808"); } },
        { "a folder", [&] { guardada.getChildFile ("dentro").createDirectory(); } },
        { "a link to a high serial", [&] { prueba::escribir (otro, "99"); otro.createSymbolicLink (guardada, true); } },
        { "a FIFO", [&] { ::mkfifo (guardada.getFullPathName().toRawUTF8(), 0644); } },
        { "a second name", [&] { prueba::escribir (otro, "99"); ::link (otro.getFullPathName().toRawUTF8(), guardada.getFullPathName().toRawUTF8()); } },
        { "writable by others", [&] { prueba::escribir (guardada, "99"); ::chmod (guardada.getFullPathName().toRawUTF8(), 0666); } },
    };

    for (const auto& c : casos)
    {
        carpeta.createDirectory();
        c.poner();
        EXPECT_EQ (gestor::leerSerie (guardada).estado, gestor::SerieGuardada::Estado::danada) << c.que;

        const auto r = comprobar();
        EXPECT_EQ (r.rechazo, Rechazo::ninguno) << c.que;
        EXPECT_EQ (gestor::serieVista (guardada), std::optional<juce::int64> (5)) << c.que;
        EXPECT_TRUE (guardada.existsAsFile() && ! guardada.isSymbolicLink()) << c.que;

        if (juce::String (c.que) == "a link to a high serial" || juce::String (c.que) == "a second name")
        {
            EXPECT_EQ (otro.loadFileAsString(), "99") << c.que << ": the other file untouched";
        }

        otro.deleteFile();
        guardada.deleteFile();
    }
}

// Seen from an account that is not the installing one (here: the serial's
// folder and file given to another account), a serial file that reads well is
// obeyed, and a damaged one is refused in its own words, naming it.
TEST_F (Firmados, OtraCuentaLeeLaSerieDelInstalador)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to give files to another account";

    const auto guardada = plataforma::archivoSerieCatalogo();
    const auto carpeta = guardada.getParentDirectory();
    const auto [bytes, firma] = firmado (catalogoJson (5, futuro), secreto);
    servir (bytes, firma);

    ASSERT_TRUE (gestor::guardarSerie (guardada, 7));
    constexpr uid_t nadie = 65534;
    ASSERT_EQ (::chown (carpeta.getFullPathName().toRawUTF8(), nadie, nadie), 0);
    ASSERT_EQ (::chown (guardada.getFullPathName().toRawUTF8(), nadie, nadie), 0);

    EXPECT_EQ (gestor::serieVista (guardada), std::optional<juce::int64> (7)) << "the installer's file is trusted";
    EXPECT_EQ (comprobar().rechazo, Rechazo::anterior);

    // Damaged by its owner: this account cannot replace it, and says so.
    prueba::escribir (guardada, "abc");
    const auto r = comprobar();
    EXPECT_EQ (r.rechazo, Rechazo::serieDanada);
    EXPECT_EQ (r.lugar, guardada.getFullPathName());

    ingles = true;
    EXPECT_EQ (textos::catalogoRechazado (r),
               "The serial of the last catalog seen is damaged or not the installer's (the installing account replaces it): "
                   + guardada.getFullPathName());
    ingles = false;

    // The same account's serial among others': recorded in this run all the same.
    prueba::escribir (guardada, "3");
    ASSERT_EQ (::chown (guardada.getFullPathName().toRawUTF8(), nadie, nadie), 0);
    EXPECT_TRUE (comprobar().catalogo.has_value());
    const auto cuatro = firmado (catalogoJson (4, futuro), secreto);
    servir (cuatro.first, cuatro.second);
    EXPECT_EQ (comprobar().rechazo, Rechazo::anterior) << "5 was taken in this run";
    EXPECT_EQ (gestor::serieVista (guardada), std::optional<juce::int64> (3)) << "not this account's to write";
}
#endif

#if ! JUCE_WINDOWS
// A catalogue or signature given as a file that never ends, or never answers,
// is refused at once for what it is, by the program and by the maker's tool.
TEST_F (Firmados, UnArchivoQueNoEsNormalNoSeLee)
{
    firmado (catalogoJson (3, futuro), secreto);
    const auto sig = archivo.getSiblingFile ("catalogo.json.sig");
    const auto fifo = s.carpeta / "tuberia";
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto guardado = leerDatos (archivo), firma = leerDatos (sig);

    struct Caso { const char* que; juce::File enlace, destino; bool conClave; };

    const Caso casos[] = {
        { "catalogue from /dev/zero", archivo, juce::File ("/dev/zero"), true },
        { "catalogue from /dev/zero, unsigned build", archivo, juce::File ("/dev/zero"), false },
        { "catalogue from a FIFO", archivo, fifo, true },
        { "signature from /dev/zero", sig, juce::File ("/dev/zero"), true },
        { "signature from a FIFO", sig, fifo, true },
        { "catalogue that is a folder", archivo, s.carpeta / "claves", true },
    };

    for (const auto& c : casos)
    {
        c.enlace.deleteFile();
        ASSERT_TRUE (c.destino.createSymbolicLink (c.enlace, true)) << c.que;

        const auto r = c.conClave ? comprobar (archivo.getFullPathName())
                                  : gestor::comprobarCatalogo (archivo.getFullPathName(), s.vst3, s.aax, {});
        EXPECT_EQ (r.rechazo, Rechazo::noEsArchivo) << c.que;
        EXPECT_EQ (r.lugar, c.enlace.getFullPathName()) << c.que;
        EXPECT_FALSE (r.catalogo.has_value()) << c.que;

        if (c.conClave)
        {
            const auto faltas = publicar::verificar (archivo, publica, juce::Time::getCurrentTime());
            EXPECT_EQ (faltas.joinIntoString ("\n"), c.enlace.getFullPathName() + ": not a regular file") << c.que;
        }

        c.enlace.deleteFile();
        archivo.replaceWithData (guardado.getData(), guardado.getSize());
        sig.replaceWithData (firma.getData(), firma.getSize());
    }

    ingles = true;
    gestor::Comprobado r;
    r.rechazo = Rechazo::noEsArchivo;
    r.lugar = "/dev/zero";
    EXPECT_EQ (textos::catalogoRechazado (r), "Not a regular catalog file within its limits: /dev/zero");
    ingles = false;

    // Read whole as before once it is a file again.
    EXPECT_TRUE (comprobar (archivo.getFullPathName()).catalogo.has_value());
}

// The maker's secret cannot be mistaken for the public key saved to a file,
// and the tool says which key it signed with.
TEST_F (Firmados, FirmarSoloConUnSecreto)
{
    prueba::escribir (archivo, catalogoJson (3, futuro));
    const auto archivoPublica = s.carpeta / "claves/publica.txt";
    prueba::escribir (archivoPublica, publica + "\n");
    ::chmod (archivoPublica.getFullPathName().toRawUTF8(), 0644);

    EXPECT_TRUE (leerDatos (secreto).toString().startsWith (publicar::prefijoSecreto));

    juce::String conQue;
    publicar::Faltas avisos;
    const auto faltas = publicar::firmar (archivo, archivoPublica, conQue, avisos);
    ASSERT_EQ (faltas.size(), 1);
    EXPECT_TRUE (faltas[0].contains ("a public key, not a secret")) << faltas[0];
    EXPECT_FALSE (archivo.getSiblingFile ("catalogo.json.sig").exists());

    // The older form, private as claves made it, is still a secret.
    const auto viejo = s.carpeta / "claves/viejo";
    const auto semilla = leerDatos (secreto).toString().fromFirstOccurrenceOf (":", false, false).trim();
    prueba::escribir (viejo, semilla + "\n");
    ::chmod (viejo.getFullPathName().toRawUTF8(), 0600);
    EXPECT_TRUE (publicar::firmar (archivo, viejo, conQue, avisos).isEmpty());
    EXPECT_EQ (conQue, publica) << "the public key it signed with";
    EXPECT_TRUE (avisos.isEmpty());

    // A secret of the new form that others may read: used, with a warning.
    ::chmod (secreto.getFullPathName().toRawUTF8(), 0644);
    EXPECT_TRUE (publicar::firmar (archivo, secreto, conQue, avisos).isEmpty());
    ASSERT_EQ (avisos.size(), 1);
    EXPECT_TRUE (avisos[0].contains ("readable by other accounts"));

    // On the command line: the key printed, a public key refused with status 1.
    juce::MemoryOutputStream salida, errores;
    EXPECT_EQ (publicar::ejecutar ({ "firmar", archivo.getFullPathName(), "--clave", viejo.getFullPathName() }, salida, errores), 0);
    EXPECT_EQ (salida.toString(), "signed with " + publica + "\n");
    EXPECT_EQ (publicar::ejecutar ({ "firmar", archivo.getFullPathName(), "--clave", archivoPublica.getFullPathName() }, salida, errores), 1);
}
#endif

// A server that fails says so, before any signature is looked at; a signed
// catalogue that gives its serial or expiry wrongly says which.
TEST_F (Firmados, CadaFalloDiceLoQueEs)
{
    const auto valido = firmado (catalogoJson (3, futuro), secreto);
    const auto sinCaduca = firmadoSinRevisar (R"({ "serie": 3, "plugins": [] })");
    const auto malCaduca = firmadoSinRevisar (R"({ "serie": 3, "caduca": "2099-01-01", "plugins": [] })");
    const auto sinSerie = firmadoSinRevisar (R"({ "caduca": "2099-01-01T00:00:00Z", "plugins": [] })");

    struct Caso { const char* que; std::function<void()> servir; Rechazo rechazo; int estado; const char* en; };

    const Caso casos[] = {
        { "500", [&] { servidor.poner ("/catalogo.json", Respuesta::texto ("<html>error</html>", 500)); }, Rechazo::servidor, 500,
          "The catalog's server failed (HTTP 500)." },
        { "404", [&] { servidor.poner ("/catalogo.json", Respuesta::texto ("<html>no</html>", 404)); }, Rechazo::servidor, 404,
          "The catalog's server failed (HTTP 404)." },
        { "503", [&] { servidor.poner ("/catalogo.json", Respuesta::texto ("{}", 503)); }, Rechazo::servidor, 503,
          "The catalog's server failed (HTTP 503)." },
        { "signature 503", [&] { servir (valido.first, valido.second); servidor.poner ("/catalogo.json.sig", Respuesta::texto ("x", 503)); },
          Rechazo::servidor, 503, "The catalog's server failed (HTTP 503)." },
        { "no expiry", [&] { servir (sinCaduca.first, sinCaduca.second); }, Rechazo::caducaMala, 0,
          "The catalog's expiry is missing or not in the form YYYY-MM-DDTHH:MM:SSZ." },
        { "a date without its time", [&] { servir (malCaduca.first, malCaduca.second); }, Rechazo::caducaMala, 0,
          "The catalog's expiry is missing or not in the form YYYY-MM-DDTHH:MM:SSZ." },
        { "no serial", [&] { servir (sinSerie.first, sinSerie.second); }, Rechazo::serieMala, 0,
          "The catalog's serial is not a whole number from 1 to 9223372036854775807." },
    };

    ingles = true;

    for (const auto& c : casos)
    {
        c.servir();
        const auto r = comprobar();
        EXPECT_EQ (r.rechazo, c.rechazo) << c.que;
        EXPECT_EQ (r.estadoHttp, c.estado) << c.que;
        EXPECT_EQ (textos::catalogoRechazado (r), c.en) << c.que;
    }

    ingles = false;
    gestor::Comprobado r;
    r.rechazo = Rechazo::servidor;
    r.estadoHttp = 500;
    EXPECT_EQ (textos::catalogoRechazado (r), utf8 ("El servidor del cat\xc3\xa1logo fall\xc3\xb3 (HTTP 500)."));
}

// A build with two keys (the second kept offline for the day the first is
// lost) takes a catalogue signed by either, and refuses a third.
TEST_F (Firmados, DosClavesCualquieraFirma)
{
    const auto tercero = s.carpeta / "claves/tercero";
    juce::String tercera;
    ASSERT_TRUE (publicar::claves (tercero, tercera).isEmpty());

    struct Caso { const char* que; juce::File secreto; juce::int64 serie; Rechazo rechazo; };

    const Caso casos[] = {
        { "the first key", secreto, 3, Rechazo::ninguno },
        { "the second key", otroSecreto, 4, Rechazo::ninguno },
        { "the first again", secreto, 5, Rechazo::ninguno },
        { "a third key", tercero, 6, Rechazo::sinFirma },
    };

    int vuelta = 0;

    for (const auto* lista : { ",", "; ", "\n" })
    {
        // Serials go on rising from one list to the next.
        const auto desde = 10 * vuelta++;

        for (const auto& c : casos)
        {
            const auto [bytes, firma] = firmado (catalogoJson ((int) c.serie + desde, futuro), c.secreto);
            servir (bytes, firma);
            const auto r = gestor::comprobarCatalogo (servidor.direccion ("/catalogo.json"), s.vst3, s.aax,
                                                      { publica + lista + otraPublica, plataforma::archivoSerieCatalogo() });
            EXPECT_EQ (r.rechazo, c.rechazo) << c.que;
        }
    }

    EXPECT_EQ (gestor::clavesDe (" a,b;;c\n").joinIntoString ("|"), "a|b|c");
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

// A second check of an unchanged catalogue costs the server no body: the
// catalogue and its signature kept from the last check stand in, checked
// again; a changed one, or a kept copy changed on disk, is fetched whole.
TEST_F (Firmados, UnCatalogoSinCambiosCuestaMenosDeUnKilobyte)
{
    struct Caso { const char* que; bool etiqueta; bool fecha; };

    const Caso casos[] = {
        { "by ETag", true, false },
        { "by Last-Modified", false, true },
        { "by both", true, true },
    };

    const auto relleno = juce::String::repeatedString ("modo ", 2000);
    int serie = 10;

    for (const auto& c : casos)
    {
        const auto poner = [&] (int n)
        {
            const auto [bytes, firma] = firmado (catalogoJson (n, futuro, relleno + juce::String (n)), secreto);

            for (auto [ruta, cuerpo] : { std::pair { "/catalogo.json", bytes }, std::pair { "/catalogo.json.sig", firma } })
            {
                auto r = Respuesta::datos (cuerpo);

                if (c.etiqueta)
                    r.etag = "\"" + juce::String (ruta).substring (1) + "-" + juce::String (n) + "\"";

                if (c.fecha)
                    r.cabeceras.set ("Last-Modified", "Fri, 0" + juce::String (n % 10) + " Jan 2027 10:00:00 GMT");

                servidor.poner (ruta, r);
            }

            return bytes.getSize();
        };

        const auto enviados = [&] { return servidor.enviados ("/catalogo.json") + servidor.enviados ("/catalogo.json.sig"); };
        const auto nota = [&] (const gestor::Comprobado& r) { return r.catalogo ? r.catalogo->plugins[0].novedades[0].es : juce::String(); };

        // First seen: whole.
        const auto tamano = poner (++serie);
        auto antes = enviados();
        auto r = comprobar();
        ASSERT_EQ (r.rechazo, Rechazo::ninguno) << c.que;
        EXPECT_GE (enviados() - antes, (juce::int64) tamano) << c.que;

        // Unchanged: 304s, the kept copy taken.
        antes = enviados();
        r = comprobar();
        EXPECT_EQ (r.rechazo, Rechazo::ninguno) << c.que;
        EXPECT_TRUE (nota (r).endsWith (juce::String (serie))) << c.que;
        EXPECT_LT (enviados() - antes, 1024) << c.que;
        EXPECT_TRUE (servidor.ultimaPeticion ("/catalogo.json").containsIgnoreCase (c.etiqueta ? "If-None-Match" : "If-Modified-Since")) << c.que;

        // Changed: whole, and its serial kept.
        const auto nuevo = poner (++serie);
        antes = enviados();
        r = comprobar();
        EXPECT_EQ (r.rechazo, Rechazo::ninguno) << c.que;
        EXPECT_TRUE (nota (r).endsWith (juce::String (serie))) << c.que;
        EXPECT_GE (enviados() - antes, (juce::int64) nuevo) << c.que;
        EXPECT_EQ (gestor::serieVista (plataforma::archivoSerieCatalogo()), std::optional<juce::int64> (serie)) << c.que;

        // The kept copy changed on disk is not offered: fetched whole again.
        const auto copia = gestor::archivoCopiaCatalogo (plataforma::archivoSerieCatalogo());
        auto guardado = leerDatos (copia);
        ASSERT_GT (guardado.getSize(), nuevo) << c.que;
        static_cast<char*> (guardado.getData())[guardado.getSize() - 100] ^= 0x20;
        ASSERT_TRUE (copia.replaceWithData (guardado.getData(), guardado.getSize())) << c.que;
        antes = enviados();
        r = comprobar();
        EXPECT_EQ (r.rechazo, Rechazo::ninguno) << c.que;
        EXPECT_GE (enviados() - antes, (juce::int64) nuevo) << c.que;
        EXPECT_FALSE (servidor.ultimaPeticion ("/catalogo.json").containsIgnoreCase ("If-")) << c.que;

        // And kept again whole, so the next check is cheap once more.
        antes = enviados();
        EXPECT_EQ (comprobar().rechazo, Rechazo::ninguno) << c.que;
        EXPECT_LT (enviados() - antes, 1024) << c.que;
    }
}
