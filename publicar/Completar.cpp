// completar: what the maker would otherwise type by hand (each package's
// "sha256" and "bytes", the serial and the expiry), taken from the packages.
#include "publicar/Comun.h"
#include "publicar/Json.h"
#include "gestor/FechaUTC.h"
#include "plataforma/Plataforma.h"
#include "install/Indice.h"

namespace publicar
{
    // The suffix is added to the whole name: "a.zip" gives "a.zip.indice".
    juce::File indiceDe (const juce::File& paquete)
    {
        return paquete.getSiblingFile (paquete.getFileName() + ".indice");
    }

    // Gives an empty text on success. The "indice" member is set last, so a failure leaves the
    // entry as it was.
    juce::String escribirIndice (const Entrada& e, const juce::File& paquete)
    {
        const auto indice = instalacion::indexarPaquete (paquete);

        if (! indice)
            return e.nombre + ", " + e.sistema + ": the entries of \"" + paquete.getFileName() + "\" cannot be listed";

        const auto texto = instalacion::textoIndice (*indice);
        const juce::MemoryBlock bytes (texto.toRawUTF8(), texto.getNumBytesAsUTF8());
        const auto archivo = indiceDe (paquete);

        // The size is tested first, so a list over the limit never replaces the one on disk.
        if ((juce::int64) bytes.getSize() > instalacion::bytesMaximosIndice || ! escribirSeguro (archivo, bytes))
            return archivo.getFullPathName() + ": cannot be written";

        auto* datos = new juce::DynamicObject();
        datos->setProperty ("archivo", archivo.getFileName());
        // Read back from the file, so it has to come after escribirSeguro.
        datos->setProperty ("sha256", plataforma::sha256 (archivo));
        datos->setProperty ("bytes", (juce::int64) bytes.getSize());
        e.objeto->setProperty ("indice", juce::var (datos));
        return {};
    }

    // Works on the document in memory and writes the catalogue in one step at the end, provided no
    // entry had a fault. Lists already written beside their packages stay there even when the
    // catalogue is left alone.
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
            // An empty suma covers a missing package, a name paqueteDe refuses and a digest that
            // comes back empty; the loop then goes on, so that one run reports the faults of all
            // the entries.
            const auto suma = paquete.existsAsFile() ? plataforma::sha256 (paquete) : juce::String();

            if (suma.isEmpty())
            {
                faltas.add (e.nombre + ", " + e.sistema + ": no package \"" + archivo.toString() + "\" in " + paquetes.getFullPathName());
                continue;
            }

            // e.objeto points into documento, so these changes are in the tree that is written
            // below.
            e.objeto->setProperty ("sha256", suma);
            e.objeto->setProperty ("bytes", paquete.getSize());

            // A plugin's package gets the list of its entries beside it, so an
            // update can fetch only what changed.
            if (! e.plugin.isVoid())
                if (const auto falta = escribirIndice (e, paquete); falta.isNotEmpty())
                    faltas.add (falta);
        }

        if (! faltas.isEmpty())
            return faltas;

        // Serial and expiry first, where a reader looks; the rest as it was.
        const auto serie = documento["serie"];
        // A serial of 41 becomes 42; a missing, textual or negative one counts as 0 and becomes 1.
        const auto anterior = serie.isInt() || serie.isInt64() ? juce::jmax ((juce::int64) 0, static_cast<juce::int64> (serie)) : 0;

        juce::DynamicObject::Ptr nuevo (new juce::DynamicObject());
        nuevo->setProperty ("serie", anterior + 1);
        nuevo->setProperty ("caduca", gestor::textoFechaUTC (ahora + juce::RelativeTime::days (dias)));

        // The old serial and expiry are skipped, as setProperty would put them back over the new
        // ones.
        for (const auto& miembro : documento.getDynamicObject()->getProperties())
            if (miembro.name != juce::Identifier ("serie") && miembro.name != juce::Identifier ("caduca"))
                nuevo->setProperty (miembro.name, miembro.value);

        const auto texto = escribirJson (juce::var (nuevo.get()));

        // A catalogue changed here no longer matches an earlier signature, so firmar has to run
        // after this.
        if (! escribirSeguro (catalogo, juce::MemoryBlock (texto.toRawUTF8(), texto.getNumBytesAsUTF8())))
            faltas.add (catalogo.getFullPathName() + ": cannot be written");

        return faltas;
    }
}
