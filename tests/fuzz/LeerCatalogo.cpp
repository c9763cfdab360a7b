// Catalogue text, as the network or a file gives it, through the parser's
// guards and the reader, and what the window derives from every record.
#include "Entrada.h"
#include "gestor/Comprobacion.h"
#include "gestor/Versiones.h"

namespace
{
    // Nesting of the parsed value: what the parser's stack went through.
    int profundidad (const juce::var& v)
    {
        int maximo = 0;

        if (auto* objeto = v.getDynamicObject())
            for (const auto& p : objeto->getProperties())
                maximo = juce::jmax (maximo, profundidad (p.value));
        else if (auto* lista = v.getArray())
            for (const auto& e : *lista)
                maximo = juce::jmax (maximo, profundidad (e));
        else
            return 0;

        return maximo + 1;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    for (const auto& texto : { fuzz::comoDescarga (datos, tamano), fuzz::comoArchivo (datos, tamano) })
    {
        const auto documento = gestor::analizarCatalogo (texto);

        if (documento.getDynamicObject() == nullptr)
            continue;

        // Whatever gets through the guard was no deeper than it allows.
        fuzz::exigir (profundidad (documento) <= gestor::profundidadMaxima);

        auto catalogo = gestor::leerCatalogo (documento, "Windows");
        gestor::hayGestorNuevo (catalogo, "1.1.0");

        for (auto& p : catalogo.plugins)
        {
            gestor::estadoDe (p);
            p.versionInstalada = p.version;
            fuzz::exigir (p.version.isEmpty() || gestor::estadoDe (p) == gestor::EstadoPlugin::alDia);

            for (const auto& n : p.novedades)
                gestor::compararVersiones (n.version, p.version);
        }

        fuzz::exigir (gestor::pluginsConActualizacion (catalogo).isEmpty());
    }

    return 0;
}
