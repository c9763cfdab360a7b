/*
 * Reads a zip's end records, central directory and local headers straight from the file, to find
 * where the entries lie and whether two of them share bytes. The public routines start from the
 * same read of the file's tail, where a candidate end record is turned into a Fin. The directory
 * it points to becomes a list of local-header offsets, matched by position against the caller's
 * entries, so these must come in directory order. The offsets are then sorted and checked to lie
 * apart and before the directory. Nothing is kept between calls: each opens its own stream.
 */
#include "install/DirectorioZip.h"
#include <algorithm>
#include <cstring>
#include <optional>

namespace instalacion
{
    namespace
    {
        using Bytes = const juce::uint8*;

        // Little-endian number of n bytes, built from the highest byte down: the bytes 34 12 (hex)
        // give 0x12, then 0x1234. n may be 8 at most, or the top bytes would be shifted out.
        juce::uint64 le (Bytes p, int n)
        {
            juce::uint64 v = 0;

            for (int i = n; --i >= 0;)
                v = (v << 8) | p[i];

            return v;
        }

        // The third and fourth bytes tell the kind of record: 5,6 the end record, 6,7 the zip64
        // locator, 6,6 the zip64 end record, 1,2 a directory record and 3,4 a local header. Reads
        // four bytes, which the caller must have.
        bool firma (Bytes p, char tercero, char cuarto)
        {
            return p[0] == 'P' && p[1] == 'K' && p[2] == (juce::uint8) tercero && p[3] == (juce::uint8) cuarto;
        }

        // A short read counts as a failure, so a caller that gets true can read the whole buffer.
        bool leerEn (juce::InputStream& entrada, juce::int64 donde, void* destino, int bytes)
        {
            return entrada.setPosition (donde) && entrada.read (destino, bytes) == bytes;
        }

        // Values of a full 16- or 32-bit field, which in a zip mean that the real number is in the
        // zip64 data.
        constexpr juce::uint64 max16 = 0xffff, max32 = 0xffffffff;

        // What one end-of-directory record says.
        struct Fin
        {
            // Number of entries, size of the directory in bytes and its offset from the start of
            // the file.
            juce::uint64 entradas = 0, tamano = 0, inicio = 0;
        };

        // The end record at fin, with the zip64 record it points to when one
        // stands right before it, as libzip reads them.
        std::optional<Fin> leerFin (juce::InputStream& entrada, juce::int64 fin)
        {
            juce::uint8 e[22];

            if (! leerEn (entrada, fin, e, sizeof (e)) || ! firma (e, 5, 6))
                return {};

            Fin f { le (e + 10, 2), le (e + 12, 4), le (e + 16, 4) };
            juce::uint8 localizador[20];

            // The zip64 locator takes the 20 bytes right before the end record. Without one the
            // plain fields stand, even if saturated.
            if (fin < 20 || ! leerEn (entrada, fin - 20, localizador, sizeof (localizador)) || ! firma (localizador, 6, 7))
                return f;

            juce::uint8 e64[56];
            const auto donde = le (localizador + 8, 8);

            // Once a locator is found, a zip64 record that cannot be read voids the candidate
            // instead of falling back to the 32-bit fields. The comparison is made unsigned,
            // before the cast, so a huge offset cannot turn into a negative position.
            if (donde > (juce::uint64) fin || ! leerEn (entrada, (juce::int64) donde, e64, sizeof (e64)) || ! firma (e64, 6, 6))
                return {};

            // All three numbers come from the zip64 record, also where the short fields were not
            // saturated.
            return Fin { le (e64 + 32, 8), le (e64 + 40, 8), le (e64 + 48, 8) };
        }

