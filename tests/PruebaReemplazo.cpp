#include "install/Reemplazo.h"
#include "install/Pasos.h"
#include "install/Paquete.h"
#include "plataforma/Plataforma.h"
#include "Ayudas.h"
#include "Paquetes.h"
#include "Ayudante.h"
#include <gtest/gtest.h>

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
    juce::Result resultadoSegundo = juce::Result::ok();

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

// What a kill may leave beside a bundle, and what the repair makes of it.
TEST_F (Reemplazo, LaReparacionDejaViejoONuevoEntero)
{
    const juce::String id = "4242-0badcafe";

    struct Caso
    {
        const char* que;
        const char* enDestino;   // what the destination holds: "viejo", "nuevo" or ""
        bool nuevo, viejo, diario, viejoAMedias;
        const char* resultado;   // "viejo", "nuevo" or "(missing)"
    };

    const Caso casos[] = {
        { "killed while staging: no journal yet",         "viejo", true,  false, false, false, "viejo" },
        { "journal written, nothing moved",               "viejo", true,  false, true,  false, "viejo" },
        { "old set aside, new not yet in place",          "",      true,  true,  true,  false, "nuevo" },
        { "new in place, old not yet deleted",            "nuevo", false, true,  true,  false, "nuevo" },
        { "old half deleted, journal still there",        "nuevo", false, true,  true,  true,  "nuevo" },
        { "first install, new not yet in place",          "",      true,  false, true,  false, "nuevo" },
        { "only the set-aside copy, no journal",          "",      false, true,  false, false, "viejo" },
        { "set-aside copy beside a complete destination", "nuevo", false, true,  false, false, "nuevo" },
        { "staged copy of a first install, no journal",   "",      true,  false, false, false, "(missing)" },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        s.vst3.deleteRecursively();
        s.vst3.createDirectory();
        origen.deleteRecursively();

        const auto viejoRef = bundleViejo (origen, "Viejo.vst3");
        const auto nuevoRef = bundleNuevo (origen, "Nuevo.vst3");
        const auto destino = s.vst3.getChildFile ("Eco.vst3");
        const auto viejo = s.vst3.getChildFile (".Eco.vst3.viejo-" + id);
        const juce::String enDestino = c.enDestino;

        if (enDestino.isNotEmpty())
            (enDestino == "viejo" ? viejoRef : nuevoRef).copyDirectoryTo (destino);
        if (c.nuevo)
            nuevoRef.copyDirectoryTo (s.vst3.getChildFile (".Eco.vst3.nuevo-" + id));
        if (c.viejo)
            viejoRef.copyDirectoryTo (viejo);
        if (c.viejoAMedias)
            viejo.getChildFile ("Contents/Resources").deleteRecursively();
        if (c.diario)
            prueba::escribir (s.vst3.getChildFile (".Eco.vst3.diario-" + id), "destino Eco.vst3\n");

        recuperarCarpeta (s.vst3);

        const juce::String esperado = c.resultado;
        EXPECT_EQ (contenido (destino), esperado == "viejo" ? contenido (viejoRef)
                                      : esperado == "nuevo" ? contenido (nuevoRef) : esperado);
        EXPECT_EQ (prueba::ocultosEn (s.vst3), "");
    }
}

