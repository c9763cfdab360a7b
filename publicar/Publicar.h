#pragma once

#include <juce_core/juce_core.h>

// The maker's tool, vorquelindra-publicar: makes the signing key pair, packs
// plugin bundles, fills in and checks the catalogue, and signs it. Each command
// gives its faults, one line each; none means it went well.
namespace publicar
{
    using Faltas = juce::StringArray;

    // A new key pair: the secret into a new file that only this account can
    // read, as prefijoSecreto and its seed's 64 hexadecimal digits (a form a
    // public key never has); its public half, in hexadecimal, into publica.
    // An existing file is never replaced.
    Faltas claves (const juce::File& secreto, juce::String& publica);

    inline constexpr const char* prefijoSecreto = "vorquelindra-secreto-ed25519:";

    // Packs the bundles (".vst3" and ".aaxplugin" folders) found in carpeta
    // into a zip: entries in a fixed order, with fixed times and permissions,
    // so that the same bundles always give the same bytes. An existing
    // package is replaced only when reemplazar says so.
    Faltas empaquetar (const juce::File& carpeta, const juce::File& paquete, bool reemplazar = false);

    // Fills every package entry's "sha256" and "bytes" from its package in
    // paquetes, raises "serie" by one and sets "caduca" dias days after ahora.
    // With a fault the catalogue is left as it was.
    Faltas completar (const juce::File& catalogo, const juce::File& paquetes, int dias, juce::Time ahora);

    // Checks what the program will read: the shape, names, versions, serial
    // and expiry; each package's hash and size; the version inside each bundle
    // against the catalogue's; that every path of an install fits Windows'
    // 260 characters; and, given the previous catalogue (anterior, or none),
    // that no package name it published now stands for other bytes and that
    // its "serie" is above the previous one's (every machine that saw that
    // one refuses a lower or equal serial).
    Faltas revisar (const juce::File& catalogo, const juce::File& paquetes, const juce::File& anterior, juce::Time ahora);

    // Writes the catalogue's signature, <catalogo>.sig, with the secret that
    // claves made; the public key it signed with goes to publica, and a
    // warning to avisos when others may read the secret. A file of the older
    // form (the 64 digits alone) is a secret only when no one else may read
    // it, as claves made it: a public key saved to a file has that form too.
    Faltas firmar (const juce::File& catalogo, const juce::File& secreto, juce::String& publica, Faltas& avisos);
    Faltas firmar (const juce::File& catalogo, const juce::File& secreto);

    // Checks <catalogo>.sig against the public key as the program does (less
    // the serial, which only a machine that has seen others can judge).
    Faltas verificar (const juce::File& catalogo, const juce::String& publica, juce::Time ahora);

    // The command line, without the program's own name: --help and the six
    // commands. What a command gives goes to salida, its faults to errores,
    // one per line. 0 when it went well, else 1.
    int ejecutar (const juce::StringArray& argumentos, juce::OutputStream& salida, juce::OutputStream& errores);
}
