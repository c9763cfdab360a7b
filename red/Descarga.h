#pragma once

#include "red/Motivo.h"
#include "red/Plazo.h"
#include "red/Red.h"
#include <functional>

// Fetches the resource behind one address (https or file) into one file.
// Blocks; worker thread only. control.seguir is asked before every chunk and
// cancels the transfer by returning false; control.cancelacion ends a blocked
// one; control.avance is told the bytes received of the length the server
// announced (else of esperados, the size the catalogue gives; 0: unknown). The messages are
// Spanish and shown as they are in both languages. A transfer that passes one
// of the time limits fails like a lost connection ("HTTP 0: "), or, under the
// speed floor, with "Conexión demasiado lenta: " + address; one larger than
// limites.bytesMaximos fails with "Descarga demasiado grande: " + address,
// before a byte is written when the server announces it; no more than that
// many bytes are ever written to destino. A whole that does not fit on
// destino's volume (known beforehand from its size, or found by a write the
// volume refused) fails with mensajes::discoLlenoDescarga and leaves nothing
// at destino. destino is made anew, never opened through a link at its name.
red::Resultado descargar (const juce::URL& direccion,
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

    // What kind of failure ended a download, for code to act on; the words
    // are for people.
    enum class Fallo
    {
        ninguno,
        cancelado,
        http,              // an answer that is not the resource (a 4xx, a redirect not followed)
        red,               // no answer, one cut short or stalled past its limits, a 5xx
        lenta,             // the transfer stayed under the speed floor
        discoLleno,        // the whole does not fit on the volume, or the volume refused a write
        demasiadoGrande,   // more than the limits allow
        noSePuedeEscribir, // the file could not be made or written for another reason
        vacia,
    };

    // What became of a download that can go on.
    struct ResultadoDescarga
    {
        red::Resultado resultado = juce::Result::ok();
        Fallo fallo = Fallo::ninguno;

        // The failure was the connection's: another try may go through, and
        // goes on from what arrived.
        bool deRed() const noexcept { return fallo == Fallo::red || fallo == Fallo::lenta; }

        // The SHA-256 of the whole file (as plataforma::sha256 gives it),
        // computed as the bytes were written, when it was asked for and they
        // all came in this call from the first byte; empty otherwise (the
        // file must then be read for it).
        juce::String sha256;
    };

    // The free space a kept partial download leaves on its volume at least:
    // below it, what arrived goes rather than fill a disk between tries.
    inline constexpr juce::int64 margenParcial = 64 * 1024 * 1024;

    // Fetches the resource into parcial.datos, going on from the bytes it
    // already holds when they came from this address under a validator the
    // server still gives: it asks for the rest ("Range: bytes=N-", with
    // "If-Range" naming that validator). A whole answer (200, the server
    // ignoring the range or the resource having changed), a validator that
    // differs, a "Content-Range" that does not start at N, or a 416 (nothing
    // past N: the whole only when N is esperados, which needs no request)
    // starts cleanly from the first byte: what is kept is never a splice of
    // two versions, nor a part taken for the whole. The validator is written
    // before any byte it covers. esperados, when known, is the whole
    // resource's size (the catalogue's): bytes that already reach it need no
    // request. control.avance is told the bytes held of the whole. Both files
    // are opened only as files of ours (plataforma/ArchivosPropios.h): what
    // is at their names otherwise goes and the download starts cleanly. On a
    // failure that may go on (deRed) or a cancel, what arrived stays for the
    // next try while its volume keeps margenParcial free; a full disk or an
    // answer too large removes it. Messages as descargar's. conSuma: the
    // whole's sha256 is computed on the way (see ResultadoDescarga).
    ResultadoDescarga descargarReanudable (const juce::URL& direccion, const Parcial& parcial, const red::Control& control = {},
                                           juce::int64 esperados = 0, const red::Limites& limites = {},
                                           bool conSuma = false);
}