        // The local-header offset of each entry of the directory, when it lists
        // exactly the entries given. Read in order, one record at a time.
        std::optional<std::vector<juce::uint64>> desplazamientos (juce::InputStream& archivo, const Fin& f, juce::int64 fin,
                                                                  const std::vector<EntradaCentral>& entradas,
                                                                  const std::function<bool()>& seguir)
        {
            // The size is compared with what is left after inicio, since adding the two could wrap
            // around. With fin at 1000 and inicio at 900, a directory of up to 100 bytes passes.
            // inicio is tested first so that the subtraction stays positive.
            if (f.entradas != entradas.size() || f.inicio > (juce::uint64) fin || f.tamano > (juce::uint64) fin - f.inicio
                || ! archivo.setPosition ((juce::int64) f.inicio))
                return {};

            juce::BufferedInputStream entrada (archivo, 1 << 16);
            std::vector<juce::uint64> resultado;
            resultado.reserve (entradas.size());
            juce::uint64 leidos = 0;
            // Name, extra field and comment have 16-bit lengths, so this holds the largest three
            // together and serves for all the records.
            juce::HeapBlock<juce::uint8> variable (3 * 65535);

            for (const auto& esperada : entradas)
            {
                juce::uint8 c[46];

                if (seguir && ! seguir())
                    return {};

                // leidos grows only by what was checked to fit in f.tamano, so this subtraction
                // cannot wrap.
                if (f.tamano - leidos < 46 || entrada.read (c, 46) != 46 || ! firma (c, 1, 2))
                    return {};

                auto comprimido = le (c + 20, 4), completo = le (c + 24, 4), desplazamiento = le (c + 42, 4);
                const auto nombre = (size_t) le (c + 28, 2), extra = (size_t) le (c + 30, 2), comentario = (size_t) le (c + 32, 2);
                const auto resto = (juce::uint64) (nombre + extra + comentario);

                if (f.tamano - leidos - 46 < resto || entrada.read (variable, (int) resto) != (int) resto)
                    return {};

                // Sizes and offset past 32 bits are in the zip64 extra field, each
                // present only where its own field is saturated.
                if (comprimido == max32 || completo == max32 || desplazamiento == max32 || le (c + 34, 2) == max16)
                {
                    const auto* x = variable + nombre;

                    // Each block of the extra field is an id of two bytes, a length of two and
                    // then its data. Fewer than four bytes left at the end are ignored.
                    for (size_t k = 0; k + 4 <= extra;)
                    {
                        const auto id = le (x + k, 2);
                        const auto largo = (size_t) le (x + k + 2, 2);

                        if (k + 4 + largo > extra)
                            return {};

                        if (id == 1)
                        {
                            size_t usado = 0;

                            // The zip64 block keeps this order and leaves out the fields that are
                            // not saturated. If just completo and desplazamiento are, completo
                            // takes its bytes 0 to 7 and desplazamiento 8 to 15, so reading them
                            // in another order would swap values.
                            for (auto* campo : { &completo, &comprimido, &desplazamiento })
                            {
                                if (*campo != max32)
                                    continue;

                                if (usado + 8 > largo)
                                    return {};

                                *campo = le (x + k + 4 + usado, 8);
                                usado += 8;
                            }

                            break;
                        }

                        k += 4 + largo;
                    }
                }

                // Compared with the entry at the same position, by raw name bytes and compressed
                // size. The same entries in another order are therefore a mismatch.
                if (nombre != esperada.nombre.size() || std::memcmp (variable, esperada.nombre.data(), nombre) != 0
                    || comprimido != esperada.comprimido)
                    return {};

                resultado.push_back (desplazamiento);
                leidos += 46 + resto;
            }

            return resultado;
        }

        // Each entry's local header and data, apart from the others and before the directory.
        bool sinSolapes (juce::InputStream& entrada, const std::vector<juce::uint64>& inicios,
                         const std::vector<EntradaCentral>& entradas, juce::uint64 directorio)
        {
            // Positions are sorted instead of the offsets themselves, so that inicios[i] and
            // entradas[i] still speak of the same entry.
            std::vector<size_t> orden (inicios.size());

            for (size_t i = 0; i < orden.size(); ++i)
                orden[i] = i;

            std::sort (orden.begin(), orden.end(), [&] (size_t a, size_t b) { return inicios[a] < inicios[b]; });

            // In file order, so the buffered stream reads the headers in one pass.
            juce::BufferedInputStream enOrden (entrada, 1 << 16);
            juce::uint64 finAnterior = 0;

            for (const auto i : orden)
            {
                juce::uint8 local[30];

                // Starting exactly where the previous entry ended is fine. If one has its header
                // at 0, a 5-byte name and 100 bytes of data, it ends at 135: a next header at 135
                // passes, one at 100 does not.
                if (inicios[i] < finAnterior || inicios[i] > directorio
                    || ! leerEn (enOrden, (juce::int64) inicios[i], local, sizeof (local)) || ! firma (local, 3, 4))
                    return false;

                // The local header has its own name and extra lengths, which may differ from those
                // in the directory, so the start of the data is worked out from here.
                const auto datos = inicios[i] + 30 + le (local + 26, 2) + le (local + 28, 2);

                // The compressed size is tested alone first; otherwise directorio minus that size
                // could wrap and let a huge entry through.
                if (entradas[i].comprimido > directorio || datos > directorio - entradas[i].comprimido)
                    return false;

                // Gaps between entries are allowed: the next one need not start here, just not
                // before.
                finAnterior = datos + entradas[i].comprimido;
            }

            return true;
        }
    }

    namespace
    {
        // The tail where the end record lies: its last 65,557 bytes (the record
        // is 22, its comment at most 65,535), read from desde. False when the
        // file is too short for one or cannot be read.
        bool leerCola (juce::FileInputStream& entrada, juce::int64& desde, juce::MemoryBlock& cola)
        {
            const auto tamano = entrada.getTotalLength();
            // A file of 100,000 bytes is read from 34,443 on; one of 65,557 bytes or less is read
            // whole.
            desde = juce::jmax ((juce::int64) 0, tamano - 22 - 65535);

            return tamano >= 22 && entrada.setPosition (desde)
                   && entrada.readIntoMemoryBlock (cola, tamano - desde) == (size_t) (tamano - desde);
        }
    }

