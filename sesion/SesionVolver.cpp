#include "sesion/Sesion.h"
#include "gestor/Carpetas.h"
#include "gestor/Mantenidos.h"
#include "install/Vuelta.h"

namespace sesion
{
    std::optional<juce::String> Sesion::anterior (const juce::String& id) const
    {
        for (const auto& p : actual.plugins)
            if (p.id == id)
                if (const auto destino = instalacion::destinoDeVuelta (p))
                    return destino->version;

        return std::nullopt;
    }

    Sesion::Admision Sesion::volver (const juce::String& id)
    {
        // The job reads its own copy: the message thread keeps the current one.
        return admitir ([this, id, catalogo = actual] (std::optional<gestor::Catalogo>& nuevo) {
            auto c = control();
            c.etapa = [this] (const red::Control::Etapa& e) {
                avisar ({ Paso::Tipo::descargando, e.nombre, e.reintento, e.reintentos });
            };

            auto hecho = instalacion::trabajoDeVuelta (catalogo, id, origen.baseDescargas, gestor::CarpetasPlugins::delSistema(),
                                                       juce::File::getSpecialLocation (juce::File::tempDirectory), c);

            auto desenlace = Desenlace::deVuelta (hecho);

            // Held there, or the next update of everything would undo it; a
            // hold that cannot be written is the outcome the user must hear.
            if (desenlace.tipo == Desenlace::Tipo::vuelto && ! gestor::mantenerEn (id, hecho.version))
            {
                desenlace.tipo = Desenlace::Tipo::mantenerImposible;
                desenlace.lugar = gestor::archivoMantenidos().getFullPathName();
            }

            nuevo = std::move (hecho.catalogo);
            return desenlace;
        });
    }
}
