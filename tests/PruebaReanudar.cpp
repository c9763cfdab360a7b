// Downloads that go on where a cut left them: the request for the rest, the
// clean start whenever the rest may not belong to what is held, the tries of
// a package within one install and across runs of the program.
#include "red/Descarga.h"
#include "red/Mensajes.h"
#include "red/Copia.h"
#include "install/Instalacion.h"
#include "install/Traida.h"
#include "gestor/Datos.h"
#include "plataforma/Plataforma.h"
#include "plataforma/ArchivosPropios.h"
#include "Ayudas.h"
#include "Ayudante.h"
#include "Paquetes.h"
#include "ServidorPrueba.h"
#include <gtest/gtest.h>

using namespace instalacion;
using prueba::Respuesta;

namespace
{
    constexpr size_t tamano = 300000;

    // Bytes that tell every offset apart; semilla gives another version.
    juce::MemoryBlock bytes (size_t n, int semilla = 0)
    {
        juce::MemoryBlock m (n);
        for (size_t i = 0; i < n; ++i)
            static_cast<char*> (m.getData())[i] = (char) ((i * 7 + 3 + (size_t) semilla * 13) ^ (i >> 8));
        return m;
    }

    juce::MemoryBlock leer (const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m;
    }

    Respuesta conRangos (const juce::MemoryBlock& cuerpo, const juce::String& etag, std::vector<juce::int64> cortes = {})
    {
        auto r = Respuesta::datos (cuerpo);
        r.rangos = true;
        r.etag = etag;
        r.cortes = std::move (cortes);
        return r;
    }

    struct Reanudaciones : public ::testing::Test
    {
        red::ResultadoDescarga bajar (const juce::String& ruta, juce::int64 esperados = 0)
        {
            return red::descargarReanudable (juce::URL (servidor.direccion (ruta)), parcial, {}, esperados);
        }

        prueba::Servidor servidor;
        prueba::CarpetaTemporal t;
        red::Parcial parcial = red::Parcial::en (t / "paquete.zip");
    };
}

// Wherever the connection drops, the next try asks for the rest under the
// validator the first answer gave, and every byte crosses the wire once.
TEST_F (Reanudaciones, UnCorteEnCualquierPuntoSigueDondeQuedo)
{
    const auto datos = bytes (tamano);
    const juce::int64 cortes[] = { 1, 4096, 65543, 150000, (juce::int64) tamano - 1 };
    int n = 0;

    for (const bool porFecha : { false, true })
    {
        for (const auto corte : cortes)
        {
            SCOPED_TRACE (juce::String (corte) + (porFecha ? " Last-Modified" : " ETag"));
            const auto ruta = "/p" + juce::String (++n) + ".zip";
            auto r = conRangos (datos, porFecha ? "" : "\"v1\"", { corte });
            const juce::String validador = porFecha ? "Tue, 15 Dec 2026 10:00:00 GMT" : "\"v1\"";

            if (porFecha)
                r.cabeceras.set ("Last-Modified", validador);

            servidor.poner (ruta, r);
            parcial.borrar();

            const auto primera = bajar (ruta);
            EXPECT_EQ (primera.resultado.getErrorMessage(), mensajes::descargaIncompleta (servidor.direccion (ruta)));
            EXPECT_TRUE (primera.deRed());
            EXPECT_EQ (parcial.datos.getSize(), corte) << "what arrived stays";

            const auto segunda = bajar (ruta);
            ASSERT_TRUE (segunda.resultado.wasOk()) << segunda.resultado.getErrorMessage();
            EXPECT_EQ (leer (parcial.datos), datos);
            EXPECT_EQ (servidor.enviados (ruta), (juce::int64) tamano);
            EXPECT_TRUE (servidor.ultimaPeticion (ruta).contains ("Range: bytes=" + juce::String (corte) + "-"));
            EXPECT_TRUE (servidor.ultimaPeticion (ruta).contains ("If-Range: " + validador));
        }
    }
}

