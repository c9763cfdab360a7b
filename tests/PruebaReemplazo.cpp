#include "install/Reemplazo.h"
#include "install/Pasos.h"
#include "install/Paquete.h"
#include "install/Reparacion.h"
#include "plataforma/Plataforma.h"
#include "red/Mensajes.h"
#include "Ayudas.h"
#include "Paquetes.h"
#include "Ayudante.h"
#include <gtest/gtest.h>
#include <functional>
#include <utility>
#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

using namespace instalacion;

namespace
{
    // Every file and folder under a bundle, with each file's text, in one line
    // per entry: two bundles are the same when these are equal.
    juce::String contenido (const juce::File& bundle)
    {
        if (! bundle.isDirectory())
            return "(missing)";

        juce::StringArray lineas;

        for (const auto& e : juce::RangedDirectoryIterator (bundle, true, "*", juce::File::findFilesAndDirectories))
        {
            const auto f = e.getFile();
            lineas.add (f.getRelativePathFrom (bundle) + (f.isDirectory() ? "/" : ": " + f.loadFileAsString()));
        }

        lineas.sort (false);
        return lineas.joinIntoString ("\n");
    }

    juce::File bundleViejo (const juce::File& carpeta, const juce::String& nombre)
    {
        const auto b = prueba::crearBundle (carpeta, nombre, "1.0");
        for (int i = 0; i < 3; ++i)
            prueba::escribir (b.getChildFile ("Contents/Resources/viejo" + juce::String (i) + ".txt"), "viejo " + juce::String (i));
        return b;
    }

    juce::File bundleNuevo (const juce::File& carpeta, const juce::String& nombre)
    {
        const auto b = prueba::crearBundle (carpeta, nombre, "2.0");
        for (int i = 0; i < 4; ++i)
            prueba::escribir (b.getChildFile ("Contents/x86_64-win/nuevo" + juce::String (i) + ".bin"), "nuevo " + juce::String (i));
        return b;
    }

    struct Reemplazo : public ::testing::Test
    {
        ~Reemplazo() override { pasos::ponerGancho (nullptr); }

        prueba::Sandbox s;
        juce::File origen { s.carpeta / "origen" };
    };

    // The hook of the nested-job test: the first time the outer job has its
    // copy staged, a second job replaces the same bundle from start to end.
    juce::File segundoBundle, destinoComun;
    bool dentro = false;
    red::Resultado resultadoSegundo;

    void otroTrabajoEnMedio (const char* nombre)
    {
        if (dentro || juce::String (nombre) != "copiado")
            return;

        dentro = true;
        resultadoSegundo = reemplazarBundle (segundoBundle, destinoComun);
    }
}

// Two jobs replacing one bundle at once, even without the lock: each stages
// under its own name, so neither damages the other's copy.
TEST_F (Reemplazo, CadaTrabajoPreparaConNombrePropio)
{
    const auto destino = bundleViejo (s.vst3, "Eco.vst3");
    const auto primero = bundleNuevo (origen.getChildFile ("a"), "Eco.vst3");
    segundoBundle = prueba::crearBundle (origen.getChildFile ("b"), "Eco.vst3", "3.0");
    destinoComun = destino;
    dentro = false;
    pasos::ponerGancho (otroTrabajoEnMedio);

    const auto r = reemplazarBundle (primero, destino);
    ASSERT_TRUE (dentro);
    EXPECT_TRUE (resultadoSegundo.wasOk()) << resultadoSegundo.getErrorMessage();
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (contenido (destino), contenido (primero)) << "the outer job's copy arrives whole";
    EXPECT_EQ (prueba::ocultosEn (s.vst3), "");
}

