// The swap of the running program file for a new one, its restoration when
// the new one cannot be put in place, and the window's new-manager button.
#include "GestorNuevo.h"
#include "Paquetes.h"
#include "Ayudante.h"
#include "ui/Ventana.h"
#include "sesion/Configuracion.h"
#include "ui/Textos.h"
#include "plataforma/Plataforma.h"

using namespace prueba;
using namespace prueba::ayudante;

TEST_F (GestorNuevo, UnPaqueteFirmadoReemplazaElProgramaYLoInicia)
{
    servir (zip (firmado (nuevo)));
    prueba::escribir (viejo, "de otra vez");

    const auto r = actualizar();

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    juce::MemoryBlock puesto;
    programa.loadFileAsData (puesto);
    EXPECT_EQ (puesto, nuevo);
    EXPECT_TRUE (ejecutable (programa));
    EXPECT_TRUE (viejo.existsAsFile());
    EXPECT_EQ (leer (viejo), "viejo");
    EXPECT_TRUE (actualizacion.getChildFile ("Gestor.zip").existsAsFile()) << "the download stays until the next update";

    ASSERT_TRUE (prueba::esperar ([&] { return leer (marca).isNotEmpty(); }));
    EXPECT_EQ (leer (marca).trim(), programa.getFullPathName());
}

// A folder or link where the set-aside file goes is the user's: it is neither
// removed nor replaced, and the program is not set aside over it.
TEST_F (GestorNuevo, LoQueNoEsUnOldNuestroSeRespeta)
{
    servir (zip (firmado (nuevo)));
    prueba::escribir (viejo.getChildFile ("resto"), "the user's");

    EXPECT_EQ (actualizar().getErrorMessage(), "No se puede apartar " + programa.getFullPathName());
    EXPECT_EQ (leer (programa), "viejo");
    EXPECT_EQ (leer (viejo.getChildFile ("resto")), "the user's");
    EXPECT_EQ (sobrantes (programa), "") << "nothing staged is left";
}

TEST_F (GestorNuevo, SiElProgramaNoSePuedeApartarNadaCambia)
{
    servir (zip (firmado (nuevo)));
    red::Resultado r;

    {
        prueba::Inmutable fija (programa.getParentDirectory());

        if (! fija.ok)
            GTEST_SKIP() << "this file system cannot mark folders immutable";

        r = actualizar();
    }

    EXPECT_EQ (r.getErrorMessage(), "No se puede apartar " + programa.getFullPathName());
    sinCambios();
}

TEST_F (GestorNuevo, EnOtroSistemaDeArchivosElProgramaNuevoLlegaEnteroYEjecutable)
{
    Montaje montaje (s.carpeta / "Program Files", "4m");

    if (! montaje.ok)
        GTEST_SKIP() << "no tmpfs can be mounted here";

    prueba::escribir (programa, "viejo");
    nuevo = programaQueAnota (marca, 300000);
    servir (zip (firmado (nuevo)));

    const auto r = actualizar();

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (programa.getSize(), (juce::int64) nuevo.getSize());
    EXPECT_TRUE (ejecutable (programa));
    EXPECT_EQ (leer (viejo), "viejo");
    ASSERT_TRUE (prueba::esperar ([&] { return leer (marca).isNotEmpty(); }));
}

TEST_F (GestorNuevo, UnaCopiaCortadaPorElDiscoLlenoDevuelveElProgramaViejo)
{
    // The program's folder has room for the old program only: the new one,
    // coming from another file system, is copied and cut short.
    Montaje montaje (s.carpeta / "Program Files", "256k");

    if (! montaje.ok)
        GTEST_SKIP() << "no tmpfs can be mounted here";

    prueba::escribir (programa, "viejo");
    programa.setExecutePermission (true);
    nuevo = programaQueAnota (marca, 600000);
    servir (zip (firmado (nuevo)));

    const auto r = actualizar();

    EXPECT_EQ (r.getErrorMessage(), "No se puede colocar el gestor nuevo en " + programa.getFullPathName());
    sinCambios();
}

