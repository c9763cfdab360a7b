// Check cost: reading a catalogue of 2,000 plugins and detecting 2,000 installed
// bundles (half with moduleinfo.json, half with Info.plist only), against the
// floor of just reading those same files.
#include "Medida.h"
#include "Ayudas.h"
#include "gestor/Comprobacion.h"
#include <cstdio>

// The files are written once, before any timing. The whole check and the bare reads are then timed
// against each other, and that pair alone decides the result; the step times taken afterwards are
// only printed.
bool medirComprobacion (int rondas)
{
    constexpr int n = 2000;
    prueba::CarpetaTemporal t;
    const auto vst3 = t / "VST3";
    const auto aax = t / "AAX"; // no AAX bundles: one existence test per installed plugin
    const auto archivoCatalogo = t / "catalogo.json";
    prueba::escribir (archivoCatalogo, medida::catalogo (n, true));

    // The floor's list: the catalogue first, then one version file per bundle, 2,001 files in all.
    // It has to stay in step with what the check reads, or the ratio stops meaning anything.
    juce::Array<juce::File> leidos { archivoCatalogo };

    for (int i = 0; i < n; ++i)
    {
        const auto nombre = "Plugin" + juce::String (i).paddedLeft ('0', 4) + ".vst3";
        // One of the two versions is left empty, by parity: i = 6 makes Plugin0006.vst3 with
        // "1.0.6" as the third argument, i = 7 makes Plugin0007.vst3 with "1.0.7" as the fourth.
        // The file added to leidos follows the same test.
        const auto bundle = prueba::crearBundle (vst3, nombre, i % 2 == 0 ? "1.0." + juce::String (i) : juce::String(),
                                                 i % 2 == 0 ? juce::String() : "1.0." + juce::String (i));
        leidos.add (bundle.getChildFile (i % 2 == 0 ? "Contents/Resources/moduleinfo.json" : "Contents/Info.plist"));
    }

    // Takes something from the result of each timed call and is read in the final report, so that
    // the compiler cannot drop the work as unused.
    size_t cuenta = 0;

    const auto nuestra = [&] {
        auto catalogo = gestor::leerCatalogo (gestor::analizarCatalogo (gestor::leerTextoCatalogo (archivoCatalogo.getFullPathName())),
                                              "Windows");
        // Detection changes the catalogue it is called on, so a new one is built from the file in
        // each round.
        catalogo.detectarInstaladas (vst3, aax);
        cuenta += (size_t) catalogo.plugins.size() + (size_t) catalogo.plugins.getLast().versionInstalada.length();
    };

    const auto suelo = [&] {
        for (const auto& f : leidos)
            cuenta += (size_t) f.loadFileAsString().length();
    };

    const auto [a, b] = medida::alternar (
        rondas, [] {}, nuestra, suelo);

    // Where the time goes, each step alone.
    const auto texto = gestor::leerTextoCatalogo (archivoCatalogo.getFullPathName());
    const auto documento = gestor::analizarCatalogo (texto);
    const auto leido = gestor::leerCatalogo (documento, "Windows");
    // By index: 0 read, 1 parse, 2 build, 3 detect, 4 juce::JSON::parse alone. The line printed
    // below shows 4 before 2.
    std::vector<double> pasos[5];

    for (int i = 0; i < rondas; ++i)
    {
        auto t0 = medida::ahora();
        cuenta += (size_t) gestor::leerTextoCatalogo (archivoCatalogo.getFullPathName()).length();
        auto t1 = medida::ahora();
        cuenta += gestor::analizarCatalogo (texto).getDynamicObject() != nullptr ? 1u : 0u;
        auto t2 = medida::ahora();
        cuenta += (size_t) gestor::leerCatalogo (documento, "Windows").plugins.size();
        auto t3 = medida::ahora();
        // Copied between t3 and t4, so the copy counts in no step, and leido stays without
        // detected versions for the next round.
        auto copia = leido;
        const auto t4 = medida::ahora();
        copia.detectarInstaladas (vst3, aax);
        const auto t5 = medida::ahora();
        pasos[0].push_back (t1 - t0);
        pasos[1].push_back (t2 - t1);
        pasos[2].push_back (t3 - t2);
        pasos[3].push_back (t5 - t4);
        // Has a start time of its own, so the plain parse does not add to the detect step that
        // ended at t5.
        const auto t6 = medida::ahora();
        cuenta += juce::JSON::parse (texto).isObject() ? 1u : 0u;
        pasos[4].push_back (medida::ahora() - t6);
    }

    std::printf ("Check cost, by step (medians): read %.1f ms, parse %.1f ms (juce::JSON::parse alone %.1f ms), build %.1f ms, detect %.1f ms\n",
                 medida::mediana (pasos[0]) * 1000.0, medida::mediana (pasos[1]) * 1000.0, medida::mediana (pasos[4]) * 1000.0,
                 medida::mediana (pasos[2]) * 1000.0, medida::mediana (pasos[3]) * 1000.0);

    return medida::informar ("Check cost: catalogue of " + juce::String (n) + " plugins read and "
                                 + juce::String (n) + " bundles detected, median of " + juce::String (rondas)
                                 + (cuenta > 0 ? "" : " "),
                             "analizar + leer + detectarInstaladas", a, "reading the same files", b, 1.5);
}