// What is held is never joined to bytes of another version, nor to bytes
// from another offset: the download starts again from the first byte.
TEST_F (Reanudaciones, NuncaUnEmpalme)
{
    const auto viejo = bytes (tamano, 0);
    const auto nuevo = bytes (tamano, 1);
    const juce::int64 corte = 120000;

    struct Caso
    {
        const char* nombre;
        std::function<Respuesta()> despues;   // the resource at the second try
        juce::MemoryBlock esperado;
        juce::int64 enviados; // bytes sent over both tries; -1: see below
    };

    const Caso casos[] = {
        { "server without ranges", [&] { return Respuesta::datos (viejo); }, viejo, corte + (juce::int64) tamano },
        { "resource changed", [&] { return conRangos (nuevo, "\"v2\""); }, nuevo, corte + (juce::int64) tamano },
        { "changed, If-Range ignored",
          [&] {
              auto r = conRangos (nuevo, "\"v2\"");
              r.ignorarSiRango = true;
              return r;
          },
          nuevo, -1 },
        { "a range from elsewhere",
          [&] {
              auto r = conRangos (viejo, "\"v1\"");
              r.desfaseRango = 10;
              return r;
          },
          viejo, -1 },
        { "a weak validator", [&] { return conRangos (viejo, "W/\"v1\""); }, viejo, corte + (juce::int64) tamano },
        { "no validator at all", [&] { return Respuesta::datos (viejo); }, viejo, corte + (juce::int64) tamano },
    };

    int n = 0;

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.nombre);
        const auto ruta = "/c" + juce::String (++n) + ".zip";
        const bool debil = juce::String (c.nombre) == "a weak validator";
        const bool sinValidador = juce::String (c.nombre) == "no validator at all";
        servidor.poner (ruta, conRangos (viejo, debil ? "W/\"v1\"" : (sinValidador ? "" : "\"v1\""), { corte }));
        parcial.borrar();

        EXPECT_TRUE (bajar (ruta).deRed());
        ASSERT_EQ (parcial.datos.getSize(), corte);

        servidor.poner (ruta, c.despues());
        const auto r = bajar (ruta);
        ASSERT_TRUE (r.resultado.wasOk()) << r.resultado.getErrorMessage();
        EXPECT_EQ (leer (parcial.datos), c.esperado);

        if (c.enviados >= 0)
        {
            EXPECT_EQ (servidor.enviados (ruta), c.enviados);
            continue;
        }

        // A ranged answer that does not fit is dropped unread, and how much
        // of it the server got out first depends on when the client hung up:
        // what counts is that it was dropped and the whole came after it.
        EXPECT_EQ (servidor.peticiones (ruta), 3);
        EXPECT_GE (servidor.enviados (ruta), corte + (juce::int64) tamano);
        EXPECT_LE (servidor.enviados (ruta), corte + (juce::int64) (tamano - corte) + (juce::int64) tamano);
    }
}

// Bytes that already make the whole resource are not asked for again. A
// server that says the range is past its end never makes what is held the
// whole, whatever end it names: the download starts over from the first byte.
TEST_F (Reanudaciones, LoQueYaEstaEnteroNoSePide)
{
    const auto datos = bytes (tamano);
    servidor.poner ("/p.zip", conRangos (datos, "\"v1\""));

    ASSERT_TRUE (bajar ("/p.zip").resultado.wasOk());
    ASSERT_TRUE (bajar ("/p.zip", (juce::int64) tamano).resultado.wasOk());
    EXPECT_EQ (servidor.peticiones ("/p.zip"), 1) << "the catalogue's size says it is all there";

    ASSERT_TRUE (bajar ("/p.zip").resultado.wasOk());
    EXPECT_EQ (servidor.enviados ("/p.zip"), 2 * (juce::int64) tamano) << "416 without the catalogue's size: no proof";
    EXPECT_EQ (leer (parcial.datos), datos);

    // Held bytes longer than the resource now is: not a prefix of it.
    servidor.poner ("/p.zip", conRangos (bytes (1000), "\"v1\""));
    ASSERT_TRUE (bajar ("/p.zip").resultado.wasOk());
    EXPECT_EQ (leer (parcial.datos), bytes (1000));
}

