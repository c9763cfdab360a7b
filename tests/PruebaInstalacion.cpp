/*
 * Tests the installing of plugin packages at two levels: by calling instalarPlugins directly with
 * a list, and by clicking the buttons of a Ventana and reading its status line. Both fixtures
 * build a sandbox with bundles at old versions and zips at newer ones, run a job, then read the
 * installed versions back as one comma-joined string in list order. Packages come from a local
 * folder or from a test server whose request counts show what was asked for. Window jobs run in
 * the background, so those tests wait for an idle window, click, and wait again for the outcome.
 * The hook, the identity map and the global ingles outlive a single test and have to be reset.
 */
#include "install/Instalacion.h"
#include "install/Pasos.h"
#include "gestor/Carpetas.h"
#include "red/Mensajes.h"
#include "red/Copia.h"
#include "ui/Ventana.h"
#include "ui/Textos.h"
#include "ui/Aspecto.h"
#include "ui/Diseno.h"
#include "plataforma/Plataforma.h"
#include "Ayudas.h"
#include "Paquetes.h"
#include "ServidorPrueba.h"
#include <gtest/gtest.h>
#include <map>

using namespace instalacion;

using prueba::Respuesta;

namespace
{
    // The archive name is put together from the other two values: "Eco" and "1.1" give
    // "Eco-1.1.zip". The bundle is stored without its extension, so callers add ".vst3"
    // themselves.
    gestor::Plugin plugin (const juce::String& id, const juce::String& nombre, const juce::String& version)
    {
        gestor::Plugin p;
        p.id = id;
        p.nombre = nombre;
        p.version = version;
        p.archivo = nombre + "-" + version + ".zip";
        p.bundle = nombre;
        return p;
    }

    // Installing plugins straight through instalarPlugins, packages from a local
    // server or folder, plugin folders in a sandbox.
    struct Instalacion : public ::testing::Test
    {
        // Starts with the three plugins installed at 1.0 and a newer zip ready for each, so
        // instaladas() begins as "1.0,1.0,1.0" and an entry that differs shows which plugin a job
        // has changed.
        Instalacion()
        {
            lista.add (plugin ("eco", "Eco", "1.1"), plugin ("sala", "Sala", "2.0"), plugin ("raro", "Raro", "1.3"));

            for (const auto& p : lista)
            {
                prueba::crearBundle (s.vst3, p.bundle + ".vst3", "1.0");
                // The bundle sits one folder down in the zip, as in "Eco/Eco.vst3", so the
                // installer has to find it below the root. PaquetesRaros covers a bundle at the
                // root itself.
                prueba::crearZip (paquetes.getChildFile (p.archivo), prueba::entradasBundle (p.nombre + "/" + p.bundle + ".vst3", p.version));
            }
        }

        // Publishes one package under the path the job will ask for, "/Eco-1.1.zip" for instance.
        // Packages are not served by default: leaving one out is how a test gets a 404.
        void servir (const gestor::Plugin& p)
        {
            juce::MemoryBlock datos;
            paquetes.getChildFile (p.archivo).loadFileAsData (datos);
            servidor.poner ("/" + p.archivo, Respuesta::datos (datos));
        }

        // Runs the job to its end on the calling thread, so the local control outlives its use.
        // The stage names pile up in etiquetas across calls and are not cleared here. seguir is
        // the keep-going question; tests that don't cancel leave it empty.
        red::Resultado instalar (const juce::String& origen, std::function<bool()> seguir = {})
        {
            red::Control control;
            control.seguir = std::move (seguir);
            control.etapa = [this] (const red::Control::Etapa& e) { etiquetas.add (e.nombre); };
            return instalarPlugins (lista, origen, trabajo, { s.vst3, s.aax }, control).resultado;
        }

        // Installed versions as detection reads them, in list order.
        juce::String instaladas()
        {
            // A fresh catalogue each time, so the versions come from the folders as they are now
            // and not from an earlier detection. A plugin that isn't found adds an empty entry.
            gestor::Catalogo c;
            c.plugins = lista;
            c.detectarInstaladas (s.vst3, s.aax);

            juce::StringArray v;
            for (const auto& p : c.plugins)
                v.add (p.versionInstalada);
            return v.joinIntoString (",");
        }

        // Has to stay ahead of paquetes and trabajo: members are initialised in order of
        // declaration, and both paths are built from s.carpeta.
        prueba::Sandbox s;
        prueba::Servidor servidor;
        juce::File paquetes { s.carpeta / "paquetes" };
        juce::File trabajo { s.carpeta / "tmp/VorquelindraGestor" };
        juce::Array<gestor::Plugin> lista;
        juce::StringArray etiquetas;
    };
}

// The second of three packages is missing from the server. Eco has been downloaded by then, yet
// must not be installed, because installing waits until the whole list has arrived.
TEST_F (Instalacion, DescargaTodoAntesDeInstalarNada)
{
    servir (lista[0]);
    servir (lista[2]);

    const auto r = instalar (servidor.direccion ("/"));
    EXPECT_EQ (r.getErrorMessage(), "HTTP 404: " + servidor.direccion ("/Sala-2.0.zip"));
    EXPECT_EQ (etiquetas.joinIntoString ("|"), "Eco (1/3)|Sala (2/3)");
    EXPECT_EQ (instaladas(), "1.0,1.0,1.0") << "not even the first plugin changes";
    // Raro was there to be fetched, so zero requests show that the job stopped at the failure
    // instead of going on with the rest.
    EXPECT_EQ (servidor.peticiones ("/Raro-1.3.zip"), 0);
}

