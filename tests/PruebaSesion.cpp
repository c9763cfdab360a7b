/*
 * Runs sesion::Sesion on real files: the fixture writes a catalogue and zip packages into a
 * sandbox, opens a session on them, and the tests start jobs and dispatch messages until the
 * session is free before they look at outcomes, versions and disk. Outcomes arrive through an Oido
 * listener, which also keeps the steps and the busy changes. Where a transfer has to be caught
 * midway, a local server takes the place of the files, and the session is then destroyed or a
 * second one is set against it. The tests of words at the end need no session and switch the
 * global ingles themselves.
 */
#include "sesion/Sesion.h"
#include "sesion/Ajustes.h"
#include "gestor/Deteccion.h"
#include "install/Bloqueo.h"
#include "ui/Textos.h"
#include "ui/Ventana.h"
#include "Ayudas.h"
#include "Paquetes.h"
#include "ServidorPrueba.h"
#include <gtest/gtest.h>

using prueba::Respuesta;
using Tipo = sesion::Desenlace::Tipo;

namespace
{
    // The order counts: tests take Eco as plugins[0] and Nuevo as plugins[1], and versiones lists
    // them in the same order. Each "archivo" has to match a zip the fixture's constructor writes.
    const char* catalogoDeSesion = R"({
      "plugins": [
        { "id": "eco", "nombre": "Eco", "sistemas": { "Windows": { "version": "1.1", "archivo": "Eco-1.1.zip", "bundle": "Eco" } } },
        { "id": "nuevo", "nombre": "Nuevo", "sistemas": { "Windows": { "version": "1.0", "archivo": "Nuevo-1.0.zip", "bundle": "Nuevo" } } }
      ] })";

    // A session of a catalogue file, its packages beside it; no window.
    struct Sesiones : public ::testing::Test
    {
        Sesiones()
        {
            // The window test compares English texts such as "Checked at ", so the language is set
            // before any session or window exists.
            s.idioma ("en_US.UTF-8");
            // Eco is on disk at 1.0 while the catalogue offers 1.1, so it is an update; Nuevo is
            // not on disk at all, so it is a first install. Hence "1.0," as the starting value of
            // versiones.
            prueba::crearBundle (s.vst3, "Eco.vst3", "1.0");
            prueba::escribir (catalogo, catalogoDeSesion);

            // Writes Eco-1.1.zip and Nuevo-1.0.zip next to the catalogue, each with its bundle
            // inside a folder of the plugin's name, as the catalogue's "bundle" says.
            for (auto [nombre, version] : { std::pair ("Eco", "1.1"), std::pair ("Nuevo", "1.0") })
                prueba::crearZip (catalogo.getSiblingFile (juce::String (nombre) + "-" + version + ".zip"),
                                  prueba::entradasBundle (juce::String (nombre) + "/" + nombre + ".vst3", version));
        }

        // ingles is a global and outlives the fixture; left at true it would change the texts that
        // later tests compare.
        ~Sesiones() override { ingles = false; }

        sesion::Fuentes fuentes (const juce::String& paquetes = {}) const
        {
            // Without paquetes the packages are looked for where delPrograma puts them for a local
            // catalogue, beside it. With it only the packages come from the server; the catalogue
            // is still read from the file.
            auto f = sesion::Fuentes::delPrograma (catalogo.getFullPathName());
            if (paquetes.isNotEmpty())
                f.baseDescargas = paquetes;
            return f;
        }

        // A started session, idle after its first check, heard by oido.
        std::unique_ptr<sesion::Sesion> abrir (prueba::Oido& oido, const juce::String& paquetes = {})
        {
            auto sesion = std::make_unique<sesion::Sesion> (fuentes (paquetes));
            // The listener goes in before empezar, so that it hears the first step and the first
            // busy change. The session keeps using it, so oido has to outlive the session.
            sesion->ponerOyente (&oido);
            // EXPECT and not ASSERT in this helper: a fatal assertion returns without a value,
            // which a function returning a pointer cannot do.
            EXPECT_EQ (sesion->empezar(), sesion::Sesion::Admision::empezado);
            // Busy is already true when empezar returns, before any message has been dispatched.
            EXPECT_TRUE (sesion->ocupado());
            EXPECT_TRUE (prueba::esperarLibre (*sesion));
            EXPECT_EQ (oido.ultimo(), Tipo::comprobado);
            return sesion;
        }

        // Joins the installed versions in catalogue order, with an empty text for a plugin that is
        // not installed: "1.0," is Eco at 1.0 and no Nuevo, "1.1,1.0" is both.
        static juce::String versiones (const sesion::Sesion& s)
        {
            juce::StringArray r;
            for (const auto& p : s.catalogo().plugins)
                r.add (p.versionInstalada);
            return r.joinIntoString (",");
        }

        // Nuevo's package, with a binary long enough for a server to pause it.
        juce::MemoryBlock paqueteGrande() const
        {
            // A name of its own, so the fixture's Nuevo-1.0.zip beside the catalogue stays as it
            // was; the tests serve these bytes from memory under the usual name.
            const auto zip = s.carpeta / "Nuevo-1.0-grande.zip";
            const auto binario = juce::String::repeatedString ("x", 256 * 1024);
            prueba::crearZip (zip, prueba::juntar (prueba::entradasBundle ("Nuevo/Nuevo.vst3", "1.0"), { { "Nuevo/Nuevo.vst3/Contents/x86_64-win/Nuevo.vst3", binario } }), 0);
            juce::MemoryBlock datos;
            zip.loadFileAsData (datos);
            return datos;
        }

        // Declared before catalogo, whose initialiser reads s.carpeta: members are built in the
        // order of their declaration.
        prueba::Sandbox s;
        juce::File catalogo { s.carpeta / "demo/catalogo.json" };
    };
}

