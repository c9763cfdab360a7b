#include "red/Descarga.h"
#include "red/Red.h"
#include "red/Copia.h"
#include "red/Fallos.h"
#include "plataforma/Plataforma.h"
#include "plataforma/ArchivosPropios.h"
#include "plataforma/Suma.h"
#include <optional>

namespace
{
    using red::Fallo;

    red::ResultadoDescarga falla (const red::Resultado& resultado, Fallo fallo)
    {
        return { resultado, fallo, {} };
    }

    // The whole (necesarios bytes; more than that when masDe) does not fit
    // where destino is: the volume is named, never a folder of ours in it.
    red::ResultadoDescarga sinEspacio (const juce::File& destino, juce::int64 necesarios, bool masDe, juce::int64 faltan = 0)
    {
        const auto volumen = plataforma::volumenDe (destino.getParentDirectory());
        return falla (fallos::discoLleno (volumen, necesarios, masDe, faltan), Fallo::discoLleno);
    }

    // What is written, also given to a digest on its way.
    class SalidaConSuma final : public juce::OutputStream
    {
    public:
        SalidaConSuma (juce::OutputStream& s, plataforma::SumaSha256& d) : salida (s), suma (d) {}

        void flush() override { salida.flush(); }
        juce::int64 getPosition() override { return salida.getPosition(); }
        bool setPosition (juce::int64) override { return false; }

        bool write (const void* datos, size_t bytes) override
        {
            if (! salida.write (datos, bytes))
                return false;

            suma.anadir (datos, bytes);
            return true;
        }

    private:
        juce::OutputStream& salida;
        plataforma::SumaSha256& suma;
    };

    // An answer's bytes into destino, from byte desde of the whole (the file
    // then holds exactly desde bytes, or none when desde is 0); total is the
    // whole's size when known, -1 otherwise, and progress is then told of
    // esperados (the catalogue's size; 0: unknown). conSuma, from the first
    // byte only: the whole's sha256 in the result.
    red::ResultadoDescarga recibir (red::Flujo& flujo, const juce::File& destino, juce::int64 desde, juce::int64 total,
                                    juce::int64 esperados, juce::int64 maximo, const red::Control& control,
                                    const juce::String& direccion, bool conSuma = false)
    {
        // Refused before a byte is written when the server says it is too large.
        if (total > maximo)
            return falla (fallos::descargaDemasiadoGrande (direccion), Fallo::demasiadoGrande);

        // Nor is a byte written when the whole cannot fit: what is held goes.
        const auto entero = total >= 0 ? total : esperados;

        if (const auto libre = plataforma::espacioLibre (destino.getParentDirectory()); entero > 0 && libre >= 0 && libre < entero - desde)
        {
            destino.deleteFile();
            return sinEspacio (destino, entero, false, entero - desde - libre);
        }

        using Modo = plataforma::SalidaPropia::Modo;
        auto salida = std::make_unique<plataforma::SalidaPropia> (destino, desde == 0 ? Modo::nuevo : Modo::anadir);

        if (! salida->abierta() || salida->tamano() != desde)
            return falla (fallos::noSePuedeEscribir (destino), Fallo::noSePuedeEscribir);

        std::function<void (juce::int64)> recibidos;

        if (const auto& avance = control.avance)
        {
            const auto de = total >= 0 ? total : esperados;
            avance (desde, de);
            recibidos = [&avance, desde, de] (juce::int64 n) { avance (desde + n, de); };
        }

        // At most maximo bytes reach the file, even for a moment; a body that
        // goes on past them is noticed by one more byte, read and not written.
        std::optional<plataforma::SumaSha256> suma;
        std::optional<SalidaConSuma> conDigesto;

        if (conSuma && desde == 0)
            conDigesto.emplace (*salida, suma.emplace());

        const auto v = copia::volcar (*flujo.entrada, conDigesto ? static_cast<juce::OutputStream&> (*conDigesto) : *salida,
                                      maximo - desde - 1, control.seguir, recibidos);
        const auto leidos = v.escritos;

        if (v.cancelado)
            return falla (fallos::cancelado(), Fallo::cancelado);

        char otro = 0;

        if (desde + leidos >= maximo && ! v.fallaEscritura && flujo.entrada->read (&otro, 1) > 0)
        {
            salida.reset();
            destino.deleteFile();
            return falla (fallos::descargaDemasiadoGrande (direccion), Fallo::demasiadoGrande);
        }

        // The file on disk must hold every byte read. A full volume gets its
        // space back at once: the partial bytes go.
        if (v.fallaEscritura || salida->tamano() != desde + leidos)
        {
            const bool lleno = salida->lleno();
            salida.reset();

            if (! lleno)
                return falla (fallos::noSePuedeEscribir (destino), Fallo::noSePuedeEscribir);

            destino.deleteFile();
            return entero > 0 ? sinEspacio (destino, entero, false) : sinEspacio (destino, desde + v.leidos, true);
        }

        // Too slow or too long: the server is as good as unreachable.
        if (flujo.vencido())
            return flujo.lento() ? falla (fallos::conexionLenta (direccion), Fallo::lenta)
                                 : falla (fallos::sinConexion (direccion), Fallo::red);

        // A body that stops short of its announced length, or a transfer that
        // broke off, is not a download: it must never reach the cache or the
        // unpacker. What arrived stays for a next try.
        if (red::incompleto (flujo, leidos) || (total >= 0 && desde + leidos != total))
            return falla (fallos::descargaIncompleta (direccion), Fallo::red);

        if (salida->tamano() < 1)
            return falla (fallos::descargaVacia (direccion), Fallo::vacia);

        red::ResultadoDescarga hecho;

        if (suma)
            hecho.sha256 = suma->terminar();

        return hecho;
    }

