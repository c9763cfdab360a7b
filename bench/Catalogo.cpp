// Catalogue parse cost at the size cap: the worst catalogue the key limits let
// through (objects of the most keys allowed, as many different keys as
// allowed), against a plain catalogue of the same size.
#include "Medida.h"
#include "gestor/Comprobacion.h"
#include <cstdio>

bool medirCatalogo (int rondas)
{
    const auto hasta = [] (juce::String (*bloque) (int)) {
        juce::MemoryOutputStream m;
        m << "{ \"plugins\": [";

        for (int i = 0; m.getDataSize() < (size_t) gestor::tamanoMaximoCatalogo - 200000; ++i)
            m << (i > 0 ? "," : "") << bloque (i);

        m << "] }";
        return m.toString();
    };

    // Objects of clavesPorObjetoMaximas keys, cycling through every allowed different key.
    const auto hostil = hasta ([] (int i) {
        juce::String o ("{");
        const auto inicio = (i * gestor::clavesPorObjetoMaximas) % (gestor::clavesDistintasMaximas - gestor::clavesPorObjetoMaximas);
        for (int k = 0; k < gestor::clavesPorObjetoMaximas; ++k)
            o << (k > 0 ? "," : "") << "\"k" << (inicio + k) << "\":1";
        return o + "}";
    });

    const auto llano = hasta ([] (int i) {
        return "{\"id\":\"p" + juce::String (i) + "\",\"nombre\":\"Plugin " + juce::String (i)
               + "\",\"sistemas\":{\"Windows\":{\"version\":\"1.0\",\"archivo\":\"p.zip\",\"bundle\":\"P\",\"bytes\":1}}}";
    });

    size_t cuenta = 0;
    const auto [a, b] = medida::alternar (
        rondas, [] {},
        [&] { cuenta += gestor::analizarCatalogo (hostil).isObject() ? 1u : 0u; },
        [&] { cuenta += gestor::analizarCatalogo (llano).isObject() ? 1u : 0u; });

    std::printf ("   (%d of %d parses read a catalogue; sizes %d and %d bytes)\n", (int) cuenta, 2 * (rondas + 1),
                 (int) hostil.getNumBytesAsUTF8(), (int) llano.getNumBytesAsUTF8());

    return medida::informar ("Catalogue parse at the 32 MiB cap, median of " + juce::String (rondas),
                             "most keys the limits allow", a, "plain plugin entries", b, 3.0);
}
