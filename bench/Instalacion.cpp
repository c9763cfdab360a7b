// Install throughput: one package of about 200 MB (a few large files and a few
// thousand small ones, in a VST3 and an AAX bundle) fetched over a loopback
// HTTP server, unpacked and put in place of the installed bundles; against
// curl, unzip and cp doing the same into the same folders.
#include "Medida.h"
#include "Ayudas.h"
#include "ServidorPrueba.h"
#include "install/Instalacion.h"
#include <random>

using namespace instalacion;

namespace
{
    constexpr int archivosGrandes = 5;
    constexpr int megasPorGrande = 48;
    constexpr int archivosPequenos = 3000;

    // Like a plugin binary: three quarters noise, one quarter a repeated text,
    // so that deflate has some but not much to do.
    void escribirGrande (const juce::File& f, std::mt19937_64& azar)
    {
        f.getParentDirectory().createDirectory();
        juce::FileOutputStream salida (f);
        std::vector<uint64_t> bloque (8192); // 64 KiB
        const juce::String relleno ("juce::AudioProcessor::processBlock ");

        for (int i = 0; i < megasPorGrande * 16; ++i)
        {
            for (size_t j = 0; j < bloque.size() * 3 / 4; ++j)
                bloque[j] = azar();

            auto* texto = reinterpret_cast<char*> (bloque.data() + bloque.size() * 3 / 4);
            for (size_t j = 0; j < bloque.size() * 2; ++j)
                texto[j] = relleno[(int) (j % (size_t) relleno.length())];

            salida.write (bloque.data(), bloque.size() * sizeof (uint64_t));
        }
    }

    // Like presets and resources: short texts of 1 to 16 KiB.
    void escribirPequeno (const juce::File& f, std::mt19937_64& azar)
    {
        static const char* palabras[] = { "gain", "mix", "feedback", "time", "sync", "tone", "drive", "width" };
        juce::String texto ("<?xml version=\"1.0\"?>\n<preset>\n");
        const auto bytes = 1024 + (int) (azar() % 15360);

        while (texto.length() < bytes)
            texto << "  <param id=\"" << palabras[azar() % 8] << "\" value=\"" << (int) (azar() % 100000) << "\"/>\n";

        f.getParentDirectory().createDirectory();
        f.replaceWithText (texto << "</preset>\n");
    }

    // The two bundles, zipped with Info-ZIP as a maker would.
    juce::File crearPaquete (const juce::File& carpeta)
    {
        std::mt19937_64 azar (20240601);
        const auto fuente = carpeta.getChildFile ("fuente");

        for (int i = 0; i < archivosGrandes; ++i)
        {
            const auto bundle = i < 3 ? "Banco.vst3/Contents/x86_64-win/" : "Banco.aaxplugin/Contents/x64/";
            escribirGrande (fuente.getChildFile (bundle + juce::String ("Banco") + juce::String (i) + ".bin"), azar);
        }

        for (int i = 0; i < archivosPequenos; ++i)
        {
            const auto bundle = i % 2 == 0 ? "Banco.vst3" : "Banco.aaxplugin";
            escribirPequeno (fuente.getChildFile (juce::String (bundle) + "/Contents/Resources/Presets/"
                                                  + juce::String (i % 40) + "/preset" + juce::String (i) + ".xml"),
                             azar);
        }

        const auto zip = carpeta.getChildFile ("Banco-1.0.0.zip");
        const auto orden = "cd '" + fuente.getFullPathName() + "' && zip -q -r '" + zip.getFullPathName() + "' Banco.vst3 Banco.aaxplugin";

        if (std::system (orden.toRawUTF8()) != 0 || ! zip.existsAsFile())
            return {};

        fuente.deleteRecursively();
        return zip;
    }
}

bool medirInstalacion (int rondas)
{
    prueba::Sandbox s;
    const auto zip = crearPaquete (s.carpeta / "paquete");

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

    const auto nuestra = [&] {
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
                        + " MB (" + juce::String (archivosGrandes) + " large files, " + juce::String (archivosPequenos)
                        + " small ones; VST3 + AAX) over loopback HTTP, median of " + juce::String (rondas);
    return medida::informar (titulo, "instalarPlugins", a, "curl -o + unzip + cp -r", b, 0.8);
}
