// Install throughput: one package of about 200 MB (a few large files and a few
// thousand small ones, in a VST3 and an AAX bundle) fetched over a loopback
// HTTP server, unpacked and put in place of the installed bundles; against
// curl, unzip and cp doing the same into the same folders. The catalogue
// gives the package's checksum and size, as a signed one does, so every
// guarantee is paid for; the install's own per-step times are printed under
// the figure, each also as a part of the tools' whole.
#include "Medida.h"
#include "Paquete.h"
#include "Ayudas.h"
#include "ServidorPrueba.h"
#include "install/Instalacion.h"
#include "install/Tiempos.h"
#include "plataforma/Plataforma.h"
#include <vector>

using namespace instalacion;

namespace
{
    constexpr medida::FormaPaquete forma { 5, 48, 3000 };
}

bool medirInstalacion (int rondas)
{
    prueba::Sandbox s;
    const auto zip = medida::crearPaquete (s.carpeta / "paquete", forma);

    if (zip == juce::File())
    {
        std::printf ("Install throughput: could not build the package (is zip installed?)\n\n");
        return false;
    }

    juce::MemoryBlock cuerpo;
    zip.loadFileAsData (cuerpo);
    prueba::Servidor servidor;
    servidor.poner ("/" + zip.getFileName(), prueba::Respuesta::datos (cuerpo));

    gestor::Plugin plugin;
    plugin.id = "banco";
    plugin.nombre = "Banco";
    plugin.archivo = zip.getFileName();
    plugin.bundle = "Banco";
    plugin.sha256 = plataforma::sha256 (zip);
    plugin.bytes = zip.getSize();

    const auto trabajo = s.carpeta / "tmp/VorquelindraGestor";
    const auto otra = s.carpeta / "tmp/herramientas";
    juce::String fallo;

    // Both sides replace an installed copy, and neither finds its work folder.
    const auto preparar = [&] {
        trabajo.deleteRecursively();
        otra.deleteRecursively();
        otra.createDirectory();
        std::system ("sync");
    };

    std::vector<tiempos::Tiempos> pasos;

    const auto nuestra = [&] {
        pasos.emplace_back();
        const tiempos::Medicion medicion (pasos.back());
        const auto r = instalarPlugins ({ plugin }, servidor.direccion ("/"), trabajo, { s.vst3, s.aax }).resultado;
        if (r.failed())
            fallo = r.getErrorMessage();
    };

    juce::String guion;
    guion << "set -e; cd '" << otra.getFullPathName() << "'\n"
          << "curl -sS -f -o paquete.zip '" << servidor.direccion ("/" + zip.getFileName()) << "'\n"
          << "unzip -q -o paquete.zip -d banco\n"
          << "rm -f paquete.zip\n"
          << "mkdir -p '" << s.vst3.getFullPathName() << "' '" << s.aax.getFullPathName() << "'\n"
          << "rm -rf '" << s.vst3.getChildFile ("Banco.vst3").getFullPathName() << "'\n"
          << "cp -r banco/Banco.vst3 '" << s.vst3.getFullPathName() << "/'\n"
          << "rm -rf '" << s.aax.getChildFile ("Banco.aaxplugin").getFullPathName() << "'\n"
          << "cp -r banco/Banco.aaxplugin '" << s.aax.getFullPathName() << "/'\n";
    const auto archivoGuion = s.carpeta / "herramientas.sh";
    archivoGuion.replaceWithText (guion, false, false, "\n");
    const auto orden = "bash '" + archivoGuion.getFullPathName() + "'";

    const auto herramientas = [&] {
        if (std::system (orden.toRawUTF8()) != 0)
            fallo = "curl, unzip or cp failed";
    };

    const auto [a, b] = medida::alternar (rondas, preparar, nuestra, herramientas);

    if (fallo.isNotEmpty())
    {
        std::printf ("Install throughput: %s\n\n", fallo.toRawUTF8());
        return false;
    }

    const auto titulo = "Install throughput: one package of " + juce::String (juce::roundToInt (zip.getSize() / 1.0e6))
                        + " MB (" + juce::String (forma.grandes) + " large files, " + juce::String (forma.pequenos)
                        + " small ones; VST3 + AAX) over loopback HTTP, median of " + juce::String (rondas);
    // Each step's median over the timed runs (the first run is untimed).
    juce::StringArray lineas { "  instalarPlugins by step (median; part of the whole; of curl + unzip + cp):" };

    for (int p = 0; p < tiempos::numeroPasos; ++p)
    {
        std::vector<double> valores;

        for (size_t i = 1; i < pasos.size(); ++i)
            valores.push_back (pasos[i].segundos[(size_t) p]);

        const auto v = medida::mediana (valores);
        lineas.add (medida::linea (tiempos::nombre ((tiempos::Paso) p),
                                   juce::String (v * 1000.0, 1) + " ms   " + juce::String (a > 0 ? v / a : 0.0, 2) + "x   "
                                       + juce::String (b > 0 ? v / b : 0.0, 2) + "x"));
    }

    return medida::informar (titulo, "instalarPlugins", a, "curl -o + unzip + cp -r", b, 0.8, "s", lineas);
}
