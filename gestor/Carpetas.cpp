/*
 * Appends fixed names to the platform's Common Files folder; paths are only built, so neither
 * folder need exist.
 */
#include "gestor/Carpetas.h"
#include "plataforma/Plataforma.h"

namespace gestor
{
    juce::File carpetaVST3()
    {
        return plataforma::carpetaArchivosComunes().getChildFile ("VST3");
    }

    juce::File carpetaAAX()
    {
        return plataforma::carpetaArchivosComunes().getChildFile ("Avid").getChildFile ("Audio").getChildFile ("Plug-Ins");
    }
}