    juce::int64 maximoDe (const red::Limites& limites)
    {
        return limites.bytesMaximos > 0 ? limites.bytesMaximos : std::numeric_limits<juce::int64>::max();
    }

    // No answer, or a server error: trying again may go through.
    Fallo falloDeEstado (int estado)
    {
        return estado == 0 || estado >= 500 ? Fallo::red : Fallo::http;
    }
}

red::Resultado descargar (const juce::URL& direccion,
                          const juce::File& destino,
                          const red::Control& control,
                          juce::int64 esperados,
                          const red::Limites& limites)
{
    const auto textoDireccion = direccion.toString (false);
    auto flujo = red::abrir (direccion, control.cancelacion, limites);

    if (flujo.entrada == nullptr || (flujo.estado != 0 && flujo.estado != 200))
        return fallos::http (flujo.estado, textoDireccion);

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
        // its second. Empty when it belongs to another address, has none, or
        // is not a file of ours.
        juce::String leerValidador (const Parcial& parcial, const juce::String& direccion)
        {
            const auto bytes = plataforma::leerArchivoPropio (parcial.validador, 4096);

            if (! bytes)
                return {};

            juce::StringArray lineas;
            lineas.addLines (bytes->toString());
            return lineas.size() >= 2 && lineas[0] == direccion ? lineas[1].trim() : juce::String();
        }

        // Written whole (a name of its own, forced to disk, renamed) before any
        // byte it covers: a kill never leaves bytes under another's validator.
        Fallo escribirValidador (const Parcial& parcial, const juce::String& direccion, const juce::String& validador)
        {
            const auto temporal = parcial.validador.getSiblingFile (parcial.validador.getFileName() + ".nuevo");
            const auto texto = direccion + "\n" + validador + "\n";
            auto fallo = Fallo::noSePuedeEscribir;

            {
                plataforma::SalidaPropia salida (temporal, plataforma::SalidaPropia::Modo::nuevo);

                if (salida.write (texto.toRawUTF8(), texto.getNumBytesAsUTF8()) && salida.sincronizar())
                    fallo = Fallo::ninguno;
                else if (salida.lleno())
                    fallo = Fallo::discoLleno;
            }

            if (fallo == Fallo::ninguno && ! plataforma::renombrar (temporal, parcial.validador))
                fallo = Fallo::noSePuedeEscribir;

            temporal.deleteFile();
            return fallo;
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

    namespace
    {
        // One download, without the rules on what is left afterwards.
        ResultadoDescarga intentar (const juce::URL& direccion, const Parcial& parcial, const Control& control,
                                    juce::int64 esperados, const Limites& limites, bool conSuma)
        {
            const auto texto = direccion.toString (false);
            const auto maximo = maximoDe (limites);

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
                auto tiene = plataforma::tamanoArchivoPropio (parcial.datos);

                // Nothing to go on from: no file of ours (whatever else is at
                // the name goes, unfollowed), bytes without their validator, or
                // more than may come.
                if (tiene < 0 || validador.isEmpty() || tiene > maximo || (esperados > 0 && tiene > esperados))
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
                    return falla (fallos::http (flujo.estado, texto), flujo.vencido() ? Fallo::red : falloDeEstado (flujo.estado));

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
                    // Nothing past what is held, yet it is not the size the
                    // catalogue gives (that needs no request): whatever the
                    // server says the whole is, what is held is not taken for it.
                    parcial.borrar();
                    continue;
                }
                else if (flujo.estado == 200 || (flujo.estado == 0 && direccion.isLocalFile()))
                {
                    // The whole resource: what was held goes, and its validator is
                    // on disk before its first byte.
                    parcial.datos.deleteFile();

                    if (const auto f = escribirValidador (parcial, texto, validadorDe (flujo)); f == Fallo::discoLleno)
                        return sinEspacio (parcial.datos, total >= 0 ? total : esperados, false);
                    else if (f != Fallo::ninguno)
                        return falla (fallos::noSePuedeEscribir (parcial.validador), f);
                }
                else
                {
                    return falla (fallos::http (flujo.estado, texto), falloDeEstado (flujo.estado));
                }

                return recibir (flujo, parcial.datos, desde, total, esperados, maximo, control, texto, conSuma);
            }

            return falla (fallos::descargaIncompleta (texto), Fallo::red);
        }
    }

    ResultadoDescarga descargarReanudable (const juce::URL& direccion, const Parcial& parcial, const Control& control,
                                           juce::int64 esperados, const Limites& limites, bool conSuma)
    {
        auto r = intentar (direccion, parcial, control, esperados, limites, conSuma);

        if (r.fallo == Fallo::discoLleno || r.fallo == Fallo::demasiadoGrande)
        {
            parcial.borrar();
        }
        else if (r.resultado.failed())
        {
            // Kept for another try only while the volume has room to spare.
            const auto libre = plataforma::espacioLibre (parcial.datos.getParentDirectory());

            if (libre >= 0 && libre < margenParcial)
                parcial.borrar();
        }

        return r;
    }
}
