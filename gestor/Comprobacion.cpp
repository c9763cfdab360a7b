#include "gestor/Comprobacion.h"
#include "red/Red.h"
#include "red/Texto.h"
#include "gestor/SerieCatalogo.h"
#include "plataforma/Plataforma.h"
#include <optional>

namespace gestor
{
    juce::MemoryBlock leerDeUbicacion (const juce::String& ubicacion, juce::int64 limite, red::Cancelacion* cancelacion)
    {
        if (ubicacion.startsWith ("http"))
        {
            auto flujo = red::abrir (juce::URL (ubicacion), cancelacion, red::limitesComprobacion());
            return red::leerBytes (flujo, limite).value_or (juce::MemoryBlock());
        }

        // A missing file or a folder reads as empty when opened; only the size
        // is asked for first, so that a huge file is not read at all.
        const juce::File archivo (ubicacion);
        juce::MemoryBlock bytes;

        if (archivo.getSize() > limite || ! archivo.loadFileAsData (bytes))
            return {};

        return bytes;
    }

    juce::String leerTextoCatalogo (const juce::String& ubicacion, red::Cancelacion* cancelacion)
    {
        const auto bytes = leerDeUbicacion (ubicacion, tamanoMaximoCatalogo, cancelacion);
        return red::decodificar (bytes.getData(), bytes.getSize());
    }

    namespace
    {
        // The document of a signed catalogue, once its signature, serial and
        // expiry pass; the serial is kept for later checks.
        Firmado leerFirmado (const juce::String& ubicacion, const Confianza& confianza, red::Cancelacion* cancelacion)
        {
            const auto bytes = leerDeUbicacion (ubicacion, tamanoMaximoCatalogo, cancelacion);

            if (bytes.isEmpty())
                return {};

            // Exactly a signature's 64 bytes; anything longer reads as none.
            const auto firma = leerDeUbicacion (ubicacion + ".sig", 64, cancelacion);
            auto r = revisarFirmado (bytes, firma, confianza.clave, serieVista (confianza.archivoSerie),
                                     juce::Time::getCurrentTime());

            if (r.rechazo == Rechazo::ninguno)
            {
                plataforma::CerrojoInstalacion cerrojo;

                if (cerrojo.tomado())
                    guardarSerie (confianza.archivoSerie, r.vigencia.serie);
            }

            return r;
        }
    }

    Comprobado comprobarCatalogo (const juce::String& ubicacion, const juce::File& carpetaVST3,
                                  const juce::File& carpetaAAX, const Confianza& confianza,
                                  red::Cancelacion* cancelacion)
    {
        Comprobado resultado;
        juce::var documento;

        if (confianza.clave.isEmpty())
        {
            documento = analizarCatalogo (leerTextoCatalogo (ubicacion, cancelacion));
        }
        else
        {
            const auto firmado = leerFirmado (ubicacion, confianza, cancelacion);
            resultado.rechazo = firmado.rechazo;
            resultado.caduca = firmado.vigencia.caduca;
            documento = firmado.documento;
        }

        if (documento.getDynamicObject() == nullptr)
        {
            if (resultado.rechazo == Rechazo::ninguno)
                resultado.rechazo = Rechazo::ilegible;

            return resultado;
        }

        auto catalogo = leerCatalogo (documento, "Windows");
        catalogo.origenLocal = ! ubicacion.startsWith ("http");
        catalogo.firmado = confianza.clave.isNotEmpty();
        catalogo.detectarInstaladas (carpetaVST3, carpetaAAX);

        // Pictures are fetched after the cards show (the window's loader), so a
        // slow picture host never holds back the catalogue.
        resultado.catalogo = std::move (catalogo);
        resultado.rechazo = Rechazo::ninguno;
        return resultado;
    }

    std::optional<Catalogo> comprobar (const juce::String& ubicacion,
                                       const juce::File& carpetaVST3,
                                       const juce::File& carpetaAAX,
                                       red::Cancelacion* cancelacion)
    {
        return comprobarCatalogo (ubicacion, carpetaVST3, carpetaAAX, {}, cancelacion).catalogo;
    }
}
