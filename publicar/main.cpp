// vorquelindra-publicar: the maker's command-line tool (publicar/Publicar.h).
#include "publicar/Publicar.h"
#include "plataforma/Plataforma.h"
#include <cstdio>

namespace
{
    // Straight to the C streams: each line is out when the program ends.
    struct Salida : public juce::OutputStream
    {
        explicit Salida (std::FILE* f) : archivo (f) {}
        void flush() override { std::fflush (archivo); }
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return escritos; }

        bool write (const void* datos, size_t n) override
        {
            escritos += (juce::int64) n;
            return std::fwrite (datos, 1, n, archivo) == n;
        }

        std::FILE* archivo;
        juce::int64 escritos = 0;
    };
}

int main (int argc, char** argv)
{
    Salida salida (stdout), errores (stderr);
    const auto resultado = publicar::ejecutar (plataforma::argumentos (argc, argv), salida, errores);
    salida.flush();
    errores.flush();
    return resultado;
}
