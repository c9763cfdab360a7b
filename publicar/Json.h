#pragma once

#include <juce_core/juce_core.h>

namespace publicar
{
    // A parsed catalogue written back as JSON text: two spaces a level, "\n"
    // between lines, members in their order, text as UTF-8 with only what
    // JSON requires escaped (JUCE's writer escapes every non-ASCII character
    // and ends lines with "\r\n").
    juce::String escribirJson (const juce::var& valor);
}