// The checksum computed on the way covers the whole file, never only what one
// try brought: when a try only adds to what was held it gives none (the file
// is read for it then); a clean restart within one call gives the new whole's.
TEST_F (Reanudaciones, LaSumaDelCaminoEsLaDelArchivoEntero)
{
    const auto grande = bytes (3 * (size_t) copia::tamanoBloque + 12345, 2); // several writes
    const auto viejo = bytes (tamano, 0);
    const auto nuevo = bytes (tamano, 1);
    const juce::int64 corte = 120000;

    struct Caso
    {
        const char* nombre;
        std::function<void()> antes; // what the server and the held file are before the call
        bool conSuma;
        bool debeDarla; // a sum must come (else: none, or the right one)
    };

    int n = 0;
    juce::String ruta;

    const Caso casos[] = {
        { "whole in one go", [&] { servidor.poner (ruta, conRangos (grande, "\"g\"")); }, true, true },
        { "not asked", [&] { servidor.poner (ruta, conRangos (grande, "\"g\"")); }, false, false },
        { "the rest after a cut",
          [&] {
              servidor.poner (ruta, conRangos (viejo, "\"v1\"", { corte }));
              bajar (ruta);
              servidor.poner (ruta, conRangos (viejo, "\"v1\""));
          },
          true, false },
        { "a new version after a cut",
          [&] {
              servidor.poner (ruta, conRangos (viejo, "\"v1\"", { corte }));
              bajar (ruta);
              servidor.poner (ruta, conRangos (nuevo, "\"v2\""));
          },
          true, true },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        ruta = "/s" + juce::String (++n) + ".zip";
        parcial.borrar();
        caso.antes();

        const auto r = red::descargarReanudable (juce::URL (servidor.direccion (ruta)), parcial, {}, 0, {}, caso.conSuma);
        ASSERT_TRUE (r.resultado.wasOk()) << r.resultado.getErrorMessage();
        const auto delArchivo = plataforma::sha256 (parcial.datos);
        ASSERT_EQ (delArchivo.length(), 64);

        if (caso.debeDarla)
            EXPECT_EQ (r.sha256, delArchivo);
        else if (! caso.conSuma)
            EXPECT_EQ (r.sha256, "");
        else
            EXPECT_TRUE (r.sha256.isEmpty() || r.sha256 == delArchivo) << r.sha256;
    }
}

// A 416 that names what is held as the whole, while the catalogue's size (or
// none) says otherwise: never a short file taken for the package.
TEST_F (Reanudaciones, UnCuatroDieciseisCortoEmpiezaDeNuevo)
{
    const auto datos = bytes (tamano);
    const juce::int64 corte = 100000;
    int n = 0;

    for (const juce::int64 esperados : { (juce::int64) tamano, (juce::int64) 0 })
    {
        SCOPED_TRACE (esperados);
        const auto ruta = "/c" + juce::String (++n) + ".zip";
        servidor.poner (ruta, conRangos (datos, "\"v1\"", { corte }));
        parcial.borrar();
        ASSERT_TRUE (bajar (ruta, esperados).deRed());
        ASSERT_EQ (parcial.datos.getSize(), corte);

        auto mentira = conRangos (datos, "\"v1\"");
        mentira.finEnElRango = true;
        servidor.poner (ruta, mentira);
        const auto r = bajar (ruta, esperados);
        ASSERT_TRUE (r.resultado.wasOk()) << r.resultado.getErrorMessage();
        EXPECT_EQ (leer (parcial.datos), datos);
        EXPECT_EQ (servidor.peticiones (ruta), 3) << "the cut one, the refused range, the whole";
        EXPECT_EQ (servidor.enviados (ruta), corte + (juce::int64) tamano);
    }
}

