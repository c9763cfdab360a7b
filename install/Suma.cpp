/*
 * Compares a package's SHA-256 with the one expected: the function given a file hashes it and
 * leaves the verdict to the one given text, so both keep one rule.
 */
#include "install/Suma.h"
#include "install/Tiempos.h"
#include "plataforma/Plataforma.h"
#include "red/Fallos.h"

namespace instalacion
{
    red::Resultado comprobarSuma (const juce::File& paquete, const juce::String& esperado, const juce::String& nombre)
    {
        if (esperado.isEmpty())
            return juce::Result::ok();

        // Starts after the empty check, so a package without a checksum is neither hashed nor
        // timed.
        const tiempos::Tramo tramo (tiempos::Paso::suma);
        return compararSuma (plataforma::sha256 (paquete), esperado, nombre);
    }

    red::Resultado compararSuma (const juce::String& calculada, const juce::String& esperado, const juce::String& nombre)
    {
        if (esperado.isEmpty())
            return juce::Result::ok();

        // A malformed value never matches: a checksum that was given is never skipped.
        if (calculada.length() != 64 || calculada != esperado.trim().toLowerCase())
            return fallos::sumaDistinta (nombre);

        return juce::Result::ok();
    }
}
