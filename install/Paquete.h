#pragma once

#include "red/Red.h"

// Plugin packages: zip archives holding ".vst3" and ".aaxplugin" bundle folders
// at any depth. Both routines block and run on the worker thread only; their
// messages are Spanish and shown as they are in both languages.

// Unpacks the zip into carpeta, overwriting what is there. The zip is left in place.
// A package that carries symbolic links is refused, and every unpacked file must
// hold all the bytes its entry announces.
// avance, when given, is told the entries done of all the zip's entries.
// sincronizar: every file and folder written is forced to disk before it
// returns, files while later ones are still being unpacked; a failure to do
// so is "No se puede escribir " + the folder.
juce::Result descomprimirPaquete (const juce::File& zip, const juce::File& carpeta,
                                  const red::Avance& avance = {}, bool sincronizar = false);

// Puts every bundle found in the unpacked folder into the VST3 or AAX folder,
// replacing an installed bundle of the same name, all of them as one change:
// either every one is complete in place or every old one is left untouched.
// mover: the unpacked folder is this job's own, on the plugin folders' volume,
// and was forced to disk as it was unpacked; its bundles are moved into place
// rather than copied (a bundle that holds another one found by the walk is
// still copied, so that both arrive).
juce::Result instalarBundles (const juce::File& carpeta,
                              const juce::File& carpetaVST3,
                              const juce::File& carpetaAAX,
                              bool mover = false);