TEST_F (Instalacion, ActualizaLosTres)
{
    for (const auto& p : lista)
        servir (p);
    // Planted in the working folder to show that a new job doesn't trip over what an earlier one
    // left, nor keep it.
    prueba::escribir (trabajo.getChildFile ("viejo/basura.zip"), "left by an interrupted run");

    const auto r = instalar (servidor.direccion ("/"));
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (etiquetas.joinIntoString ("|"), "Eco (1/3)|Sala (2/3)|Raro (3/3)");
    EXPECT_EQ (instaladas(), "1.1,2.0,1.3");

    // The count is zero for an empty folder and for one that no longer exists, so either ending
    // passes.
    EXPECT_EQ (trabajo.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
        << "the leftover is cleared first, each zip goes once unpacked";
    EXPECT_EQ (prueba::ocultosEn (s.comunes), "") << "nothing unpacked is left beside the plugin folders";
}

namespace
{
    // Each unpacked file's identity (inode, file index) the moment the first
    // bundle is about to be staged.
    std::map<juce::String, juce::uint64> identidades;

    // Works as a hook called with the name of the step about to happen. It receives nothing but
    // that name, which is why its result goes to a map outside the test.
    void anotarDesempaquetados (const char* paso)
    {
        // The first snapshot that finds files is kept. Later on, bundles will have been renamed
        // out of the unpacking folder, and a new walk would no longer see them there.
        if (! identidades.empty() || juce::String (paso) != "antes de copiar")
            return;

        // The unpacking folder is made beside the VST3 folder, so it is looked for in the parent.
        const auto comunes = gestor::carpetaVST3().getParentDirectory();

        // Keys are relative to the unpacking folder and start with the plugin's id, as in
        // "eco/Eco/Eco.vst3/Contents/Resources/moduleinfo.json". Backslashes are turned round so
        // that the same keys work on Windows.
        for (const auto& d : comunes.findChildFiles (juce::File::findDirectories, false, ".Vorquelindra-preparacion-*"))
            for (const auto& e : juce::RangedDirectoryIterator (d, true, "*", juce::File::findFiles))
                identidades[e.getFile().getRelativePathFrom (d).replaceCharacter ('\\', '/')] = e.getFile().getFileIdentifier();
    }
}

// Bundles are unpacked beside the plugin folders and renamed into place: the
// installed files are the unpacked ones, not copies. A bundle holding another
// that the walk installs on its own is copied, so that both arrive.
TEST_F (Instalacion, LosBundlesLleganSinCopiarse)
{
    // One package with a VST3 bundle, an AAX bundle, and Marco.vst3 with Dentro.aaxplugin inside
    // it. The last pair is the case where a rename alone can't serve both destinations.
    lista = { plugin ("eco", "Eco", "1.1") };
    prueba::crearZip (paquetes.getChildFile ("Eco-1.1.zip"),
                      prueba::juntar (prueba::juntar (prueba::entradasBundle ("Eco/Eco.vst3", "1.1"),
                                                      prueba::entradasBundle ("Eco/Eco.aaxplugin", "1.1")),
                                      prueba::entradasBundle ("Eco/Marco.vst3/Contents/Dentro.aaxplugin", "1.1")));

    // The hook records just while the map is empty, so identities from an earlier run in the same
    // process would block the new ones.
    identidades.clear();
    pasos::ponerGancho (anotarDesempaquetados);
    const auto r = instalar (paquetes.getFullPathName());
    // Taken off before the first ASSERT, which returns from the test when it fails and would leave
    // the hook set for the tests that follow.
    pasos::ponerGancho (nullptr);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    // The lookups below use operator[], which answers 0 for an absent key. An empty map has to
    // stop the test here, or the comparisons would mean nothing.
    ASSERT_FALSE (identidades.empty());

    const auto identidad = [] (const juce::File& f) { return f.getFileIdentifier(); };
    const auto moduleinfo = juce::String ("/Contents/Resources/moduleinfo.json");

    // A rename keeps a file's identity and a copy gets a new one, so equal numbers prove that the
    // unpacked file itself was moved into place.
    EXPECT_EQ (identidad (s.vst3.getChildFile ("Eco.vst3" + moduleinfo)), identidades["eco/Eco/Eco.vst3" + moduleinfo]);
    EXPECT_EQ (identidad (s.aax.getChildFile ("Eco.aaxplugin" + moduleinfo)), identidades["eco/Eco/Eco.aaxplugin" + moduleinfo]);
    EXPECT_EQ (identidad (s.aax.getChildFile ("Dentro.aaxplugin" + moduleinfo)),
               identidades["eco/Eco/Marco.vst3/Contents/Dentro.aaxplugin" + moduleinfo]);

    // The inner bundle exists twice after the install. The one in the AAX folder is the unpacked
    // original, so the one still inside Marco.vst3 must have another identity.
    const auto enMarco = s.vst3.getChildFile ("Marco.vst3/Contents/Dentro.aaxplugin" + moduleinfo);
    ASSERT_TRUE (enMarco.existsAsFile());
    EXPECT_NE (identidad (enMarco), identidades["eco/Eco/Marco.vst3/Contents/Dentro.aaxplugin" + moduleinfo]);

    // The unpacking folder would be left in the common folder, staged or set-aside bundles in the
    // two plugin folders, so all three are searched for hidden entries.
    EXPECT_EQ (prueba::ocultosEn (s.comunes), "");
    EXPECT_EQ (prueba::ocultosEn (s.vst3), "");
    EXPECT_EQ (prueba::ocultosEn (s.aax), "");
}

// A failure after some packages were unpacked leaves nothing of them beside
// the plugin folders, and nothing installed changes.
TEST_F (Instalacion, UnFalloNoDejaNadaDesempaquetado)
{
    // Spoils the last package of the list, so that Eco and Sala come before it and there is
    // unpacked work to clean up when the job fails.
    prueba::escribir (paquetes.getChildFile (lista[2].archivo), "not a zip");

    const auto r = instalar (paquetes.getFullPathName());
    // Just the start is compared, to tell a zip error from others; PaquetesRaros checks the full
    // wording.
    EXPECT_TRUE (r.getErrorMessage().startsWith ("Zip ")) << r.getErrorMessage();
    EXPECT_EQ (instaladas(), "1.0,1.0,1.0");
    EXPECT_EQ (prueba::ocultosEn (s.comunes), "");
}

TEST_F (Instalacion, UnBundleRetenidoDejaInstaladosLosAnteriores)
{
    for (const auto& p : lista)
        servir (p);

    // Raro is the last of the list, so the two before it are already in place when its replacement
    // fails.
    const auto retenido = s.vst3.getChildFile ("Raro.vst3");
    prueba::Inmutable bloqueo (retenido);
    if (! bloqueo.ok)
        GTEST_SKIP() << "this file system cannot hold a folder unchangeable";

    const auto r = instalar (servidor.direccion ("/"));
    // The literal is broken after \xbf because a hex escape takes in all the hex digits that
    // follow it, and the "e" of the next word is one.
    EXPECT_EQ (r.getErrorMessage(), "No se puede reemplazar " + retenido.getFullPathName()
                                        + utf8 (" (\xc2\xbf" "est\xc3\xa1" " abierto el DAW?)"));
    // Bundles are replaced one by one and a failure doesn't undo the earlier ones: Eco and Sala
    // keep their new versions, Raro keeps 1.0.
    EXPECT_EQ (instaladas(), "1.1,2.0,1.0");
}

TEST_F (Instalacion, PaquetesDeUnaCarpetaLocal)
{
    // Drops Sala, so the version string has two entries from here on: Eco and Raro.
    lista.remove (1);
    ASSERT_TRUE (instalar (paquetes.getFullPathName()).wasOk());
    EXPECT_EQ (instaladas(), "1.1,1.3");

    lista.add (plugin ("falta", "Falta", "1.0"));
    const auto r = instalar (paquetes.getFullPathName());
    // A missing local file is reported in the same form as a server's error, with 0 where the HTTP
    // status would be and the file's URL after it.
    EXPECT_EQ (r.getErrorMessage(), "HTTP 0: " + juce::URL (paquetes.getChildFile ("Falta-1.0.zip")).toString (false));
}

TEST_F (Instalacion, CancelarNoCambiaNada)
{
    for (const auto& p : lista)
        servir (p);

    int llamadas = 0;
    // Answers true to the first question (1 < 2) and false from the second on (2 < 2), so the job
    // gets under way before it is told to stop.
    const auto r = instalar (servidor.direccion ("/"), [&] { return ++llamadas < 2; });
    EXPECT_EQ (r.getErrorMessage(), "cancelado");
    EXPECT_EQ (instaladas(), "1.0,1.0,1.0");
}

// The archive name and the id both end up in paths on disk, the id as the folder a package is
// unpacked into. Either one is refused if it is empty, has a separator or climbs out of its
// folder.
TEST_F (Instalacion, NombresQueNoSonDeUnSoloArchivo)
{
    // mensaje is the offending value, which the error is expected to quote at its end.
    struct Caso { const char* archivo; const char* id; const char* mensaje; };
    const Caso casos[] = {
        { "../../fuera.zip", "eco", "../../fuera.zip" },
        { "sub/Eco.zip",     "eco", "sub/Eco.zip" },
        { "",                "eco", "" },
        { "Eco-1.1.zip",     "..",  ".." },
        { "Eco-1.1.zip",     "../../Common Files/VST3", "../../Common Files/VST3" },
        { "Eco-1.1.zip",     "~",   "~" },
    };

    // The good package is available throughout, so the zero requests counted after the loop come
    // from the name check and not from a missing file.
    servir (lista[0]);

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.mensaje);
        lista.clearQuick();
        auto p = plugin ("eco", "Eco", "1.1");
        p.archivo = caso.archivo;
        p.id = caso.id;
        lista.add (p);

        const auto r = instalar (servidor.direccion ("/"));
        EXPECT_EQ (r.getErrorMessage(), utf8 ("Nombre no v\xc3\xa1" "lido en el cat\xc3\xa1" "logo: ") + caso.mensaje);
        // Two levels up from tmp/VorquelindraGestor is the sandbox folder itself, which is where
        // "../../fuera.zip" would land if it were joined to the working folder.
        EXPECT_FALSE ((s.carpeta / "fuera.zip").exists());
        EXPECT_FALSE (s.vst3.getChildFile ("Eco.vst3/Contents/x86_64-win").exists());
    }

    EXPECT_EQ (servidor.peticiones ("/Eco-1.1.zip"), 0);

    // A bad name further down the list stops the job before the first download.
    lista.clearQuick();
    // The first entry is valid and its package is served. Still no request may arrive, which shows
    // that the names of the whole list are checked ahead of the first download.
    lista.add (plugin ("eco", "Eco", "1.1"));
    auto malo = plugin ("eco", "Eco", "1.1");
    malo.id = "..";
    lista.add (malo);
    EXPECT_TRUE (instalar (servidor.direccion ("/")).failed());
    EXPECT_EQ (servidor.peticiones ("/Eco-1.1.zip"), 0);
}

