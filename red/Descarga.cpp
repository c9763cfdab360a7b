#include "red/Descarga.h"
#include "red/Red.h"
#include "red/Copia.h"
#include "red/Mensajes.h"
#include "plataforma/Plataforma.h"

namespace
{
    // An answer's bytes into destino, from byte desde of the whole (the file
    // then holds exactly desde bytes, or none when desde is 0); total is the
    // whole's size when known, -1 otherwise, and progress is then told of
    // esperados (the catalogue's size; 0: unknown).
    red::ResultadoDescarga recibir (red::Flujo& flujo, const juce::File& destino, juce::int64 desde, juce::int64 total,
                                    juce::int64 esperados, juce::int64 maximo, const red::Control& control,
                                    const juce::String& direccion)
    {
        const auto falla = [] (const juce::String& mensaje, bool deRed = false) { return red::ResultadoDescarga { juce::Result::fail (mensaje), deRed }; };

        // Refused before a byte is written when the server says it is too large.
        if (total > maximo)
            return falla (mensajes::descargaDemasiadoGrande (direccion));

        if (desde == 0)
            destino.deleteFile();
        else if (destino.getSize() != desde)
            return falla (mensajes::noSePuedeEscribir (destino));

        // Unbuffered: every chunk reaches the file when written, so its size can be
        // checked below without flush(), which in JUCE also syncs to disk.
        juce::FileOutputStream salida (destino, 0);

        if (! salida.openedOk())
            return falla (mensajes::noSePuedeEscribir (destino));

        std::function<void (juce::int64)> recibidos;

        if (const auto& avance = control.avance)
        {
            const auto de = total >= 0 ? total : esperados;
            avance (desde, de);
            recibidos = [&avance, desde, de] (juce::int64 n) { avance (desde + n, de); };
        }

        // At most maximo bytes reach the file, even for a moment; a body that
        // goes on past them is noticed by one more byte, read and not written.
        const auto v = copia::volcar (*flujo.entrada, salida, maximo - desde - 1, control.seguir, recibidos);
        const auto leidos = v.escritos;

        if (v.cancelado)
            return falla (mensajes::cancelado());

        char otro = 0;

        if (desde + leidos >= maximo && ! v.fallaEscritura && flujo.entrada->read (&otro, 1) > 0)
        {
            destino.deleteFile();
            return falla (mensajes::descargaDemasiadoGrande (direccion));
        }

        // A short write to a full disk does not always set the stream's status,
        // so the file on disk must hold every byte read.
        if (v.fallaEscritura || salida.getStatus().failed() || destino.getSize() != desde + leidos)
            return falla (mensajes::discoLleno (destino));

        // Too slow or too long: the server is as good as unreachable.
        if (flujo.vencido())
            return falla (mensajes::http (0, direccion), true);

        // A body that stops short of its announced length, or a transfer that
        // broke off, is not a download: it must never reach the cache or the
        // unpacker. What arrived stays for a next try.
        if (red::incompleto (flujo, leidos) || (total >= 0 && desde + leidos != total))
            return falla (mensajes::descargaIncompleta (direccion), true);

        if (destino.getSize() < 1)
            return falla (mensajes::descargaVacia (direccion));

        return {};
    }

    juce::int64 maximoDe (const red::Limites& limites)
    {
        return limites.bytesMaximos > 0 ? limites.bytesMaximos : std::numeric_limits<juce::int64>::max();
    }

    // No answer, or a server error: trying again may go through.
    bool esDeRed (int estado)
    {
        return estado == 0 || estado >= 500;
    }
}

juce::Result descargar (const juce::URL& direccion,
                        const juce::File& destino,
                        const red::Control& control,
                        juce::int64 esperados,
                        const red::Limites& limites)
{
    const auto textoDireccion = direccion.toString (false);
    auto flujo = red::abrir (direccion, control.cancelacion, limites);

    if (flujo.entrada == nullptr || (flujo.estado != 0 && flujo.estado != 200))
        return juce::Result::fail (mensajes::http (flujo.estado, textoDireccion));

    const auto total = flujo.longitud > 0 ? flujo.longitud : -1;
    return recibir (flujo, destino, 0, total, esperados, maximoDe (limites), control, textoDireccion).resultado;
}

namespace red
{
    Parcial Parcial::en (const juce::File& datos)
    {
        return { datos, datos.getSiblingFile (datos.getFileName() + ".validador") };
    }

    void Parcial::borrar() const
    {
        datos.deleteFile();
        validador.deleteFile();
    }

    namespace
    {
        // The validator file: the address on its first line, the validator on
        // its second. Empty when it belongs to another address or has none.
        juce::String leerValidador (const Parcial& parcial, const juce::String& direccion)
        {
            if (parcial.validador.getSize() > 4096)
                return {};

            juce::StringArray lineas;
            lineas.addLines (parcial.validador.loadFileAsString());
            return lineas.size() >= 2 && lineas[0] == direccion ? lineas[1].trim() : juce::String();
        }

        // Written whole (a name of its own, forced to disk, renamed) before any
        // byte it covers: a kill never leaves bytes under another's validator.
        bool escribirValidador (const Parcial& parcial, const juce::String& direccion, const juce::String& validador)
        {
            const auto temporal = parcial.validador.getSiblingFile (parcial.validador.getFileName() + ".nuevo");
            const auto texto = direccion + "\n" + validador + "\n";
            const auto ok = copia::reemplazarArchivo (temporal, juce::MemoryBlock (texto.toRawUTF8(), texto.getNumBytesAsUTF8())).wasOk()
                            && plataforma::sincronizarArchivo (temporal) && plataforma::renombrar (temporal, parcial.validador);
            temporal.deleteFile();
            return ok;
        }

