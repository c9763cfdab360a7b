/*
 * Drives the manager's window against a sandbox with three installed bundles and a catalogue file
 * on disk, then reads its buttons, cards and status line. Each test opens a window on the
 * catalogue's path and waits with prueba::esperar until libre holds before relying on a finished
 * check. The window starts its first check by itself; later ones come from clicking
 * botonComprobar. The language flag ingles outlives a window, so the fixture sets it back to false
 * when a test ends.
 */
#include "ui/Ventana.h"
#include "gestor/Deteccion.h"
#include "sesion/Configuracion.h"
#include "ui/Textos.h"
#include "Ayudas.h"
#include "ServidorPrueba.h"
#include "Paquetes.h"
#include <gtest/gtest.h>

namespace
{
    // Against the bundles the fixture installs, eco is behind (1.0 to 1.1), sala is level at 2.0,
    // raro is installed with no version given, and nuevo is not installed.
    const char* catalogoDePrueba = R"({
      "gestor": { "version": "1.2", "sistemas": { "Windows": { "archivo": "Gestor.zip" } } },
      "plugins": [
        { "id": "eco", "nombre": "Eco", "color": "#d7b579", "sistemas": { "Windows": { "version": "1.1", "bundle": "Eco" } } },
        { "id": "sala", "nombre": "Sala", "color": "#93a7b8", "sistemas": { "Windows": { "version": "2.0", "bundle": "Sala" } } },
        { "id": "raro", "nombre": "Raro", "color": "#f04a5e", "sistemas": { "Windows": { "version": "1.0", "bundle": "Raro" } } },
        { "id": "nuevo", "nombre": "Nuevo", "sistemas": { "Windows": { "version": "1.0", "bundle": "Nuevo" } } }
      ] })";

    struct Ventanas : public ::testing::Test
    {
        Ventanas()
        {
            s.idioma ("en_US.UTF-8");
            prueba::crearBundle (s.vst3, "Eco.vst3", "1.0");
            prueba::crearBundle (s.vst3, "Sala.vst3", "2.0");
            prueba::crearBundle (s.vst3, "Raro.vst3", {});
            prueba::escribir (catalogo, catalogoDePrueba);
        }

        ~Ventanas() override { ingles = false; }

        // Asks for the idle engine and the enabled button together, so a wait also covers the
        // window catching up with the engine.
        static bool libre (Ventana& v) { return ! v.motor().ocupado() && v.botonComprobar.isEnabled(); }

        // Must stay declared before catalogo, whose initialiser reads s.carpeta: members are built
        // in declaration order.
        prueba::Sandbox s;
        juce::File catalogo { s.carpeta / "demo/catalogo.json" };
    };
}

TEST_F (Ventanas, PrimeraComprobacionYEstadoLibre)
{
    Ventana v (catalogo.getFullPathName());

    EXPECT_EQ (v.getWidth(), 1100);
    EXPECT_EQ (v.getHeight(), 760);
    // Has to be read before the first wait, which lets the opening check finish and the button
    // come back.
    EXPECT_FALSE (v.botonComprobar.isEnabled()) << "the window opens busy";
    EXPECT_EQ (sesion::Fuentes::delPrograma (catalogo.getFullPathName()).baseDescargas,
               catalogo.getParentDirectory().getFullPathName()) << "packages beside the catalogue file";

    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Checked at "); }));

    EXPECT_TRUE (esIngles()) << "no settings file and an English system";
    EXPECT_FALSE (v.estadoError);
    // "Checked at " is 11 characters long, so 11 to 16 holds a time such as 09:41, and the
    // separator and domain start at 16.
    const auto hora = v.estado.substring (11, 16);
    EXPECT_TRUE (hora.containsOnly ("0123456789:") && hora.indexOfChar (':') == 2) << v.estado;
    EXPECT_EQ (v.estado.substring (16), utf8 ("  \xc2\xb7  ") + configuracion::dominio);
    EXPECT_EQ (v.tarjetas.size(), 4);
    // Eco and raro are the two, as "?" ranks below 1.0. Nuevo is not counted, being an install and
    // not an update, though its own card's button is enabled.
    EXPECT_EQ (v.botonActualizarTodo.getButtonText(), "UPDATE ALL (2)");
    EXPECT_TRUE (v.botonActualizarTodo.isEnabled());
    EXPECT_TRUE (v.botonGestorNuevo.isVisible());
    EXPECT_EQ (v.botonGestorNuevo.getButtonText(), "NEW MANAGER 1.2");
    EXPECT_EQ (v.botonGestorNuevo.getBounds(), juce::Rectangle<int> (1100 - 232, 12, 172, 32));
    EXPECT_EQ (v.catalogo().plugins[2].versionInstalada, "?");

    for (auto* t : v.tarjetas)
        EXPECT_EQ (t->boton.isEnabled(), t->plugin.id != "sala") << t->plugin.id;
}