TEST_F (Instalacion, PaquetesRaros)
{
    // One plugin and one zip path, rewritten for each case below. The steps share the sandbox, so
    // the bundle installed by the first is still there for the others.
    lista.clearQuick();
    lista.add (plugin ("eco", "Eco", "1.1"));
    const auto zip = paquetes.getChildFile ("Eco-1.1.zip");

    // Only an AAX bundle: installed, but detection reads the VST3 folder only.
    s.vst3.getChildFile ("Eco.vst3").deleteRecursively();
    prueba::crearZip (zip, prueba::entradasBundle ("Eco.aaxplugin", "1.1"));
    ASSERT_TRUE (instalar (paquetes.getFullPathName()).wasOk());
    EXPECT_TRUE (s.aax.getChildFile ("Eco.aaxplugin/Contents/Resources/moduleinfo.json").existsAsFile());
    // With a single plugin in the list, one empty version joins to an empty string.
    EXPECT_EQ (instaladas(), "");

    // No bundle at all: the message names the unpacked folder, the plugin's id.
    prueba::crearZip (zip, { { "Eco.vst3", "a file, not a bundle" } });
    EXPECT_EQ (instalar (paquetes.getFullPathName()).getErrorMessage(), "El zip no trae plugins: eco");

    // A web page saved under the package's name. This error gives the file's name, while a
    // readable zip without bundles is reported by the plugin's id.
    prueba::escribir (zip, "<html>not found</html>");
    EXPECT_EQ (instalar (paquetes.getFullPathName()).getErrorMessage(), utf8 ("Zip da\xc3\xb1" "ado: Eco-1.1.zip"));
}