TEST_F (Sesiones, EmpiezaComprobandoEInstalaSinVentana)
{
    // Declared before the session in each test, so that it is destroyed after it and the session
    // never holds a dead listener.
    prueba::Oido oido;
    auto sesion = abrir (oido);

    ASSERT_FALSE (oido.pasos.empty());
    EXPECT_EQ (oido.pasos.front().tipo, sesion::Paso::Tipo::comprobando);
    EXPECT_EQ (versiones (*sesion), "1.0,");
    // Exactly one change to busy and one back for the whole first check, with no repeated values
    // in between.
    EXPECT_EQ (oido.ocupaciones, juce::Array<bool> ({ true, false }));

    EXPECT_EQ (sesion->actualizarTodo(), sesion::Sesion::Admision::empezado);
    ASSERT_TRUE (prueba::esperarLibre (*sesion));
    EXPECT_EQ (oido.ultimo(), Tipo::instalado);
    // One and not two: updating everything takes Eco, which is installed and behind, and leaves
    // out Nuevo, which is not installed.
    EXPECT_EQ (oido.desenlaces.back().cantidad, 1);
    EXPECT_FALSE (oido.desenlaces.back().esError());
    EXPECT_EQ (versiones (*sesion), "1.1,") << "the installed versions read again as the job ends";
    EXPECT_EQ (sesion->actualizarTodo(), sesion::Sesion::Admision::nada) << "nothing left to update";

    EXPECT_EQ (sesion->instalar ({ sesion->catalogo().plugins[1] }), sesion::Sesion::Admision::empezado);
    ASSERT_TRUE (prueba::esperarLibre (*sesion));
    EXPECT_EQ (versiones (*sesion), "1.1,1.0");
    // The first check, the update and the install make three; the call answered with nada started
    // no job and is not counted.
    EXPECT_EQ (sesion->trabajosEmpezados(), 3);
    EXPECT_EQ (sesion->trabajosTerminados(), 3);
}

