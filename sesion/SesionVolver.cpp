#include "sesion/Sesion.h"
#include "gestor/Carpetas.h"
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

            const auto desenlace = Desenlace::deVuelta (hecho);

            if (desenlace.tipo == Desenlace::Tipo::vuelto)
                mantenerTrasVolver (id, hecho.version);

            nuevo = std::move (hecho.catalogo);
            return desenlace;
        });
    }

    void Sesion::mantenerTrasVolver (const juce::String& id, const juce::String& version)
    {
        // Where the hold of a plugin at its version is written, once there is one.
        juce::ignoreUnused (id, version);
    }
}