// A server that drips under the speed floor ends as a slow connection, in its
// own words, a failure of the network's: the next try goes on from what arrived.
TEST_F (Reanudaciones, UnaConexionLentaTerminaYLaSiguienteSigue)
{
    const auto datos = bytes (tamano);
    auto lenta = conRangos (datos, "\"v1\"");
    lenta.goteo = 20; // about 400 bytes a second, far under the floor below
    servidor.poner ("/p.zip", lenta);

    red::Limites limites;
    limites.pisoBytesPorSegundo = 4096;
    limites.ventanaPisoMs = 500;

    const auto direccion = servidor.direccion ("/p.zip");
    const auto primera = red::descargarReanudable (juce::URL (direccion), parcial, {}, 0, limites);
    EXPECT_EQ (primera.resultado.getErrorMessage(), mensajes::conexionLenta (direccion));
    EXPECT_EQ (primera.fallo, red::Fallo::lenta);
    EXPECT_TRUE (primera.deRed());
    const auto tenia = parcial.datos.getSize();
    ASSERT_GT (tenia, 0) << "what arrived stays";

    servidor.poner ("/p.zip", conRangos (datos, "\"v1\""));
    const auto segunda = red::descargarReanudable (juce::URL (direccion), parcial, {}, 0, limites);
    ASSERT_TRUE (segunda.resultado.wasOk()) << segunda.resultado.getErrorMessage();
    EXPECT_EQ (leer (parcial.datos), datos);
    EXPECT_TRUE (servidor.ultimaPeticion ("/p.zip").contains ("Range: bytes=" + juce::String (tenia) + "-"));
}

// A held file the catalogue says is longer than the package is no part of it;
// neither is one held for another address.
TEST_F (Reanudaciones, LoRetenidoDeOtraCosaSeDescarta)
{
    const auto datos = bytes (tamano);
    servidor.poner ("/a.zip", conRangos (datos, "\"v1\"", { 5000 }));
    servidor.poner ("/b.zip", conRangos (datos, "\"v1\""));

    EXPECT_TRUE (bajar ("/a.zip").deRed());
    ASSERT_TRUE (bajar ("/b.zip").resultado.wasOk());
    EXPECT_FALSE (servidor.ultimaPeticion ("/b.zip").contains ("Range:"));
    EXPECT_EQ (leer (parcial.datos), datos);

    prueba::escribir (parcial.datos, juce::String::repeatedString ("x", 2000));
    ASSERT_TRUE (bajar ("/b.zip", 1000).resultado.wasOk());
    EXPECT_FALSE (servidor.ultimaPeticion ("/b.zip").contains ("Range:"));
    EXPECT_EQ (leer (parcial.datos), datos);
}

namespace
{
    // A package fetched the way the install job fetches it, in a sandbox
    // whose user folder keeps the downloads.
    struct Traidas : public ::testing::Test
    {
        Traidas() { preparar (tamano); }

        // The package, stored, not deflated: about this many bytes, so that
        // cuts land well inside it.
        void preparar (size_t bytesPaquete)
        {
            const auto zip = s.carpeta / "paquete.zip";
            // The test's name inside: tests that share a data folder (Windows'
            // local application data) never share a package.
            const auto* caso = ::testing::UnitTest::GetInstance()->current_test_info();
            const prueba::Entradas propias { { "Eco/relleno.bin", juce::String::repeatedString ("relleno ", (int) bytesPaquete / 8) },
                                             { "Eco/prueba.txt", juce::String (caso->test_suite_name()) + "." + caso->name() } };
            prueba::crearZip (zip, prueba::juntar (prueba::entradasBundle ("Eco/Eco.vst3", "1.1"), propias), 0);
            paquete = leer (zip);
            suma = plataforma::sha256 (zip);
        }

        Encargo encargo() const
        {
            return { servidor.direccion ("/"), "Eco-1.1.zip", suma, (juce::int64) paquete.getSize(), "Eco (1/1)" };
        }

        Traido traer (red::Control control = {})
        {
            if (! control.pausa)
                control.pausa = [this] (int ms) { pausas.add (ms); return true; };

            control.etapa = [this] (const red::Control::Etapa& e) { etapas.add (e.nombre + " " + juce::String (e.reintento) + "/" + juce::String (e.reintentos)); };
            return traerPaquete (encargo(), s.carpeta / "trabajo", control);
        }

        juce::File guardado() const { return plataforma::carpetaDescargas().getChildFile (suma + ".zip"); }