TEST_F (Sesiones, UnSoloTrabajoALaVez)
{
    prueba::Oido oido;
    auto sesion = abrir (oido);

    std::atomic<int> primero { 0 }, segundo { 0 };
    juce::WaitableEvent seguir;
    // The job holds the worker until seguir is signalled, so the calls below meet a session that
    // is really busy. The 5 seconds are a limit, so a failing test cannot hang here.
    EXPECT_EQ (sesion->lanzar ([&] { ++primero; seguir.wait (5000); }), sesion::Sesion::Admision::empezado);
    EXPECT_TRUE (sesion->ocupado()) << "busy at once";

    // Taken while the first job is still held. The size may then grow by one, for that job, and by
    // nothing for the five refused calls.
    const auto terminadosAntes = oido.desenlaces.size();
    EXPECT_EQ (sesion->lanzar ([&] { ++segundo; }), sesion::Sesion::Admision::ocupado);
    EXPECT_EQ (sesion->comprobar(), sesion::Sesion::Admision::ocupado);
    EXPECT_EQ (sesion->gestorNuevo(), sesion::Sesion::Admision::ocupado);
    // Nuevo is a valid install that would start on a free session, so only the running job can
    // explain the refusal.
    EXPECT_EQ (sesion->instalar ({ sesion->catalogo().plugins[1] }), sesion::Sesion::Admision::ocupado);
    EXPECT_EQ (sesion->actualizarTodo(), sesion::Sesion::Admision::ocupado);
    seguir.signal();

    ASSERT_TRUE (prueba::esperarLibre (*sesion));
    EXPECT_EQ (primero.load(), 1);
    EXPECT_EQ (segundo.load(), 0);
    EXPECT_EQ (oido.desenlaces.size(), terminadosAntes + 1) << "the refused ones end nothing";
    EXPECT_EQ (oido.ultimo(), Tipo::hecho);
    EXPECT_EQ (versiones (*sesion), "1.0,") << "the refused install did nothing";
}

// A job's end may still be on its way to the message thread when the next
// click comes: the session is busy until it has been told, and refusing the
// click does not wait for anything.
TEST_F (Sesiones, ElFinDeUnTrabajoEnCaminoSigueOcupado)
{
    prueba::Oido oido;
    auto sesion = abrir (oido);

    // Set by the job's own body on the worker, so the loop below can see that the work is over
    // without dispatching messages.
    std::atomic<bool> hecho { false };
    sesion->lanzar ([&] { hecho = true; });

    // No messages are dispatched here: the job's end waits in the queue.
    while (! hecho)
        juce::Thread::sleep (1);

    EXPECT_TRUE (sesion->ocupado());
    EXPECT_EQ (sesion->lanzar ([] {}), sesion::Sesion::Admision::ocupado);

    // Waiting dispatches the queued end, and the same call that was refused a moment ago is then
    // accepted.
    ASSERT_TRUE (prueba::esperarLibre (*sesion));
    EXPECT_EQ (sesion->lanzar ([] {}), sesion::Sesion::Admision::empezado);
    ASSERT_TRUE (prueba::esperarLibre (*sesion));
}

