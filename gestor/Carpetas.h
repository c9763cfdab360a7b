#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{
    // The system's VST3 folder: "VST3" under the Common Files folder.
    juce::File carpetaVST3();

    // The AAX folder: "Avid/Audio/Plug-Ins" under the Common Files folder.
    juce::File carpetaAAX();
}