//==============================================================================
namespace
{
    // The archive names must match the zips the fixture writes beside the catalogue. Nuevo is
    // listed but not installed, so it can be installed from its card yet doesn't count as an
    // update.
    const char* catalogoDeInstalacion = R"({
      "plugins": [
        { "id": "eco", "nombre": "Eco", "sistemas": { "Windows": { "version": "1.1", "archivo": "Eco-1.1.zip", "bundle": "Eco" } } },
        { "id": "sala", "nombre": "Sala", "sistemas": { "Windows": { "version": "2.0", "archivo": "Sala-2.0.zip", "bundle": "Sala" } } },
        { "id": "raro", "nombre": "Raro", "sistemas": { "Windows": { "version": "1.3", "archivo": "Raro-1.3.zip", "bundle": "Raro" } } },
        { "id": "nuevo", "nombre": "Nuevo", "sistemas": { "Windows": { "version": "1.0", "archivo": "Nuevo-1.0.zip", "bundle": "Nuevo" } } }
      ] })";

    // The whole road from a click to the status line, with packages beside a
    // catalogue file as "--catalogo" gives them.
    struct InstalarDesdeLaVentana : public ::testing::Test
    {
        InstalarDesdeLaVentana()
        {
            // Set before a test builds its window, since the status and button texts are compared
            // word for word in English. A test that wants Spanish sets it again before making its
            // own Ventana.
            s.idioma ("en_US.UTF-8");
            prueba::crearBundle (s.vst3, "Eco.vst3", "1.0");
            prueba::crearBundle (s.vst3, "Sala.vst3", {});   // version unreadable: "?"
            prueba::crearBundle (s.vst3, "Raro.vst3", "1.0");
            prueba::escribir (catalogo, catalogoDeInstalacion);

            // The pairs hold plain C strings, so the name is wrapped in a juce::String first;
            // adding "-" to a bare pointer would not compile.
            for (auto [nombre, version] : { std::pair ("Eco", "1.1"), std::pair ("Sala", "2.0"), std::pair ("Raro", "1.3"), std::pair ("Nuevo", "1.0") })
                prueba::crearZip (catalogo.getSiblingFile (juce::String (nombre) + "-" + version + ".zip"),
                                  prueba::entradasBundle (juce::String (nombre) + "/" + nombre + ".vst3", version));
        }

        // ingles is global, so it is put back for whatever test runs next.
        ~InstalarDesdeLaVentana() override { ingles = false; }

        // Asks for both, so that a wait ends neither while the worker is busy nor before the
        // window has given its buttons back.
        static bool libre (Ventana& v) { return ! v.motor().ocupado() && v.botonComprobar.isEnabled(); }

        // The catalogue file's window, its packages fetched from paquetes instead.
        sesion::Fuentes paquetesDe (const juce::String& paquetes) const
        {
            auto f = sesion::Fuentes::delPrograma (catalogo.getFullPathName());
            f.baseDescargas = paquetes;
            return f;
        }

        // Same form as instaladas() in the other fixture, with "?" for a version that can't be
        // read and nothing for a plugin that isn't installed. The starting state is "1.0,?,1.0,",
        // the last comma standing before Nuevo's empty entry.
        static juce::String versiones (const Ventana& v)
        {
            juce::StringArray r;
            for (const auto& p : v.catalogo().plugins)
                r.add (p.versionInstalada);
            return r.joinIntoString (",");
        }

        // Nuevo's package, stored, with a binary of eight reads: long enough
        // for a server to stop or cut it at chosen points.
        juce::MemoryBlock paqueteGrande() const
        {
            const auto zip = s.carpeta / "Nuevo-1.0.zip";
            const auto binario = juce::String::repeatedString ("x", 8 * copia::tamanoBloque);
            // The closing 0 turns compression off. A long run of one letter would otherwise shrink
            // to almost nothing, and stops set at three or six blocks would lie beyond the end of
            // the body.
            prueba::crearZip (zip, prueba::juntar (prueba::entradasBundle ("Nuevo/Nuevo.vst3", "1.0"), { { "Nuevo/Nuevo.vst3/Contents/x86_64-win/Nuevo.vst3", binario } }), 0);
            juce::MemoryBlock datos;
            zip.loadFileAsData (datos);
            return datos;
        }

        // Finds a card by plugin id. ASSERT macros can't be used in a function that returns a
        // value, so a missing card is recorded as a failure and the first card is returned to let
        // the test go on; the window needs at least one.
        Tarjeta& tarjetaDe (Ventana& v, const juce::String& id)
        {
            for (auto* t : v.tarjetas)
                if (t->plugin.id == id)
                    return *t;

            ADD_FAILURE() << "no card for " << id;
            return *v.tarjetas.getFirst();
        }

        prueba::Sandbox s;
        juce::File catalogo { s.carpeta / "demo/catalogo.json" };
        juce::File trabajo { s.carpeta / "tmp/VorquelindraGestor" };
    };
}

