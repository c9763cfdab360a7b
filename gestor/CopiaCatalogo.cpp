/*
 * Packs a signed catalogue, its signature and the validators of both into one file, and unpacks it
 * again. Writer and reader mirror each other: a mark, one line of JSON that gives the two byte
 * counts, then catalogue and signature with nothing between or after them. Reading checks from the
 * outside in, and the first mismatch gives nothing rather than a partial copy. Validators go
 * through the same filter when written, when read and when put into request headers.
 */
#include "gestor/CopiaCatalogo.h"
#include "gestor/Analisis.h"
#include "plataforma/ArchivosComunes.h"
#include "red/Texto.h"

namespace gestor
{
    namespace
    {
        // A first line naming the form, a one-line JSON head, then the two files' bytes.
        const char* const marca = "vorquelindra-catalogo-1\n";
        // The line break that ends the head must fall within these bytes, so the writer accepts at
        // most 4095 bytes of JSON.
        constexpr size_t cabezaMaxima = 4096;
        constexpr size_t bytesFirma = 64;
    }

    juce::File archivoCopiaCatalogo (const juce::File& archivoSerie)
    {
        return archivoSerie.getSiblingFile ("catalogo.guardado");
    }

    juce::String validadorLimpio (const juce::String& valor)
    {
        const auto v = valor.trim();

        if (v.length() > 200)
            return {};

        // A CR or LF inside the value would end its header line early and start another, so one
        // character out of range refuses the whole text.
        for (auto c : v)
            if (c < 0x20 || c > 0x7e)
                return {};

        return v;
    }

    juce::String cabecerasCondicionales (const juce::String& etiqueta, const juce::String& fecha)
    {
        juce::String r;

        if (validadorLimpio (etiqueta).isNotEmpty())
            r << "If-None-Match: " << validadorLimpio (etiqueta) << "\r\n";

        if (validadorLimpio (fecha).isNotEmpty())
            r << "If-Modified-Since: " << validadorLimpio (fecha) << "\r\n";

        return r;
    }

    std::optional<CopiaCatalogo> leerCopiaCatalogo (const juce::File& archivo, const juce::String& direccion)
    {
        // The largest file guardarCopiaCatalogo can produce, so anything longer cannot be one of
        // its copies.
        const auto maximo = std::strlen (marca) + cabezaMaxima + (size_t) tamanoMaximoCatalogo + bytesFirma;
        const auto leido = plataforma::leerArchivoComun (archivo, maximo);

        if (leido.lectura != plataforma::Lectura::leida || leido.datos.getSize() > maximo)
            return std::nullopt;

        const auto* datos = static_cast<const char*> (leido.datos.getData());
        const auto total = leido.datos.getSize();
        const auto largoMarca = std::strlen (marca);

        // The length is tested first, so memcmp does not read past the end of a file shorter than
        // the mark.
        if (total < largoMarca || std::memcmp (datos, marca, largoMarca) != 0)
            return std::nullopt;

        const auto* inicioCabeza = datos + largoMarca;
        const auto* finCabeza = static_cast<const char*> (std::memchr (inicioCabeza, '\n', juce::jmin (cabezaMaxima, total - largoMarca)));

        if (finCabeza == nullptr)
            return std::nullopt;

        const auto cabeza = juce::JSON::parse (red::decodificar (inicioCabeza, (size_t) (finCabeza - inicioCabeza)));

        if (cabeza.getDynamicObject() == nullptr)
            return std::nullopt;

        const auto bytesCatalogo = (juce::int64) cabeza["bytesCatalogo"];
        const auto bytesDeFirma = (juce::int64) cabeza["bytesFirma"];
        const auto inicio = (size_t) (finCabeza + 1 - datos);

        // The counts are bounded before they are added or cast, so the sum cannot overflow and the
        // two appends below stay inside the buffer. The match is exact: with a catalogue of 1000
        // bytes, 1064 must follow the head, and one more or one fewer refuses the file.
        if (bytesCatalogo <= 0 || bytesCatalogo > tamanoMaximoCatalogo || bytesDeFirma != (juce::int64) bytesFirma
            || (juce::int64) (total - inicio) != bytesCatalogo + bytesDeFirma)
            return std::nullopt;

        CopiaCatalogo c;
        c.direccion = cabeza["direccion"].toString();

        if (c.direccion != direccion)
            return std::nullopt;

        // An unfit validator becomes empty but does not spoil the copy: the next request just goes
        // without that header.
        c.etiqueta = validadorLimpio (cabeza["etiqueta"].toString());
        c.fecha = validadorLimpio (cabeza["fecha"].toString());
        c.etiquetaFirma = validadorLimpio (cabeza["etiquetaFirma"].toString());
        c.fechaFirma = validadorLimpio (cabeza["fechaFirma"].toString());
        c.catalogo.append (datos + inicio, (size_t) bytesCatalogo);
        c.firma.append (datos + inicio + (size_t) bytesCatalogo, bytesFirma);
        return c;
    }

    bool guardarCopiaCatalogo (const juce::File& archivo, const CopiaCatalogo& copia)
    {
        // The same size rules the reader applies, tested before anything is written, so a copy
        // that could not be read back does not replace one that can.
        if (copia.firma.getSize() != bytesFirma || copia.catalogo.isEmpty()
            || copia.catalogo.getSize() > (size_t) tamanoMaximoCatalogo)
            return false;

        auto* cabeza = new juce::DynamicObject();
        cabeza->setProperty ("direccion", copia.direccion);
        cabeza->setProperty ("etiqueta", validadorLimpio (copia.etiqueta));
        cabeza->setProperty ("fecha", validadorLimpio (copia.fecha));
        cabeza->setProperty ("etiquetaFirma", validadorLimpio (copia.etiquetaFirma));
        cabeza->setProperty ("fechaFirma", validadorLimpio (copia.fechaFirma));
        cabeza->setProperty ("bytesCatalogo", (juce::int64) copia.catalogo.getSize());
        cabeza->setProperty ("bytesFirma", (juce::int64) copia.firma.getSize());
        // The var shares ownership of the object and frees it. The true asks for a single line,
        // which the format needs: the reader ends the head at the first line break.
        const auto linea = juce::JSON::toString (juce::var (cabeza), true);

        if (linea.getNumBytesAsUTF8() >= cabezaMaxima)
            return false;

        juce::MemoryOutputStream salida;
        salida.write (marca, std::strlen (marca));
        salida << linea;
        salida.writeByte ('\n');
        // Both blocks go out as raw bytes without separators; only the counts in the head tell
        // where one ends.
        salida << copia.catalogo << copia.firma;
        return plataforma::escribirArchivoComun (archivo, salida.getMemoryBlock());
    }
}
