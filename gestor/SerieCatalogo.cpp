#include "gestor/SerieCatalogo.h"
#include "plataforma/Plataforma.h"
#include "red/Texto.h"

namespace gestor
{
    std::optional<juce::int64> serieVista (const juce::File& archivo)
    {
        if (! archivo.exists())
            return 0;

        const auto texto = red::leerArchivo (archivo).trimEnd();

        // At most 18 digits: every such number fits in 64 bits.
        if (texto.isEmpty() || texto.length() > 18 || ! texto.containsOnly ("0123456789"))
            return std::nullopt;

        return texto.getLargeIntValue();
    }

    bool guardarSerie (const juce::File& archivo, juce::int64 serie)
    {
        const auto vista = serieVista (archivo);

        if (vista && *vista >= serie)
            return true;

        const auto carpeta = archivo.getParentDirectory();

        if (! carpeta.createDirectory())
            return false;

        for (const auto& resto : carpeta.findChildFiles (juce::File::findFiles, false, archivo.getFileName() + ".nuevo-*"))
            resto.deleteFile();

        const auto nuevo = archivo.getSiblingFile (archivo.getFileName() + ".nuevo-" + plataforma::identificadorUnico());
        bool escrito = false;
        {
            juce::FileOutputStream salida (nuevo);
            escrito = salida.openedOk() && salida.writeText (juce::String (serie) + "\n", false, false, "\n");
            salida.flush();
            escrito = escrito && salida.getStatus().wasOk();
        }

        const bool ok = escrito
                        && plataforma::sincronizarArchivo (nuevo)
                        && plataforma::renombrar (nuevo, archivo)
                        && plataforma::sincronizarCarpeta (carpeta);

        nuevo.deleteFile();
        return ok;
    }
}
