// Check cost: reading a catalogue of 2,000 plugins and detecting 2,000 installed
// bundles (half with moduleinfo.json, half with Info.plist only), against the
// floor of just reading those same files.
#include "Medida.h"
#include "Ayudas.h"
#include "gestor/Comprobacion.h"

bool medirComprobacion (int rondas)
{
    constexpr int n = 2000;
    prueba::CarpetaTemporal t;
    const auto vst3 = t / "VST3";
    const auto archivoCatalogo = t / "catalogo.json";
    prueba::escribir (archivoCatalogo, medida::catalogo (n, true));

    juce::Array<juce::File> leidos { archivoCatalogo };

    for (int i = 0; i < n; ++i)
    {
        const auto nombre = "Plugin" + juce::String (i).paddedLeft ('0', 4) + ".vst3";
        const auto bundle = prueba::crearBundle (vst3, nombre, i % 2 == 0 ? "1.0." + juce::String (i) : juce::String(),
                                                 i % 2 == 0 ? juce::String() : "1.0." + juce::String (i));
        leidos.add (bundle.getChildFile (i % 2 == 0 ? "Contents/Resources/moduleinfo.json" : "Contents/Info.plist"));
    }

    size_t cuenta = 0;

    const auto nuestra = [&]
    {
        auto catalogo = gestor::leerCatalogo (gestor::analizarCatalogo (gestor::leerTextoCatalogo (archivoCatalogo.getFullPathName())),
                                              "Windows");
        catalogo.detectarInstaladas (vst3);
        cuenta += (size_t) catalogo.plugins.size() + (size_t) catalogo.plugins.getLast().versionInstalada.length();
    };

    const auto suelo = [&]
    {
        for (const auto& f : leidos)
            cuenta += (size_t) f.loadFileAsString().length();
    };

    const auto [a, b] = medida::alternar (rondas, [] {}, nuestra, suelo);

    return medida::informar ("2. Check cost: catalogue of " + juce::String (n) + " plugins read and "
                                 + juce::String (n) + " bundles detected, median of " + juce::String (rondas)
                                 + (cuenta > 0 ? "" : " "),
                             "analizar + leer + detectarInstaladas", a, "reading the same files", b, 1.5);
}