//==============================================================================
namespace
{
    const char* catalogoConGestor = R"({
      "gestor": { "version": "1.2", "sistemas": { "Windows": { "archivo": "Gestor.zip" } } },
      "plugins": [] })";

    // The new-manager button of a window whose catalogue offers manager 1.2.
    struct BotonGestorNuevo : public GestorNuevo
    {
        BotonGestorNuevo()
        {
            s.idioma ("en_US.UTF-8");
            prueba::escribir (catalogo, catalogoConGestor);
        }

        ~BotonGestorNuevo() override { ingles = false; }

        // A window that takes the manager from the test server and replaces the
        // stand-in program, ready for a click.
        std::unique_ptr<Ventana> ventana()
        {
            auto f = sesion::Fuentes::delPrograma (catalogo.getFullPathName());
            f.gestor = { base, claves.hex };
            f.lugaresGestor.programa = programa;
            f.lugaresGestor.carpetaActualizacion = actualizacion;

            auto v = std::make_unique<Ventana> (f);

            const bool lista = prueba::esperar ([&] { return ! v->motor().ocupado() && v->botonGestorNuevo.isEnabled(); });
            EXPECT_TRUE (lista);
            EXPECT_TRUE (v->botonGestorNuevo.isVisible());
            return v;
        }

        juce::File catalogo { s.carpeta / "demo/catalogo.json" };
    };
}

TEST_F (BotonGestorNuevo, LaBaseEsSiempreLaDeLaCompilacion)
{
    const auto f = sesion::Fuentes::delPrograma (catalogo.getFullPathName());

    EXPECT_EQ (f.baseDescargas, catalogo.getParentDirectory().getFullPathName());
    EXPECT_EQ (f.gestor.base, juce::String (configuracion::baseDescargas));
    EXPECT_EQ (f.gestor.firmante, juce::String (configuracion::clavePublica));
    EXPECT_EQ (f.lugaresGestor.programa, juce::File::getSpecialLocation (juce::File::currentExecutableFile));

    // The window the program makes of the same command line.
    Ventana v (catalogo.getFullPathName());
    EXPECT_TRUE (prueba::esperar ([&] { return ! v.motor().ocupado(); }));
}

TEST_F (BotonGestorNuevo, UnClicReemplazaElGestor)
{
    servir (zip (firmado (nuevo)));
    auto v = ventana();

    v->botonGestorNuevo.triggerClick();

    ASSERT_TRUE (prueba::esperar ([&] { return leer (marca).isNotEmpty() && ! v->motor().ocupado(); }));
    EXPECT_EQ (leer (marca).trim(), programa.getFullPathName());
    EXPECT_EQ (leer (viejo), "viejo");
    EXPECT_TRUE (prueba::esperar ([&] { return v->estado == textos::descargandoGestor(); }));
    EXPECT_EQ (v->estado, utf8 ("Downloading the new manager\xe2\x80\xa6"));
    EXPECT_FALSE (v->estadoError);
}

TEST_F (BotonGestorNuevo, UnFalloSeMuestraEnRojo)
{
    servidor.poner ("/descargas/Gestor.zip", Respuesta::texto ("no", 404));
    auto v = ventana();
    ingles = false;

    v->botonGestorNuevo.triggerClick();

    ASSERT_TRUE (prueba::esperar ([&] { return v->estadoError && ! v->motor().ocupado(); }));
    EXPECT_EQ (v->estado, "HTTP 404: " + base + "Gestor.zip");
    EXPECT_TRUE (v->botonGestorNuevo.isEnabled() || prueba::esperar ([&] { return v->botonGestorNuevo.isEnabled(); }));
    sinCambios();
}

TEST_F (BotonGestorNuevo, CerrarDuranteLaDescargaNoCambiaNada)
{
    prueba::Respuesta parado;
    parado.estancar = true;
    parado.longitudAnunciada = 100000;
    servidor.poner ("/descargas/Gestor.zip", parado);
    auto v = ventana();

    v->botonGestorNuevo.triggerClick();
    ASSERT_TRUE (prueba::esperar ([&] { return servidor.peticiones ("/descargas/Gestor.zip") == 1 && v->motor().transferenciaEnCurso(); }));

    const int forzados = sesion::Sesion::finalesForzados;
    v.reset();
    EXPECT_EQ (sesion::Sesion::finalesForzados, forzados) << "the download was cancelled, the worker not killed";
    sinCambios();
}

