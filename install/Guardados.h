#pragma once

#include <juce_core/juce_core.h>

// The versions that installs replaced, kept on this machine so that a plugin
// can go back without the network. They live in plataforma::carpetaAnteriores,
// one folder per plugin id and, in it, one folder per kept version, named by
// the id of the change that replaced it (install/Reemplazo.h):
//   <id>/<change>/<name>.vst3, <name>.aaxplugin   the bundles, moved in whole
//   <id>/<change>/previsto                        the version to keep, written
//                                                 before the change's journal
//   <id>/<change>/guardado                        written last (version, size,
//                                                 tree hash): only a folder
//                                                 with it is a kept copy
// A folder without "guardado" is a keeping under way, or one a kill cut
// short: never offered, and gone at the next repair once its change is.
// Worker thread only; call these while holding plataforma::CerrojoInstalacion.
namespace instalacion
{
    // How much the kept versions may take together, by default.
    inline constexpr juce::int64 topeAnteriores = (juce::int64) 2 << 30;

    // One kept version.
    struct Guardado
    {
        juce::String id;       // the plugin's catalogue id
        juce::String version;  // the version kept
        juce::String suma;     // the tree hash recorded when it was kept
        juce::int64 bytes = 0; // what its files take
        juce::int64 hora = 0;  // when it was kept, in milliseconds
        juce::File carpeta;
    };

    // The folder of the change cambio for the plugin id, with previsto saying
    // version; false (nothing kept) when the store cannot be trusted or made.
    bool preverGuardado (const juce::String& id, const juce::String& version, const juce::String& cambio);

    // The folder of the change cambio, of any plugin; File() when there is none.
    juce::File guardadoDelCambio (const juce::String& cambio);

    // Whether a change's folder is a whole kept copy.
    bool estaSellado (const juce::File& carpeta);

    // Whether a change's folder holds any bundle yet.
    bool tieneBundles (const juce::File& carpeta);

    // Moves a set-aside bundle into the change's folder under nombre: a rename,
    // never a copy. False when it cannot (another volume).
    bool guardarBundle (const juce::File& viejo, const juce::File& carpeta, const juce::String& nombre);

    // Records the tree hash of what the folder holds, making it a kept copy.
    bool sellarGuardado (const juce::File& carpeta);

    // A kept copy about to be used: it stops counting as one (its seal goes
    // first), its bundles stay for the caller to move.
    void abrirGuardado (const juce::File& carpeta);

    // Takes a kept copy out of the store: it stops counting first, then goes.
    void descartarGuardado (const juce::File& carpeta);

    // The kept copies of a plugin, newest first (every plugin's with an empty id).
    juce::Array<Guardado> guardados (const juce::String& id = {});

    // Whether a kept copy is still what was kept: its tree hash and size
    // computed again. Reads every byte.
    bool guardadoIntacto (const Guardado& g);

    // A folder tree's digest (every name, kind, size and file's SHA-256, in
    // name order; links are neither followed nor taken) and its bytes.
    // Empty when a file cannot be read.
    juce::String sumaDeArbol (const juce::File& carpeta, juce::int64& bytes);

    // Which kept copies must go for the rest to fit in tope: the newest copy
    // of each plugin is kept before any older one; within each rank the
    // oldest goes first. Indices into lista.
    juce::Array<int> sobranDelTope (const juce::Array<Guardado>& lista, juce::int64 tope);

    // Drops kept copies until the store fits in tope.
    void recortarGuardados (juce::int64 tope = topeAnteriores);

    // Removes the folders of changes that are over without a kept copy
    // (not sealed, and their change not among pendientes: journals that wait).
    void limpiarGuardados (const juce::StringArray& pendientes);
}
