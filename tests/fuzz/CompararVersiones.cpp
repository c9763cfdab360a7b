// Version comparison on any texts: an order that is antisymmetric and
// transitive, whatever the parts hold. The input is three texts split at
// line feeds.
#include "Entrada.h"
#include "gestor/Versiones.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    juce::StringArray partes;
    partes.addTokens (fuzz::comoArchivo (datos, tamano), "\n", "");

    while (partes.size() < 3)
        partes.add ({});

    const auto& a = partes[0];
    const auto& b = partes[1];
    const auto& c = partes[2];

    const auto ab = gestor::compararVersiones (a, b);
    fuzz::exigir (ab >= -1 && ab <= 1);
    fuzz::exigir (gestor::compararVersiones (b, a) == -ab);
    fuzz::exigir (gestor::compararVersiones (a, a) == 0);

    const auto bc = gestor::compararVersiones (b, c);
    const auto ac = gestor::compararVersiones (a, c);

    if (ab <= 0 && bc <= 0)
        fuzz::exigir (ac <= 0);

    if (ab == 0 && bc == 0)
        fuzz::exigir (ac == 0);

    return 0;
}
