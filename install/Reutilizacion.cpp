/*
 * Rebuilds a package's unpacked contents in a folder, copying from the installed bundles the files
 * whose SHA-256 matches and fetching the others by HTTP byte ranges. traerIndice gets and checks
 * the list of entries first, since its sizes, hashes and offsets drive what follows. instalados
 * then hashes candidate files, and tramosDe joins the entries still missing into ranges, which
 * traerTramo downloads and escribirEntrada inflates and verifies. The attempts at a range share
 * one table, escritas, so a retry resumes where the last one stopped. hecho turns true only once
 * the whole list is in place.
 */
#include "install/Reutilizacion.h"
#include "install/Traida.h"
#include "gestor/Catalogo.h"
#include "gestor/NombreArchivo.h"
#include "plataforma/Plataforma.h"
#include "plataforma/Suma.h"
#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <set>

namespace instalacion
{
    // Ranges are half open: fin is the first byte after the last entry. With entries at 0 to 100,
    // 100 to 250 and 400 to 500 all missing, the result is [0, 250) and [400, 500), two requests
    // instead of three. Nothing missing gives no range.
    std::vector<Tramo> tramosDe (const Indice& indice, const std::vector<size_t>& faltan)
    {
        auto orden = faltan;
        // Joining looks only at the last range, so the indices have to be in package order first;
        // faltan comes in list order.
        std::sort (orden.begin(), orden.end(), [&] (size_t a, size_t b) { return indice.entradas[a].cabecera < indice.entradas[b].cabecera; });
        std::vector<Tramo> tramos;

        for (const auto i : orden)
        {
            const auto& e = indice.entradas[i];

            // Only an exact touch joins: traerTramo counts on each entry beginning where the one
            // before it ended.
            if (! tramos.empty() && tramos.back().fin == e.cabecera)
            {
                tramos.back().fin = e.datos + e.comprimido;
                tramos.back().entradas.push_back (i);
            }
            else
            {
                tramos.push_back ({ e.cabecera, e.datos + e.comprimido, { i } });
            }
        }

        return tramos;
    }

    namespace
    {
        // Copies origen to destino while hashing it; the hash of what was copied.
        juce::String copiarConSuma (const juce::File& origen, const juce::File& destino, bool sincronizar)
        {
            juce::FileInputStream entrada (origen);

            if (! entrada.openedOk() || ! destino.getParentDirectory().createDirectory())
                return {};

            // A FileOutputStream on an existing file appends to it, so a leftover has to go first.
            destino.deleteFile();
            plataforma::SumaSha256 suma;
            {
                // The inner scope closes the stream, so that sincronizarArchivo gets the finished
                // file.
                juce::FileOutputStream salida (destino);
                juce::HeapBlock<char> bloque (1 << 16);

                if (! salida.openedOk())
                    return {};

                for (;;)
                {
                    const auto n = entrada.read (bloque, 1 << 16);

                    if (n <= 0)
                        break;

                    // Hash and copy come from the same buffer in one pass, so the result describes
                    // the bytes written even if origen changed after instalados hashed it.
                    if (! suma.anadir (bloque, (size_t) n) || ! salida.write (bloque, (size_t) n))
                        return {};
                }

                salida.flush();

                // Buffered bytes may fail only when flushed, on a full disk for instance, so the
                // status is read after the flush.
                if (salida.getStatus().failed())
                    return {};
            }

            if (sincronizar && ! plataforma::sincronizarArchivo (destino))
                return {};

            return suma.terminar();
        }