//==============================================================================
// The running program's ".old" leftover goes when the window is built: a copy
// of this test program, with a leftover beside it, builds one window.
TEST (Sobrante, SeBorraAlConstruirLaVentana)
{
    prueba::CarpetaTemporal t;
    const auto esta = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto copia = t / "bin/pruebas";
    const auto sobrante = t / "bin/pruebas.old";

    copia.getParentDirectory().createDirectory();
    ASSERT_TRUE (esta.copyFileTo (copia));
    copia.setExecutePermission (true);
    prueba::escribir (sobrante, "de la vez anterior");

    juce::ChildProcess proceso;
    ASSERT_TRUE (proceso.start (juce::StringArray { copia.getFullPathName(), "--gtest_filter=BotonGestorNuevo.LaBaseEsSiempreLaDeLaCompilacion" }));
    const auto salida = proceso.readAllProcessOutput();

    EXPECT_EQ (proceso.getExitCode(), 0u) << salida;
    EXPECT_TRUE (salida.contains ("[  PASSED  ] 1 test")) << salida;
    EXPECT_FALSE (sobrante.exists());
}

//==============================================================================
// Killed at each step in a process of its own: the next start's repair leaves
// the program file wholly old or wholly new, startable, with nothing staged.
TEST_F (GestorNuevo, MuertoEnCadaPasoElProgramaQuedaViejoONuevo)
{
    ASSERT_TRUE (programaAyudante().existsAsFile());
    servir (zip (firmado (nuevo)));
    const juce::StringArray actualizar { "actualizar", base, "Gestor.zip", actualizacion.getFullPathName(), programa.getFullPathName(), claves.hex };
    const juce::StringArray reparar { "reparar", programa.getFullPathName(), programa.getFullPathName() };

    const auto completa = ejecutar (actualizar);
    ASSERT_EQ (completa.ultima(), "ok");
    const auto total = completa.pasos();
    ASSERT_GE (total, 4) << completa.lineas.joinIntoString ("\n");

    for (int n = 1; n <= total; ++n)
    {
        SCOPED_TRACE ("killed at step " + juce::String (n) + ": " + completa.lineas[n - 1]);
        programa.getParentDirectory().deleteRecursively();
        escribir (programa, "viejo");
        programa.setExecutePermission (true);

        const auto muerto = muertoEn (n, actualizar);
        ASSERT_EQ (muerto.pasos(), n);
        ASSERT_TRUE (muerto.ultima().startsWith ("paso "));

        // The old program is set aside as a second name: a shortcut to the
        // program finds a whole one at every moment, before any repair.
        juce::MemoryBlock antes;
        programa.loadFileAsData (antes);
        EXPECT_TRUE (leer (programa) == "viejo" || antes == nuevo) << "before the repair";
        EXPECT_TRUE (ejecutable (programa));

        EXPECT_EQ (ejecutar (reparar).ultima(), "ok");
        juce::MemoryBlock puesto;
        programa.loadFileAsData (puesto);
        EXPECT_TRUE (leer (programa) == "viejo" || puesto == nuevo) << leer (programa).substring (0, 40);
        EXPECT_TRUE (ejecutable (programa));
        EXPECT_EQ (sobrantes (programa), "");
    }
}

TEST_F (GestorNuevo, UnaCarpetaConElNombreDelProgramaNoSeTomaPorElPrograma)
{
    // Laid out as Vorquelindra/Vorquelindra: the folder comes first in the walk.
    servir (zip ({ { "Vorquelindra/Vorquelindra", nuevo }, { "Vorquelindra/Vorquelindra.sig", claves.firmar (nuevo) } }));

    const auto r = actualizar();

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    juce::MemoryBlock puesto;
    programa.loadFileAsData (puesto);
    EXPECT_EQ (puesto, nuevo);
    ASSERT_TRUE (prueba::esperar ([&] { return leer (marca).isNotEmpty(); }));
}

TEST_F (GestorNuevo, UnaSumaDistintaNoDejaDesempaquetarNada)
{
    servir (zip (firmado (nuevo)));

    const auto r = actualizarGestor (base, "Gestor.zip", actualizacion, programa, claves.hex, {},
                                     juce::String::repeatedString ("ab", 32));

    EXPECT_EQ (r.getErrorMessage(), mensajes::sumaDistinta ("Gestor.zip"));
    EXPECT_FALSE (actualizacion.getChildFile ("nuevo").exists());
    sinCambios();

    // The right checksum lets the signed package in.
    const auto r2 = actualizarGestor (base, "Gestor.zip", actualizacion, programa, claves.hex, {},
                                      plataforma::sha256 (actualizacion.getChildFile ("Gestor.zip")));
    ASSERT_TRUE (r2.wasOk()) << r2.getErrorMessage();
}
