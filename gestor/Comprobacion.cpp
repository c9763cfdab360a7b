#include "gestor/Comprobacion.h"
#include "red/Red.h"
#include "red/Texto.h"
#include "gestor/SerieCatalogo.h"
#include "plataforma/ArchivosComunes.h"
#include "plataforma/Plataforma.h"
#include <optional>

namespace gestor
{
    LecturaUbicacion leerUbicacion (const juce::String& ubicacion, juce::int64 limite, red::Cancelacion* cancelacion)
    {
        LecturaUbicacion r;

        if (ubicacion.startsWith ("http"))
        {
            auto flujo = red::abrir (juce::URL (ubicacion), cancelacion, red::limitesComprobacion());
            r.estadoHttp = flujo.estado;

            if (auto bytes = red::leerBytes (flujo, limite))
            {
                r.bytes = std::move (*bytes);
                r.leido = true;
            }

            return r;
        }

        // Counted as read, whatever size the file claims, and never waiting on
        // a FIFO nor reading a device that never ends.
        auto leido = plataforma::leerArchivoNormal (juce::File (ubicacion), (size_t) limite, plazoArchivoMs);
        r.noEsArchivo = leido.fallo == plataforma::FalloLectura::noEsArchivo
                        || leido.fallo == plataforma::FalloLectura::demasiadoLargo
                        || leido.fallo == plataforma::FalloLectura::tiempo;
        r.leido = leido.fallo == plataforma::FalloLectura::ninguno;
        r.bytes = std::move (leido.datos);
        return r;
    }

    juce::MemoryBlock leerDeUbicacion (const juce::String& ubicacion, juce::int64 limite, red::Cancelacion* cancelacion)
    {
        return leerUbicacion (ubicacion, limite, cancelacion).bytes;
    }

    juce::String leerTextoCatalogo (const juce::String& ubicacion, red::Cancelacion* cancelacion)
    {
        const auto bytes = leerDeUbicacion (ubicacion, tamanoMaximoCatalogo, cancelacion);
        return red::decodificar (bytes.getData(), bytes.getSize());
    }

    namespace
    {
        // Why what was read at ubicacion gave no catalogue: a server's error,
        // a server out of reach, a missing file, or bytes that are no catalogue.
        red::Motivo motivoIlegible (const juce::String& ubicacion, const LecturaUbicacion& l)
        {
            using Causa = red::Motivo::Causa;
            red::Motivo m;

            if (ubicacion.startsWith ("http"))
            {
                m.direccion = ubicacion;
                m.estadoHttp = l.estadoHttp;
                m.causa = l.estadoHttp >= 300 ? Causa::servidor : (l.leido && ! l.bytes.isEmpty() ? Causa::catalogoDanado : Causa::sinConexion);
            }
            else
            {
                m.archivo = juce::File (ubicacion);
                m.causa = m.archivo.existsAsFile() ? Causa::catalogoDanado : Causa::catalogoFalta;
            }

            return m;
        }

        // Exactly a signature's 64 bytes; anything longer reads as none.
        constexpr juce::int64 bytesFirma = 64;

        // The document of a signed catalogue, once its signature, serial and
        // expiry pass; the serial is kept for later checks.
        Comprobado leerFirmado (const juce::String& ubicacion, const Confianza& confianza, red::Cancelacion* cancelacion,
                                juce::var& documento)
        {
            Comprobado c;
            const auto catalogo = leerUbicacion (ubicacion, tamanoMaximoCatalogo, cancelacion);

            // What the server said comes first: an outage is no unsigned catalogue.
            if (catalogo.estadoHttp >= 400)
            {
                c.rechazo = Rechazo::servidor;
                c.estadoHttp = catalogo.estadoHttp;
                return c;
            }

            if (catalogo.noEsArchivo)
            {
                c.rechazo = Rechazo::noEsArchivo;
                c.lugar = ubicacion;
                return c;
            }

            c.motivo = motivoIlegible (ubicacion, catalogo);

            if (catalogo.bytes.isEmpty())
                return c;

            const auto firma = leerUbicacion (ubicacion + ".sig", bytesFirma, cancelacion);

            if (firma.estadoHttp >= 500)
            {
                c.rechazo = Rechazo::servidor;
                c.estadoHttp = firma.estadoHttp;
                return c;
            }

            if (firma.noEsArchivo && ! ubicacion.startsWith ("http"))
            {
                c.rechazo = Rechazo::noEsArchivo;
                c.lugar = ubicacion + ".sig";
                return c;
            }

            // The floor: the file's serial, and what this run already took.
            const auto guardada = leerSerie (confianza.archivoSerie);
            const bool fiable = guardada.estado == SerieGuardada::Estado::bien;
            const auto suelo = juce::jmax (fiable ? guardada.valor : 0, serieDeEsteProceso (confianza.archivoSerie));

            auto r = revisarFirmado (catalogo.bytes, firma.bytes, confianza.clave, suelo, juce::Time::getCurrentTime());
            c.rechazo = r.rechazo;
            c.caduca = r.vigencia.caduca;

            if (r.rechazo != Rechazo::ninguno)
                return c;

            // Kept whenever a catalogue is taken. A file that cannot be read
            // or trusted is replaced by the installing account's program; any
            // other account refuses until then, saying which file.
            const bool guardado = guardarSerie (confianza.archivoSerie, r.vigencia.serie);
            recordarSerie (confianza.archivoSerie, r.vigencia.serie);

            if (! fiable && ! guardado)
            {
                c.rechazo = guardada.estado == SerieGuardada::Estado::ilegible ? Rechazo::serieIlegible : Rechazo::serieDanada;
                c.lugar = confianza.archivoSerie.getFullPathName();
                return c;
            }

            documento = r.documento;
            return c;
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
            const auto leido = leerUbicacion (ubicacion, tamanoMaximoCatalogo, cancelacion);
            documento = analizarCatalogo (red::decodificar (leido.bytes.getData(), leido.bytes.getSize()));
            resultado.motivo = motivoIlegible (ubicacion, leido);

            if (leido.noEsArchivo)
            {
                resultado.rechazo = Rechazo::noEsArchivo;
                resultado.lugar = ubicacion;
                return resultado;
            }
        }
        else
        {
            resultado = leerFirmado (ubicacion, confianza, cancelacion, documento);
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
        resultado.motivo = {};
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