// What a kill may leave beside the two bundles of one plugin (VST3 and AAX),
// and what the repair makes of it: both old or both new, never one of each.
TEST_F (Reemplazo, LaReparacionDejaViejoONuevoEntero)
{
    const juce::String id = "4242-0badcafe";

    // One bundle's state: what its destination holds ("viejo", "nuevo" or
    // ""), and which of its hidden copies are there.
    struct Bundle
    {
        const char* enDestino;
        bool nuevo, viejo, viejoAMedias;
    };

    enum class Diario { ninguno, temporal, ambos, aaxEstrena, antiguo };

    struct Caso
    {
        const char* que;
        Diario diario;
        Bundle vst3, aax;
        const char* resultado;   // "viejo" or "nuevo", for both formats
    };

    const Bundle sinTocar { "viejo", true, false, false }, apartado { "", true, true, false },
                 cambiado { "nuevo", false, true, false }, aMedias { "nuevo", false, true, true },
                 sinViejo { "", true, false, false }, estrenado { "nuevo", false, false, false },
                 soloViejo { "", false, true, false }, hecho { "nuevo", false, false, false };

    const Caso casos[] = {
        { "killed while staging: no journal yet",          Diario::ninguno,    sinTocar, sinTocar, "viejo" },
        { "journal written, not yet renamed into place",   Diario::temporal,   sinTocar, sinTocar, "viejo" },
        { "journal in place, nothing moved",               Diario::ambos,      sinTocar, sinTocar, "viejo" },
        { "VST3 set aside, nothing in its place",          Diario::ambos,      apartado, sinTocar, "nuevo" },
        { "VST3 swapped, AAX not yet",                     Diario::ambos,      cambiado, sinTocar, "nuevo" },
        { "VST3 swapped, AAX set aside",                   Diario::ambos,      cambiado, apartado, "nuevo" },
        { "both swapped, old ones not yet deleted",        Diario::ambos,      cambiado, cambiado, "nuevo" },
        { "old VST3 half deleted",                         Diario::ambos,      aMedias,  hecho,    "nuevo" },
        { "VST3's staged copy lost: no way forward",       Diario::ambos,      soloViejo, cambiado, "viejo" },
        { "first AAX: VST3 swapped, AAX not yet",          Diario::aaxEstrena, cambiado, sinViejo, "nuevo" },
        { "first AAX: AAX in place, VST3 not yet",         Diario::aaxEstrena, sinTocar, estrenado, "nuevo" },
        { "first AAX: nothing moved",                      Diario::aaxEstrena, sinTocar, sinViejo, "viejo" },
        { "earlier version's journal, VST3 set aside",     Diario::antiguo,    apartado, { "viejo", false, false, false }, "nuevo" },
        { "only the set-aside copies, no journal",         Diario::ninguno,    soloViejo, soloViejo, "viejo" },
        { "set-aside copies beside complete ones",         Diario::ninguno,    cambiado, cambiado, "nuevo" },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        s.comunes.deleteRecursively();
        origen.deleteRecursively();

        struct Formato { juce::File carpeta; const char* nombre; Bundle estado; juce::String viejo, nuevo; };
        Formato formatos[] = { { s.vst3, "Eco.vst3", c.vst3, {}, {} }, { s.aax, "Eco.aaxplugin", c.aax, {}, {} } };

        for (auto& f : formatos)
        {
            const auto viejoRef = bundleViejo (origen.getChildFile (f.nombre), "Viejo.vst3");
            const auto nuevoRef = bundleNuevo (origen.getChildFile (f.nombre), "Nuevo.vst3");
            const auto destino = f.carpeta.getChildFile (f.nombre);
            const auto viejo = f.carpeta.getChildFile ("." + juce::String (f.nombre) + ".viejo-" + id);
            const juce::String enDestino = f.estado.enDestino;
            const bool estrena = juce::String (f.nombre) == "Eco.aaxplugin" && c.diario == Diario::aaxEstrena;

            f.carpeta.createDirectory();
            f.viejo = estrena ? "(missing)" : contenido (viejoRef);
            f.nuevo = contenido (nuevoRef);

            if (enDestino.isNotEmpty())
                (enDestino == "viejo" ? viejoRef : nuevoRef).copyDirectoryTo (destino);
            if (f.estado.nuevo)
                nuevoRef.copyDirectoryTo (f.carpeta.getChildFile ("." + juce::String (f.nombre) + ".nuevo-" + id));
            if (f.estado.viejo)
                viejoRef.copyDirectoryTo (viejo);
            if (f.estado.viejoAMedias)
                viejo.getChildFile ("Contents/Resources").deleteRecursively();
        }

        const auto diario = s.vst3.getChildFile (".Eco.vst3.diario-" + id);

        switch (c.diario)
        {
            case Diario::ninguno:    break;
            case Diario::temporal:   prueba::escribir (diario.getSiblingFile (diario.getFileName() + ".tmp"), "vorquelindra diario 2\nreemplaza Eco.vst3\n"); break;
            case Diario::ambos:      prueba::escribir (diario, "vorquelindra diario 2\nreemplaza Eco.vst3\nreemplaza Eco.aaxplugin\n"); break;
            case Diario::aaxEstrena: prueba::escribir (diario, "vorquelindra diario 2\nreemplaza Eco.vst3\nestrena Eco.aaxplugin\n"); break;
            case Diario::antiguo:    prueba::escribir (diario, "destino Eco.vst3\nnuevo .Eco.vst3.nuevo-" + id + "\nviejo .Eco.vst3.viejo-" + id + "\n"); break;
        }

        recuperarInstalacion (s.vst3, s.aax);

        for (const auto& f : formatos)
        {
            // An earlier version's journal names its one bundle; the other stays as it was.
            const auto esperado = c.diario == Diario::antiguo && juce::String (f.nombre) == "Eco.aaxplugin" ? f.viejo
                                : juce::String (c.resultado) == "viejo" ? f.viejo : f.nuevo;
            EXPECT_EQ (contenido (f.carpeta.getChildFile (f.nombre)), esperado) << f.nombre;
            EXPECT_EQ (prueba::ocultosEn (f.carpeta), "") << f.nombre;
        }
    }
}