    bool entradasSinSolapes (const juce::File& zip, const std::vector<EntradaCentral>& entradas,
                             const std::function<bool()>& seguir)
    {
        juce::FileInputStream entrada (zip);

        if (! entrada.openedOk())
            return false;

        // libzip may take any end record found in the tail, so every one that
        // lists libzip's entries must place them apart, and one must.
        juce::int64 desde = 0;
        juce::MemoryBlock cola;

        if (! leerCola (entrada, desde, cola))
            return false;

        const auto* bytes = static_cast<Bytes> (cola.getData());
        bool alguno = false;

        // Starts at the last place where a 22-byte record still fits and goes back one byte at a
        // time.
        for (auto i = (juce::int64) cola.getSize() - 22; i >= 0; --i)
        {
            if (! firma (bytes + i, 5, 6))
                continue;

            const auto fin = desde + i;
            const auto f = leerFin (entrada, fin);

            if (! f)
                continue;

            // A candidate listing other entries is passed over, while one that lists these but has
            // them overlapping refuses the file at once.
            if (const auto inicios = desplazamientos (entrada, *f, fin, entradas, seguir))
            {
                if (! sinSolapes (entrada, *inicios, entradas, f->inicio))
                    return false;

                alguno = true;
            }
        }

        // A stop asked for through seguir comes out of desplazamientos as a plain mismatch, so it
        // is asked again here; without that, a candidate accepted earlier could still give true.
        // This counts on seguir still answering false after it has done so once.
        return alguno && ! (seguir && ! seguir());
    }

    bool finUnico (const juce::File& zip)
    {
        juce::FileInputStream entrada (zip);

        if (! entrada.openedOk())
            return false;

        juce::int64 desde = 0;
        juce::MemoryBlock cola;

        if (! leerCola (entrada, desde, cola))
            return false;

        const auto* bytes = static_cast<Bytes> (cola.getData());
        const auto n = (juce::int64) cola.getSize();
        int registros = 0;
        bool cierra = false;

        // Goes forward, so that what follows an accepted record is its comment. It runs to the
        // last four bytes, not the last 22, so that a bare signature near the end is seen too.
        for (juce::int64 i = 0; i + 4 <= n; ++i)
        {
            if (! firma (bytes + i, 5, 6))
                continue;

            // A comment holding the signature again is refused whatever it is.
            if (cierra)
                return false;

            if (i + 22 > n)
                continue;

            const auto fin = desde + i;
            const auto f = leerFin (entrada, fin);
            juce::uint8 primero[4] {};

            // One a reader would take: its directory lies before it and starts
            // with a directory record (or it lists nothing). A zip stored
            // inside the last entry has its own offsets, which point elsewhere.
            const bool apunta = f && f->inicio <= (juce::uint64) fin && f->tamano <= (juce::uint64) fin - f->inicio
                                && (f->entradas == 0 || (leerEn (entrada, (juce::int64) f->inicio, primero, 4) && firma (primero, 1, 2)));

            if (! apunta)
                continue;

            if (++registros > 1)
                return false;

            // The record's bytes 20 and 21 hold the comment's length. In a tail of 100 bytes, a
            // record at 78 must declare 0, and one at 70 must declare 8, to end exactly at the end
            // of the file.
            cierra = i + 22 + (juce::int64) le (bytes + i + 20, 2) == n;

            if (! cierra)
                return false;
        }

        return registros == 1 && cierra;
    }
}

namespace instalacion
{
    std::optional<std::vector<LugarEntrada>> lugaresEntradas (const juce::File& zip, const std::vector<EntradaCentral>& entradas)
    {
        juce::FileInputStream entrada (zip);
        juce::int64 desde = 0;
        juce::MemoryBlock cola;

        if (! entrada.openedOk() || ! leerCola (entrada, desde, cola))
            return std::nullopt;

        const auto* bytes = static_cast<Bytes> (cola.getData());

        for (auto i = (juce::int64) cola.getSize() - 22; i >= 0; --i)
        {
            if (! firma (bytes + i, 5, 6))
                continue;

            const auto f = leerFin (entrada, desde + i);
            // When there is no usable end record, inicios stays empty and f is not touched by the
            // test below.
            const auto inicios = f ? desplazamientos (entrada, *f, desde + i, entradas, {}) : std::nullopt;

            // The first signature met from the end decides: if its directory does not fit the
            // entries, earlier candidates are not tried.
            if (! inicios || ! sinSolapes (entrada, *inicios, entradas, f->inicio))
                return std::nullopt;

            std::vector<LugarEntrada> lugares;

            for (const auto inicio : *inicios)
            {
                juce::uint8 local[30];

                if (! leerEn (entrada, (juce::int64) inicio, local, sizeof (local)))
                    return std::nullopt;

                // Added in the order of entradas, not in file order, so that lugares[i] is the
                // place of entradas[i]. A header at 500 with an 8-byte name and no extra field
                // puts the data at 538.
                lugares.push_back ({ inicio, inicio + 30 + le (local + 26, 2) + le (local + 28, 2) });
            }

            return lugares;
        }

        return std::nullopt;
    }
}
