#pragma once

#include "gestor/Analisis.h"
#include "gestor/Catalogo.h"
#include "gestor/Firmado.h"
#include <optional>

namespace gestor
{
    // The bytes at an address (starting with "http") or in a file, as they
    // came; empty when they cannot be read or exceed limite bytes.
    juce::MemoryBlock leerDeUbicacion (const juce::String& ubicacion, juce::int64 limite, red::Cancelacion* cancelacion = nullptr);

    // The catalogue text at an address (starting with "http") or in a file;
    // empty when it cannot be read or exceeds the size limit.
    juce::String leerTextoCatalogo (const juce::String& ubicacion, red::Cancelacion* cancelacion = nullptr);

    // What the check trusts.
    struct Confianza
    {
        // The maker's Ed25519 public key (64 hexadecimal digits); empty: the
        // catalogue is read unsigned.
        juce::String clave;

        // Where the highest serial accepted is kept (plataforma::archivoSerieCatalogo).
        juce::File archivoSerie;
    };

    struct Comprobado
    {
        std::optional<Catalogo> catalogo; // empty when refused
        Rechazo rechazo = Rechazo::ilegible;
        juce::Time caduca; // of a signed one (the date of Rechazo::caducado)
    };

    // The whole check: read, parse, build for "Windows", detect (both plugin
    // folders: see Catalogo::detectarInstaladas). With a key,
    // it also fetches the signature at the catalogue's address (or path) +
    // ".sig" and refuses the catalogue before parsing it unless the signature
    // is the maker's (gestor/Firmado.h); a serial higher than any seen so far
    // is then kept (when no other instance holds the install lock; else at a
    // later check). The picture cache is filled afterwards, by the caller.
    Comprobado comprobarCatalogo (const juce::String& ubicacion, const juce::File& carpetaVST3,
                                  const juce::File& carpetaAAX, const Confianza& confianza,
                                  red::Cancelacion* cancelacion = nullptr);

    // The whole check of an unsigned catalogue: read, parse, build for "Windows", detect. The picture
    // cache is filled afterwards, by the caller.
    // Empty when the catalogue cannot be read.
    std::optional<Catalogo> comprobar (const juce::String& ubicacion,
                                       const juce::File& carpetaVST3,
                                       const juce::File& carpetaAAX,
                                       red::Cancelacion* cancelacion = nullptr);
}