TEST_F (InstalarDesdeLaVentana, ActualizarTodo)
{
    Ventana v (catalogo.getFullPathName());
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));
    EXPECT_EQ (versiones (v), "1.0,?,1.0,");
    // The three are Eco, Sala and Raro. Nuevo has no installed version, so there is nothing to
    // update.
    EXPECT_EQ (v.botonActualizarTodo.getButtonText(), "UPDATE ALL (3)") << "a \"?\" version counts as an update";

    v.botonActualizarTodo.triggerClick();
    // triggerClick posts the click and returns, so the window may still look idle right after it.
    // Waiting for the new status as well keeps the test from reading the state before the job.
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Installed"); }));

    EXPECT_EQ (v.estado, "Installed. If your DAW was open, rescan your plugins.");
    EXPECT_FALSE (v.estadoError);
    EXPECT_EQ (versiones (v), "1.1,2.0,1.3,") << "the plugin without an update is left alone";
    EXPECT_EQ (v.botonActualizarTodo.getButtonText(), "UPDATE ALL (0)");
    EXPECT_FALSE (v.botonActualizarTodo.isEnabled());
    EXPECT_FALSE (trabajo.exists());
    // The wildcard also catches folders whose name goes on after VorquelindraGestor, which the
    // check on trabajo alone would miss.
    EXPECT_EQ (trabajo.getParentDirectory().findChildFiles (juce::File::findDirectories, false, "VorquelindraGestor*").size(), 0)
        << "the job's private working folder is gone too";
}

TEST_F (InstalarDesdeLaVentana, AlAbrirSeReparaAntesDeComprobar)
{
    // An earlier run killed between its two renames: only the set-aside copy
    // and the journal are left, and a staged copy of another plugin.
    ASSERT_TRUE (s.vst3.getChildFile ("Eco.vst3").moveFileTo (s.vst3.getChildFile (".Eco.vst3.viejo-77-0000abcd")));
    // The journal carries the same suffix as the set-aside copy, 77-0000abcd, and names the bundle
    // it belongs to. That is what ties the copy to Eco.vst3 for the repair.
    prueba::escribir (s.vst3.getChildFile (".Eco.vst3.diario-77-0000abcd"), "destino Eco.vst3\n");
    // Has no journal and Raro.vst3 is still in place, so it must be discarded, not put in: Raro is
    // expected to stay at 1.0 although the staged copy says 1.3.
    prueba::crearBundle (s.vst3, ".Raro.vst3.nuevo-78-0000abcd", "1.3");

    Ventana v (catalogo.getFullPathName());
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));

    EXPECT_EQ (versiones (v), "1.0,?,1.0,") << "the first check already sees the restored plugin";
    EXPECT_EQ (prueba::ocultosEn (s.vst3), "");
}

TEST_F (InstalarDesdeLaVentana, OtraInstalacionEnCurso)
{
    Ventana v (catalogo.getFullPathName());
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));

    {
        // Another instance, of this user or another, installing now.
        plataforma::CerrojoInstalacion otra;
        // The lock lasts until the end of this block, so the first click finds it taken and the
        // one after the block finds it free.
        ASSERT_TRUE (otra.tomado());

        tarjetaDe (v, "nuevo").boton.triggerClick();
        // The window starts without an error, so the flag marks the moment the refusal has reached
        // the status line.
        ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estadoError; }));
        EXPECT_EQ (v.estado, utf8 ("Another installation is in progress\xe2\x80\xa6 Try again when it has finished."));
        EXPECT_TRUE (tarjetaDe (v, "nuevo").boton.isEnabled()) << "the buttons come back";
        EXPECT_FALSE (s.vst3.getChildFile ("Nuevo.vst3").exists());
        EXPECT_EQ (versiones (v), "1.0,?,1.0,");
    }

    // The same window is used again without being reopened, which shows that the refused job left
    // no state that blocks a new one.
    tarjetaDe (v, "nuevo").boton.triggerClick();
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Installed"); }));
    EXPECT_EQ (versiones (v), "1.0,?,1.0,1.0");
}

TEST_F (InstalarDesdeLaVentana, UnaTarjetaEnEspanolYUnFalloEnRojo)
{
    s.idioma ("es_ES.UTF-8");
    Ventana v (catalogo.getFullPathName());
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));

    tarjetaDe (v, "nuevo").boton.triggerClick();
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Instalado"); }));
    EXPECT_EQ (v.estado, "Instalado. Si tu DAW estaba abierto, vuelve a escanear los plugins.");
    EXPECT_EQ (versiones (v), "1.0,?,1.0,1.0");

    const auto falta = catalogo.getSiblingFile ("Eco-1.1.zip");
    // Deleted after the window has loaded its catalogue: the card still offers the update, and the
    // lack of a package comes out when the job tries to fetch it.
    falta.deleteFile();
    tarjetaDe (v, "eco").boton.triggerClick();
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estadoError; }));
    EXPECT_EQ (v.estado, "HTTP 0: " + juce::URL (falta).toString (false)) << "Spanish in both languages, unchanged";
    // Nuevo keeps the 1.0 from the first click and Eco its old version, so the failed job undid
    // nothing and changed nothing.
    EXPECT_EQ (versiones (v), "1.0,?,1.0,1.0");
    EXPECT_FALSE (trabajo.exists());
}

