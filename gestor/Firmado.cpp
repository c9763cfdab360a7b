#include "gestor/Firmado.h"
#include "gestor/Analisis.h"
#include "gestor/FechaUTC.h"
#include "plataforma/Plataforma.h"
#include "red/Texto.h"
#include <utility>

namespace gestor
{
    std::optional<Vigencia> leerVigencia (const juce::var& documento)
    {
        const auto& serie = documento["serie"];
        const auto& caduca = documento["caduca"];

        if (! (serie.isInt() || serie.isInt64()) || static_cast<juce::int64> (serie) < 1 || ! caduca.isString())
            return std::nullopt;

        const auto fecha = leerFechaUTC (caduca.toString());

        if (! fecha)
            return std::nullopt;

        return Vigencia { static_cast<juce::int64> (serie), *fecha };
    }

    Firmado revisarFirmado (const juce::MemoryBlock& bytes, const juce::MemoryBlock& firma,
                            const juce::String& clave, std::optional<juce::int64> serieVista, juce::Time ahora)
    {
        Firmado r;

        if (! plataforma::firmaEd25519Valida (bytes.getData(), bytes.getSize(), firma, clave))
        {
            r.rechazo = Rechazo::sinFirma;
            return r;
        }

        const auto documento = analizarCatalogo (red::decodificar (bytes.getData(), bytes.getSize()));
        const auto vigencia = leerVigencia (documento);

        if (documento.getDynamicObject() == nullptr || ! vigencia)
            return r;

        r.vigencia = *vigencia;

        if (! serieVista || vigencia->serie < *serieVista)
            r.rechazo = Rechazo::anterior;
        else if (ahora >= vigencia->caduca)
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
            if (sePuedeInstalar (catalogo, p))
                validos.add (p);
            else if (! std::exchange (hayRechazado, true))
                rechazado = p.nombre;
        }

        return validos;
    }
}
