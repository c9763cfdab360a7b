#include "gestor/NombreArchivo.h"

namespace gestor
{
    bool esNombreSimple (const juce::String& nombre)
    {
        if (nombre.isEmpty() || nombre == "." || nombre == ".." || nombre.startsWithChar ('~'))
            return false;

        for (auto p = nombre.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
                return false;
        }

        return juce::File::createLegalFileName (nombre) == nombre;
    }
}
