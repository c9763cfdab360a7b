#include "app/Opciones.h"

Opciones leerOpciones (const juce::String& lineaDeOrdenes)
{
    juce::StringArray fichas;
    fichas.addTokens (lineaDeOrdenes, true);

    Opciones o;

    auto valor = [&] (const char* opcion, bool& hay, juce::String& destino) {
        const auto i = fichas.indexOf (opcion);
        hay = i >= 0;

        if (hay)
            destino = fichas[i + 1].unquoted();
    };

    valor ("--catalogo", o.hayCatalogo, o.catalogo);
    valor ("--captura", o.hayCaptura, o.captura);
    return o;
}
