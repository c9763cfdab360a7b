#pragma once

#include <juce_core/juce_core.h>

// Many files written together and then forced to disk as one (an unpacked
// package, a copied bundle): empezarVolcado is told of each file once its
// last byte is written, then sincronizarVolcados of every folder that holds
// them; once it returns true, all of them and those folders' entries are on
// disk. Linux: empezarVolcado starts the file's writeback without waiting
// (sync_file_range), and one syncfs per volume ends them all, with a single
// journal commit instead of one per file. Windows: each file is flushed
// (FlushFileBuffers) and each folder as plataforma::sincronizarCarpeta.
namespace plataforma
{
    bool empezarVolcado (const juce::File& archivo);
    bool sincronizarVolcados (const juce::Array<juce::File>& carpetas);
}
