#include "sesion/Sesion.h"

namespace sesion
{
    // Nothing is kept to go back to yet.
    std::optional<juce::String> Sesion::anterior (const juce::String& id) const
    {
        juce::ignoreUnused (id);
        return std::nullopt;
    }

    Sesion::Admision Sesion::volver (const juce::String& id)
    {
        juce::ignoreUnused (id);
        return Admision::nada;
    }
}