TEST_F (Sesiones, TerminarDuranteUnaDescargaEstancadaNoMataAlTrabajador)
{
    prueba::Servidor servidor;
    // A thousand zero bytes are no package, but that does not matter: with estancar the transfer
    // stays open and the body is never judged.
    auto parado = Respuesta::datos (juce::MemoryBlock (1000, true));
    parado.estancar = true;
    servidor.poner ("/Nuevo-1.0.zip", parado);

    prueba::Oido oido;
    auto sesion = abrir (oido, servidor.direccion ("/"));
    sesion->instalar ({ sesion->catalogo().plugins[1] });
    // Both conditions are needed: the request has reached the server and the session has a live
    // transfer. Ending the session earlier would test a worker that had not begun to read.
    ASSERT_TRUE (prueba::esperar ([&] { return servidor.peticiones ("/Nuevo-1.0.zip") == 1 && sesion->transferenciaEnCurso(); }));
    ASSERT_FALSE (oido.pasos.empty());
    EXPECT_EQ (oido.pasos.back().tipo, sesion::Paso::Tipo::descargando);
    // The step's name carries the position and the total, here the first package of one.
    EXPECT_EQ (oido.pasos.back().nombre, "Nuevo (1/1)");

    // A static count shared by all sessions in the process, so it is compared with its value just
    // before and not with zero.
    const int forzados = sesion::Sesion::finalesForzados;
    // The destructor runs while the worker is blocked in the stalled download; it has to make the
    // worker leave that read and end by itself.
    sesion.reset();
    EXPECT_EQ (sesion::Sesion::finalesForzados, forzados) << "the worker ended without being killed";
    EXPECT_FALSE (s.vst3.getChildFile ("Nuevo.vst3").exists());
    prueba::esperar ([] { return false; }, 100);   // the posts find no session
}

TEST_F (Sesiones, TerminarMientrasElCatalogoSeEstanca)
{
    prueba::Servidor servidor;
    prueba::Respuesta parado;
    parado.estancar = true;
    parado.longitudAnunciada = 1000;   // an empty body would end the transfer at once
    servidor.poner ("/catalogo.json", parado);

    auto f = fuentes();
    f.ubicacionCatalogo = servidor.direccion ("/catalogo.json");
    // Built by hand because abrir waits for the first check to finish, and here that check stays
    // stalled on the catalogue.
    auto sesion = std::make_unique<sesion::Sesion> (f);
    sesion->empezar();
    ASSERT_TRUE (prueba::esperar ([&] { return servidor.peticiones ("/catalogo.json") == 1 && sesion->transferenciaEnCurso(); }));

    const int forzados = sesion::Sesion::finalesForzados;
    sesion.reset();
    EXPECT_EQ (sesion::Sesion::finalesForzados, forzados) << "the worker ended without being killed";
}

// Ending the session while an install works through a package (its copy,
// the check of its directory record by record, its unpacking), whatever step
// it has reached: the worker ends by itself, never killed, and the plugin is
// whole at one version. The crafted package (a comment of end records) is
// refused before any long step.
TEST_F (Sesiones, TerminarDuranteUnaInstalacionNoMataAlTrabajador)
{
    // The very file the catalogue names for Eco, so the session installs whatever each case puts
    // there.
    const auto zip = catalogo.getSiblingFile ("Eco-1.1.zip");
    // Each case rewrites the same zip just before its own session is opened, so the order of the
    // cases does not matter to the package used.
    const struct
    {
        const char* que;
        std::function<void()> preparar;
    } casos[] = {
        { "a package of 20,000 entries", [&]
          {
              auto entradas = prueba::entradasBundle ("Eco/Eco.vst3", "1.1");
              // Twenty thousand small files make the copying, the checking and the unpacking long
              // enough for the session to end in the middle of the work.
              for (int i = 0; i < 20000; ++i)
                  entradas.push_back ({ "Eco/Eco.vst3/Contents/Resources/r" + juce::String (i), "x" });
              prueba::crearZip (zip, entradas, 0);
          } },
        { "a comment repeating the end record", [&]
          {
              prueba::crearZip (zip, prueba::entradasBundle ("Eco/Eco.vst3", "1.1"));
              prueba::comentarZip (zip, {}, 2977);
          } },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        c.preparar();
        prueba::Oido oido;
        auto sesion = abrir (oido);

        const int forzados = sesion::Sesion::finalesForzados;
        // instalar and not actualizarTodo: the first case may have got as far as 1.1, and then
        // there would be nothing to update in the second.
        EXPECT_EQ (sesion->instalar ({ sesion->catalogo().plugins[0] }), sesion::Sesion::Admision::empezado);
        // No wait before this on purpose: the step the worker has reached differs from run to run,
        // and ending has to work at whichever it is.
        sesion.reset();
        EXPECT_EQ (sesion::Sesion::finalesForzados, forzados) << "the worker ended without being killed";

        // Read from the bundle on disk, since the session is gone. Either version is right,
        // depending on whether the swap had happened; a bundle left half written would give
        // neither.
        const auto version = gestor::versionDeBundle (s.vst3.getChildFile ("Eco.vst3"));
        EXPECT_TRUE (version == "1.0" || version == "1.1") << version;
    }
}

