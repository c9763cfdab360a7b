#pragma once

#include "gestor/Catalogo.h"
#include <optional>

// A catalogue signed by the maker: only the maker's key can write it, an old
// one cannot be played back and a stale one stops being taken. The build's
// key decides (empty: catalogues are read unsigned, as they always were).
namespace gestor
{
    // Why a check gave no catalogue.
    enum class Rechazo
    {
        ninguno,       // taken
        ilegible,      // unreachable, too large, not a JSON object, or signed without a valid "serie" and "caduca"
        sinFirma,      // no signature beside it, or not the maker's signature of these very bytes
        anterior,      // a serial lower than the highest this machine has accepted
        caducado,      // past its "caduca"
        serieMala,     // signed, but its "serie" is no integer from 1 to 2^63 - 1
        caducaMala,    // signed, but its "caduca" is not a time as YYYY-MM-DDTHH:MM:SSZ
        serieIlegible, // the serial file cannot be read by this account
        serieDanada,   // the serial file holds no serial, or is not the installing account's
        servidor,      // the catalogue's server answered with an HTTP error
        noEsArchivo    // a catalogue or signature file given that is not a regular file within the limits
    };

    // What a signed catalogue says of itself.
    struct Vigencia
    {
        juce::int64 serie = 0; // top-level "serie": a positive JSON integer
        juce::Time caduca;     // top-level "caduca": "YYYY-MM-DDTHH:MM:SSZ"
    };

    // Nothing unless both are there and well formed.
    std::optional<Vigencia> leerVigencia (const juce::var& documento);

    // Which of the two is wrong: serieMala, caducaMala, or ninguno.
    Rechazo revisarVigencia (const juce::var& documento);

    struct Firmado
    {
        Rechazo rechazo = Rechazo::ilegible;
        juce::var documento; // the parsed catalogue once taken
        Vigencia vigencia;
    };

    // The keys of a list as the build gives it: 64 hexadecimal digits each,
    // separated by commas, semicolons or white space.
    juce::StringArray clavesDe (const juce::String& lista);

    // The whole check of a signed catalogue, in this order: the Ed25519
    // signature (64 raw bytes) of its exact bytes by any key of the list clave
    // (clavesDe), before
    // anything parses them; the document and its "serie" and "caduca"; the
    // serial against the highest already accepted (suelo); the expiry against ahora.
    Firmado revisarFirmado (const juce::MemoryBlock& bytes, const juce::MemoryBlock& firma,
                            const juce::String& clave, juce::int64 suelo, juce::Time ahora);

    // An entry of a signed catalogue is installed only when it gives its
    // package's "sha256" (64 hexadecimal digits) and "bytes" (above 0): the
    // signature then covers the package too. Any entry of an unsigned one is.
    bool paqueteCompleto (const juce::String& sha256, juce::int64 bytes);
    bool sePuedeInstalar (const Catalogo& catalogo, const Plugin& p);
    bool sePuedeInstalarGestor (const Catalogo& catalogo);

    // The plugins of lista that can be installed, in order; the name of the
    // first that cannot goes to rechazado (left empty when none).
    juce::Array<Plugin> instalables (const Catalogo& catalogo, const juce::Array<Plugin>& lista, juce::String& rechazado);
}
