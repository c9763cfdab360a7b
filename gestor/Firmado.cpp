/*
 * Decides whether the bytes of a catalogue are taken and which of its entries may be installed.
 * revisarFirmado stops at the first check that fails and leaves the reason in its result; the
 * parsed document is handed over only when all of them pass. The entry checks further down bind a
 * catalogue marked as signed and let everything in an unsigned one through. No state is kept
 * between calls: the serial floor and the current time come from the caller.
 */
#include "gestor/Firmado.h"
#include "gestor/Analisis.h"
#include "gestor/FechaUTC.h"
#include "gestor/SerieCatalogo.h"
#include "plataforma/Plataforma.h"
#include "red/Texto.h"
#include <algorithm>
#include <utility>

namespace gestor
{
    namespace
    {
        // Both of the document's, or the first that is wrong.
        Rechazo vigenciaDe (const juce::var& documento, Vigencia& vigencia)
        {
            // A missing property reads as a void var, so it fails the type tests below just as a
            // wrong type does.
            const auto& serie = documento["serie"];
            const auto& caduca = documento["caduca"];

            // One range with the serial file (gestor/SerieCatalogo.h); one beyond
            // 64 bits reads as no integer (gestor/Analisis.h).
            if (! (serie.isInt() || serie.isInt64()) || static_cast<juce::int64> (serie) < serieMinima)
                return Rechazo::serieMala;

            const auto fecha = caduca.isString() ? leerFechaUTC (caduca.toString()) : std::nullopt;

            if (! fecha)
                return Rechazo::caducaMala;

            // Assigned only once both values are good, so after a refusal the caller's Vigencia is
            // unchanged.
            vigencia = Vigencia { static_cast<juce::int64> (serie), *fecha };
            return Rechazo::ninguno;
        }
    }

    std::optional<Vigencia> leerVigencia (const juce::var& documento)
    {
        Vigencia v;

        if (vigenciaDe (documento, v) != Rechazo::ninguno)
            return std::nullopt;

        return v;
    }

    Rechazo revisarVigencia (const juce::var& documento)
    {
        Vigencia v;
        return vigenciaDe (documento, v);
    }

    juce::StringArray clavesDe (const juce::String& lista)
    {
        juce::StringArray claves;
        // Adjoining separators, such as a comma and a space, produce empty tokens, which the next
        // line drops. The form of each key is not checked here.
        claves.addTokens (lista, ",; \t\r\n", {});
        claves.removeEmptyStrings();
        return claves;
    }

    Firmado revisarFirmado (const juce::MemoryBlock& bytes, const juce::MemoryBlock& firma,
                            const juce::String& clave, juce::int64 suelo, juce::Time ahora)
    {
        Firmado r;

        const auto claves = clavesDe (clave);
        // One key that verifies is enough. With no keys any_of is false, so an empty list ends as
        // sinFirma.
        const auto deUna = std::any_of (claves.begin(), claves.end(), [&] (const juce::String& una) {
            return plataforma::firmaEd25519Valida (bytes.getData(), bytes.getSize(), firma, una);
        });

        if (! deUna)
        {
            r.rechazo = Rechazo::sinFirma;
            return r;
        }

        const auto documento = analizarCatalogo (red::decodificar (bytes.getData(), bytes.getSize()));

        // The result still carries its initial ilegible here.
        if (documento.getDynamicObject() == nullptr)
            return r;

        if (const auto mal = vigenciaDe (documento, r.vigencia); mal != Rechazo::ninguno)
        {
            r.rechazo = mal;
            return r;
        }

        // A serial equal to the floor passes, so the catalogue accepted last can be taken again.
        // The expiry instant itself already counts as expired. When both fail, anterior is the
        // reason given; in either case vigencia stays filled in while documento stays empty.
        if (r.vigencia.serie < suelo)
            r.rechazo = Rechazo::anterior;
        else if (ahora >= r.vigencia.caduca)
            r.rechazo = Rechazo::caducado;
        else
        {
            r.rechazo = Rechazo::ninguno;
            r.documento = documento;
        }

        return r;
    }

    bool paqueteCompleto (const juce::String& sha256, juce::int64 bytes)
    {
        return esSha256 (sha256) && bytes > 0;
    }

    bool sePuedeInstalar (const Catalogo& catalogo, const Plugin& p)
    {
        return ! catalogo.firmado || paqueteCompleto (p.sha256, p.bytes);
    }

    bool sePuedeInstalarGestor (const Catalogo& catalogo)
    {
        return ! catalogo.firmado || paqueteCompleto (catalogo.sha256Gestor, catalogo.bytesGestor);
    }

    juce::Array<Plugin> instalables (const Catalogo& catalogo, const juce::Array<Plugin>& lista, juce::String& rechazado)
    {
        juce::Array<Plugin> validos;
        bool hayRechazado = false;
        rechazado = {};

        for (const auto& p : lista)
        {
            // The flag, not the text, marks the first refusal, so a first refused plugin with an
            // empty name is not replaced by a later one.
            if (sePuedeInstalar (catalogo, p))
                validos.add (p);
            else if (! std::exchange (hayRechazado, true))
                rechazado = p.nombre;
        }

        return validos;
    }
}
