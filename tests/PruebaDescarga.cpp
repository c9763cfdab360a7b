/*
 * Runs downloads against a local HTTP server and checks what reaches the disk, which message and
 * cause a failure carries, and how byte ceilings, redirects, cancellation and time limits end a
 * transfer. Tests on the shared fixture register answers by path, then call descargar with the
 * server's address and one target file. Calls within a test reuse that target, so what an earlier
 * call left there is part of the next one's starting state. Redirect rules and the default
 * deadlines are also checked as plain functions, with no server.
 */
#include "red/Descarga.h"
#include "red/Red.h"
#include "red/Mensajes.h"
#include "Ayudas.h"
#include "ServidorPrueba.h"
#include <gtest/gtest.h>

using prueba::Respuesta;

namespace
{
    // The pattern starts 3, 10, 17 and, as 7 is odd, goes through all 256 byte values before it
    // repeats. A lost or swapped piece therefore shows up in a comparison, unless it is displaced
    // by a multiple of 256 bytes.
    juce::MemoryBlock bytesDePrueba (size_t n)
    {
        juce::MemoryBlock m (n);
        for (size_t i = 0; i < n; ++i)
            static_cast<char*> (m.getData())[i] = (char) (i * 7 + 3);
        return m;
    }

    // GoogleTest builds a new fixture for each test, so no path or file carries over. destino is
    // initialised from t and must stay declared after it.
    struct Descargas : public ::testing::Test
    {
        prueba::Servidor servidor;
        prueba::CarpetaTemporal t;
        juce::File destino { t / "destino.bin" };
    };
}

TEST_F (Descargas, CopiaElCuerpoEntero)
{
    const auto datos = bytesDePrueba (300000);
    servidor.poner ("/ok", Respuesta::datos (datos));

    const auto r = descargar (juce::URL (servidor.direccion ("/ok")), destino, {});
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

    juce::MemoryBlock leido;
    destino.loadFileAsData (leido);
    EXPECT_EQ (leido, datos);
}

TEST_F (Descargas, FallosConSusMensajesYSusCausas)
{
    using Causa = red::Motivo::Causa;

    servidor.poner ("/vacio", Respuesta::texto (""));
    auto cortado = Respuesta::datos (bytesDePrueba (5000));
    // Announces 100000 bytes but holds 5000, so the body ends early and the download must count as
    // incomplete rather than as a short success.
    cortado.longitudAnunciada = 100000;
    servidor.poner ("/cortado", cortado);

    // Gives the target known content, so that the checks below can tell a failure that never
    // opened it from one that truncated it.
    prueba::escribir (destino, "previo");

    const auto dir404 = servidor.direccion ("/falta");
    auto r = descargar (juce::URL (dir404), destino, {});
    EXPECT_EQ (r.getErrorMessage(), "HTTP 404: " + dir404);
    EXPECT_EQ (r.causa(), Causa::sinPaquete);
    EXPECT_EQ (r.motivo().direccion, dir404);
    EXPECT_EQ (r.motivo().estadoHttp, 404);
    EXPECT_EQ (destino.loadFileAsString(), "previo") << "an HTTP failure leaves the target alone";

    const auto dirVacio = servidor.direccion ("/vacio");
    r = descargar (juce::URL (dirVacio), destino, {});
    // The literal is split after \xad because a hex escape takes every hex digit that follows, and
    // the "a" of the word would be read as part of it.
    EXPECT_EQ (r.getErrorMessage(), juce::String (juce::CharPointer_UTF8 ("Descarga vac\xc3\xad" "a: ")) + dirVacio);
    // Unlike the 404, an empty answer is noticed after the target was opened: "previo" is gone and
    // a file of 0 bytes remains.
    EXPECT_TRUE (destino.existsAsFile());
    EXPECT_EQ (destino.getSize(), 0);
    EXPECT_EQ (r.causa(), Causa::descargaVacia);

    const auto dirCortado = servidor.direccion ("/cortado");
    r = descargar (juce::URL (dirCortado), destino, {});
    EXPECT_EQ (r.getErrorMessage(), "Descarga incompleta: " + dirCortado);
    EXPECT_EQ (r.causa(), Causa::sinConexion);

    // A port nobody listens on: no HTTP exchange at all.
    juce::StreamingSocket cerrado;
    // Port 0 lets the system pick a free port. Its number has to be read before close, and after
    // that a connection to it finds no listener.
    cerrado.createListener (0, "127.0.0.1");
    const auto dirCerrada = "http://127.0.0.1:" + juce::String (cerrado.getBoundPort()) + "/x";
    cerrado.close();
    r = descargar (juce::URL (dirCerrada), destino, {});
    EXPECT_EQ (r.getErrorMessage(), "HTTP 0: " + dirCerrada);
    EXPECT_EQ (r.causa(), Causa::sinConexion) << "no answer is a server out of reach, not an HTTP status";
    EXPECT_EQ (r.motivo().direccion, dirCerrada);

    servidor.poner ("/ok", Respuesta::texto ("hola"));
    // The parent folders do not exist and descargar does not create them, so a good answer from
    // the server still ends in a write error that names the file.
    const auto sinCarpeta = t / "no/existe/archivo";
    r = descargar (juce::URL (servidor.direccion ("/ok")), sinCarpeta, {});
    EXPECT_EQ (r.getErrorMessage(), "No se puede escribir " + sinCarpeta.getFullPathName());
    EXPECT_EQ (r.causa(), Causa::noSePuedeEscribir);
    EXPECT_EQ (r.motivo().archivo, sinCarpeta);
}