// While one session installs, another (another window, or another instance)
// is refused; once the first lets the install lock go, the second reads what
// is installed again on its own, and its window drops the "in progress" text.
TEST_F (Sesiones, OtraSesionVeLoQueLaPrimeraInstalo)
{
    const auto datos = paqueteGrande();
    prueba::Servidor servidor;
    auto r = Respuesta::datos (datos);
    // The server stops after half of the body until soltar is called, which keeps a's install, and
    // with it the install lock, in progress for as long as the test needs.
    r.pausas = { datos.getSize() / 2 };
    servidor.poner ("/Nuevo-1.0.zip", r);
    // Eco is served as well, because b takes its packages from this server when it updates at the
    // end.
    juce::MemoryBlock eco;
    catalogo.getSiblingFile ("Eco-1.1.zip").loadFileAsData (eco);
    servidor.poner ("/Eco-1.1.zip", Respuesta::datos (eco));

    prueba::Oido oidoA;
    auto a = abrir (oidoA, servidor.direccion ("/"));

    // The window has a session of its own, reached through motor(), and starts its first check
    // itself, so the test only waits for the text.
    Ventana b (fuentes (servidor.direccion ("/")));
    ASSERT_TRUE (prueba::esperarLibre (b.motor(), [&] { return b.estado.startsWith ("Checked at "); }));

    a->instalar ({ a->catalogo().plugins[1] });
    // Half of the bytes sent means that a is inside its download and holds the lock.
    ASSERT_TRUE (prueba::esperar ([&] { return servidor.enviados ("/Nuevo-1.0.zip") >= (juce::int64) datos.getSize() / 2; }));

    // Eco is behind for b too, so there is something to update and the refusal can come only from
    // the lock.
    b.actualizarTodo();
    ASSERT_TRUE (prueba::esperarLibre (b.motor(), [&] { return b.estadoError; }));
    EXPECT_EQ (b.estado, utf8 ("Another installation is in progress\xe2\x80\xa6 Try again when it has finished."));
    EXPECT_EQ (versiones (b.motor()), "1.0,");

    servidor.soltar();
    ASSERT_TRUE (prueba::esperarLibre (*a));
    EXPECT_EQ (oidoA.ultimo(), Tipo::instalado);

    // Taken after a has finished, as the base for counting the single job b starts on its own.
    const auto comprobacionesB = b.motor().trabajosEmpezados();
    // Nobody tells b that the lock is free; it finds out by its own watch. The limit is therefore
    // given in turns of vigilanciaMs, five of them, plus 5 seconds for a slow machine.
    ASSERT_TRUE (prueba::esperarLibre (b.motor(), [&] { return versiones (b.motor()) == "1.0,1.0"; }, 5 * sesion::Sesion::vigilanciaMs + 5000))
        << versiones (b.motor());
    EXPECT_EQ (b.estado, "") << "the lock's text is gone";
    EXPECT_FALSE (b.estadoError);
    EXPECT_EQ (b.motor().trabajosEmpezados(), comprobacionesB + 1) << "one look at the disk, no check";
    // Nuevo now stands at the offered 1.0, so Eco, 1.0 against 1.1, is the one left to count.
    EXPECT_EQ (b.botonActualizarTodo.getButtonText(), "UPDATE ALL (1)") << "Eco only";

    // And the other way round: what b installs, a sees.
    b.actualizarTodo();
    ASSERT_TRUE (prueba::esperarLibre (b.motor(), [&] { return b.estado.startsWith ("Installed"); })) << b.estado;
    ASSERT_TRUE (prueba::esperarLibre (*a, [&] { return versiones (*a) == "1.1,1.0"; }, 5 * sesion::Sesion::vigilanciaMs + 5000))
        << versiones (*a) << " " << (int) oidoA.ultimo() << " " << oidoA.desenlaces.size() << " " << b.estado;
    // The last outcome of a was instalado; releido shows that it looked at the disk again by
    // itself, with no new check or install.
    EXPECT_EQ (oidoA.ultimo(), Tipo::releido);
}

