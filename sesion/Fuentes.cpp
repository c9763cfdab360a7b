/*
 * Builds the set of origins and signing keys a session works with, from the command line's
 * catalogue path and the build settings. A given path moves only the catalogue and the plugin
 * packages; the catalogue key stays the build's in both cases.
 */
#include "sesion/Fuentes.h"
#include "sesion/Configuracion.h"

namespace sesion
{
    Fuentes Fuentes::delPrograma (const juce::String& rutaCatalogo)
    {
        Fuentes f;

        if (rutaCatalogo.isNotEmpty())
        {
            f.ubicacionCatalogo = rutaCatalogo;
            f.baseDescargas = juce::File (rutaCatalogo).getParentDirectory().getFullPathName();
        }
        else
        {
            // Joined without a separator, so the base must end in a slash.
            f.ubicacionCatalogo = juce::String (configuracion::baseDescargas) + "catalogo.json";
            f.baseDescargas = configuracion::baseDescargas;
        }

        f.claveCatalogo = configuracion::claveCatalogo;
        f.gestor.base = configuracion::baseDescargas;
        // A new manager's signature is checked against the signer's thumbprint on
        // Windows, the Ed25519 key on Linux.
#if JUCE_WINDOWS
        f.gestor.firmante = configuracion::huellaFirmante;
#else
        f.gestor.firmante = configuracion::clavePublica;
#endif
        f.lugaresGestor = instalacion::LugaresGestor::delSistema();
        return f;
    }
}