// A download with a byte ceiling: a server that announces more is refused
// before a byte is written; one that sends more (an endless body) is cut at
// the ceiling, and no more than the ceiling is left on disk.
TEST_F (Descargas, UnTopeDeBytes)
{
    constexpr juce::int64 tope = 1 << 20;
    red::Limites limites;
    limites.bytesMaximos = tope;

    auto sinFin = Respuesta::datos (bytesDePrueba (100000));
    sinFin.sinFin = true;
    servidor.poner ("/sinfin", sinFin);
    // One byte over the ceiling, 1048577 against 1048576, is enough to be refused from the
    // announced length. The next answer, of exactly the ceiling, must pass: the limit is
    // inclusive.
    servidor.poner ("/anunciada", Respuesta::datos (bytesDePrueba ((size_t) tope + 1)));
    servidor.poner ("/justa", Respuesta::datos (bytesDePrueba ((size_t) tope)));
    auto sinLongitud = Respuesta::datos (bytesDePrueba ((size_t) tope + 5000));
    // With no announced length the excess can only be found by counting bytes as they arrive,
    // which is a different path from the refusal above.
    sinLongitud.sinLongitud = true;
    servidor.poner ("/sinlongitud", sinLongitud);

    prueba::escribir (destino, "previo");
    const auto anunciada = servidor.direccion ("/anunciada");
    auto r = descargar (juce::URL (anunciada), destino, {}, 0, limites);
    EXPECT_EQ (r.getErrorMessage(), "Descarga demasiado grande: " + anunciada);
    EXPECT_EQ (destino.loadFileAsString(), "previo") << "refused before a byte was written";

    for (auto* ruta : { "/sinfin", "/sinlongitud" })
    {
        const auto direccion = servidor.direccion (ruta);
        r = descargar (juce::URL (direccion), destino, {}, 0, limites);
        EXPECT_EQ (r.getErrorMessage(), "Descarga demasiado grande: " + direccion);
        EXPECT_LE (destino.getSize(), tope) << ruta;
    }

    r = descargar (juce::URL (servidor.direccion ("/justa")), destino, {}, 0, limites);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (destino.getSize(), tope);
}

TEST_F (Descargas, LaDireccionDelMensajeNoLlevaParametros)
{
    // The server is asked with ?k=v, but the message shows the address without its query, so
    // parameters do not end up in the text shown for an error.
    const auto r = descargar (juce::URL (servidor.direccion ("/falta")).withParameter ("k", "v"), destino, {});
    EXPECT_EQ (r.getErrorMessage(), "HTTP 404: " + servidor.direccion ("/falta"));
}

