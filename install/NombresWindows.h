#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <utility>
#include <vector>

namespace instalacion
{
    // Windows takes two names that differ only in letter case, or only in how
    // their accented letters are composed (NFC), as one: a package holding
    // both would unpack into one file there and two here. The key a path is
    // compared by: '\' taken as '/', a folder's final '/' dropped, NFC, each
    // character in upper case as Windows maps it (one for one, ß stays ß).
    juce::String claveWindows (const juce::String& ruta);

    // The first two paths of the list, in list order, that are not the same
    // text but have the same key; none when every key is one path's.
    std::optional<std::pair<juce::String, juce::String>> nombresQueChocan (const std::vector<juce::String>& rutas);
}