        // The installed files that may stand for an entry: those of a size
        // some entry has, by their SHA-256.
        std::map<juce::String, juce::File> instalados (const gestor::Plugin& p, const gestor::CarpetasPlugins& carpetas,
                                                       const Indice& indice, const red::Control& control)
        {
            // Hashing is the costly part: a file whose size matches no entry is not read at all.
            std::set<juce::int64> tamanos;

            for (const auto& e : indice.entradas)
                tamanos.insert (e.bytes);

            std::map<juce::String, juce::File> porSuma;

            for (const auto& bundle : { carpetas.vst3.getChildFile (p.bundle + ".vst3"), carpetas.aax.getChildFile (p.bundle + ".aaxplugin") })
            {
                if (p.bundle.isEmpty() || bundle == juce::File() || ! bundle.isDirectory())
                    continue;

                for (const auto& f : juce::RangedDirectoryIterator (bundle, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
                {
                    // A cancelled scan returns what it has so far; reutilizarInstalado asks sigue
                    // again before each entry it handles.
                    if (! control.sigue())
                        return porSuma;

                    // emplace keeps the first file found for a hash; a duplicate, such as one
                    // resource present in both bundles, has the same contents and adds nothing.
                    if (tamanos.count (f.getFileSize()) != 0)
                        if (const auto suma = plataforma::sha256 (f.getFile()); suma.isNotEmpty())
                            porSuma.emplace (suma, f.getFile());
                }
            }

            return porSuma;
        }

        // Inflates one entry's data and writes it, checking size and hash.
        bool escribirEntrada (const EntradaIndice& e, const char* datos, const juce::File& destino, bool sincronizar)
        {
            if (! destino.getParentDirectory().createDirectory())
                return false;

            destino.deleteFile();
            plataforma::SumaSha256 suma;
            juce::int64 escritos = 0;
            {
                juce::FileOutputStream salida (destino);

                if (! salida.openedOk())
                    return false;

                // The memory stream does not copy datos, so the caller's block has to outlive it.
                // The raw pointer gets an owner on either branch below: the decompressor deletes
                // its source (the true), or the unique_ptr holds it directly.
                auto* comprimida = new juce::MemoryInputStream (datos, (size_t) e.comprimido, false);
                std::unique_ptr<juce::InputStream> entrada;

                // Method 8 is ZIP's deflate, raw data with no zlib or gzip header, hence
                // deflateFormat. Other methods are read as plain stored bytes.
                if (e.metodo == 8)
                    entrada = std::make_unique<juce::GZIPDecompressorInputStream> (comprimida, true, juce::GZIPDecompressorInputStream::deflateFormat, e.bytes);
                else
                    entrada.reset (comprimida);

                juce::HeapBlock<char> bloque (1 << 16);

                // The test is <= so that one more read follows once e.bytes are written: an entry
                // of 100 bytes reads again at 100, ends if nothing comes and fails if even one
                // more byte does, before that byte is written.
                while (escritos <= e.bytes)
                {
                    const auto n = entrada->read (bloque, 1 << 16);

                    if (n <= 0)
                        break;

                    escritos += n;

                    if (escritos > e.bytes || ! suma.anadir (bloque, (size_t) n) || ! salida.write (bloque, (size_t) n))
                        return false;
                }

                salida.flush();

                if (salida.getStatus().failed())
                    return false;
            }

            // Data that ends early leaves the loop without an error, so the size is compared here.
            // The sync comes last, for contents that already matched.
            return escritos == e.bytes && suma.terminar() == e.sha256 && (! sincronizar || plataforma::sincronizarArchivo (destino));
        }

        // An entry's file below carpeta, in the system's own separators.
        juce::File dentro (const juce::File& carpeta, const juce::String& ruta)
        {
            return carpeta.getChildFile (ruta.replaceCharacter ('/', juce::File::getSeparatorChar()));
        }

        // ZIP numbers are little-endian; building them byte by byte makes the machine's own order
        // and alignment irrelevant.
        juce::uint32 le32 (const juce::uint8* p) { return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24); }
        juce::uint32 le16 (const juce::uint8* p) { return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8); }

        // How an attempt at a range ended: red is worth another try, malo is a failure that
        // repeating would not mend, and cancelado ends the whole job.
        enum class Trozo
        {
            bien,
            red,
            malo,
            cancelado
        };