TEST_F (InstalarDesdeLaVentana, CerrarDuranteUnaDescarga)
{
    prueba::Servidor servidor;
    auto parado = Respuesta::datos (juce::MemoryBlock (1000, true));
    // Keeps the server from completing the body, so the download is still under way when the
    // window is closed, however fast the machine is.
    parado.estancar = true;
    servidor.poner ("/Nuevo-1.0.zip", parado);

    // Packages from the stalling server instead of the catalogue's folder.
    auto v = std::make_unique<Ventana> (paquetesDe (servidor.direccion ("/")));
    ASSERT_TRUE (prueba::esperar ([&] { return libre (*v); }));
    tarjetaDe (*v, "nuevo").boton.triggerClick();
    ASSERT_TRUE (prueba::esperar ([&] { return v->estado == utf8 ("Downloading Nuevo (1/1)\xe2\x80\xa6"); }));
    // The status alone says that the stage has begun. Waiting for the request too makes sure the
    // worker is really in the transfer when the window goes.
    ASSERT_TRUE (prueba::esperar ([&] { return servidor.peticiones ("/Nuevo-1.0.zip") == 1; }));

    // A static count shared by all sessions in the process, so it is compared with its value
    // before closing and not with zero.
    const int forzados = sesion::Sesion::finalesForzados;
    v.reset();
    EXPECT_EQ (sesion::Sesion::finalesForzados, forzados) << "the worker ended without being killed";
    EXPECT_EQ (prueba::ocultosEn (s.vst3), "");

    EXPECT_FALSE (s.vst3.getChildFile ("Nuevo.vst3").exists());
    EXPECT_FALSE (trabajo.exists()) << "the job reached its end instead of being killed";
    // The condition is never true, so this spends its full 100 ms giving late callbacks a chance
    // to run after the window has been destroyed.
    prueba::esperar ([] { return false; }, 100);   // the callbacks find no window
}

// Closing the window during a long unpack (1 GiB of zeros from a 1 MB
// package) ends it at once: the unpacking asks the worker's keep-going flag
// between entries and between the pieces of each.
TEST_F (InstalarDesdeLaVentana, CerrarDuranteUnDesempaqueLargo)
{
    // Replaces the small Nuevo package written by the fixture. 1 << 30 is 1,073,741,824 and still
    // fits in a 32-bit int, while 1 << 31 would not.
    prueba::crearZipDeCeros (catalogo.getSiblingFile ("Nuevo-1.0.zip"), "Nuevo/Nuevo.vst3/Contents/ceros.bin", 1 << 30,
                             prueba::entradasBundle ("Nuevo/Nuevo.vst3", "1.0"));

    // Looks the folder up again at each call, since its name ends in a suffix the test can't know.
    // Without a folder it returns an empty File, whose size is 0, so the wait below works before
    // the folder exists and the check after closing can compare with juce::File().
    const auto desempaque = [this]
    {
        const auto carpetas = s.comunes.findChildFiles (juce::File::findDirectories, false, ".Vorquelindra-preparacion-*");
        return carpetas.isEmpty() ? juce::File() : carpetas[0].getChildFile ("nuevo/Nuevo/Nuevo.vst3/Contents/ceros.bin");
    };

    auto v = std::make_unique<Ventana> (catalogo.getFullPathName());
    ASSERT_TRUE (prueba::esperar ([&] { return libre (*v); }));
    tarjetaDe (*v, "nuevo").boton.triggerClick();
    // A size above zero means that the big entry is being written, so the close falls inside it.
    // The longer limit of 60 s leaves room for slow disks.
    ASSERT_TRUE (prueba::esperar ([&] { return desempaque().getSize() > 0; }, 60000));

    const int forzados = sesion::Sesion::finalesForzados;
    // Times the destructor alone, which has to wait for the worker to end.
    const auto inicio = juce::Time::getMillisecondCounterHiRes();
    v.reset();
    const auto ms = juce::Time::getMillisecondCounterHiRes() - inicio;
    RecordProperty ("cierre_ms", juce::String (ms, 0).toStdString());

    EXPECT_EQ (sesion::Sesion::finalesForzados, forzados) << "the worker ended without being killed";
    EXPECT_LT (ms, 4000.0) << "the unpack did not stop at its next piece";
    EXPECT_EQ (desempaque(), juce::File()) << "the unpacking folder is gone";
    EXPECT_FALSE (s.vst3.getChildFile ("Nuevo.vst3").exists());
    EXPECT_FALSE (trabajo.exists());
    prueba::esperar ([] { return false; }, 100);   // the callbacks find no window
}

