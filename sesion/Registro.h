#pragma once

#include "sesion/Desenlace.h"

// The outcome of the last jobs, for a support file: a small capped record in
// the user's local data, written only as a job that changes or reads what is
// installed ends (never a log of everything). Message thread.
namespace registro
{
    inline constexpr int maximo = 20;

    // plataforma::carpetaLocalUsuario() / "Vorquelindra" / "trabajos.json".
    juce::File archivo();

    // Adds the outcome, dropping the oldest beyond maximo. A look at the disk
    // (Desenlace::Tipo::releido) or a refused start is not a job's outcome.
    void anotar (const sesion::Desenlace& d);

    // The record, oldest first; an empty list when there is none or it
    // cannot be read.
    juce::Array<juce::var> leer();
}
