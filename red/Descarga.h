#pragma once

#include "red/Plazo.h"
#include "red/Red.h"
#include <functional>

// Fetches the resource behind one address (https or file) into one file.
// Blocks; worker thread only. control.seguir is asked before every chunk and
// cancels the transfer by returning false; control.cancelacion ends a blocked
// one; control.avance is told the bytes received of the length the server
// announced (else of esperados, the size the catalogue gives; 0: unknown). The messages are
// Spanish and shown as they are in both languages. A transfer that passes one
// of the time limits fails like a lost connection ("HTTP 0: "); one larger than
// limites.bytesMaximos fails with "Descarga demasiado grande: " + address,
// before a byte is written when the server announces it; no more than that
// many bytes are ever written to destino.
juce::Result descargar (const juce::URL& direccion,
                        const juce::File& destino,
                        const red::Control& control = {},
                        juce::int64 esperados = 0,
                        const red::Limites& limites = {});
