#pragma once

#include "sesion/Fuentes.h"
#include "gestor/Catalogo.h"

// A support file: a local zip, never sent anywhere, that tells the maker's
// support what it needs and nothing personal.
namespace soporte
{
    // What goes in it besides what the functions read for themselves.
    struct Datos
    {
        juce::String versionPrograma;
        juce::String ubicacionCatalogo;
        juce::MemoryBlock bytesCatalogo; // as read again; empty: not readable
        gestor::Catalogo catalogo;
    };

    // "soporte.json": the program's and system's versions, the catalogue's
    // address, serial and expiry, the highest serial seen, each plugin's
    // detected version per format, the record of the last jobs
    // (sesion/Registro.h); and any install journal left in the plugin
    // folders, under "diarios/". The user's name and home folder are
    // replaced by "<usuario>" and "<inicio>" everywhere.
    juce::Result escribir (const juce::File& destino, const Datos& datos);

    // texto with the home folder and the user's names replaced.
    juce::String anonimo (const juce::String& texto);
}
