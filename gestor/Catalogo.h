#pragma once

#include <juce_core/juce_core.h>

namespace red
{
    class Cancelacion;
}

namespace gestor
{
    // One release note of a plugin.
    struct Novedad
    {
        juce::String version;
        juce::String es;
        juce::String en;
    };

    // An earlier version of a plugin that the catalogue still offers, for
    // going back when none is kept on this machine: its package as the
    // current one's ("version", "archivo", "sha256", "bytes").
    struct Anterior
    {
        juce::String version;
        juce::String archivo;
        juce::String sha256;
        juce::int64 bytes = 0;
    };

    // How many earlier versions of one plugin are read: the rest are left out.
    inline constexpr int anterioresMaximas = 16;

    // One plugin of the catalogue, with the version found installed here.
    struct Plugin
    {
        juce::String id;
        juce::String nombre;
        juce::String descripcionEs;
        juce::String descripcionEn;
        juce::String version;
        juce::String archivo;
        juce::String bundle;
        juce::String versionInstalada; // empty: not installed; "?": version unreadable
        juce::String imagen;
        juce::String color;
        bool gratis = false;
        juce::int64 bytes = 0;
        juce::Array<Novedad> novedades;
        juce::String sha256; // the package's SHA-256 (64 hex digits); empty: not given; anything else never matches

        // The system entry's "anteriores", in document order (at most
        // anterioresMaximas). Only the user's own act installs one of them.
        juce::Array<Anterior> anteriores;

        // The list of the package's entries beside it ("indice"): its file
        // name, SHA-256 and size; empty or 0 when not given.
        juce::String indiceArchivo;
        juce::String indiceSha256;
        juce::int64 indiceBytes = 0;
    };

    // The whole catalogue for one operating system, plus the manager's own entry.
    struct Catalogo
    {
        juce::Array<Plugin> plugins;
        juce::String versionGestor;
        juce::String archivoGestor;
        juce::String sha256Gestor;   // the manager package's SHA-256; empty: not given
        juce::int64 bytesGestor = 0; // the manager package's size; 0: not given

        // Whether the maker's signature, serial and expiry were checked
        // (gestor/Firmado.h): then only entries that give their package's
        // sha256 and bytes are installed.
        bool firmado = false;

        // Whether the catalogue was read from a local file (--catalogo): only
        // then may its pictures be file addresses.
        bool origenLocal = false;

        // Fills versionInstalada of every plugin from its bundle in carpetaVST3
        // (none there: not installed). Where the plugin's AAX bundle is in
        // carpetaAAX at a lower or unreadable version, that one is taken:
        // a plugin is up to date only when every format installed is.
        void detectarInstaladas (const juce::File& carpetaVST3, const juce::File& carpetaAAX);

        // Fetches every picture the cache does not hold yet. A cancellation, when
        // given, lets the window abort a stalled transfer as it closes.
        void descargarImagenes (red::Cancelacion* cancelacion = nullptr) const;
    };

    // Builds the catalogue of one system from the parsed document. Never fails:
    // what is missing takes its default.
    Catalogo leerCatalogo (const juce::var& documento, const juce::String& sistema);

    // A package checksum as the catalogue gives it: 64 hexadecimal digits,
    // either letter case.
    bool esSha256 (const juce::String& texto);
}
