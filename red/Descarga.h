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

namespace red
{
    // Where a download keeps what has arrived between tries (and, when the
    // files outlive the job, between runs).
    struct Parcial
    {
        juce::File datos;     // the bytes received so far, from the first
        juce::File validador; // the address and the server's validator (ETag or Last-Modified) they came under

        // validador beside datos: datos' name + ".validador".
        static Parcial en (const juce::File& datos);

        // Both files go.
        void borrar() const;
    };

    // What became of a download that can go on.
    struct ResultadoDescarga
    {
        juce::Result resultado = juce::Result::ok();

        // The failure was the connection's (no answer, an answer cut short or
        // stalled past its limits, a server error 5xx): another try may go
        // through, and goes on from what arrived.
        bool deRed = false;
    };

    // Fetches the resource into parcial.datos, going on from the bytes it
    // already holds when they came from this address under a validator the
    // server still gives: it asks for the rest ("Range: bytes=N-", with
    // "If-Range" naming that validator). A whole answer (200, the server
    // ignoring the range or the resource having changed), a validator that
    // differs, or a "Content-Range" that does not start at N starts cleanly
    // from the first byte: what is kept is never a splice of two versions.
    // The validator is written before any byte it covers. esperados, when
    // known, is the whole resource's size (the catalogue's): bytes that
    // already reach it need no request. control.avance is told the bytes
    // held of the whole. On failure what arrived stays for the next try,
    // except when the answer is too large. Messages as descargar's.
    ResultadoDescarga descargarReanudable (const juce::URL& direccion, const Parcial& parcial, const red::Control& control = {},
                                           juce::int64 esperados = 0, const red::Limites& limites = {});
}