TEST_F (Reemplazo, LaReparacionSoloTocaLoSuyo)
{
    const auto destino = bundleViejo (s.vst3, "Eco.vst3");

    // Names of our forms without a job's id, which no version writes, and a
    // user's bundle beside them: none of them is ours to remove or restore.
    bundleNuevo (s.vst3, ".Eco.vst3.nuevo");
    bundleViejo (s.vst3, ".Sala.vst3.viejo");
    bundleViejo (s.vst3, ".Eco.vst3.viejo");
    prueba::escribir (s.vst3.getChildFile (".Eco.vst3.diario"), "vorquelindra diario 2\nreemplaza Eco.vst3\n");

    // Not ours: other makers' hidden files, and names that only look alike.
    prueba::escribir (s.vst3.getChildFile (".DS_Store"), "x");
    prueba::escribir (s.vst3.getChildFile (".Otro.dll.viejo-1-0000000a"), "x");
    prueba::escribir (s.vst3.getChildFile (".Eco.vst3.nuevo-abc"), "x");
    prueba::escribir (s.vst3.getChildFile (".Eco.vst3.nuevo-1-0000000A"), "x");

    // Ours: a journal never put in place.
    prueba::escribir (s.vst3.getChildFile (".Eco.vst3.diario-1-0000000a.tmp"), "x");

    recuperarInstalacion (s.vst3, s.aax);

    EXPECT_TRUE (destino.getChildFile ("Contents/Resources/viejo0.txt").existsAsFile());
    EXPECT_FALSE (s.vst3.getChildFile ("Sala.vst3").exists());
    EXPECT_EQ (prueba::ocultosEn (s.vst3), ".DS_Store,.Eco.vst3.diario,.Eco.vst3.nuevo,.Eco.vst3.nuevo-1-0000000A,"
                                           ".Eco.vst3.nuevo-abc,.Eco.vst3.viejo,.Otro.dll.viejo-1-0000000a,.Sala.vst3.viejo");
    EXPECT_TRUE (s.vst3.getChildFile (".Eco.vst3.viejo/Contents/Resources/viejo0.txt").existsAsFile());
}

// What a dead job unpacked beside the VST3 folder goes at the next repair;
// folders that only look alike stay.
TEST_F (Reemplazo, LaReparacionBorraLoDesempaquetado)
{
    bundleNuevo (s.comunes.getChildFile (".Vorquelindra-preparacion-77-0000abcd/eco"), "Eco.vst3");
    prueba::escribir (s.comunes.getChildFile (".Vorquelindra-preparacion-otra/leeme.txt"), "x");
    prueba::escribir (s.comunes.getChildFile (".Vorquelindra-preparacion-78-0000abce"), "a file, not a job's folder");

    recuperarInstalacion (s.vst3, s.aax);

    EXPECT_EQ (prueba::ocultosEn (s.comunes), ".Vorquelindra-preparacion-78-0000abce,.Vorquelindra-preparacion-otra");
}