TEST_F (Descargas, SigueRedireccionesDentroDeLaWeb)
{
    servidor.poner ("/final", Respuesta::texto ("contenido"));
    // The chain mixes a relative Location with an absolute one, and two different redirect
    // statuses, to show that both forms are resolved and followed.
    servidor.poner ("/r1", Respuesta::redireccion ("/r2", 301));
    servidor.poner ("/r2", Respuesta::redireccion (servidor.direccion ("/final"), 307));

    const auto r = descargar (juce::URL (servidor.direccion ("/r1")), destino, {});
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (destino.loadFileAsString(), "contenido");

    // More than five in a row: the sixth answer stands as it is.
    for (int i = 0; i < 7; ++i)
        servidor.poner ("/bucle" + juce::String (i), Respuesta::redireccion ("/bucle" + juce::String (i + 1)));

    // The message names the address first asked for, /bucle0, although the 302 that stands came
    // from a later link of the chain.
    EXPECT_EQ (descargar (juce::URL (servidor.direccion ("/bucle0")), destino, {}).getErrorMessage(),
               "HTTP 302: " + servidor.direccion ("/bucle0"));

    // A redirect out of the web is never followed.
    const auto local = t / "secreto.txt";
    // The file really exists, so following the redirect would succeed and copy "secreto". Only a
    // refusal gives the HTTP 302 error expected here.
    prueba::escribir (local, "secreto");
    servidor.poner ("/afuera", Respuesta::redireccion (juce::URL (local).toString (false)));
    EXPECT_EQ (descargar (juce::URL (servidor.direccion ("/afuera")), destino, {}).getErrorMessage(),
               "HTTP 302: " + servidor.direccion ("/afuera"));
}

TEST_F (Descargas, DireccionesDeArchivo)
{
    const auto origen = t / "paquete.zip";
    prueba::escribir (origen, "zipdata");

    ASSERT_TRUE (descargar (juce::URL (origen), destino, {}).wasOk());
    EXPECT_EQ (destino.loadFileAsString(), "zipdata");

    const auto falta = t / "falta.zip";
    // A missing local file has no HTTP status to report, so it shares the "HTTP 0" form used for a
    // server that gives no answer.
    EXPECT_EQ (descargar (juce::URL (falta), destino, {}).getErrorMessage(),
               "HTTP 0: " + juce::URL (falta).toString (false));
}

TEST_F (Descargas, CancelarEntreBloques)
{
    servidor.poner ("/grande", Respuesta::datos (bytesDePrueba (4 << 20)));

    // Returning false at the first call stops the transfer before any data is written, yet the
    // target has already been created and stays behind with 0 bytes.
    auto r = descargar (juce::URL (servidor.direccion ("/grande")), destino, { [] { return false; } });
    EXPECT_EQ (r.getErrorMessage(), "cancelado");
    EXPECT_TRUE (destino.existsAsFile());
    EXPECT_EQ (destino.getSize(), 0);

    int bloques = 0;
    // The callback returns true, true, then false, so the third call is the one that cancels. A
    // count of exactly 3 also proves that it is not called again afterwards.
    r = descargar (juce::URL (servidor.direccion ("/grande")), destino, { [&] { return ++bloques < 3; } });
    EXPECT_EQ (r.getErrorMessage(), "cancelado");
    EXPECT_EQ (bloques, 3);
}