TEST_F (Sesiones, LosAjustesGuardanElIdioma)
{
    // The system's language by default: chosen through LANG, which only the
    // Linux stand-in reads (Windows asks the system).
   #if ! JUCE_WINDOWS
    s.idioma ("es_ES.UTF-8");
    EXPECT_EQ (sesion::Ajustes::leer().idioma, sesion::Ajustes::Idioma::es) << "the system's language by default";

    // A language that is neither Spanish nor English falls back to English.
    s.idioma ("de_DE.UTF-8");
    EXPECT_EQ (sesion::Ajustes::leer().idioma, sesion::Ajustes::Idioma::en);
   #endif

    sesion::Ajustes a;
    a.idioma = sesion::Ajustes::Idioma::es;
    // On Linux LANG still says German here, which by itself gives English, so Spanish can come
    // only from the saved file.
    ASSERT_TRUE (a.guardar());
    EXPECT_EQ (sesion::Ajustes::leer().idioma, sesion::Ajustes::Idioma::es) << "the saved choice wins";
}

// Every outcome's words, in both languages, made in one place.
TEST (Desenlaces, CadaTipoConSusPalabras)
{
    struct Caso
    {
        sesion::Desenlace desenlace;
        const char* es;
        const char* en;
        bool error;
    };

    // Builds an outcome of type t and lets poner fill in the fields that type uses. An empty
    // std::function tests as false, so types without fields need no second argument.
    auto con = [] (Tipo t, std::function<void (sesion::Desenlace&)> poner = {}) {
        sesion::Desenlace d;
        d.tipo = t;
        if (poner)
            poner (d);
        return d;
    };

    // The pairs show what changes the words. Spanish has a plural for cantidad 2, English does
    // not. Three held plugins give the first name and a count of the others, "Eco and 2 more". A
    // detalle goes out as it is in both languages. In juce::Time month 0 is January and the last
    // false means UTC; noon keeps the date at 2026-01-02 in nearly every time zone.
    const Caso casos[] = {
        { con (Tipo::catalogoRechazado), "No se pudo leer el cat\xc3\xa1logo. \xc2\xbfHay conexi\xc3\xb3n a internet?", "Could not read the catalog. Are you online?", true },
        { con (Tipo::catalogoRechazado, [] (auto& d) { d.rechazo = gestor::Rechazo::caducado; d.caduca = juce::Time (2026, 0, 2, 12, 0, 0, 0, false); }),
          "El cat\xc3\xa1logo caduc\xc3\xb3 el 2026-01-02.", "The catalog expired on 2026-01-02.", true },
        { con (Tipo::instalado, [] (auto& d) { d.cantidad = 2; }), "Instalados. Si tu DAW estaba abierto, vuelve a escanear los plugins.",
          "Installed. If your DAW was open, rescan your plugins.", false },
        { con (Tipo::instalado, [] (auto& d) { d.cantidad = 1; }), "Instalado. Si tu DAW estaba abierto, vuelve a escanear los plugins.",
          "Installed. If your DAW was open, rescan your plugins.", false },
        { con (Tipo::retenidos, [] (auto& d) { d.programas = { "Live", "Reaper" }; d.plugins = { "Eco", "Sala", "Raro" }; }),
          "Cierra Live, Reaper para actualizar Eco y 2 m\xc3\xa1s", "Close Live, Reaper to update Eco and 2 more", true },
        { con (Tipo::entradaRechazada, [] (auto& d) { d.detalle = utf8 ("Nombre de archivo no v\xc3\xa1lido"); }),
          "Nombre de archivo no v\xc3\xa1lido", "Nombre de archivo no v\xc3\xa1lido", true },
        { con (Tipo::fallo, [] (auto& d) { d.detalle = "HTTP 404: x"; }), "HTTP 404: x", "HTTP 404: x", true },
        { con (Tipo::otraInstalacion), "Otra instalaci\xc3\xb3n est\xc3\xa1 en curso\xe2\x80\xa6 Int\xc3\xa9ntalo cuando termine.",
          "Another installation is in progress\xe2\x80\xa6 Try again when it has finished.", true },
        { con (Tipo::cerrojoImposible, [] (auto& d) { d.lugar = "/x.lock"; }), "No se puede crear el cerrojo de instalaci\xc3\xb3n /x.lock",
          "Cannot create the install lock /x.lock", true },
        { con (Tipo::gestorCambiado), "El nuevo gestor se ha abierto.", "The new manager has started.", false },
        { con (Tipo::ocupado), "Espera a que termine lo que est\xc3\xa1 en curso.", "Wait until what is in progress has finished.", true },
        { con (Tipo::releido), "", "", false },
        { con (Tipo::hecho), "", "", false },
    };

    for (bool en : { false, true })
    {
        // The text functions take no language argument; they read this global.
        ingles = en;

        for (const auto& c : casos)
        {
            EXPECT_EQ (textos::desenlace (c.desenlace), utf8 (en ? c.en : c.es)) << (int) c.desenlace.tipo;
            EXPECT_EQ (c.desenlace.esError(), c.error) << (int) c.desenlace.tipo;
        }
    }

    // These tests have no fixture to restore the language for the tests that follow.
    ingles = false;
}

