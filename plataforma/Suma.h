#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace plataforma
{
    // The digest of plataforma::sha256 over bytes given piece by piece as
    // they arrive, so that a download needs no second pass over them.
    class SumaSha256
    {
    public:
        SumaSha256();
        ~SumaSha256();

        // False once the system's digest failed (terminar then gives nothing).
        bool anadir (const void* datos, size_t bytes);

        // 64 lower-case hexadecimal digits; empty after a failure. Once only.
        juce::String terminar();

    private:
        struct Estado;
        std::unique_ptr<Estado> estado;

        JUCE_DECLARE_NON_COPYABLE (SumaSha256)
    };
}