        // What names this version of the resource: its ETag, else its date.
        // A weak ETag may not name bytes, so it does not count.
        juce::String validadorDe (const Flujo& flujo)
        {
            const auto etiqueta = cabecera (flujo, "ETag");

            if (etiqueta.isNotEmpty() && ! etiqueta.startsWith ("W/"))
                return etiqueta;

            return cabecera (flujo, "Last-Modified");
        }

        // "bytes A-B/T" (or "bytes */T" of a refused range): A (-1 for "*")
        // and T (-1 for "*"); nothing when it reads otherwise.
        struct Rango
        {
            juce::int64 inicio = -1, total = -1;
        };

        std::optional<Rango> leerRango (const juce::String& texto)
        {
            if (! texto.startsWithIgnoreCase ("bytes "))
                return std::nullopt;

            const auto resto = texto.substring (6).trim();
            const auto partes = resto.upToFirstOccurrenceOf ("/", false, false);
            const auto total = resto.fromFirstOccurrenceOf ("/", false, false);
            const auto esNumero = [] (const juce::String& t) { return t.isNotEmpty() && t.length() < 19 && t.containsOnly ("0123456789"); };

            if (! resto.containsChar ('/') || ! (total == "*" || esNumero (total)))
                return std::nullopt;

            Rango r;
            r.total = total == "*" ? -1 : total.getLargeIntValue();

            if (partes == "*")
                return r;

            const auto inicio = partes.upToFirstOccurrenceOf ("-", false, false);
            const auto fin = partes.fromFirstOccurrenceOf ("-", false, false);

            if (! esNumero (inicio) || ! esNumero (fin) || fin.getLargeIntValue() < inicio.getLargeIntValue()
                || (r.total >= 0 && fin.getLargeIntValue() >= r.total))
                return std::nullopt;

            r.inicio = inicio.getLargeIntValue();
            return r;
        }
    }

    ResultadoDescarga descargarReanudable (const juce::URL& direccion, const Parcial& parcial, const Control& control,
                                           juce::int64 esperados, const Limites& limites)
    {
        const auto texto = direccion.toString (false);
        const auto maximo = maximoDe (limites);
        const auto falla = [] (const juce::String& mensaje, bool deRed) { return ResultadoDescarga { juce::Result::fail (mensaje), deRed }; };

        // What is held is the whole resource: nothing more to fetch.
        const auto entero = [&control] (juce::int64 tiene) {
            if (control.avance)
                control.avance (tiene, tiene);

            return ResultadoDescarga {};
        };

        // A second, clean start when an answer does not fit what is held.
        for (int vuelta = 0; vuelta < 2; ++vuelta)
        {
            const auto validador = leerValidador (parcial, texto);
            auto tiene = parcial.datos.existsAsFile() ? parcial.datos.getSize() : (juce::int64) 0;

            // Bytes without their validator, or more than may come: nothing to go on from.
            if (validador.isEmpty() || tiene > maximo || (esperados > 0 && tiene > esperados))
            {
                parcial.borrar();
                tiene = 0;
            }

            if (tiene > 0 && tiene == esperados)
                return entero (tiene);

            const auto pedido = tiene > 0 ? "Range: bytes=" + juce::String (tiene) + "-\r\nIf-Range: " + validador + "\r\n"
                                          : juce::String();
            auto flujo = abrir (direccion, control.cancelacion, limites, pedido);

            if (flujo.entrada == nullptr)
                return falla (mensajes::http (flujo.estado, texto), esDeRed (flujo.estado) || flujo.vencido());

            const auto rango = leerRango (cabecera (flujo, "Content-Range"));
            juce::int64 desde = 0, total = flujo.longitud;

            if (flujo.estado == 206 && tiene > 0)
            {
                // The rest of what is held, and of the same version, or a clean start.
                const auto nuevo = validadorDe (flujo);

                if (! rango || rango->inicio != tiene || (nuevo.isNotEmpty() && nuevo != validador))
                {
                    parcial.borrar();
                    continue;
                }

                desde = tiene;
                total = rango->total >= 0 ? rango->total : (flujo.longitud >= 0 ? tiene + flujo.longitud : -1);
            }
            else if (flujo.estado == 416 && tiene > 0)
            {
                // Nothing past what is held: either it is all, or it is not this resource.
                if (rango && rango->inicio < 0 && rango->total == tiene)
                    return entero (tiene);

                parcial.borrar();
                continue;
            }
            else if (flujo.estado == 200 || (flujo.estado == 0 && direccion.isLocalFile()))
            {
                // The whole resource: what was held goes, and its validator is
                // on disk before its first byte.
                parcial.datos.deleteFile();

                if (! escribirValidador (parcial, texto, validadorDe (flujo)))
                    return falla (mensajes::noSePuedeEscribir (parcial.validador), false);
            }
            else
            {
                return falla (mensajes::http (flujo.estado, texto), esDeRed (flujo.estado));
            }

            auto r = recibir (flujo, parcial.datos, desde, total, esperados, maximo, control, texto);

            if (r.resultado.getErrorMessage() == mensajes::descargaDemasiadoGrande (texto))
                parcial.borrar();

            return r;
        }

        return falla (mensajes::descargaIncompleta (texto), true);
    }
}
