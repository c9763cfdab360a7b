#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{
    // The version text that a bundle's moduleinfo.json holds after the quoted
    // word Version, untrimmed; empty when there is none. A plain text search,
    // not a JSON reading.
    juce::String versionDeModuleInfo (const juce::String& texto);

    // The CFBundleShortVersionString of an Info.plist text, untrimmed; empty
    // when there is none.
    juce::String versionDeInfoPlist (const juce::String& texto);

    // One bundle folder's version as detection reads it: from moduleinfo.json,
    // else Info.plist, trimmed; "?" when the folder is there without either;
    // empty when it is not there.
    juce::String versionDeBundle (const juce::File& bundle);
}