// While bytes flow, a bar over the footer rule shows how much has come; idle,
// there is none. The server holds the package at about 35 % and 75 % of its
// body. A read that the pause cuts short is reported once it is whole, so the
// bar may stand up to one read (copia::tamanoBloque) short of the pause.
TEST_F (InstalarDesdeLaVentana, LaBarraAvanzaMientrasLleganLosBytes)
{
    const auto datos = paqueteGrande();

    prueba::Servidor servidor;
    auto r = Respuesta::datos (datos);
    const size_t pausas[] = { 3 * copia::tamanoBloque, 6 * copia::tamanoBloque };
    // Offsets into the body at which the server stops sending until soltar() is called, one call
    // for each pause.
    r.pausas = { pausas[0], pausas[1] };
    servidor.poner ("/Nuevo-1.0.zip", r);

    Ventana v (paquetesDe (servidor.direccion ("/")));
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));

    // The bar's length: gold pixels from the left, on the row below the footer rule.
    auto largo = [&v]
    {
        // Painted at scale 1, so a pixel of the image is a unit of the window and the count can be
        // compared with getWidth().
        const auto imagen = v.createComponentSnapshot (v.getLocalBounds(), true, 1.0f);
        const auto y = v.getHeight() - diseno::altoPie + 1;
        int x = 0;
        // Stops at the first pixel of another colour or at the right edge, so a full bar gives the
        // window's width and no bar gives 0.
        while (x < imagen.getWidth() && imagen.getPixelAt (x, y) == paleta::dorado)
            ++x;
        return x;
    };

    EXPECT_EQ (largo(), 0) << "no bar while idle";

    tarjetaDe (v, "nuevo").boton.triggerClick();

    // Where the bar stands with the first n bytes in. It may lag by one read
    // and by the half percent the window waits for before it repaints.
    auto en = [&] (size_t n) { return (double) v.getWidth() * (double) n / (double) datos.getSize(); };
    // The lowest length accepted at a pause: one block less than what was sent, less 6 pixels for
    // the repaint step. At the pause after three blocks the bar must reach the point for two,
    // minus 6.
    auto cerca = [&] (size_t n) { return en (n - (size_t) copia::tamanoBloque) - 6; };

    ASSERT_TRUE (prueba::esperar ([&] { return largo() >= cerca (pausas[0]); })) << largo();
    const auto primero = largo();
    // The upper limit: the bar may lag but must not run ahead of the bytes sent, with one pixel
    // allowed for rounding.
    EXPECT_LE (primero, en (pausas[0]) + 1);
    EXPECT_TRUE (v.motor().ocupado());

    servidor.soltar();
    ASSERT_TRUE (prueba::esperar ([&] { return largo() >= cerca (pausas[1]); })) << largo();
    // Measured while the server holds the second pause, so the bar can't move on between this
    // reading and the two checks on it.
    const auto segundo = largo();
    EXPECT_LE (segundo, en (pausas[1]) + 1);
    EXPECT_GT (segundo, primero);

    servidor.soltar();
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Installed"); })) << v.estado;
    EXPECT_EQ (versiones (v), "1.0,?,1.0,1.0");
    EXPECT_EQ (largo(), 0) << "the bar goes with the job";
}

// A connection cut in the middle of a package: the status line names the
// try, the bar goes on from the bytes already in, and the package installs.
TEST_F (InstalarDesdeLaVentana, UnCorteSeReintentaDesdeLoQueLlego)
{
    const auto datos = paqueteGrande();

    prueba::Servidor servidor;
    auto r = Respuesta::datos (datos);
    // Resuming takes both settings: the server has to answer range requests, and the ETag lets the
    // client tell that the rest belongs to the same package. The inner quotes are part of an
    // ETag's syntax.
    r.rangos = true;
    r.etag = "\"n1\"";
    r.cortes = { 3 * copia::tamanoBloque };
    // Lies beyond the cut, so the second connection is held halfway and the retry can be observed
    // before the job ends.
    r.pausas = { 6 * copia::tamanoBloque };
    servidor.poner ("/Nuevo-1.0.zip", r);

    Ventana v (paquetesDe (servidor.direccion ("/")));
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));
    tarjetaDe (v, "nuevo").boton.triggerClick();

    ASSERT_TRUE (prueba::esperar ([&] { return v.estado == utf8 ("Downloading Nuevo (1/1)\xe2\x80\xa6 \xe2\x80\x94 retry 1/3"); })) << v.estado;
    // The count covers both connections: three blocks before the cut and three after it make the
    // six.
    ASSERT_TRUE (prueba::esperar ([&] { return servidor.enviados ("/Nuevo-1.0.zip") >= 6 * copia::tamanoBloque; }));
    // The retry asks for the bytes from the first one it lacks. Three blocks hold bytes 0 to 3 *
    // tamanoBloque - 1, so the range begins at exactly 3 * tamanoBloque.
    EXPECT_TRUE (servidor.ultimaPeticion ("/Nuevo-1.0.zip").contains ("Range: bytes=" + juce::String (3 * copia::tamanoBloque) + "-"));

    prueba::paraVer (v.createComponentSnapshot (v.getLocalBounds(), true, 1.0f), "reintento");

    servidor.soltar();
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Installed"); })) << v.estado;
    EXPECT_EQ (versiones (v), "1.0,?,1.0,1.0");
    // The total sent equals one body, so no byte travelled twice. Starting over after the cut
    // would have added three blocks.
    EXPECT_EQ (servidor.enviados ("/Nuevo-1.0.zip"), (juce::int64) datos.getSize());
}