// A window's start: the working folders that dead jobs left in the temporary
// folder and the self-update's set-aside file go; names that only look like
// them, and a folder or link named like the set-aside file, are the user's.
TEST_F (Reemplazo, AlEmpezarSeBorraLoNuestroYNadaMas)
{
    const auto tmp = s.carpeta / "tmp";
    const auto programa = s.carpeta / "bin/Vorquelindra";
    prueba::escribir (programa, "programa");

    for (const auto* nombre : { "VorquelindraGestor-77-0000abcd/Eco.zip", "VorquelindraGestorNuevo-78-0badcafe/nuevo/x",
                                "VorquelindraGestor/mio.txt", "VorquelindraGestor-notas/mio.txt", "VorquelindraGestorNuevo-1-XYZ/mio.txt" })
        prueba::escribir (tmp.getChildFile (nombre), "x");

    struct Caso { const char* que; std::function<void (const juce::File&)> poner; bool queda; };
    const Caso casos[] = {
        { "a set-aside file",  [] (const juce::File& f) { prueba::escribir (f, "old"); },                     false },
        { "a folder",          [] (const juce::File& f) { prueba::escribir (f.getChildFile ("resto"), "x"); }, true },
        { "a link to a file",  [&] (const juce::File& f) { f.getParentDirectory().createDirectory();
                                                           (s.carpeta / "ajeno").create();
                                                           (s.carpeta / "ajeno").createSymbolicLink (f, true); }, true },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        const auto old = programa.getSiblingFile ("Vorquelindra.old");
        old.deleteRecursively (false);
        old.deleteFile();
        c.poner (old);

        if (! old.exists() && ! old.isSymbolicLink())
            continue;   // a link this system would not make for the test

        ASSERT_TRUE (repararAlEmpezar (s.vst3, s.aax, tmp, programa));
        EXPECT_EQ (old.exists() || old.isSymbolicLink(), c.queda);
        EXPECT_TRUE ((s.carpeta / "ajeno").existsAsFile() || ! (s.carpeta / "ajeno").exists());
    }

    juce::StringArray quedan;
    for (const auto& f : tmp.findChildFiles (juce::File::findDirectories, false))
        quedan.add (f.getFileName());
    quedan.sort (false);
    EXPECT_EQ (quedan.joinIntoString (","), "VorquelindraGestor,VorquelindraGestor-notas,VorquelindraGestorNuevo-1-XYZ");
    EXPECT_EQ (programa.loadFileAsString(), "programa");
}

//==============================================================================
using namespace prueba::ayudante;

namespace
{
    // An installed Eco 1.0 (VST3 and AAX) and two packages of Eco 2.0 with a
    // VST3 and an AAX bundle of several files each: in the first the AAX
    // bundle is put in place first, in the second the VST3 one. A third
    // package holds the VST3 bundle alone: its install retires the AAX one.
    struct DosProcesos : public ::testing::Test
    {
        DosProcesos()
        {
            for (const auto& [zip, vst3, aax] : { std::tuple ("Eco-2.0.zip", "Eco/Eco.vst3", "Eco/Eco.aaxplugin"),
                                                   std::tuple ("Eco-2.0-b.zip", "Eco/a/Eco.vst3", "Eco/b/Eco.aaxplugin") })
            {
                auto entradas = prueba::juntar (prueba::entradasBundle (vst3, "2.0"), prueba::entradasBundle (aax, "2.0"));
                for (int i = 0; i < 4; ++i)
                    entradas.push_back ({ juce::String (vst3) + "/Contents/Resources/nuevo" + juce::String (i) + ".txt", "nuevo " + juce::String (i) });

                prueba::crearZip (paquetes.getChildFile (zip), entradas);
            }

            {
                auto entradas = prueba::entradasBundle ("Eco/Eco.vst3", "2.0");
                for (int i = 0; i < 4; ++i)
                    entradas.push_back ({ "Eco/Eco.vst3/Contents/Resources/nuevo" + juce::String (i) + ".txt", "nuevo " + juce::String (i) });
                prueba::crearZip (paquetes.getChildFile ("Eco-2.0-vst3.zip"), entradas);
            }

            const auto referencia = s.carpeta / "referencia";
            EXPECT_TRUE (descomprimirPaquete (paquetes.getChildFile ("Eco-2.0.zip"), referencia).wasOk());
            nuevoVST3 = contenido (referencia.getChildFile ("Eco/Eco.vst3"));
            nuevoAAX = contenido (referencia.getChildFile ("Eco/Eco.aaxplugin"));
            viejoVST3 = contenido (bundleViejo (s.carpeta / "referencia-vieja", "Eco.vst3"));
            viejoAAX = contenido (bundleViejo (s.carpeta / "referencia-vieja", "Eco.aaxplugin"));
            empezar();
        }

