#pragma once

#include "red/Motivo.h"

#include "gestor/Analisis.h"
#include "gestor/Catalogo.h"
#include "gestor/Firmado.h"
#include <optional>

namespace gestor
{
    // The time a catalogue or signature file is read within.
    inline constexpr int plazoArchivoMs = 15000;

    // What a read at an address (starting with "http") or of a file gave.
    struct LecturaUbicacion
    {
        juce::MemoryBlock bytes; // as they came; empty unless leido
        bool leido = false;
        int estadoHttp = 0;           // the server's status; 0 for a file or no answer
        bool noEsArchivo = false;     // a file that is not a regular one of at most limite bytes, or too slow
        juce::String etiqueta, fecha; // the answer's ETag and Last-Modified, when fit to send back
    };

    // cabeceras go with an address's request (red::abrir).
    LecturaUbicacion leerUbicacion (const juce::String& ubicacion, juce::int64 limite, red::Cancelacion* cancelacion = nullptr,
                                    const juce::String& cabeceras = {});

    // The bytes at an address (starting with "http") or in a file, as they
    // came; empty when they cannot be read or exceed limite bytes.
    juce::MemoryBlock leerDeUbicacion (const juce::String& ubicacion, juce::int64 limite, red::Cancelacion* cancelacion = nullptr);

    // The catalogue text at an address (starting with "http") or in a file;
    // empty when it cannot be read or exceeds the size limit.
    juce::String leerTextoCatalogo (const juce::String& ubicacion, red::Cancelacion* cancelacion = nullptr);

    // What the check trusts.
    struct Confianza
    {
        // The maker's Ed25519 public keys (gestor::clavesDe: any of them may sign); empty: the
        // catalogue is read unsigned.
        juce::String clave;

        // Where the highest serial accepted is kept (plataforma::archivoSerieCatalogo).
        juce::File archivoSerie;
    };

    struct Comprobado
    {
        std::optional<Catalogo> catalogo; // empty when refused
        Rechazo rechazo = Rechazo::ilegible;
        juce::Time caduca;  // of a signed one (the date of Rechazo::caducado)
        int estadoHttp = 0; // of Rechazo::servidor
        juce::String lugar; // the file of Rechazo::serieIlegible, serieDanada and noEsArchivo
        red::Motivo motivo; // why a catalogue was ilegible: out of reach, missing, not a catalogue
    };

    // The whole check: read, parse, build for "Windows", detect (both plugin
    // folders: see Catalogo::detectarInstaladas). With a key,
    // it also fetches the signature at the catalogue's address (or path) +
    // ".sig" and refuses the catalogue before parsing it unless the signature
    // is the maker's (gestor/Firmado.h); a serial higher than any seen so far
    // is then kept (gestor/SerieCatalogo.h). A signed catalogue taken from an
    // address is kept beside the serial file (gestor/CopiaCatalogo.h), so that
    // the next check of the same bytes costs no body. The picture cache is filled
    // afterwards, by the caller.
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