TEST (Desenlaces, LosPasosConSusReintentos)
{
    struct Caso
    {
        sesion::Paso paso;
        const char* es;
        const char* en;
    };

    // The two numbers are the current retry and the most allowed. With retry 0 of 3 nothing is
    // added; with 2 of 3 the text ends in "retry 2/3". The new manager's step has no name to show,
    // so its name is left empty.
    const Caso casos[] = {
        { { sesion::Paso::Tipo::comprobando, {}, 0, 0 }, "Comprobando versiones\xe2\x80\xa6", "Checking versions\xe2\x80\xa6" },
        { { sesion::Paso::Tipo::descargando, "Eco (1/2)", 0, 3 }, "Descargando Eco (1/2)\xe2\x80\xa6", "Downloading Eco (1/2)\xe2\x80\xa6" },
        { { sesion::Paso::Tipo::descargando, "Eco (1/2)", 2, 3 }, "Descargando Eco (1/2)\xe2\x80\xa6 \xe2\x80\x94 reintento 2/3",
          "Downloading Eco (1/2)\xe2\x80\xa6 \xe2\x80\x94 retry 2/3" },
        { { sesion::Paso::Tipo::descargandoGestor, {}, 1, 3 }, "Descargando el gestor nuevo\xe2\x80\xa6 \xe2\x80\x94 reintento 1/3",
          "Downloading the new manager\xe2\x80\xa6 \xe2\x80\x94 retry 1/3" },
    };

    for (bool en : { false, true })
    {
        ingles = en;

        for (const auto& c : casos)
            EXPECT_EQ (textos::paso (c.paso), utf8 (en ? c.en : c.es)) << (int) c.paso.tipo << " " << c.paso.reintento;
    }

    ingles = false;
}
