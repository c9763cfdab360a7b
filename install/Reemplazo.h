#pragma once

#include <juce_core/juce_core.h>

// Replacing an installed bundle so that a kill at any point leaves either the
// old bundle or the new one, whole, once the next run has repaired the folder.
// Beside the destination, all in the plugin folder (one volume, so renames are
// instant), with a part unique to the job in every name:
//   .<name>.nuevo-<id>    the new bundle, copied and forced to disk
//   .<name>.viejo-<id>    the old bundle, set aside during the swap
//   .<name>.diario-<id>   the journal: present from before the old bundle is
//                         touched until the swap is complete and cleaned up
// Worker thread only; call both while holding plataforma::CerrojoInstalacion.

// Puts the bundle folder at destino. Fails with "No se puede reemplazar " when
// the old one cannot be set aside (a host holds it), "No se puede copiar en "
// otherwise; after a failure the old bundle is in place and nothing is left.
// mover: the bundle is ours to consume (unpacked by this job beside the plugin
// folders and already forced to disk) and is renamed into its staged name
// instead of copied; where that rename cannot be done (another volume) it is
// copied after all.
juce::Result reemplazarBundle (const juce::File& bundle, const juce::File& destino, bool mover = false);

// A folder of this job alone for unpacking packages, beside the VST3 folder:
//   <parent of the VST3 folder>/.Vorquelindra-preparacion-<id>
// On the plugin folders' volume, so that unpacked bundles reach their place by
// a rename and get the plugin folders' permissions rather than the temporary
// folder's; outside the VST3 folder, where hosts scan for plugins and would
// find half-unpacked bundles. Not created here.
juce::File carpetaPreparacion (const juce::File& carpetaVST3);

// Rolls every journal of the folder forward or back and removes what an
// interrupted replacement left: a destination missing while its set-aside copy
// is there is restored; a staged copy without a journal is deleted; a set-aside
// copy whose destination is in place is deleted. Only names of the form above
// for ".vst3" and ".aaxplugin" bundles are touched (also those without "-<id>",
// which earlier versions used).
void recuperarCarpeta (const juce::File& carpeta);

// Both plugin folders, and the unpacking folders that interrupted jobs left
// beside the VST3 folder.
void recuperarInstalacion (const juce::File& carpetaVST3, const juce::File& carpetaAAX);
