/*
 * Builds the benchmark package: writes a tree of large and small files for two bundles, zips it
 * through the shell and deletes the tree. One random generator runs through every file in turn, so
 * changing the order or number of draws changes all content written after it.
 */
#include "Paquete.h"
#include <cstdlib>
#include <random>
#include <vector>

namespace medida
{
    namespace
    {
        void escribirGrande (const juce::File& f, int megas, std::mt19937_64& azar)
        {
            f.getParentDirectory().createDirectory();
            juce::FileOutputStream salida (f);
            std::vector<uint64_t> bloque (8192);   // 64 KiB
            const juce::String relleno ("juce::AudioProcessor::processBlock ");

            // Sixteen blocks of 64 KiB make each MiB.
            for (int i = 0; i < megas * 16; ++i)
            {
                // The first 6144 of the 8192 words are fresh noise; the remaining 2048 words are
                // the 16384 bytes of repeated text filled below.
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
            // Between 1024 and 16383; the text stops at the first whole line that reaches it, so
            // files end slightly larger.
            const auto bytes = 1024 + (int) (azar() % 15360);

            while (texto.length() < bytes)
                texto << "  <param id=\"" << palabras[azar() % 8] << "\" value=\"" << (int) (azar() % 100000) << "\"/>\n";

            f.getParentDirectory().createDirectory();
            f.replaceWithText (texto << "</preset>\n");
        }
    }

    juce::File crearPaquete (const juce::File& carpeta, const FormaPaquete& forma)
    {
        std::mt19937_64 azar (20240601);
        const auto fuente = carpeta.getChildFile ("fuente");

        for (int i = 0; i < forma.grandes; ++i)
        {
            // Three fifths of the large files, rounded up, go to the VST3 bundle: with 5, (15 + 4)
            // / 5 = 3, so 0 to 2 go there and 3 and 4 to AAX.
            const auto bundle = i < (forma.grandes * 3 + 4) / 5 ? "Banco.vst3/Contents/x86_64-win/" : "Banco.aaxplugin/Contents/x64/";
            escribirGrande (fuente.getChildFile (bundle + juce::String ("Banco") + juce::String (i) + ".bin"), forma.megasPorGrande, azar);
        }

        for (int i = 0; i < forma.pequenos; ++i)
        {
            // Even numbers go to VST3 and odd ones to AAX, so each bundle uses 20 of the 40
            // folders.
            const auto bundle = i % 2 == 0 ? "Banco.vst3" : "Banco.aaxplugin";
            escribirPequeno (fuente.getChildFile (juce::String (bundle) + "/Contents/Resources/Presets/" + juce::String (i % 40)
                                                  + "/preset" + juce::String (i) + ".xml"),
                             azar);
        }

        const auto zip = carpeta.getChildFile ("Banco-1.0.0.zip");
        // Changing folder first makes the paths in the zip start at the bundles.
        const auto orden = "cd '" + fuente.getFullPathName() + "' && zip -q -r '" + zip.getFullPathName() + "' Banco.vst3 Banco.aaxplugin";

        if (std::system (orden.toRawUTF8()) != 0 || ! zip.existsAsFile())
            return {};

        fuente.deleteRecursively();
        return zip;
    }
}
