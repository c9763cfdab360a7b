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
        ninguno,  // taken
        ilegible, // unreachable, too large, not a JSON object, or signed without a valid "serie" and "caduca"
        sinFirma, // no signature beside it, or not the maker's signature of these very bytes
        anterior, // a serial lower than the highest this machine has accepted
        caducado  // past its "caduca"
    };

    // What a signed catalogue says of itself.
    struct Vigencia
    {
        juce::int64 serie = 0; // top-level "serie": a positive JSON integer
        juce::Time caduca;     // top-level "caduca": "YYYY-MM-DDTHH:MM:SSZ"
    };

    // Nothing unless both are there and well formed.
    std::optional<Vigencia> leerVigencia (const juce::var& documento);

    struct Firmado
    {
        Rechazo rechazo = Rechazo::ilegible;
        juce::var documento; // the parsed catalogue once taken
        Vigencia vigencia;
    };

    // The whole check of a signed catalogue, in this order: the Ed25519
    // signature (64 raw bytes) of its exact bytes by clave (hexadecimal), before
    // anything parses them; the document and its "serie" and "caduca"; the
    // serial against the highest already accepted (nothing: that could not be
    // read, and nothing is taken); the expiry against ahora.
    Firmado revisarFirmado (const juce::MemoryBlock& bytes, const juce::MemoryBlock& firma,
                            const juce::String& clave, std::optional<juce::int64> serieVista, juce::Time ahora);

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
