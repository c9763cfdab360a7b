#pragma once

#include <juce_core/juce_core.h>

// Which picture addresses of the catalogue may be fetched (what may enter the
// picture cache is gestor/LecturaImagen.h).
namespace gestor
{
    // https and http always. file only when the catalogue itself is a local
    // file (catalogoLocal), and never one that names a host (file://host/...,
    // a UNC path on Windows). Any other scheme, or none, is never fetched.
    bool direccionImagenPermitida (const juce::String& imagen, bool catalogoLocal);
}