        // The kept download of this package, or its validator, is there.
        bool algoGuardado() const { return guardado().exists() || red::Parcial::en (guardado()).validador.exists(); }

        prueba::Sandbox s;
        prueba::Servidor servidor;
        juce::MemoryBlock paquete;
        juce::String suma;
        juce::Array<int> pausas;
        juce::StringArray etapas;
    };
}

// Cut three times, a package arrives on the fourth try, after pauses of
// 1, 4 and 16 s, each try named, and the progress bar never goes back.
TEST_F (Traidas, TresCortesTresReintentos)
{
    const auto n = (juce::int64) paquete.getSize();
    servidor.poner ("/Eco-1.1.zip", conRangos (paquete, "\"e\"", { n / 4, n / 2, 3 * n / 4 }));

    juce::int64 ultimo = 0;
    bool atras = false;
    red::Control control;
    control.avance = [&] (juce::int64 hechos, juce::int64) { atras |= hechos < ultimo; ultimo = hechos; };

    const auto t = traer (control);
    ASSERT_TRUE (t.resultado.wasOk()) << t.resultado.getErrorMessage();
    EXPECT_EQ (t.archivo, guardado());
    EXPECT_EQ (leer (t.archivo), paquete);
    EXPECT_EQ (pausas, juce::Array<int> ({ 1000, 4000, 16000 }));
    EXPECT_EQ (etapas.joinIntoString ("|"), "Eco (1/1) 0/3|Eco (1/1) 1/3|Eco (1/1) 2/3|Eco (1/1) 3/3");
    EXPECT_EQ (servidor.enviados ("/Eco-1.1.zip"), n);
    EXPECT_FALSE (atras);
    EXPECT_EQ (ultimo, n);

    t.soltar();
    EXPECT_FALSE (algoGuardado()) << "neither the package nor its validator";
}

// Only the network's failures are tried again; a fourth cut ends the job,
// and what arrived waits for the next install, which fetches only the rest.
TEST_F (Traidas, QueSeReintentaYQueNo)
{
    const auto n = (juce::int64) paquete.getSize();

    struct Caso
    {
        const char* nombre;
        Respuesta respuesta;
        int pausas;
    };

    auto noEsta = Respuesta::texto ("no", 404);
    auto caido = Respuesta::texto ("caido", 503);
    auto otro = conRangos (bytes ((size_t) n, 3), "\"e\"");

    const Caso casos[] = { { "404", noEsta, 0 }, { "503", caido, 3 }, { "other bytes", otro, 0 } };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.nombre);
        pausas.clear();
        servidor.poner ("/Eco-1.1.zip", c.respuesta);
        EXPECT_TRUE (traer().resultado.failed());
        EXPECT_EQ (pausas.size(), c.pausas);
        EXPECT_FALSE (guardado().exists()) << "nothing worth keeping";
    }

    pausas.clear();
    servidor.poner ("/Eco-1.1.zip", conRangos (paquete, "\"e\"", { n / 5, 2 * n / 5, 3 * n / 5, 4 * n / 5 }));
    const auto enviadosAntes = servidor.enviados ("/Eco-1.1.zip");
    EXPECT_EQ (traer().resultado.getErrorMessage(), mensajes::descargaIncompleta (servidor.direccion ("/Eco-1.1.zip")));
    EXPECT_EQ (pausas.size(), 3);
    EXPECT_EQ (guardado().getSize(), 4 * n / 5);

    ASSERT_TRUE (traer().resultado.wasOk());
    EXPECT_EQ (leer (guardado()), paquete);
    EXPECT_EQ (servidor.enviados ("/Eco-1.1.zip") - enviadosAntes, n);

    // A stop asked for during a pause ends the tries.
    guardado().deleteFile();
    servidor.poner ("/Eco-1.1.zip", caido);
    const auto peticionesAntes = servidor.peticiones ("/Eco-1.1.zip");
    red::Control alto;
    alto.pausa = [] (int) { return false; };
    EXPECT_TRUE (traer (alto).resultado.failed());
    EXPECT_EQ (servidor.peticiones ("/Eco-1.1.zip") - peticionesAntes, 1);
}