        void empezar()
        {
            s.comunes.deleteRecursively();
            bundleViejo (s.vst3, "Eco.vst3");
            bundleViejo (s.aax, "Eco.aaxplugin");
        }

        juce::StringArray instalar (const juce::String& zip = "Eco-2.0.zip") const
        {
            return { "instalar", paquetes.getFullPathName(), zip, "eco", s.vst3.getFullPathName(), s.aax.getFullPathName() };
        }

        juce::String vst3() const { return contenido (s.vst3.getChildFile ("Eco.vst3")); }
        juce::String aax() const  { return contenido (s.aax.getChildFile ("Eco.aaxplugin")); }

        // The plugin as one thing: "viejo", "nuevo" (with no AAX bundle when
        // the package has none), or what was found.
        juce::String plugin (bool sinAAX = false) const
        {
            if (vst3() == viejoVST3 && aax() == viejoAAX) return "viejo";
            if (vst3() == nuevoVST3 && aax() == (sinAAX ? juce::String ("(missing)") : nuevoAAX)) return "nuevo";
            return "VST3:\n" + vst3() + "\nAAX:\n" + aax();
        }

        // Ours in the temporary folder: the working folders of install jobs.
        juce::String temporales() const
        {
            juce::StringArray nombres;
            for (const auto& f : (s.carpeta / "tmp").findChildFiles (juce::File::findFilesAndDirectories, false, "Vorquelindra*"))
                nombres.add (f.getFileName());
            return nombres.joinIntoString (",");
        }

        prueba::Sandbox s;
        juce::File paquetes { s.carpeta / "paquetes" };
        juce::String nuevoVST3, nuevoAAX, viejoVST3, viejoAAX;
    };
}

namespace
{
    // The install of zip killed at each of its steps in turn, each followed by
    // the next start's repair: the plugin must be wholly old or wholly new
    // (sinAAX: the new one has no AAX bundle), with nothing of ours beside
    // the bundles or in the temporary folder, and both outcomes seen. The
    // whole install takes at least minimo steps.
    void matarEnCadaPaso (DosProcesos& d, const juce::String& zip, bool sinAAX, int minimo)
    {
        SCOPED_TRACE (zip);
        d.empezar();
        const auto completa = ejecutar (d.instalar (zip));
        ASSERT_EQ (completa.ultima(), "ok");
        ASSERT_EQ (d.plugin (sinAAX), "nuevo");
        const auto total = completa.pasos();
        ASSERT_GE (total, minimo) << completa.lineas.joinIntoString ("\n");

        juce::StringArray vistos;

        for (int n = 1; n <= total; ++n)
        {
            SCOPED_TRACE ("killed at step " + juce::String (n) + ": " + completa.lineas[n - 1]);
            d.empezar();

            const auto muerta = muertoEn (n, d.instalar (zip));
            ASSERT_EQ (muerta.pasos(), n);
            ASSERT_TRUE (muerta.ultima().startsWith ("paso ")) << "it ended there, without a result";
            EXPECT_NE (d.temporales(), "") << "the kill left its working folder";

            // A killed process's lock may be dropped a moment after its output ends (wine).
            Salida reparada;
            EXPECT_TRUE (prueba::esperar ([&]
            {
                reparada = ejecutar ({ "recuperar", d.s.vst3.getFullPathName(), d.s.aax.getFullPathName() });
                return reparada.ultima() != "ocupado";
            }));
            EXPECT_EQ (reparada.ultima(), "ok");

            const auto resultado = d.plugin (sinAAX);
            EXPECT_TRUE (resultado == "viejo" || resultado == "nuevo") << resultado;
            vistos.addIfNotAlreadyThere (resultado);
            EXPECT_EQ (prueba::ocultosEn (d.s.vst3), "");
            EXPECT_EQ (prueba::ocultosEn (d.s.aax), "");
            EXPECT_EQ (prueba::ocultosEn (d.s.comunes), "") << "nor anything unpacked beside the plugin folders";
            EXPECT_EQ (d.temporales(), "") << "nor a working folder in the temporary folder";
        }

        EXPECT_EQ (vistos.joinIntoString (","), "viejo,nuevo") << "kills before and after the swap";
    }
}

