#pragma once

#include <juce_core/juce_core.h>

namespace red { class Cancelacion; }

namespace gestor
{
    // One release note of a plugin.
    struct Novedad
    {
        juce::String version;
        juce::String es;
        juce::String en;
    };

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
        juce::String versionInstalada;   // empty: not installed; "?": version unreadable
        juce::String imagen;
        juce::String color;
        bool gratis = false;
        juce::int64 bytes = 0;
        juce::Array<Novedad> novedades;
        juce::String sha256;   // the package's SHA-256 (64 hex digits); empty: not given; anything else never matches
    };

    // The whole catalogue for one operating system, plus the manager's own entry.
    struct Catalogo
    {
        juce::Array<Plugin> plugins;
        juce::String versionGestor;
        juce::String archivoGestor;
        juce::String sha256Gestor;   // the manager package's SHA-256; empty: not given

        // Whether the catalogue was read from a local file (--catalogo): only
        // then may its pictures be file addresses.
        bool origenLocal = false;

        // Fills versionInstalada of every plugin from the bundles in carpetaVST3.
        void detectarInstaladas (const juce::File& carpetaVST3);

        // Fetches every picture the cache does not hold yet. A cancellation, when
        // given, lets the window abort a stalled transfer as it closes.
        void descargarImagenes (red::Cancelacion* cancelacion = nullptr) const;
    };

    // Builds the catalogue of one system from the parsed document. Never fails:
    // what is missing takes its default.
    Catalogo leerCatalogo (const juce::var& documento, const juce::String& sistema);
}