// A server that sends other bytes on resume under the same validator: the
// whole fails its checksum, is refused before anything unpacks it, and goes.
TEST_F (Traidas, UnaSumaQueNoCoincideTrasSeguirSeRechaza)
{
    const auto n = (juce::int64) paquete.getSize();
    servidor.poner ("/Eco-1.1.zip", conRangos (paquete, "\"e\"", { n / 2 }));

    red::Control control;
    control.pausa = [&] (int) {
        servidor.poner ("/Eco-1.1.zip", conRangos (bytes ((size_t) n, 5), "\"e\""));
        return true;
    };

    const auto t = traer (control);
    EXPECT_EQ (t.resultado.getErrorMessage(), mensajes::sumaDistinta ("Eco-1.1.zip"));
    EXPECT_FALSE (algoGuardado());
}

// Without a checksum nothing is kept across runs: the bytes go to the job's
// own folder. A local package is read where it lies.
TEST_F (Traidas, SinSumaNadaSeGuardaYLoLocalNoSeCopia)
{
    servidor.poner ("/Eco-1.1.zip", conRangos (paquete, "\"e\""));
    auto sinSuma = encargo();
    sinSuma.sha256 = {};
    (s.carpeta / "trabajo").createDirectory();
    const auto t = traerPaquete (sinSuma, s.carpeta / "trabajo", {});
    ASSERT_TRUE (t.resultado.wasOk());
    EXPECT_EQ (t.archivo, s.carpeta / "trabajo/Eco-1.1.zip");
    EXPECT_FALSE (algoGuardado());

    auto local = encargo();
    local.origen = (s.carpeta / "trabajo").getFullPathName();
    local.sha256 = suma;
    const auto l = traerPaquete (local, s.carpeta / "otro", {});
    ASSERT_TRUE (l.resultado.wasOk()) << l.resultado.getErrorMessage();
    EXPECT_EQ (l.archivo, s.carpeta / "trabajo/Eco-1.1.zip");
    EXPECT_FALSE (l.descargado);
    EXPECT_FALSE ((s.carpeta / "otro").exists());
    l.soltar();
    EXPECT_TRUE (l.archivo.existsAsFile()) << "the catalogue's own file stays";
}

// Kept downloads a month old go; the user's own files there stay. Those an
// earlier version kept in the user's own data go whatever their age.
TEST_F (Traidas, LasDescargasViejasSeBorran)
{
    const auto carpeta = plataforma::carpetaDescargas();
    const auto anterior = gestor::carpetaDatosLocales().getChildFile ("descargas");
    const auto vieja = carpeta.getChildFile (juce::String::repeatedString ("ab", 32) + ".zip");
    const auto reciente = guardado();
    const auto ajena = carpeta.getChildFile ("notas.zip");
    const auto deAntes = anterior.getChildFile (suma + ".zip");
    const auto validadorDeAntes = red::Parcial::en (deAntes).validador;
    const auto ajenaDeAntes = anterior.getChildFile ("notas.zip");

    for (const auto& f : { vieja, reciente, ajena, deAntes, validadorDeAntes, ajenaDeAntes })
    {
        prueba::escribir (f, "x");
        f.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (f == vieja || f == ajena ? 40 : 2));
    }

    borrarDescargasViejas();
    EXPECT_FALSE (vieja.exists());
    EXPECT_TRUE (reciente.exists());
    EXPECT_TRUE (ajena.exists());
    EXPECT_FALSE (deAntes.exists());
    EXPECT_FALSE (validadorDeAntes.exists());
    EXPECT_TRUE (ajenaDeAntes.exists());

    // Windows keeps the user's data in the real local application data: leave none.
    ajenaDeAntes.deleteFile();
}