        // One range's entries, from the first not written yet: each is read
        // whole, checked and written as it arrives, so that a cut loses only
        // the entry it broke.
        Trozo traerTramo (const juce::URL& direccion, const Indice& indice, const Tramo& tramo, std::vector<bool>& escritas,
                          juce::int64 tamanoPaquete, const juce::File& carpeta, bool sincronizar, const red::Control& control,
                          juce::int64& traidos, juce::int64 total)
        {
            // A range's entries are written in order, so those done form a run at its start. If a
            // cut broke the second of three, the next request begins at the second's header.
            size_t primera = 0;

            while (primera < tramo.entradas.size() && escritas[tramo.entradas[primera]])
                ++primera;

            if (primera == tramo.entradas.size())
                return Trozo::bien;

            const auto inicio = indice.entradas[tramo.entradas[primera]].cabecera;
            // HTTP ranges include their last byte, hence fin - 1: a range from 100 to 250 is asked
            // for as bytes=100-249.
            const auto cabeceras = "Range: bytes=" + juce::String (inicio) + "-" + juce::String (tramo.fin - 1) + "\r\n";
            auto flujo = red::abrir (direccion, control.cancelacion, red::limitesPaquete (tramo.fin - inicio), cabeceras);

            if (! control.sigue())
                return Trozo::cancelado;

            // A 4xx answer would come again, so it is not retried; no answer at all, or a 5xx, may
            // pass.
            if (flujo.entrada == nullptr)
                return flujo.estado >= 400 && flujo.estado < 500 ? Trozo::malo : Trozo::red;

            // Only the very bytes asked for, of a package of the size signed.
            const auto rango = red::cabecera (flujo, "Content-Range");
            const auto esperado = "bytes " + juce::String (inicio) + "-" + juce::String (tramo.fin - 1) + "/" + juce::String (tamanoPaquete);

            // A 200 would carry the package from its first byte, and the offsets used below would
            // point at the wrong data.
            if (flujo.estado != 206 || rango != esperado)
                return flujo.estado >= 500 ? Trozo::red : Trozo::malo;

            auto posicion = inicio;

            for (size_t k = primera; k < tramo.entradas.size(); ++k)
            {
                const auto i = tramo.entradas[k];
                const auto& e = indice.entradas[i];
                // posicion is the package offset of the next unread byte, so largo spans the
                // entry's header and its data together.
                const auto largo = e.datos + e.comprimido - posicion;

                if (largo > (juce::int64) std::numeric_limits<int>::max())
                    return Trozo::malo;

                juce::MemoryBlock bloque ((size_t) largo);
                juce::int64 leidos = 0;

                while (leidos < largo)
                {
                    if (! control.sigue())
                        return Trozo::cancelado;

                    const auto n = flujo.entrada->read (static_cast<char*> (bloque.getData()) + leidos, (int) juce::jmin ((juce::int64) (1 << 16), largo - leidos));

                    if (n <= 0)
                        return Trozo::red;

                    leidos += n;
                    traidos += n;

                    if (control.avance)
                        control.avance (traidos, total);
                }

                // The local header where the list says, its data where it says.
                const auto* h = static_cast<const juce::uint8*> (bloque.getData()) + (e.cabecera - posicion);

                // The 30 fixed bytes are followed by a name and an extra field whose lengths sit
                // at 26 and 28: a header at 1000 with a name of 20 and no extra field puts the
                // data at 1050. The length test stands first because it keeps the reads through h
                // inside the block.
                if (e.datos - e.cabecera < 30 || le32 (h) != 0x04034b50 || le16 (h + 8) != (juce::uint32) e.metodo
                    || e.cabecera + 30 + le16 (h + 26) + le16 (h + 28) != e.datos)
                    return Trozo::malo;

                const auto* datos = static_cast<const char*> (bloque.getData()) + (e.datos - posicion);

                if (! escribirEntrada (e, datos, dentro (carpeta, e.ruta), sincronizar))
                    return Trozo::malo;

                // Marked only after size and hash matched, so a retry does not skip a broken
                // entry.
                escritas[i] = true;
                posicion = e.datos + e.comprimido;
            }

            return Trozo::bien;
        }

