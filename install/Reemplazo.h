#pragma once

#include "red/Motivo.h"
#include <juce_core/juce_core.h>

namespace instalacion
{
    // Replacing the installed bundles of one plugin (its VST3 and AAX bundles, any
    // number of them) as one change: a kill at any point leaves all of them old or
    // all of them new, whole, once the next run has repaired the folders.
    // Beside each destination, in its plugin folder (one volume, so renames are
    // instant), with a part unique to the job (<id>) in every name:
    //   .<name>.nuevo-<id>    the new bundle, moved or copied there and on disk
    //   .<name>.viejo-<id>    the old bundle, set aside during the swap
    // and, beside the first destination, one journal for all of them:
    //   .<name>.diario-<id>   present from once every new bundle is staged until
    //                         the swap is complete and cleaned up; it names every
    //                         bundle of the change. Written as
    //   .<name>.diario-<id>.tmp  first, forced to disk, then renamed.
    // A retired bundle has no staged copy: the journal names it, and it is set
    // aside as an old one is. A journal names bundles only; each is found in the VST3 or the AAX folder
    // by its extension. Worker thread only; call these while holding
    // plataforma::CerrojoInstalacion.

    // One bundle of a plugin and the place it goes to; or, with retirar, an
    // installed bundle the new version no longer has, set aside with the
    // change and gone once it is complete (bundle is then not used).
    struct Traslado
    {
        juce::File bundle;
        juce::File destino;

        // The bundle is ours to consume (unpacked by this job beside the plugin
        // folders and already forced to disk): it is renamed into its staged name
        // instead of copied; where that rename cannot be done (another volume) it
        // is copied after all.
        bool mover = false;

        bool retirar = false;
    };

    // The version a change replaces, to be kept (install/Guardados.h) rather
    // than deleted once the change is complete: the plugin's id and the
    // version installed. Empty: nothing is kept.
    struct Conservar
    {
        juce::String id;
        juce::String version;
    };

    // Puts every bundle in its place and takes every retired one away, or does
    // neither. With conservar, the old bundles (retired ones included) are
    // moved into the store of kept versions under the change's journal: a
    // kill at any step leaves them either whole and sealed there or not
    // counted at all. Fails with "No se puede reemplazar "
    // when an old bundle cannot be set aside (a host holds it), "No se puede
    // copiar en " otherwise, naming the destination that failed; after a failure
    // every old bundle is in place and nothing is left beside them. Two
    // destinations must not be the same folder.
    red::Resultado reemplazarBundles (const juce::Array<Traslado>& traslados, const Conservar& conservar = {});

    // One bundle alone.
    red::Resultado reemplazarBundle (const juce::File& bundle, const juce::File& destino, bool mover = false);

    // The name a bundle is staged under beside its destination: ".<bundle>.nuevo-<id>".
    juce::String nombrePreparado (const juce::String& bundle, const juce::String& id);

    // The name of a job's unpacking folder: ".Vorquelindra-preparacion-<id>".
    juce::String nombrePreparacion (const juce::String& id);

    // A folder of this job alone for unpacking packages, beside the VST3 folder:
    //   <parent of the VST3 folder>/.Vorquelindra-preparacion-<id>
    // On the plugin folders' volume, so that unpacked bundles reach their place by
    // a rename and get the plugin folders' permissions rather than the temporary
    // folder's; outside the VST3 folder, where hosts scan for plugins and would
    // find half-unpacked bundles. Not created here.
    juce::File carpetaPreparacion (const juce::File& carpetaVST3);

    // Rolls every journal of both plugin folders forward or back and removes what
    // interrupted replacements left: a journal whose swap had begun is finished
    // (or undone, when a bundle cannot be moved), one whose swap had not begun
    // is undone; without a journal a staged copy is deleted and a set-aside copy
    // is deleted beside its destination or put back in place of a missing one.
    // Then the unpacking folders of dead jobs beside the VST3 folder go. Only
    // names of the exact forms above, with their <id>, are touched; a journal
    // that cannot be applied now stays, with its bundles, for a later run.
    void recuperarInstalacion (const juce::File& carpetaVST3, const juce::File& carpetaAAX);
}
