#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{
    // The system's VST3 folder: "VST3" under the Common Files folder.
    juce::File carpetaVST3();

    // The AAX folder: "Avid/Audio/Plug-Ins" under the Common Files folder.
    juce::File carpetaAAX();

    // Both plugin folders, which detection reads and installs write into.
    struct CarpetasPlugins
    {
        juce::File vst3, aax;

        static CarpetasPlugins delSistema() { return { carpetaVST3(), carpetaAAX() }; }
    };
}