TEST_F (Ventanas, ElIdiomaSeCambiaYSeGuarda)
{
    {
        Ventana v (catalogo.getFullPathName());
        ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));
        EXPECT_EQ (v.botonIdioma.getButtonText(), "ES");
        EXPECT_EQ (v.botonIdioma.getTooltip(), utf8 ("Cambiar a espa\xc3\xb1ol"));

        const auto estadoAntes = v.estado;
        v.botonIdioma.triggerClick();
        // triggerClick only posts the click, so the text changes once messages are handled; read
        // straight away it would still be ES.
        ASSERT_TRUE (prueba::esperar ([&] { return v.botonIdioma.getButtonText() == "EN"; }));
        EXPECT_EQ (v.botonIdioma.getTooltip(), "Switch to English");
        EXPECT_EQ (v.botonComprobar.getButtonText(), "COMPROBAR");
        EXPECT_EQ (v.botonActualizarTodo.getButtonText(), "ACTUALIZAR TODO (2)");
        EXPECT_EQ (v.botonGestorNuevo.getButtonText(), "NUEVO GESTOR 1.2");
        EXPECT_TRUE (estadoAntes.startsWith ("Checked at ")) << estadoAntes;
        EXPECT_EQ (v.estado, estadoAntes.replace ("Checked at ", "Comprobado a las ")) << "the status line is built again in the new language";
    }

    // Set against the saved Spanish, so the check below passes only if the new window loads the
    // choice itself.
    ingles = true;
    Ventana otra (catalogo.getFullPathName());
    EXPECT_FALSE (esIngles()) << "the saved choice wins over the system language";
    prueba::esperar ([&] { return libre (otra); });
}

TEST_F (Ventanas, PrimerArranqueEnEspanol)
{
    s.idioma ("es_ES.UTF-8");
    // Starts from the opposite language; with false already set, the next check would prove
    // nothing.
    ingles = true;
    Ventana v (catalogo.getFullPathName());
    EXPECT_FALSE (esIngles());
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Comprobado a las "); }));
}

TEST_F (Ventanas, UnCatalogoIlegibleNoCambiaNada)
{
    Ventana v (catalogo.getFullPathName());
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));
    ASSERT_EQ (v.tarjetas.size(), 4);

    prueba::escribir (catalogo, "not json");
    v.botonComprobar.triggerClick();
    // libre can still hold before the posted click is handled, so the wait also needs estadoError,
    // which was off until this check failed.
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estadoError; }));
    EXPECT_EQ (v.estado, "Could not read the catalog. Are you online?");
    EXPECT_EQ (v.tarjetas.size(), 4);

    // Readable, but with one plugin, no versions and no manager entry: three of the four cards go,
    // nothing counts as an update and the manager button hides.
    prueba::escribir (catalogo, R"({ "plugins": [ { "id": "x", "sistemas": { "Windows": {} } } ] })");
    v.botonComprobar.triggerClick();
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && ! v.estadoError; }));
    EXPECT_EQ (v.tarjetas.size(), 1) << "cards at the end go";
    EXPECT_EQ (v.botonActualizarTodo.getButtonText(), "UPDATE ALL (0)");
    EXPECT_FALSE (v.botonActualizarTodo.isEnabled());
    EXPECT_FALSE (v.botonGestorNuevo.isVisible());
}

TEST_F (Ventanas, CapturaDelDobleDeTamano)
{
    Ventana v (catalogo.getFullPathName());
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));

    const auto png = s.carpeta / "captura.png";
    // The old bytes must be replaced, not added to: a PNG written after them would not load.
    prueba::escribir (png, "old");
    v.captura = png;
    v.capturar();

    auto imagen = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (imagen.isValid());
    EXPECT_EQ (imagen.getWidth(), 2200);
    EXPECT_EQ (imagen.getHeight(), 1520);

    // A folder in the capture's place survives.
    const auto carpeta = s.carpeta / "carpeta";
    prueba::escribir (carpeta.getChildFile ("dentro.txt"), "x");
    v.captura = carpeta;
    v.capturar();
    EXPECT_TRUE (carpeta.getChildFile ("dentro.txt").existsAsFile());
}