        std::optional<Indice> traerIndice (const gestor::Plugin& p, const juce::String& origen, const red::Control& control, juce::int64& traidos)
        {
            // Checked before any request: the name is appended to origen, and the size bounds what
            // is read into memory.
            if (! gestor::esNombreSimple (p.indiceArchivo) || ! gestor::esSha256 (p.indiceSha256) || p.indiceBytes <= 0
                || p.indiceBytes > bytesMaximosIndice || p.bytes <= 0)
                return std::nullopt;

            auto flujo = red::abrir (juce::URL (origen + p.indiceArchivo), control.cancelacion, red::limitesPaquete (p.indiceBytes));

            if (flujo.estado != 200)
                return std::nullopt;

            const auto bytes = red::leerBytes (flujo, p.indiceBytes);

            if (! bytes || (juce::int64) bytes->getSize() != p.indiceBytes)
                return std::nullopt;

            // Counted before the hash is checked, so the bytes of a refused list still show in
            // traidos.
            traidos += (juce::int64) bytes->getSize();
            plataforma::SumaSha256 suma;

            if (! suma.anadir (bytes->getData(), bytes->getSize()) || suma.terminar() != p.indiceSha256.toLowerCase())
                return std::nullopt;

            auto indice = leerIndice (*bytes, p.bytes);

            // The list's offsets hold for one package only, so the package it names has to be the
            // one p describes.
            if (! indice || indice->sha256Paquete != p.sha256.toLowerCase())
                return std::nullopt;

            return indice;
        }
    }

    Reutilizado reutilizarInstalado (const gestor::Plugin& p, const juce::String& origen, const juce::File& carpeta,
                                     const gestor::CarpetasPlugins& carpetas, bool sincronizar, const red::Control& control)
    {
        Reutilizado r;

        // With neither bundle installed there is nothing to reuse, and no request is made.
        if (! origen.startsWith ("http") || p.indiceArchivo.isEmpty() || p.bundle.isEmpty()
            || ! (carpetas.vst3.getChildFile (p.bundle + ".vst3").isDirectory() || carpetas.aax.getChildFile (p.bundle + ".aaxplugin").isDirectory()))
            return r;

        const auto indice = traerIndice (p, origen, control, r.traidos);

        if (! indice)
            return r;

        const auto porSuma = instalados (p, carpetas, *indice, control);
        std::vector<size_t> faltan;

        for (size_t i = 0; i < indice->entradas.size(); ++i)
        {
            if (! control.sigue())
            {
                r.cancelado = true;
                return r;
            }

            const auto& e = indice->entradas[i];
            const auto hay = porSuma.find (e.sha256);

            // A file changed since it was hashed is fetched like any other.
            if (hay != porSuma.end() && copiarConSuma (hay->second, dentro (carpeta, e.ruta), sincronizar) == e.sha256)
                r.copiados += e.bytes;
            else
                faltan.push_back (i);
        }

        const auto tramos = tramosDe (*indice, faltan);
        // Starts from the list's bytes because traidos already includes them: a list of 2000 bytes
        // and ranges of 50000 give 52000.
        juce::int64 total = r.traidos;

        for (const auto& t : tramos)
            total += t.fin - t.inicio;

        std::vector<bool> escritas (indice->entradas.size(), false);
        const juce::URL direccion (origen + p.archivo);
        // One pause goes between two attempts, so three pauses would allow four attempts at a
        // range.
        constexpr int reintentos = (int) std::size (pausasReintento);

        for (const auto& t : tramos)
        {
            for (int intento = 0;; ++intento)
            {
                const auto trozo = traerTramo (direccion, *indice, t, escritas, p.bytes, carpeta, sincronizar, control, r.traidos, total);

                if (trozo == Trozo::bien)
                    break;

                if (trozo == Trozo::cancelado)
                {
                    r.cancelado = true;
                    return r;
                }

                // The order matters: the last attempt is recognised before its pause is looked up,
                // which keeps the index inside pausasReintento.
                if (trozo == Trozo::malo || intento == reintentos || ! control.esperar (pausasReintento[intento]))
                {
                    // A wait can also end because the user cancelled, so that is told apart here
                    // from a plain failure.
                    r.cancelado = ! control.sigue() || (control.cancelacion != nullptr && control.cancelacion->cancelada());
                    return r;
                }
            }
        }

        if (sincronizar)
            plataforma::sincronizarCarpeta (carpeta);

        r.hecho = true;
        return r;
    }
}
