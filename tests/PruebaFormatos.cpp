/*
 * Runs one table of update cases against real bundles on disk. Each case gets its own sandbox with
 * version 1.0 in both formats, zips the case's entries, runs instalarPlugins on that zip and
 * compares the error, the installed count, the retired formats and the versions left. Detection
 * then reads the same two folders, and the state derived from it must match too, so the
 * installer's report, the disk and the catalogue are checked against one another.
 */
#include "install/Instalacion.h"
#include "gestor/Versiones.h"
#include "gestor/Deteccion.h"
#include "Ayudas.h"
#include "Paquetes.h"
#include <gtest/gtest.h>

using namespace instalacion;

namespace
{
    // Gives "-" for a missing bundle, so a retired format and a version are compared as plain
    // strings. A plain file at that path also counts as missing.
    juce::String version (const juce::File& bundle)
    {
        return bundle.isDirectory() ? gestor::versionDeBundle (bundle) : juce::String ("-");
    }
}

// Eco 1.0 installed as VST3 and AAX, updated to 2.0 by packages of every
// shape: the plugin's formats follow its package (one missing from it is
// retired in the same change, and detection then agrees with the card), and
// a package holding no bundle the catalogue names changes nothing.
TEST (Formatos, SiguenAlPaquete)
{
    // Picks the outcome of the last case: where case matters, eco.vst3 is a foreign name and both
    // 1.0 bundles stay; elsewhere it updates the VST3 to 2.0 and the AAX is retired.
    const bool distingueMayusculas = juce::File::areFileNamesCaseSensitive();

    const struct
    {
        const char* que;
        prueba::Entradas paquete;
        // Also decides the expected count: 1 when empty, 0 otherwise.
        const char* error;     // empty: ok
        const char* vst3;      // versions left ("-": none)
        const char* aax;
        const char* retirados; // "format old-version" of each retired one
        // Follows the VST3: with only the AAX left at 2.0 the case expects noInstalado, while with
        // only the VST3 at 2.0 it expects alDia.
        gestor::EstadoPlugin estado;
    } casos[] = {
        { "both formats", prueba::juntar (prueba::entradasBundle ("Eco/Eco.vst3", "2.0"), prueba::entradasBundle ("Eco/Eco.aaxplugin", "2.0")),
          "", "2.0", "2.0", "", gestor::EstadoPlugin::alDia },
        { "the AAX dropped", prueba::entradasBundle ("Eco/Eco.vst3", "2.0"),
          "", "2.0", "-", "AAX 1.0", gestor::EstadoPlugin::alDia },
        { "the VST3 dropped", prueba::entradasBundle ("Eco/Eco.aaxplugin", "2.0"),
          "", "-", "2.0", "VST3 1.0", gestor::EstadoPlugin::noInstalado },
        { "a bundle of another name", prueba::entradasBundle ("Eco/EcoPro.vst3", "2.0"),
          "El zip no trae el plugin Eco.vst3 ni Eco.aaxplugin, sino EcoPro.vst3", "1.0", "1.0", "", gestor::EstadoPlugin::actualizacionDisponible },
        { "two bundles of other names", prueba::juntar (prueba::entradasBundle ("Ec.vst3", "2.0"), prueba::entradasBundle ("Eco2.aaxplugin", "2.0")),
          "El zip no trae el plugin Eco.vst3 ni Eco.aaxplugin, sino Ec.vst3, Eco2.aaxplugin", "1.0", "1.0", "", gestor::EstadoPlugin::actualizacionDisponible },
        { "no bundle at all", { { "Eco.vst3", "a file, not a bundle" } },
          "El zip no trae plugins: eco", "1.0", "1.0", "", gestor::EstadoPlugin::actualizacionDisponible },
        // Detection finds eco.vst3 for Eco only where names ignore letter case.
        { "the name in other letter case", prueba::entradasBundle ("Eco/eco.vst3", "2.0"),
          distingueMayusculas ? "El zip no trae el plugin Eco.vst3 ni Eco.aaxplugin, sino eco.vst3" : "",
          distingueMayusculas ? "1.0" : "2.0", distingueMayusculas ? "1.0" : "-", distingueMayusculas ? "" : "AAX 1.0",
          distingueMayusculas ? gestor::EstadoPlugin::actualizacionDisponible : gestor::EstadoPlugin::alDia },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        prueba::Sandbox s;
        const auto paquetes = s.carpeta / "paquetes";
        prueba::crearBundle (s.vst3, "Eco.vst3", "1.0");
        prueba::crearBundle (s.aax, "Eco.aaxplugin", "1.0");
        // The zip's name must equal p.archivo below, as the installer is given just the folder and
        // the plugin.
        prueba::crearZip (paquetes.getChildFile ("Eco-2.0.zip"), c.paquete);

        gestor::Plugin p;
        p.id = "eco";
        p.nombre = "Eco";
        p.version = "2.0";
        p.archivo = "Eco-2.0.zip";
        p.bundle = "Eco";

        const auto hecho = instalarPlugins ({ p }, paquetes.getFullPathName(), s.carpeta / "tmp/trabajo", { s.vst3, s.aax });
        // A successful juce::Result has an empty message, so one comparison covers success and
        // failure.
        EXPECT_EQ (hecho.resultado.getErrorMessage(), c.error);
        // Counts plugins, not formats: a package with both bundles still gives 1.
        EXPECT_EQ (hecho.instalados, juce::String (c.error).isEmpty() ? 1 : 0);

        juce::StringArray retirados;
        for (const auto& r : hecho.retirados)
        {
            // version is the one being installed; versionRetirada is the one removed.
            EXPECT_EQ (r.plugin + " " + r.version, "Eco 2.0");
            retirados.add (r.formato + " " + r.versionRetirada);
        }
        EXPECT_EQ (retirados.joinIntoString (","), c.retirados);

        EXPECT_EQ (version (s.vst3.getChildFile ("Eco.vst3")), c.vst3);
        EXPECT_EQ (version (s.aax.getChildFile ("Eco.aaxplugin")), c.aax);
        // Checked for failed cases too: a refused package must leave no hidden entries in either
        // folder.
        EXPECT_EQ (prueba::ocultosEn (s.vst3) + prueba::ocultosEn (s.aax), "") << "nothing set aside is left";

        gestor::Catalogo catalogo;
        catalogo.plugins.add (p);
        catalogo.detectarInstaladas (s.vst3, s.aax);
        EXPECT_EQ (gestor::estadoDe (catalogo.plugins[0]), c.estado) << catalogo.plugins[0].versionInstalada;
    }
}