TEST_F (Reemplazo, LaReparacionSoloTocaLoSuyo)
{
    const auto destino = bundleViejo (s.vst3, "Eco.vst3");

    // Leftovers of earlier versions (fixed names) and a journal never put in place.
    bundleNuevo (s.vst3, ".Eco.vst3.nuevo");
    bundleViejo (s.vst3, ".Sala.vst3.viejo");
    prueba::escribir (s.vst3.getChildFile (".Eco.vst3.diario-1-0000000a.tmp"), "x");

    // Not ours: other makers' hidden files, and names that only look alike.
    prueba::escribir (s.vst3.getChildFile (".DS_Store"), "x");
    prueba::escribir (s.vst3.getChildFile (".Otro.dll.viejo"), "x");
    prueba::escribir (s.vst3.getChildFile (".Eco.vst3.nuevo-abc"), "x");

    recuperarCarpeta (s.vst3);

    EXPECT_TRUE (destino.getChildFile ("Contents/Resources/viejo0.txt").existsAsFile());
    EXPECT_TRUE (s.vst3.getChildFile ("Sala.vst3/Contents/Resources/viejo0.txt").existsAsFile()) << "the only copy is restored";
    EXPECT_EQ (prueba::ocultosEn (s.vst3), ".DS_Store,.Eco.vst3.nuevo-abc,.Otro.dll.viejo");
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

//==============================================================================
using namespace prueba::ayudante;

namespace
{
    // An installed Eco 1.0 (VST3 only) and a package of Eco 2.0 with a VST3 and
    // an AAX bundle of several files each.
    struct DosProcesos : public ::testing::Test
    {
        DosProcesos()
        {
            auto entradas = prueba::juntar (prueba::entradasBundle ("Eco/Eco.vst3", "2.0"),
                                            prueba::entradasBundle ("Eco/Eco.aaxplugin", "2.0"));
            for (int i = 0; i < 4; ++i)
                entradas.push_back ({ "Eco/Eco.vst3/Contents/Resources/nuevo" + juce::String (i) + ".txt", "nuevo " + juce::String (i) });

            prueba::crearZip (paquetes.getChildFile ("Eco-2.0.zip"), entradas);

            const auto referencia = s.carpeta / "referencia";
            EXPECT_TRUE (descomprimirPaquete (paquetes.getChildFile ("Eco-2.0.zip"), referencia).wasOk());
            nuevoVST3 = contenido (referencia.getChildFile ("Eco/Eco.vst3"));
            nuevoAAX = contenido (referencia.getChildFile ("Eco/Eco.aaxplugin"));
            viejoVST3 = contenido (bundleViejo (s.carpeta / "referencia-vieja", "Eco.vst3"));
            empezar();
        }

        void empezar()
        {
            s.comunes.deleteRecursively();
            bundleViejo (s.vst3, "Eco.vst3");
        }

        juce::StringArray instalar() const
        {
            return { "instalar", paquetes.getFullPathName(), "Eco-2.0.zip", "eco", s.vst3.getFullPathName(), s.aax.getFullPathName() };
        }

        juce::String vst3() const { return contenido (s.vst3.getChildFile ("Eco.vst3")); }
        juce::String aax() const  { return contenido (s.aax.getChildFile ("Eco.aaxplugin")); }

        int carpetasDeTrabajo() const
        {
            return (s.carpeta / "tmp").findChildFiles (juce::File::findDirectories, false, "VorquelindraGestor*").size();
        }

        prueba::Sandbox s;
        juce::File paquetes { s.carpeta / "paquetes" };
        juce::String nuevoVST3, nuevoAAX, viejoVST3;
    };
}

// A process killed at each step of an install, in turn; the next run's repair
// must leave every bundle wholly old or wholly new, and nothing hidden.
TEST_F (DosProcesos, MuertoEnCadaPasoLaSiguienteVezQuedaEntero)
{
    ASSERT_TRUE (programaAyudante().existsAsFile());
    const auto completa = ejecutar (instalar());
    ASSERT_EQ (completa.ultima(), "ok");
    ASSERT_EQ (vst3(), nuevoVST3);
    const auto total = completa.pasos();
    ASSERT_GE (total, 14) << completa.lineas.joinIntoString ("\n");

    for (int n = 1; n <= total; ++n)
    {
        SCOPED_TRACE ("killed at step " + juce::String (n) + ": " + completa.lineas[n - 1]);
        empezar();

        {
            prueba::Entorno morir;
            morir.poner ("VORQUELINDRA_PRUEBA_MORIR", juce::String (n));
            const auto muerta = ejecutar (instalar());
            ASSERT_EQ (muerta.pasos(), n);
            ASSERT_TRUE (muerta.ultima().startsWith ("paso ")) << "it ended there, without a result";
        }

        // A killed process's lock may be dropped a moment after its output ends (wine).
        Salida reparada;
        EXPECT_TRUE (prueba::esperar ([&]
        {
            reparada = ejecutar ({ "recuperar", s.vst3.getFullPathName(), s.aax.getFullPathName() });
            return reparada.ultima() != "ocupado";
        }));
        EXPECT_EQ (reparada.ultima(), "ok");
        EXPECT_TRUE (vst3() == viejoVST3 || vst3() == nuevoVST3) << vst3();
        EXPECT_TRUE (aax() == "(missing)" || aax() == nuevoAAX) << aax();
        EXPECT_EQ (prueba::ocultosEn (s.vst3), "");
        EXPECT_EQ (prueba::ocultosEn (s.aax), "");
        EXPECT_EQ (prueba::ocultosEn (s.comunes), "") << "nor anything unpacked beside the plugin folders";

        // And the next install goes through, clearing the dead job's working folder.
        EXPECT_EQ (ejecutar (instalar()).ultima(), "ok");
        EXPECT_EQ (vst3(), nuevoVST3);
        EXPECT_EQ (aax(), nuevoAAX);
        EXPECT_EQ (carpetasDeTrabajo(), 0);
    }
}

// Two processes installing into one folder: one installs, the other is told at
// once and touches nothing.
TEST_F (DosProcesos, UnaInstalaLaOtraEsAvisada)
{
    ASSERT_TRUE (programaAyudante().existsAsFile());
    const auto pausado = plataforma::carpetaDatosProgramas().getChildFile ("pausado");
    juce::ChildProcess primera;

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
    EXPECT_EQ (vst3(), viejoVST3);

    plataforma::carpetaDatosProgramas().getChildFile ("seguir").create();
    const auto r = terminar (primera);
    EXPECT_EQ (r.ultima(), "ok");
    EXPECT_EQ (r.codigo, 0);
    EXPECT_EQ (vst3(), nuevoVST3);
    EXPECT_EQ (aax(), nuevoAAX);
    EXPECT_EQ (prueba::ocultosEn (s.vst3), "");
    EXPECT_EQ (carpetasDeTrabajo(), 0);
}
