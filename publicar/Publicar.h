#pragma once

#include <juce_core/juce_core.h>

// The maker's tool, vorquelindra-publicar: makes the signing key pair, packs
// plugin bundles, fills in and checks the catalogue, and signs it. Each command
// gives its faults, one line each; none means it went well.
namespace publicar
{
    using Faltas = juce::StringArray;

    // A new key pair: the secret (its seed, 64 hexadecimal digits) into a new
    // file that only this account can read; its public half, in hexadecimal,
    // into publica. An existing file is never replaced.
    Faltas claves (const juce::File& secreto, juce::String& publica);

    // Packs the bundles (".vst3" and ".aaxplugin" folders) found in carpeta
    // into a zip: entries in a fixed order, with fixed times and permissions,
    // so that the same bundles always give the same bytes.
    Faltas empaquetar (const juce::File& carpeta, const juce::File& paquete);

    // Fills every package entry's "sha256" and "bytes" from its package in
    // paquetes, raises "serie" by one and sets "caduca" dias days after ahora.
    // With a fault the catalogue is left as it was.
    Faltas completar (const juce::File& catalogo, const juce::File& paquetes, int dias, juce::Time ahora);

    // Checks what the program will read: the shape, names, versions, serial
    // and expiry; each package's hash and size; the version inside each bundle
    // against the catalogue's; that every path of an install fits Windows'
    // 260 characters; and, given the previous catalogue (anterior, or none),
    // that no package name it published now stands for other bytes.
    Faltas revisar (const juce::File& catalogo, const juce::File& paquetes, const juce::File& anterior, juce::Time ahora);

    // Writes the catalogue's signature, <catalogo>.sig, with the secret that
    // claves made.
    Faltas firmar (const juce::File& catalogo, const juce::File& secreto);

    // Checks <catalogo>.sig against the public key as the program does (less
    // the serial, which only a machine that has seen others can judge).
    Faltas verificar (const juce::File& catalogo, const juce::String& publica, juce::Time ahora);

    // The command line, without the program's own name: --help and the six
    // commands. What a command gives goes to salida, its faults to errores,
    // one per line. 0 when it went well, else 1.
    int ejecutar (const juce::StringArray& argumentos, juce::OutputStream& salida, juce::OutputStream& errores);
}
