#pragma once

#include "red/Motivo.h"
#include "red/Descarga.h"
#include "red/Red.h"
#include <juce_core/juce_core.h>

namespace instalacion
{
    // A package to fetch, as its catalogue entry gives it.
    struct Encargo
    {
        juce::String origen;   // the download base (starting with "http"), or the folder that holds it
        juce::String archivo;  // its name there
        juce::String sha256;   // its checksum; empty: none given
        juce::int64 bytes = 0; // its size; 0: unknown
        juce::String etiqueta; // how the status line names it ("Eco (1/3)")
    };

    // Where a fetched package lies, checked against its checksum.
    struct Traido
    {
        red::Resultado resultado = juce::Result::ok();
        red::Fallo fallo = red::Fallo::ninguno; // what kind of download failure, when it was one
        juce::File archivo;

        // A download of ours, gone with soltar(); a local package (a
        // catalogue file's folder) is read where it lies and never removed.
        bool descargado = false;

        // The download is of no more use: the package is installed.
        void soltar() const;

        // A kept download moved to destino, where it then belongs to the
        // caller (it is no longer kept). Where the package lies afterwards:
        // destino, or where it was when it cannot move.
        juce::File dejarEn (const juce::File& destino);
    };

    // The pauses before each try again of a transfer cut or refused by the
    // network: up to three more tries, each after a longer wait.
    inline constexpr int pausasReintento[] = { 1000, 4000, 16000 };

    // The package whole, checked against its catalogue checksum before
    // anything unpacks it ("El paquete NAME no coincide con su sha256 del
    // catálogo", and what was fetched goes). A package from the web whose
    // checksum the catalogue gives is fetched into a file kept until it is
    // installed, in plataforma::carpetaDescargas (named by that checksum), so
    // that what arrived before a cut, a closed window or a kill is never
    // fetched again; otherwise, or when that folder cannot be trusted
    // (plataforma::prepararCarpetaPropia), into carpetaTrabajo. A transfer
    // that the network cuts, refuses or drips under the speed floor is tried
    // again after each of pausasReintento (never after an HTTP 4xx, a
    // checksum that does not match or a full disk), going on from what
    // arrived; control.etapa is told each try. A full disk first takes back
    // the room of the other kept downloads and, when any went, tries once
    // more. A local package is read where it lies: a missing one is
    // "HTTP 0: " + its file address.
    Traido traerPaquete (const Encargo& encargo, const juce::File& carpetaTrabajo, const red::Control& control);

    // Kept downloads older than a month: a package the catalogue no longer
    // offers is not kept for ever; and any left in the user's own data,
    // where earlier versions kept them. Call it while holding
    // plataforma::CerrojoInstalacion.
    void borrarDescargasViejas();
}
