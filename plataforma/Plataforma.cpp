/*
 * Holds the steps both systems share: reading the environment, building common paths, and checking
 * thumbprints, identifiers and Ed25519 signatures. The checks test the form of the text before
 * relying on it and answer false when it is malformed.
 */
#include "plataforma/Plataforma.h"
#include <sodium.h>

namespace plataforma
{
    juce::String entorno (const juce::String& nombre, const juce::String& porDefecto)
    {
        return juce::SystemStats::getEnvironmentVariable (nombre, porDefecto);
    }

    bool huellaCoincide (const juce::String& esperada, const juce::MemoryBlock& huella)
    {
        const auto limpia = esperada.removeCharacters (" :").toLowerCase();

        // Two digits stand for each byte: "AB:CD" is cleaned to "abcd" and fits a two-byte huella.
        // Refusing an empty huella keeps it from matching an empty text.
        if (huella.isEmpty() || limpia.length() != (int) huella.getSize() * 2
            || ! limpia.containsOnly ("0123456789abcdef"))
            return false;

        return limpia == juce::String::toHexString (huella.getData(), (int) huella.getSize(), 0).toLowerCase();
    }

    juce::File carpetaArchivosComunes()
    {
        return juce::File (entorno ("CommonProgramFiles", archivosComunesPorDefecto()));
    }

    bool esIdentificadorUnico (const juce::String& texto)
    {
        // A second hyphen falls into azar and is refused there; with no hyphen, azar is empty and
        // fails its length. Ten digits hold the largest 32-bit id, 4294967295.
        const auto proceso = texto.upToFirstOccurrenceOf ("-", false, false);
        const auto azar = texto.fromFirstOccurrenceOf ("-", false, false);
        return proceso.isNotEmpty() && proceso.length() <= 10 && proceso.containsOnly ("0123456789")
               && azar.length() == 8 && azar.containsOnly ("0123456789abcdef");
    }

    bool firmaEd25519Valida (const void* datos, size_t tamano, const juce::MemoryBlock& firma,
                             const juce::String& clavePublica)
    {
        const auto hex = clavePublica.trim();
        unsigned char clave[crypto_sign_PUBLICKEYBYTES];

        // The length is tested first so that the loop below finds two digits for each key byte.
        // sodium_init gives 1 when already initialised, so only a negative result is a failure.
        if (hex.length() != (int) sizeof (clave) * 2 || ! hex.containsOnly ("0123456789abcdefABCDEF")
            || firma.getSize() != crypto_sign_BYTES || sodium_init() < 0)
            return false;

        for (size_t i = 0; i < sizeof (clave); ++i)
            clave[i] = (unsigned char) hex.substring ((int) (2 * i), (int) (2 * i + 2)).getHexValue32();

        return crypto_sign_verify_detached (static_cast<const unsigned char*> (firma.getData()),
                                            static_cast<const unsigned char*> (datos), (unsigned long long) tamano,
                                            clave)
               == 0;
    }

    // On Windows carpetaDescargas takes its parent folder from this path, so moving the file moves
    // the download folder too.
    juce::File archivoSerieCatalogo()
    {
        return carpetaDatosProgramas().getChildFile ("Vorquelindra").getChildFile ("catalogo.serie");
    }
}
