#include "gestor/DireccionImagen.h"

namespace gestor
{
    bool direccionImagenPermitida (const juce::String& imagen, bool catalogoLocal)
    {
        if (! imagen.contains ("://"))
            return false;

        const auto esquema = imagen.upToFirstOccurrenceOf ("://", false, false).toLowerCase();

        if (esquema == "https" || esquema == "http")
            return true;

        if (esquema != "file" || ! catalogoLocal)
            return false;

        // Only "file:///path": an empty host. A host, an extra slash (////host)
        // or a backslash, even escaped, would reach another machine on Windows.
        const auto ruta = imagen.fromFirstOccurrenceOf ("://", false, false);

        return imagen.startsWith ("file:///")
               && ! ruta.startsWith ("//")
               && ! ruta.containsChar ('\\')
               && ! ruta.containsIgnoreCase ("%5c")
               && ! ruta.startsWithIgnoreCase ("/%2f");
    }
}
