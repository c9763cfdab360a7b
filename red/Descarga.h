#pragma once

#include "red/Plazo.h"
#include <juce_core/juce_core.h>
#include <functional>

namespace red { class Cancelacion; }

// Fetches the resource behind one address (https or file) into one file.
// Blocks; worker thread only. seguir, when not empty, is asked before every
// chunk and cancels the transfer by returning false. The messages are Spanish
// and shown as they are in both languages. A transfer that passes one of the
// time limits fails like a lost connection ("HTTP 0: ").
juce::Result descargar (const juce::URL& direccion,
                        const juce::File& destino,
                        std::function<bool()> seguir,
                        red::Cancelacion* cancelacion = nullptr,
                        const red::Limites& limites = {});