// A process killed at each step of an install, in turn, for either order of
// the plugin's two bundles.
TEST_F (DosProcesos, MuertoEnCadaPasoLaSiguienteVezQuedaEntero)
{
    ASSERT_TRUE (programaAyudante().existsAsFile());

    for (const juce::String zip : { "Eco-2.0.zip", "Eco-2.0-b.zip" })
        matarEnCadaPaso (*this, zip, false, 10);

    // And the next install goes through.
    empezar();
    EXPECT_EQ (ejecutar (instalar()).ultima(), "ok");
    EXPECT_EQ (plugin(), "nuevo");
}

// The same when the new version drops the AAX format: the AAX bundle goes
// with the change, or stays with the old VST3 one.
TEST_F (DosProcesos, MuertoEnCadaPasoSeRetiraEnteroElFormatoQueFalta)
{
    ASSERT_TRUE (programaAyudante().existsAsFile());
    matarEnCadaPaso (*this, "Eco-2.0-vst3.zip", true, 9);
}

// Two processes installing into one folder: one installs, the other is told at
// once and touches nothing.
TEST_F (DosProcesos, UnaInstalaLaOtraEsAvisada)
{
    ASSERT_TRUE (programaAyudante().existsAsFile());
    const auto pausado = plataforma::carpetaDatosProgramas().getChildFile ("pausado");
    Proceso primera;

    {
        prueba::Entorno pausa;
        pausa.poner ("VORQUELINDRA_PRUEBA_PAUSA", "copiado");
        ASSERT_TRUE (lanzar (primera, instalar()));
    }

    // The first holds the lock with its copy staged beside the old bundle.
    ASSERT_TRUE (prueba::esperar ([&] { return pausado.exists(); }, 60000));

    const auto segunda = ejecutar (instalar());
    EXPECT_EQ (segunda.ultima(), "ocupado");
    EXPECT_EQ (segunda.codigo, 3);
    EXPECT_EQ (segunda.pasos(), 0) << "it neither repaired nor staged anything";
    EXPECT_EQ (plugin(), "viejo");

    plataforma::carpetaDatosProgramas().getChildFile ("seguir").create();
    const auto r = terminar (primera);
    EXPECT_EQ (r.ultima(), "ok");
    EXPECT_EQ (r.codigo, 0);
    EXPECT_EQ (plugin(), "nuevo");
    EXPECT_EQ (prueba::ocultosEn (s.vst3), "");
    EXPECT_EQ (temporales(), "");
}

#if ! JUCE_WINDOWS
namespace
{
    // The attack of the split-lock test, done while the job stages its copy.
    std::function<void()> ataque;

    void atacarAlCopiar (const char* nombre)
    {
        if (ataque && juce::String (nombre) == "copiado")
            std::exchange (ataque, nullptr)();
    }
}

