#pragma once

#include "red/Red.h"

// Plugin packages: zip archives holding ".vst3" and ".aaxplugin" bundle folders
// at any depth. Both routines block and run on the worker thread only; their
// messages are Spanish and shown as they are in both languages.

// Unpacks the zip into carpeta, overwriting what is there. The zip is left in place.
// A package that carries symbolic links is refused, and every unpacked file must
// hold all the bytes its entry announces.
// avance, when given, is told the entries done of all the zip's entries.
juce::Result descomprimirPaquete (const juce::File& zip, const juce::File& carpeta,
                                  const red::Avance& avance = {});

// Copies every bundle found in the unpacked folder into the VST3 or AAX folder,
// replacing an installed bundle of the same name: each one is either complete
// in place or the old one is left untouched. Stops at the first failure;
// bundles copied before it stay installed.
juce::Result instalarBundles (const juce::File& carpeta,
                              const juce::File& carpetaVST3,
                              const juce::File& carpetaAAX);