// The program killed in the middle of a download: the next install fetches
// only what had not arrived, and installs the right bytes.
TEST_F (Traidas, TrasUnaMuerteSoloSeTraeElResto)
{
    // Without a size to go by, the download reads in pieces of a megabyte:
    // the server stops right after the first one, which reaches the disk.
    preparar (3 * (size_t) copia::tamanoBloque);
    const auto n = (juce::int64) paquete.getSize();
    const auto mitad = (juce::int64) copia::tamanoBloque;
    auto r = conRangos (paquete, "\"e\"");
    r.pausas = { (size_t) mitad };
    servidor.poner ("/Eco-1.1.zip", r);

    prueba::ayudante::Proceso hijo;
    ASSERT_TRUE (prueba::ayudante::lanzar (hijo, { "instalar", servidor.direccion ("/"), "Eco-1.1.zip", "eco", s.vst3.getFullPathName(),
                                                   s.aax.getFullPathName(), suma }));
    ASSERT_TRUE (prueba::esperar ([&] { return guardado().getSize() == mitad; }, 60000)) << guardado().getSize();
    hijo.hijo.kill();
    hijo.hijo.waitForProcessToFinish (60000);
    hijo.salida.deleteFile();

    gestor::Plugin p;
    p.id = "eco";
    p.nombre = "Eco";
    p.archivo = "Eco-1.1.zip";
    p.bundle = "Eco";
    p.sha256 = suma;
    p.bytes = n;
    juce::Array<gestor::Plugin> lista;
    lista.add (p);

    const auto trabajo = s.carpeta / "tmp/trabajo";
    const auto hecho = instalarPlugins (lista, servidor.direccion ("/"), trabajo, { s.vst3, s.aax }, {});
    ASSERT_TRUE (hecho.resultado.wasOk()) << hecho.resultado.getErrorMessage();
    EXPECT_EQ (servidor.enviados ("/Eco-1.1.zip"), n);
    EXPECT_EQ (servidor.peticiones ("/Eco-1.1.zip"), 2);
    EXPECT_TRUE (servidor.ultimaPeticion ("/Eco-1.1.zip").contains ("Range: bytes=" + juce::String (mitad) + "-"));
    EXPECT_TRUE (s.vst3.getChildFile ("Eco.vst3/Contents/Resources/moduleinfo.json").loadFileAsString().contains ("1.1"));
    EXPECT_FALSE (guardado().exists()) << "installed, the download is of no more use";
}

#if JUCE_LINUX
 #include <sys/stat.h>
 #include <unistd.h>
#elif JUCE_WINDOWS
 #include "plataforma/Windows.h"
#endif

namespace
{
    // What another hand may plant at a name; false when it cannot be made here.
   #if JUCE_LINUX
    bool plantarEnlace (const juce::File& en, const juce::File& a)
    {
        return ::symlink (a.getFullPathName().toRawUTF8(), en.getFullPathName().toRawUTF8()) == 0;
    }

    bool plantarOtroNombre (const juce::File& en, const juce::File& a)
    {
        return ::link (a.getFullPathName().toRawUTF8(), en.getFullPathName().toRawUTF8()) == 0;
    }

    bool plantarTuberia (const juce::File& en, const juce::File&)
    {
        return ::mkfifo (en.getFullPathName().toRawUTF8(), 0666) == 0;
    }
   #else
    bool plantarEnlace (const juce::File& en, const juce::File& a)
    {
        return CreateSymbolicLinkW (en.getFullPathName().toWideCharPointer(), a.getFullPathName().toWideCharPointer(),
                                    SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)
               != 0;
    }

    bool plantarOtroNombre (const juce::File& en, const juce::File& a)
    {
        return CreateHardLinkW (en.getFullPathName().toWideCharPointer(), a.getFullPathName().toWideCharPointer(), nullptr) != 0;
    }

    bool plantarTuberia (const juce::File&, const juce::File&)
    {
        return false; // Windows pipes live in a namespace of their own
    }
   #endif
}