TEST_F (Descargas, UnServidorQueSeDetieneSeCancelaDesdeOtroHilo)
{
    auto parado = Respuesta::datos (bytesDePrueba (10));
    parado.estancar = true;
    servidor.poner ("/parado", parado);

    // The thread uses these locals by reference and by pointer, so it must be joined before they
    // go out of scope. resultado is read only after the join and needs no lock; hecho is atomic
    // because it is read while the thread runs.
    red::Cancelacion cancelacion;
    red::Resultado resultado;
    std::atomic<bool> hecho { false };

    std::thread hilo ([&]
    {
        resultado = descargar (juce::URL (servidor.direccion ("/parado")), destino, { {}, &cancelacion });
        hecho = true;
    });

    // Half a second gives the transfer time to reach the stalled body. hecho still being false
    // shows that the cancellation, not a normal end, is what finishes it.
    juce::Thread::sleep (500);
    EXPECT_FALSE (hecho.load());
    const auto inicio = juce::Time::getMillisecondCounter();
    cancelacion.cancelar();
    hilo.join();

    // The unsigned subtraction stays right even if the millisecond counter wraps between the two
    // readings.
    EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, 5000u);
    EXPECT_TRUE (resultado.failed());
}

TEST (Redirecciones, NuncaSalenDeHttps)
{
    struct Caso { const char* original; const char* actual; const char* location; const char* esperado; };
    const Caso casos[] = {
        { "https://a.com/x", "https://a.com/x",   "https://b.com/y",  "https://b.com/y" },
        { "https://a.com/x", "https://a.com/x",   "http://b.com/y",   "" },
        { "https://a.com/x", "https://a.com/x",   "//b.com/y",        "https://b.com/y" },
        { "https://a.com/x", "https://a.com/d/x", "/y?q=1",           "https://a.com/y?q=1" },
        { "https://a.com/x", "https://a.com/d/x", "y",                "https://a.com/d/y" },
        { "https://a.com/x", "https://a.com/x",   "file:///etc/passwd", "" },
        { "https://a.com/x", "https://a.com/x",   "ftp://a.com/y",    "" },
        { "http://a.com/x",  "http://a.com/x",    "https://a.com/y",  "https://a.com/y" },
        { "http://a.com/x",  "http://a.com/x",    "http://b.com/y",   "http://b.com/y" },
        { "http://a.com",    "http://a.com",      "y",                "http://a.com/y" },
        { "HTTPS://a.com/x", "HTTPS://a.com/x",   "http://b.com/y",   "" },
    };

    for (const auto& c : casos)
        EXPECT_EQ (red::destinoPermitido (c.original, c.actual, c.location), juce::String (c.esperado))
            << c.original << " -> " << c.location;
}

TEST_F (Descargas, UnServidorQueGoteaFallaDentroDeSuPlazo)
{
    // goteo is the number of bytes in each send, about one every 50 ms: 20 bytes make some 400 a
    // second, 1000 make some 20 KB. lenta marks the failure that must be reported as a slow
    // connection instead of "HTTP 0".
    struct Caso { const char* que; int goteo; size_t cuerpo; red::Limites limites; bool falla; bool lenta = false; };

    red::Limites ventanaCorta;
    ventanaCorta.ventanaMs = 300;
    ventanaCorta.minimoEnVentana = 2000;   // the drip sends at most 300 bytes in 300 ms

    red::Limites plazoCorto;
    plazoCorto.ventanaMs = 300;
    plazoCorto.minimoEnVentana = 1;
    plazoCorto.plazoTotalMs = 600;         // the body needs 25 s at the drip's best

    red::Limites holgados;
    holgados.ventanaMs = 2000;
    holgados.minimoEnVentana = 1000;       // one 1000-byte send in two seconds

    red::Limites conPiso;
    conPiso.pisoBytesPorSegundo = 4096;    // the drip sends about 400 bytes a second
    conPiso.ventanaPisoMs = 500;

    // Copied from holgados, so the steady transfer has to satisfy the window minimum and the speed
    // floor together.
    red::Limites sobreElPiso = holgados;
    sobreElPiso.pisoBytesPorSegundo = 1024; // the drip sends about 20 KB a second
    sobreElPiso.ventanaPisoMs = 1000;

    const Caso casos[] = {
        { "too few bytes in a window", 50, 200000, ventanaCorta, true },
        { "past the whole transfer's deadline", 400, 200000, plazoCorto, true },
        { "slow but steady", 1000, 30000, holgados, false },
        { "under the speed floor", 20, 200000, conPiso, true, true },
        { "steady above the speed floor", 1000, 30000, sobreElPiso, false },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        auto lenta = Respuesta::datos (bytesDePrueba (c.cuerpo));
        lenta.goteo = c.goteo;
        servidor.poner ("/lenta", lenta);
        const auto direccion = servidor.direccion ("/lenta");

        const auto inicio = juce::Time::getMillisecondCounter();
        const auto r = descargar (juce::URL (direccion), destino, {}, 0, c.limites);
        // At 50 bytes a send, the 200000-byte body would take about 200 seconds, so ending within
        // 30 shows that a limit cut it.
        EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, 30000u) << "bounded, not the body's full drip";

        if (c.falla)
        {
            EXPECT_EQ (r.getErrorMessage(), c.lenta ? mensajes::conexionLenta (direccion) : "HTTP 0: " + direccion);

            // Text reads (the catalogue) obey the same limits.
            auto flujo = red::abrir (juce::URL (direccion), nullptr, c.limites);
            // The 1 MiB ceiling is well above the 200000-byte body, so the missing text comes from
            // the time limits and not from the size. vencido holds for each of these failures,
            // lento only for the speed floor.
            EXPECT_FALSE (red::leerTexto (flujo, 1 << 20).has_value());
            EXPECT_TRUE (flujo.vencido());
            EXPECT_EQ (flujo.lento(), c.lenta);
        }
        else
        {
            ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
            EXPECT_EQ (destino.getSize(), (juce::int64) c.cuerpo);
        }
    }
}

