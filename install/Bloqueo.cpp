#include "install/Bloqueo.h"
#include "gestor/NombreArchivo.h"
#include "plataforma/Plataforma.h"

namespace instalacion
{
    std::optional<Bloqueo> buscarBloqueo (const gestor::Plugin& p,
                                          const juce::File& carpetaVST3,
                                          const juce::File& carpetaAAX)
    {
        for (const auto& bundle : { carpetaVST3.getChildFile (p.bundle + ".vst3"),
                                    carpetaAAX.getChildFile (p.bundle + ".aaxplugin") })
        {
            // A name that is not one plain file name is refused later, before
            // anything is touched; nothing outside the plugin folders is asked about.
            if (! gestor::esNombreSimple (bundle.getFileName()) || ! bundle.isDirectory())
                continue;

            if (auto programas = plataforma::programasQueUsan (bundle); ! programas.isEmpty())
                return Bloqueo { p.nombre, programas };
        }

        return std::nullopt;
    }
}