// Another account moves the lock away while a job holds it (its folder
// renamed, removed or put back new): a second instance could now take a lock
// of its own and repair these very folders. The job sees it before the swap
// and fails, naming the lock; both formats stay whole at the old version.
TEST_F (Reemplazo, UnCerrojoPartidoNoCambiaNada)
{
    const auto lugar = juce::File (plataforma::lugarDelCerrojo());
    const auto carpeta = lugar.getParentDirectory();
    const auto fuera = carpeta.getSiblingFile ("Vorquelindra-fuera");

    struct Caso { const char* que; std::function<void()> hacer; };

    const Caso casos[] = {
        { "its folder renamed away", [&] { carpeta.moveFileTo (fuera); } },
        { "its folder renamed away and made anew", [&] { carpeta.moveFileTo (fuera); carpeta.createDirectory(); } },
        { "its file removed", [&] { lugar.deleteFile(); } },
        { "its file replaced", [&] { lugar.deleteFile(); prueba::escribir (lugar, ""); } },
        { "its folder removed", [&] { carpeta.deleteRecursively(); } },
    };

    for (const auto& c : casos)
    {
        const auto vst3 = bundleViejo (s.vst3, "Eco.vst3"), aax = bundleViejo (s.aax, "Eco.aaxplugin");
        const auto antesVst3 = contenido (vst3), antesAax = contenido (aax);
        const auto nuevoVst3 = bundleNuevo (origen, "Eco.vst3"), nuevoAax = bundleNuevo (origen, "Eco.aaxplugin");

        red::Resultado r;
        {
            plataforma::CerrojoInstalacion cerrojo;
            ASSERT_TRUE (cerrojo.tomado()) << c.que;
            EXPECT_TRUE (plataforma::cerrojoIntacto()) << c.que;

            ataque = c.hacer;
            pasos::ponerGancho (atacarAlCopiar);
            r = reemplazarBundles ({ Traslado { nuevoVst3, vst3 }, Traslado { nuevoAax, aax } });
            pasos::ponerGancho (nullptr);
            EXPECT_FALSE (plataforma::cerrojoIntacto()) << c.que;
        }

        EXPECT_FALSE ((bool) ataque) << c.que << ": the attack ran";
        ASSERT_TRUE (r.failed()) << c.que;
        EXPECT_EQ (r.getErrorMessage(), mensajes::cerrojoPerdido (lugar.getFullPathName())) << c.que;
        EXPECT_EQ (contenido (vst3), antesVst3) << c.que;
        EXPECT_EQ (contenido (aax), antesAax) << c.que;
        EXPECT_EQ (prueba::ocultosEn (s.vst3) + prueba::ocultosEn (s.aax), "") << c.que;

        fuera.deleteRecursively();
        carpeta.deleteRecursively();
        origen.deleteRecursively();
    }
}

// Every folder on the way to the lock must be one no other account can
// change, unless sticky as /tmp is; the lock's own folder this account's alone.
TEST_F (Reemplazo, ElCaminoDelCerrojoEsDeConfianza)
{
    const auto carpeta = juce::File (plataforma::lugarDelCerrojo()).getParentDirectory();
    const auto arriba = carpeta.getParentDirectory();
    ASSERT_TRUE (carpeta.createDirectory());

    struct Caso { const char* que; juce::File cual; mode_t modo; bool tomado; };

    const Caso casos[] = {
        { "as made", arriba, 0755, true },
        { "the folder above open to all", arriba, 0777, false },
        { "the folder above open to its group", arriba, 0775, false },
        { "the folder above open to all but sticky", arriba, 01777, true },
        { "the lock's folder open to all", carpeta, 0777, false },
        { "the lock's folder sticky is not enough", carpeta, 01777, false },
    };

    for (const auto& c : casos)
    {
        ASSERT_EQ (::chmod (c.cual.getFullPathName().toRawUTF8(), c.modo), 0) << c.que;
        {
            plataforma::CerrojoInstalacion cerrojo;
            EXPECT_EQ (cerrojo.tomado(), c.tomado) << c.que;
            EXPECT_EQ (cerrojo.imposible(), ! c.tomado) << c.que;
        }
        ::chmod (c.cual.getFullPathName().toRawUTF8(), 0755);
    }

    // A link on the way is never followed.
    const auto real = arriba.getSiblingFile ("real");
    carpeta.deleteRecursively();
    ASSERT_TRUE (arriba.moveFileTo (real));
    ASSERT_TRUE (real.createSymbolicLink (arriba, true));
    plataforma::CerrojoInstalacion cerrojo;
    EXPECT_TRUE (cerrojo.imposible());
}
#endif