// A server that sends fast, so that reads grow large, then stops in the middle
// of one while keeping the connection: the whole transfer's deadline still
// ends it, well before the connection's own stall limit would.
TEST_F (Descargas, UnaLecturaDetenidaTerminaEnElPlazoTotal)
{
    red::Limites limites;
    // A ten-minute window keeps the minimum-bytes check out of the way, leaving the two-second
    // total as the limit under test.
    limites.ventanaMs = 600000;
    limites.plazoTotalMs = 2000;

    auto detenida = Respuesta::datos (bytesDePrueba (8 << 20));
    // The pause comes after 6 MiB of an 8 MiB body, with a quarter still owed when the server
    // stops.
    detenida.pausas = { (size_t) 6 << 20 };
    servidor.poner ("/detenida", detenida);
    const auto direccion = servidor.direccion ("/detenida");

    EXPECT_EQ (descargar (juce::URL (direccion), destino, {}, 0, limites).getErrorMessage(),
               "HTTP 0: " + direccion);

    auto flujo = red::abrir (juce::URL (direccion), nullptr, limites);
    EXPECT_FALSE (red::leerTexto (flujo, 16 << 20).has_value());
    EXPECT_TRUE (flujo.vencido());

    // Called twice, as two transfers met the pause: the download and the text read.
    servidor.soltar();
    servidor.soltar();
}

TEST (Plazos, LosDeCadaTransferencia)
{
    EXPECT_EQ (red::Limites().plazoTotalMs, 0);
    EXPECT_EQ (red::limitesComprobacion().plazoTotalMs, 120000);
    EXPECT_EQ (red::limitesPaquete (0).plazoTotalMs, 600000);
    // The allowance grows by one millisecond for every 16 bytes: 16 MiB adds 16777216 / 16 =
    // 1048576 ms to the base of ten minutes. A negative size adds nothing, like an unknown one
    // given as 0.
    EXPECT_EQ (red::limitesPaquete (16 * 1024 * 1024).plazoTotalMs, 600000 + 1024 * 1024);
    EXPECT_EQ (red::limitesPaquete (-5).plazoTotalMs, 600000);

    // A package is held to the speed floor over each minute; the check's small reads are not.
    EXPECT_EQ (red::limitesPaquete (0).pisoBytesPorSegundo, 64 * 1024);
    EXPECT_EQ (red::limitesPaquete (0).ventanaPisoMs, 60000);
    EXPECT_EQ (red::limitesComprobacion().pisoBytesPorSegundo, 0);
}
