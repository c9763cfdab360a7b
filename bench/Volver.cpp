// Going back: a plugin put back at the version its last update replaced, from
// the copy the update kept (no network), against that update itself (the
// package read from a local folder, checked, unpacked and swapped in, the
// old version kept). Both move the same bundles through the same journal;
// going back only checks the kept copy's hash instead of unpacking.
#include "Medida.h"
#include "Paquete.h"
#include "Ayudas.h"
#include "install/Instalacion.h"
#include "install/Vuelta.h"
#include "plataforma/ArchivosPropios.h"
#include "red/Mensajes.h"
#include "plataforma/Plataforma.h"
#include <vector>

using namespace instalacion;

namespace
{
    constexpr medida::FormaPaquete forma { 4, 24, 1500 };

    // The version detection reads from both bundles.
    void ponerVersion (const gestor::CarpetasPlugins& carpetas, const juce::String& version)
    {
        carpetas.vst3.getChildFile ("Banco.vst3/Contents/Resources/moduleinfo.json").replaceWithText ("{ \"Version\": \"" + version + "\" }");
        carpetas.aax.getChildFile ("Banco.aaxplugin/Contents/Info.plist")
            .replaceWithText ("<plist><dict><key>CFBundleShortVersionString</key><string>" + version + "</string></dict></plist>");
    }
}

bool medirVolver (int rondas)
{
    prueba::Sandbox s;
    const auto zip = medida::crearPaquete (s.carpeta / "paquete", forma);

    if (zip == juce::File())
    {
        std::printf ("Going back: could not build the package (is zip installed?)\n\n");
        return false;
    }

    gestor::Plugin plugin;
    plugin.id = "banco";
    plugin.nombre = "Banco";
    plugin.archivo = zip.getFileName();
    plugin.bundle = "Banco";
    plugin.version = "1.0.0";
    plugin.sha256 = plataforma::sha256 (zip);
    plugin.bytes = zip.getSize();

    const gestor::CarpetasPlugins carpetas { s.vst3, s.aax };
    const auto origen = zip.getParentDirectory().getFullPathName();
    const auto trabajo = s.carpeta / "tmp/VorquelindraGestor";
    std::vector<double> instalaciones, vueltas;
    juce::String fallo;

    for (int i = 0; i <= rondas && fallo.isEmpty(); ++i)
    {
        // 0.9.0 installed, nothing kept.
        s.comunes.deleteRecursively();
        plataforma::carpetaAnteriores().deleteRecursively();
        instalarPlugins ({ plugin }, origen, trabajo, carpetas);
        ponerVersion (carpetas, "0.9.0");
        std::system ("sync");

        auto t = medida::ahora();
        auto r = instalarPlugins ({ plugin }, origen, trabajo, carpetas).resultado;
        const auto instalacion = medida::ahora() - t;

        ponerVersion (carpetas, "1.0.0");
        std::system ("sync");

        gestor::Catalogo catalogo;
        catalogo.plugins.add (plugin);
        catalogo.detectarInstaladas (s.vst3, s.aax);

        t = medida::ahora();

        if (r.wasOk())
        {
            plataforma::CerrojoInstalacion cerrojo;
            r = volverPlugin (catalogo, catalogo.plugins[0], origen, carpetas, s.carpeta / "tmp", {}).resultado;
        }

        const auto vuelta = medida::ahora() - t;
        catalogo.detectarInstaladas (s.vst3, s.aax);

        if (r.failed())
            fallo = r.getErrorMessage();
        else if (catalogo.plugins[0].versionInstalada != "0.9.0")
            fallo = "back at " + catalogo.plugins[0].versionInstalada;

        // The first round warms the caches and is not counted.
        if (i > 0)
            instalaciones.push_back (instalacion), vueltas.push_back (vuelta);
    }

    if (fallo.isNotEmpty())
    {
        std::printf ("Going back: %s\n\n", fallo.toRawUTF8());
        return false;
    }

    return medida::informar ("Going back to the kept version vs the update it undoes (" + mensajes::tamanoLegible (zip.getSize()) + " package, two formats)",
                             "going back", medida::mediana (vueltas), "update", medida::mediana (instalaciones), 1.0);
}