// Whatever is planted at a kept download's names (a link to a file of the
// system's, a second name of one, a pipe), with a validator that matches,
// is never written through nor waited on: it goes, and the package comes
// whole into a file of its own.
TEST_F (Traidas, LoPlantadoEnLosNombresGuardadosNoSeSigue)
{
    servidor.poner ("/Eco-1.1.zip", conRangos (paquete, "\"e\""));
    const auto victima = s.carpeta / "victima.txt";
    const auto validador = red::Parcial::en (guardado()).validador;
    const auto validadorNuevo = validador.getSiblingFile (validador.getFileName() + ".nuevo");

    struct Caso
    {
        const char* que;
        juce::File donde;
        bool (*plantar) (const juce::File& en, const juce::File& a);
    };

    const Caso casos[] = {
        { "a link as the package", guardado(), plantarEnlace },
        { "a second name as the package", guardado(), plantarOtroNombre },
        { "a pipe as the package", guardado(), plantarTuberia },
        { "a link as the validator", validador, plantarEnlace },
        { "a second name as the validator", validador, plantarOtroNombre },
        { "a link as the validator's next copy", validadorNuevo, plantarEnlace },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        prueba::escribir (victima, "intacto");
        ASSERT_TRUE (plataforma::prepararCarpetaPropia (plataforma::carpetaDescargas()));

        // A validator of this very address: what was there would be gone on from.
        if (c.donde != validador)
            prueba::escribir (validador, servidor.direccion ("/Eco-1.1.zip") + "\n\"e\"\n");

        if (! c.plantar (c.donde, victima))
        {
            std::printf ("skipped: %s cannot be made here\n", c.que);
            red::Parcial::en (guardado()).borrar();
            continue;
        }

        const auto t = traer();
        ASSERT_TRUE (t.resultado.wasOk()) << t.resultado.getErrorMessage();
        EXPECT_EQ (t.archivo, guardado());
        EXPECT_EQ (leer (t.archivo), paquete);
        EXPECT_EQ (victima.loadFileAsString(), "intacto");
        EXPECT_FALSE (servidor.ultimaPeticion ("/Eco-1.1.zip").contains ("Range:"));

        t.soltar();
        validadorNuevo.deleteFile();
    }
}

#if JUCE_LINUX
// A folder of kept downloads that another account could steer is not used:
// the package comes into the job's own folder, and nothing reaches the other.
// One of ours that others could write is narrowed, then used.
TEST_F (Traidas, UnaCarpetaDeDescargasQueOtroPuedeCambiarNoSeUsa)
{
    servidor.poner ("/Eco-1.1.zip", conRangos (paquete, "\"e\""));
    const auto carpeta = plataforma::carpetaDescargas();
    const auto otra = s.carpeta / "otra";
    const auto ruta = [] (const juce::File& f) { return f.getFullPathName().toRawUTF8(); };
    const bool root = ::geteuid() == 0;

    struct Caso
    {
        const char* que;
        std::function<bool()> preparar; // false: cannot be made here
        bool seUsa;
    };

    const Caso casos[] = {
        { "a link to another folder", [&] { return otra.createDirectory().wasOk() && ::symlink (ruta (otra), ruta (carpeta)) == 0; }, false },
        { "another account's folder", [&] { return root && carpeta.createDirectory().wasOk() && ::chown (ruta (carpeta), 65534, 65534) == 0; }, false },
        { "ours, but everyone's to write", [&] { return carpeta.createDirectory().wasOk() && ::chmod (ruta (carpeta), 0777) == 0; }, true },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        carpeta.getParentDirectory().createDirectory();
        (s.carpeta / "trabajo").createDirectory();

        if (! c.preparar())
        {
            std::printf ("skipped: %s cannot be made here\n", c.que);
            continue;
        }

        const auto t = traer();
        ASSERT_TRUE (t.resultado.wasOk()) << t.resultado.getErrorMessage();
        EXPECT_EQ (t.archivo, c.seUsa ? guardado() : s.carpeta / "trabajo/Eco-1.1.zip");
        EXPECT_EQ (leer (t.archivo), paquete);
        EXPECT_TRUE (otra.findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty());

        struct stat st
        {
        };

        if (c.seUsa)
        {
            EXPECT_TRUE (::lstat (ruta (carpeta), &st) == 0 && (st.st_mode & 077) == 0) << "narrowed";
        }

        t.soltar();
        carpeta.deleteFile();
        carpeta.deleteRecursively();
    }
}
#endif
