#pragma once

#include <juce_core/juce_core.h>

namespace red
{
    // Why a download, an unpack, an install or a self-update failed: a kind
    // and the values people need to act on it. Code decides on the kind,
    // never on a message's words.
    struct Motivo
    {
        enum class Causa
        {
            ninguna,           // no failure, or one from outside these layers (the message alone)
            cancelado,         // stopped on request
            sinConexion,       // the server could not be reached, or the transfer broke off: direccion
            conexionLenta,     // the transfer stayed under the speed floor: direccion
            sinPaquete,        // the server has no such file (404, 410): direccion, estadoHttp
            servidor,          // any other answer that is not the file: direccion, estadoHttp
            archivoLocalFalta, // a package beside a local catalogue is missing: archivo
            descargaVacia,     // the answer held no byte: direccion
            demasiadoGrande,   // larger than the limits allow: direccion
            discoLleno,        // no room: volumen, faltan (0: unknown)
            noSePuedeEscribir, // a file of ours could not be made or written: archivo
            noSePuedeCopiar,   // a bundle could not be put in place: archivo
            enUso,             // a bundle is held open by another program: archivo
            zipDanado,         // the package is no sound zip: nombre
            zipSinPlugins,     // the package holds no bundle: nombre
            zipSinBundle,      // the package holds other bundles than the catalogue's: nombre
            nombreNoValido,    // the catalogue or the zip names a file Windows cannot hold: nombre
            sumaDistinta,      // the package is not the one the catalogue vouches for: nombre
            sinSumaFirmada,    // the signed catalogue gives no sha256 and size for it: nombre
            cerrojoPerdido,    // the install lock was taken away: archivo
            gestorNoTrae,      // the manager package lacks the program: nombre, archivo
            firmaNoValida,     // the new manager is not signed by the maker: archivo
            noSePuedeApartar,  // the running program could not be moved aside: archivo
            noSePuedeColocar,  // the new manager could not be put in place: archivo
            catalogoFalta,     // the catalogue file given is not there: archivo
            catalogoDanado     // what was read is no catalogue (not a JSON object): direccion or archivo
        };

        Causa causa = Causa::ninguna;
        juce::String direccion; // the address, as it is shown
        int estadoHttp = 0;
        juce::File archivo;
        juce::String nombre;    // a package's, entry's or plugin's name
        juce::File volumen;     // the volume's root
        juce::int64 faltan = 0; // bytes more the volume needs free; 0 when unknown
    };

    // A juce::Result that knows its cause: ok, or failed with the Spanish
    // message the status line keeps and the Motivo the words come from.
    class Resultado
    {
    public:
        Resultado() = default;

        // A plain result: a failure without a cause of these layers.
        Resultado (const juce::Result& r) : resultado (r) {} // NOLINT: implicit on purpose

        static Resultado ok() { return {}; }

        static Resultado fallo (const juce::String& mensaje, Motivo m)
        {
            Resultado r (juce::Result::fail (mensaje));
            r.suMotivo = std::move (m);
            return r;
        }

        bool wasOk() const noexcept { return resultado.wasOk(); }
        bool failed() const noexcept { return resultado.failed(); }
        bool operator!() const noexcept { return failed(); }
        const juce::String& getErrorMessage() const noexcept { return resultado.getErrorMessage(); }
        const Motivo& motivo() const noexcept { return suMotivo; }
        Motivo::Causa causa() const noexcept { return suMotivo.causa; }

        // The message alone, for callers that need no cause.
        const juce::Result& comoResult() const noexcept { return resultado; }

    private:
        juce::Result resultado = juce::Result::ok();
        Motivo suMotivo;
    };
}
