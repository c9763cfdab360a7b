// The bundled demo as a newcomer uses it: laid out by its own script, every
// install and update button does what it says.
#include "ui/Ventana.h"
#include "ui/Textos.h"
#include "Ayudas.h"
#include <gtest/gtest.h>

namespace
{
    // Joined in catalogue order, with an empty entry for a plugin that is not installed:
    // "1.0.0,2.0.0,?," is four plugins, the third of unknown version and the last absent.
    juce::String versiones (const Ventana& v)
    {
        juce::StringArray r;
        for (const auto& p : v.catalogo().plugins)
            r.add (p.versionInstalada);
        return r.joinIntoString (",");
    }

    bool libre (Ventana& v) { return ! v.motor().ocupado() && v.botonComprobar.isEnabled(); }
}

TEST (Demo, CadaBotonInstalaLoQueDice)
{
    prueba::Sandbox s;
    s.idioma ("en_US.UTF-8");
    const auto demo = s.carpeta / "demo";

    juce::ChildProcess preparar;
    ASSERT_TRUE (preparar.start (juce::StringArray { "bash", VORQUELINDRA_FUENTE "/demo/preparar.sh", "--sin-gestor-nuevo",
                                                     "--publicar", VORQUELINDRA_PUBLICAR,
                                                     demo.getFullPathName(), s.comunes.getFullPathName() }));
    const auto salida = preparar.readAllProcessOutput();
    // The exit code is asked for only after the output has been read to its end, which waits for
    // the script to finish.
    ASSERT_EQ (preparar.getExitCode(), 0u) << salida;

    Ventana v (demo.getChildFile ("catalogo.json").getFullPathName());
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Checked"); })) << v.estado;
    EXPECT_EQ (versiones (v), "1.0.0,2.0.0,?,");
    EXPECT_FALSE (v.botonGestorNuevo.isVisible()) << "no new manager the demo could not deliver";

    // Updating all brings 1.0.0 to 1.1.0 and ? to 1.3.0, but leaves the absent fourth plugin
    // alone, so its entry stays empty.
    v.botonActualizarTodo.triggerClick();
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Installed"); })) << v.estado;
    EXPECT_EQ (versiones (v), "1.1.0,2.0.0,1.3.0,");
    EXPECT_EQ (v.botonActualizarTodo.getButtonText(), "UPDATE ALL (0)");

    v.tarjetas.getLast()->boton.triggerClick();
    // The status still begins with "Installed" from the previous job. Without first seeing the
    // window busy, the next wait could pass at once on that old text and read the versions too
    // early.
    ASSERT_TRUE (prueba::esperar ([&] { return ! libre (v); })) << "the click starts a job";
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Installed"); })) << v.estado;
    EXPECT_EQ (versiones (v), "1.1.0,2.0.0,1.3.0,1.0.0");
    EXPECT_TRUE (s.aax.getChildFile ("Eco.aaxplugin").isDirectory());

    for (auto* t : v.tarjetas)
        EXPECT_EQ (t->boton.getButtonText(), textos::botonInstalado()) << t->plugin.id;
}