#if ! JUCE_WINDOWS
// A running program that holds a file of the installed bundle is named before
// anything is downloaded; once it is gone, the update goes through.
TEST_F (InstalarDesdeLaVentana, UnProgramaQueTieneElBundleSeNombraAntesDeDescargar)
{
    prueba::Servidor servidor;
    juce::MemoryBlock datos;
    catalogo.getSiblingFile ("Eco-1.1.zip").loadFileAsData (datos);
    servidor.poner ("/Eco-1.1.zip", Respuesta::datos (datos));

    const auto bundle = s.vst3.getChildFile ("Eco.vst3");
    juce::ChildProcess daw;
    // tail -f keeps the file open for as long as it runs, which makes it stand for a host that has
    // the plugin loaded.
    ASSERT_TRUE (daw.start (juce::StringArray { "tail", "-f", bundle.getChildFile ("Contents/Resources/moduleinfo.json").getFullPathName() }));
    // Ends the child process on any way out, including a failed ASSERT. It is declared after daw
    // and so is destroyed before it, while the reference is still good.
    struct Fin { juce::ChildProcess& p; ~Fin() { p.kill(); } } fin { daw };
    // start() can return before tail has opened the file, so the test waits until the holder is
    // visible to the same query the installer's message depends on.
    ASSERT_TRUE (prueba::esperar ([&] { return plataforma::programasQueUsan (bundle).contains ("tail"); }));

    // The zip lies beside the catalogue too, but taking it from the server lets the test count the
    // requests.
    Ventana v (paquetesDe (servidor.direccion ("/")));
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));

    tarjetaDe (v, "eco").boton.triggerClick();
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estadoError; }));
    EXPECT_EQ (v.estado, "Close tail to update Eco");
    EXPECT_EQ (servidor.peticiones ("/Eco-1.1.zip"), 0) << "nothing downloaded";
    EXPECT_EQ (versiones (v), "1.0,?,1.0,");

    ingles = false;
    v.refrescar();
    tarjetaDe (v, "eco").boton.triggerClick();
    // The first refusal has left estadoError set, so the flag would end this wait too soon. The
    // Spanish wording is what tells the second answer from the first.
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Cierra"); }));
    EXPECT_EQ (v.estado, "Cierra tail para actualizar Eco");

    daw.kill();
    // The process may take a moment to go after kill(), and a click before that would be refused
    // again.
    ASSERT_TRUE (prueba::esperar ([&] { return plataforma::programasQueUsan (bundle).isEmpty(); }));
    tarjetaDe (v, "eco").boton.triggerClick();
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Instalado"); })) << v.estado;
    EXPECT_EQ (versiones (v), "1.1,?,1.0,");
    // Three clicks, one request: the two refused jobs asked the server for nothing.
    EXPECT_EQ (servidor.peticiones ("/Eco-1.1.zip"), 1);
}

// Update all with one plugin held by a running program: the others are
// installed, the held one is neither downloaded nor touched, and the status
// names it, in red, instead of saying "Installed".
TEST_F (InstalarDesdeLaVentana, ActualizarTodoConUnoRetenidoInstalaLosDemas)
{
    prueba::Servidor servidor;
    for (const auto* zip : { "Eco-1.1.zip", "Sala-2.0.zip", "Raro-1.3.zip" })
    {
        juce::MemoryBlock datos;
        catalogo.getSiblingFile (zip).loadFileAsData (datos);
        servidor.poner (juce::String ("/") + zip, Respuesta::datos (datos));
    }

    const auto bundle = s.vst3.getChildFile ("Sala.vst3");
    // Adds a file to the installed Sala for tail to hold. It is looked for again after the job as
    // a sign that the bundle stayed where it was.
    prueba::escribir (bundle.getChildFile ("Contents/x86_64-linux/Sala.so"), "loaded");
    juce::ChildProcess daw;
    ASSERT_TRUE (daw.start (juce::StringArray { "tail", "-f", bundle.getChildFile ("Contents/x86_64-linux/Sala.so").getFullPathName() }));
    struct Fin { juce::ChildProcess& p; ~Fin() { p.kill(); } } fin { daw };
    ASSERT_TRUE (prueba::esperar ([&] { return plataforma::programasQueUsan (bundle).contains ("tail"); }));

    Ventana v (paquetesDe (servidor.direccion ("/")));
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));

    v.botonActualizarTodo.triggerClick();
    // The refusal for Sala is shown as the outcome of the whole job, so by then the other two
    // plugins have been dealt with.
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Close"); })) << v.estado;
    EXPECT_EQ (v.estado, "Close tail to update Sala");
    EXPECT_TRUE (v.estadoError);
    EXPECT_EQ (versiones (v), "1.1,?,1.3,") << "the two others are installed";
    EXPECT_EQ (servidor.peticiones ("/Sala-2.0.zip"), 0) << "the held one is not even downloaded";
    EXPECT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/Sala.so").existsAsFile());
    // Eco and Raro are up to date now and Sala still reads "?", so the count drops from three to
    // one.
    EXPECT_EQ (v.botonActualizarTodo.getButtonText(), "UPDATE ALL (1)");
}
#endif

#if JUCE_WINDOWS
// The same on Windows, the Restart Manager's stand-in naming the program that
// holds the bundle (windows/rstrtmgr.c): named in either language before
// anything is downloaded, and installed once it lets go.
TEST_F (InstalarDesdeLaVentana, ElGestorDeReinicioNombraAlProgramaAntesDeDescargar)
{
    prueba::Servidor servidor;
    juce::MemoryBlock datos;
    catalogo.getSiblingFile ("Eco-1.1.zip").loadFileAsData (datos);
    servidor.poner ("/Eco-1.1.zip", Respuesta::datos (datos));

    const auto configuracion = s.carpeta / "rm.txt";
    prueba::escribir (configuracion, "1234 Reaper Eco.vst3\n");
    // The variable holds the path and not the content, so the test can change the answer later by
    // rewriting the file.
    s.entorno.poner ("VORQUELINDRA_PRUEBA_RM", configuracion.getFullPathName());

    Ventana v (paquetesDe (servidor.direccion ("/")));
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));

    ingles = true;
    v.refrescar();
    tarjetaDe (v, "eco").boton.triggerClick();
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estadoError; }));
    EXPECT_EQ (v.estado, "Close Reaper to update Eco");

    ingles = false;
    v.refrescar();
    tarjetaDe (v, "eco").boton.triggerClick();
    // Waits for the Spanish text because estadoError is still set from the refusal in English.
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Cierra"); }));
    EXPECT_EQ (v.estado, "Cierra Reaper para actualizar Eco");
    EXPECT_EQ (servidor.peticiones ("/Eco-1.1.zip"), 0) << "nothing downloaded";
    EXPECT_EQ (versiones (v), "1.0,?,1.0,");

    // An emptied file names no holder, so the next click is free to go through to the install.
    prueba::escribir (configuracion, "");
    tarjetaDe (v, "eco").boton.triggerClick();
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Instalado"); })) << v.estado;
    EXPECT_EQ (versiones (v), "1.1,?,1.0,");
}
#endif
