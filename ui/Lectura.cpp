/*
 * Builds the texts a screen reader gives for a plugin's card and its button, choosing the words by
 * the plugin's state and the language. The card's handler composes its texts when asked, from the
 * plugin it refers to, so they follow changes by themselves. The button's texts are fixed when
 * nombrarBoton runs, so it must run again after the plugin or the language changes.
 */
#include "ui/Lectura.h"
#include "ui/Textos.h"
#include "gestor/Versiones.h"
#include "red/Texto.h"

using gestor::EstadoPlugin;

namespace accesible
{
    namespace
    {
        juce::String unir (const juce::StringArray& partes)
        {
            juce::StringArray llenas (partes);
            // A plugin without a description leaves no gap: "A", "", "instalado 1.0" becomes "A,
            // instalado 1.0".
            llenas.removeEmptyStrings();
            return llenas.joinIntoString (", ");
        }

        juce::String novedades (const gestor::Plugin& p)
        {
            const auto lista = gestor::novedadesQueTrae (p, esIngles());
            // Without notes for this update a general sentence stands in, so "Novedades:" is not
            // left hanging.
            return lista.isEmpty() ? textos::novedadesPorDefecto (esIngles()) : lista.joinIntoString (textos::separadorNotas());
        }

        struct ManejadorTarjeta : public juce::AccessibilityHandler
        {
            ManejadorTarjeta (juce::Component& t, const gestor::Plugin& p)
                : AccessibilityHandler (t, juce::AccessibilityRole::group), plugin (p)
            {
            }
            juce::String getTitle() const override { return tituloTarjeta (plugin); }
            juce::String getDescription() const override { return descripcionTarjeta (plugin); }
            const gestor::Plugin& plugin; // the card's own, which outlives its handler
        };
    }

    juce::String tituloTarjeta (const gestor::Plugin& p)
    {
        const auto descripcion = esIngles() ? p.descripcionEn : p.descripcionEs;

        switch (gestor::estadoDe (p))
        {
            case EstadoPlugin::noInstalado:
                return unir ({ p.nombre, descripcion, texto ("no instalado", "not installed"),
                               texto ("disponible ", "available ") + p.version });
            case EstadoPlugin::actualizacionDisponible:
                return unir ({ p.nombre, descripcion, texto ("instalado ", "installed ") + p.versionInstalada,
                               texto (utf8 ("actualizaci\xc3\xb3n disponible "), "update available ") + p.version });
            // Leaves the switch for the return below, which gives the function a result on every
            // path.
            case EstadoPlugin::alDia:
                break;
        }

        // The accented letter is in octal because a hex escape would swallow the "a" that follows
        // it, itself a hex digit.
        return unir ({ p.nombre, descripcion, texto ("instalado ", "installed ") + p.versionInstalada,
                       texto (utf8 ("al d\303\255a"), "up to date") });
    }

    juce::String descripcionTarjeta (const gestor::Plugin& p)
    {
        auto d = (p.gratis ? texto ("Gratis", "Free") : texto ("De pago", "Paid")) + ".";

        // The notes tell what an update would bring, so the other states stop after the price.
        if (gestor::estadoDe (p) == EstadoPlugin::actualizacionDisponible)
            d << " " << texto ("Novedades: ", "What's new: ") << novedades (p);

        return d;
    }

    juce::String tituloBoton (const gestor::Plugin& p)
    {
        switch (gestor::estadoDe (p))
        {
            case EstadoPlugin::noInstalado: return texto ("Instalar ", "Install ") + p.nombre + " " + p.version;
            case EstadoPlugin::actualizacionDisponible: return texto ("Actualizar ", "Update ") + p.nombre + texto (" a ", " to ") + p.version;
            case EstadoPlugin::alDia: break;
        }

        // An up-to-date plugin has no action to offer, so the title states the installed version
        // instead.
        return p.nombre + " " + p.versionInstalada + texto (utf8 (" est\xc3\xa1 instalado"), " is installed");
    }

    void nombrarBoton (juce::Button& boton, const gestor::Plugin& p)
    {
        boton.setTitle (tituloBoton (p));
        boton.setDescription (tituloTarjeta (p));

        // The card's own title is worked out when a reader asks for it: a
        // long list makes no element here for cards nobody looks at.
    }

    std::unique_ptr<juce::AccessibilityHandler> manejadorTarjeta (juce::Component& tarjeta, const gestor::Plugin& plugin)
    {
        // The handler keeps a reference, so plugin must be the card's own object and not a
        // temporary.
        return std::make_unique<ManejadorTarjeta> (tarjeta, plugin);
    }

}
