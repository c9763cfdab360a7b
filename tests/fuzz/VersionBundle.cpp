// The version texts read out of an installed bundle's moduleinfo.json and
// Info.plist, which any installer may have written.
#include "Entrada.h"
#include "gestor/Deteccion.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    const auto texto = fuzz::comoArchivo (datos, tamano);

    const auto deModulo = gestor::versionDeModuleInfo (texto);
    fuzz::exigir (! deModulo.containsChar ('"'));
    fuzz::exigir (deModulo.isEmpty() || texto.contains ("\"Version\""));
    deModulo.trim();

    const auto dePlist = gestor::versionDeInfoPlist (texto);
    fuzz::exigir (! dePlist.contains ("</string>"));
    fuzz::exigir (dePlist.isEmpty() || texto.contains ("<key>CFBundleShortVersionString</key>"));
    dePlist.trim();

    return 0;
}
