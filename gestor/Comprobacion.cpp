#include "gestor/Comprobacion.h"
#include "red/Red.h"
#include "red/Texto.h"
#include "gestor/CopiaCatalogo.h"
#include "gestor/SerieCatalogo.h"
#include "plataforma/ArchivosComunes.h"
#include "plataforma/Plataforma.h"
#include <optional>

namespace gestor
{
    LecturaUbicacion leerUbicacion (const juce::String& ubicacion, juce::int64 limite, red::Cancelacion* cancelacion,
                                    const juce::String& cabeceras)
    {
        LecturaUbicacion r;

        if (ubicacion.startsWith ("http"))
        {
            auto flujo = red::abrir (juce::URL (ubicacion), cancelacion, red::limitesComprobacion(), cabeceras);
            r.estadoHttp = flujo.estado;
            r.etiqueta = validadorLimpio (red::cabecera (flujo, "ETag"));
            r.fecha = validadorLimpio (red::cabecera (flujo, "Last-Modified"));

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

        // A 304 answers for the kept copy's bytes only when the copy was asked about.
        constexpr int sinCambios = 304;

        // The document of a signed catalogue, once its signature, serial and
        // expiry pass; the serial is kept for later checks. usarCopia: the
        // catalogue and signature kept from this address may stand in for
        // bodies the server says are unchanged.
        Comprobado leerFirmado (const juce::String& ubicacion, const Confianza& confianza, red::Cancelacion* cancelacion,
                                juce::var& documento, bool usarCopia = true)
        {
            Comprobado c;

            // The floor: the file's serial, and what this run already took.
            const auto guardada = leerSerie (confianza.archivoSerie);
            const bool fiable = guardada.estado == SerieGuardada::Estado::bien;
            const auto suelo = juce::jmax (fiable ? guardada.valor : 0, serieDeEsteProceso (confianza.archivoSerie));

            const bool web = ubicacion.startsWith ("http");
            const auto archivoCopia = archivoCopiaCatalogo (confianza.archivoSerie);
            auto copia = web && usarCopia ? leerCopiaCatalogo (archivoCopia, ubicacion) : std::nullopt;

            // A copy that no longer checks (changed on disk, expired, below
            // the floor) is never offered to the server.
            if (copia && revisarFirmado (copia->catalogo, copia->firma, confianza.clave, suelo, juce::Time::getCurrentTime()).rechazo != Rechazo::ninguno)
                copia.reset();

            auto catalogo = leerUbicacion (ubicacion, tamanoMaximoCatalogo, cancelacion,
                                           copia ? cabecerasCondicionales (copia->etiqueta, copia->fecha) : juce::String());
            const bool catalogoGuardado = copia && catalogo.estadoHttp == sinCambios;

            if (catalogoGuardado)
            {
                catalogo.bytes = copia->catalogo;
                catalogo.etiqueta = copia->etiqueta.isNotEmpty() ? copia->etiqueta : catalogo.etiqueta;
                catalogo.fecha = copia->fecha.isNotEmpty() ? copia->fecha : catalogo.fecha;
            }
            else if (catalogo.estadoHttp == sinCambios)
            {
                // Unasked for: nothing to stand for.
                catalogo.bytes.reset();
            }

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

            // The signature is asked for conditionally only beside the kept catalogue.
            auto firma = leerUbicacion (ubicacion + ".sig", bytesFirma, cancelacion,
                                        catalogoGuardado ? cabecerasCondicionales (copia->etiquetaFirma, copia->fechaFirma) : juce::String());
            const bool firmaGuardada = catalogoGuardado && firma.estadoHttp == sinCambios;

            if (firmaGuardada)
            {
                firma.bytes = copia->firma;
                firma.etiqueta = copia->etiquetaFirma.isNotEmpty() ? copia->etiquetaFirma : firma.etiqueta;
                firma.fecha = copia->fechaFirma.isNotEmpty() ? copia->fechaFirma : firma.fecha;
            }
            else if (firma.estadoHttp == sinCambios)
            {
                firma.bytes.reset();
            }

            if (firma.estadoHttp >= 500)
            {
                c.rechazo = Rechazo::servidor;
                c.estadoHttp = firma.estadoHttp;
                return c;
            }

            if (firma.noEsArchivo && ! web)
            {
                c.rechazo = Rechazo::noEsArchivo;
                c.lugar = ubicacion + ".sig";
                return c;
            }

            auto r = revisarFirmado (catalogo.bytes, firma.bytes, confianza.clave, suelo, juce::Time::getCurrentTime());

            // Anything the kept copy stood in for that does not check (the
            // catalogue changed between the two requests) is fetched again whole.
            if (r.rechazo != Rechazo::ninguno && catalogoGuardado)
                return leerFirmado (ubicacion, confianza, cancelacion, documento, false);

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

            // Only what a server can be asked about again is worth keeping;
            // nothing is written when both answers were 304s.
            const bool validadores = catalogo.etiqueta.isNotEmpty() || catalogo.fecha.isNotEmpty();

            if (web && validadores && ! (catalogoGuardado && firmaGuardada))
                guardarCopiaCatalogo (archivoCopia, { ubicacion, catalogo.bytes, firma.bytes, catalogo.etiqueta,
                                                      catalogo.fecha, firma.etiqueta, firma.fecha });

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
