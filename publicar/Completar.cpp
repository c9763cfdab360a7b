// completar: what the maker would otherwise type by hand (each package's
// "sha256" and "bytes", the serial and the expiry), taken from the packages.
#include "publicar/Comun.h"
#include "publicar/Json.h"
#include "gestor/FechaUTC.h"
#include "plataforma/Plataforma.h"

namespace publicar
{
    Faltas completar (const juce::File& catalogo, const juce::File& paquetes, int dias, juce::Time ahora)
    {
        Faltas faltas;
        const auto documento = leerCatalogo (catalogo, faltas);

        if (! faltas.isEmpty())
            return faltas;

        for (const auto& e : entradas (documento))
        {
            const auto archivo = e.objeto->getProperty ("archivo");

            // An entry without a package offers nothing to install.
            if (archivo.toString().isEmpty())
                continue;

            const auto paquete = paqueteDe (e, paquetes);
            const auto suma = paquete.existsAsFile() ? plataforma::sha256 (paquete) : juce::String();

            if (suma.isEmpty())
            {
                faltas.add (e.nombre + ", " + e.sistema + ": no package \"" + archivo.toString() + "\" in " + paquetes.getFullPathName());
                continue;
            }

            e.objeto->setProperty ("sha256", suma);
            e.objeto->setProperty ("bytes", paquete.getSize());
        }

        if (! faltas.isEmpty())
            return faltas;

        // Serial and expiry first, where a reader looks; the rest as it was.
        const auto serie = documento["serie"];
        const auto anterior = serie.isInt() || serie.isInt64() ? juce::jmax ((juce::int64) 0, static_cast<juce::int64> (serie)) : 0;

        juce::DynamicObject::Ptr nuevo (new juce::DynamicObject());
        nuevo->setProperty ("serie", anterior + 1);
        nuevo->setProperty ("caduca", gestor::textoFechaUTC (ahora + juce::RelativeTime::days (dias)));

        for (const auto& miembro : documento.getDynamicObject()->getProperties())
            if (miembro.name != juce::Identifier ("serie") && miembro.name != juce::Identifier ("caduca"))
                nuevo->setProperty (miembro.name, miembro.value);

        const auto texto = escribirJson (juce::var (nuevo.get()));

        if (! escribirSeguro (catalogo, juce::MemoryBlock (texto.toRawUTF8(), texto.getNumBytesAsUTF8())))
            faltas.add (catalogo.getFullPathName() + ": cannot be written");

        return faltas;
    }
}
