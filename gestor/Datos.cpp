/*
 * Composes the per-user folders and the settings options from one pair of names, so that they stay
 * in step.
 */
#include "gestor/Datos.h"
#include "plataforma/Plataforma.h"

namespace gestor
{
    namespace
    {
        // These names are part of paths on disk: after a change, files stored under the old ones
        // are no longer found.
        constexpr const char* carpetaFabricante = "Vorquelindra";
        constexpr const char* nombreAplicacion = "Gestor";
    }

    juce::File carpetaDatos()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile (carpetaFabricante)
            .getChildFile (nombreAplicacion);
    }

    juce::File carpetaDatosLocales()
    {
        return plataforma::carpetaLocalUsuario().getChildFile (carpetaFabricante).getChildFile (nombreAplicacion);
    }

    juce::PropertiesFile::Options opcionesAjustes()
    {
        juce::PropertiesFile::Options opciones;
        opciones.applicationName = nombreAplicacion;
        // Given without its dot, which the framework adds.
        opciones.filenameSuffix = "settings";
        opciones.folderName = carpetaFabricante;
        return opciones;
    }
}
