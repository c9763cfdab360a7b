/*
 * Packs a catalogue, an optional signature, a manifest and package files into one zip through
 * libzip, and unpacks such a zip again. Writing builds the archive beside the destination and
 * moves it there once libzip has closed it. Reading makes two passes over the entries: the first
 * checks names, encryption and declared sizes, and the second copies packages into the folder and
 * the rest into memory. leerEntrada holds the second pass to the sizes the first one accepted.
 */
#include "install/Estudio.h"
#include "install/ZipAbierto.h"
#include "install/DirectorioZip.h"
#include "gestor/Analisis.h"
#include "gestor/NombreArchivo.h"
#include "plataforma/ArchivosPropios.h"
#include <memory>

namespace instalacion
{
    namespace
    {
        juce::Result dano (const juce::File& zip, const juce::String& por)
        {
            return juce::Result::fail ("Paquete de estudio no válido: " + zip.getFullPathName() + " (" + por + ")");
        }

        // The last argument, 0, leaves the buffer in the caller's hands: libzip reads it when the
        // archive is closed, so datos must stay alive and unchanged until zip_close.
        bool anadirMemoria (zip_t* z, const char* nombre, const juce::MemoryBlock& datos)
        {
            auto* fuente = zip_source_buffer (z, datos.getData(), datos.getSize(), 0);

            if (fuente == nullptr)
                return false;

            // libzip takes over the source only when the entry is added. After a failure it still
            // belongs to this function, which must free it.
            if (zip_file_add (z, nombre, fuente, ZIP_FL_ENC_UTF_8) < 0)
            {
                zip_source_free (fuente);
                return false;
            }

            return true;
        }

        // Reads entry i whole, when it holds exactly its declared bytes.
        bool leerEntrada (zip_t* z, zip_uint64_t i, zip_uint64_t tamano, juce::OutputStream& salida)
        {
            EntradaAbierta f (zip_fopen_index (z, i, 0));

            if (f == nullptr)
                return false;

            // Copied in pieces of 64 KiB, so a package of several gigabytes does not have to fit
            // in memory.
            juce::HeapBlock<char> trozo (1 << 16);
            zip_uint64_t leidos = 0;

            for (;;)
            {
                const auto n = zip_fread (f.get(), trozo.get(), 1 << 16);

                if (n < 0)
                    return false;

                // The loop goes on to the zero that marks the end, and does not stop at tamano
                // bytes, because it is there that libzip compares the entry's CRC.
                if (n == 0)
                    break;

                leidos += (zip_uint64_t) n;

                // Tested before the write, so an entry that unpacks to more than it declared puts
                // no byte past tamano into salida.
                if (leidos > tamano || ! salida.write (trozo.get(), (size_t) n))
                    return false;
            }

            // An entry that ends early is refused too.
            return leidos == tamano;
        }
    }

    juce::Result escribirEstudio (const juce::File& destino, const ContenidoEstudio& c,
                                  const juce::Array<juce::File>& archivosPaquetes)
    {
        // A sibling is on the same volume as destino, so the last step can be a rename. A leftover
        // from an interrupted run is removed first.
        const auto temporal = destino.getSiblingFile (destino.getFileName() + ".parcial");
        temporal.deleteFile();

        int error = 0;
        Zip z (zip_open (temporal.getFullPathName().toRawUTF8(), ZIP_CREATE | ZIP_TRUNCATE, &error));

        if (z == nullptr)
            return juce::Result::fail ("No se puede escribir " + destino.getFullPathName());

        bool ok = anadirMemoria (z.get(), estudio::catalogo, c.catalogo);

        if (ok && ! c.firma.isEmpty())
            ok = anadirMemoria (z.get(), estudio::firma, c.firma);

        // Lives to the end of the function because libzip reads it in zip_close; a temporary
        // passed to anadirMemoria would be gone by then.
        const juce::MemoryBlock manifiesto (c.manifiesto.toRawUTF8(), c.manifiesto.getNumBytesAsUTF8());
        ok = ok && anadirMemoria (z.get(), estudio::manifiesto, manifiesto);

        for (const auto& paquete : archivosPaquetes)
        {
            if (! ok)
                break;

            // Start 0 and length -1 mean the whole file. Its content is read in zip_close, so the
            // packages must stay where they are until then.
            auto* fuente = zip_source_file (z.get(), paquete.getFullPathName().toRawUTF8(), 0, -1);
            const auto nombre = juce::String (estudio::paquetes) + paquete.getFileName();
            zip_int64_t i = -1;

            // i is set inside the condition, and just when there is a source. A negative index
            // means the entry was not added, so the source is freed here.
            if (fuente == nullptr || (i = zip_file_add (z.get(), nombre.toRawUTF8(), fuente, ZIP_FL_ENC_UTF_8)) < 0)
            {
                if (fuente != nullptr)
                    zip_source_free (fuente);

                ok = false;
                break;
            }

            // A package is a zip already.
            ok = zip_set_file_compression (z.get(), (zip_uint64_t) i, ZIP_CM_STORE, 0) == 0;
        }

        // zip_close writes the whole and frees the archive only when it succeeds.
        if (! ok || zip_close (z.get()) != 0)
        {
            temporal.deleteFile();
            return juce::Result::fail ("No se puede escribir " + destino.getFullPathName());
        }

        // The archive was freed by the successful zip_close, so z must let go of the pointer or it
        // would be freed twice.
        z.release();

        if (! temporal.moveFileTo (destino))
        {
            temporal.deleteFile();
            return juce::Result::fail ("No se puede escribir " + destino.getFullPathName());
        }

        return juce::Result::ok();
    }

    // c is filled without being cleared: package names are appended, and firma keeps its earlier
    // value if the bundle has none, so c should come in empty.
    juce::Result leerEstudio (const juce::File& zip, const juce::File& carpeta, ContenidoEstudio& c)
    {
        if (! zip.existsAsFile() || ! finUnico (zip))
            return dano (zip, "no es un zip");

        int error = 0;
        Zip z (zip_open (zip.getFullPathName().toRawUTF8(), ZIP_RDONLY | ZIP_CHECKCONS, &error));

        if (z == nullptr)
            return dano (zip, "no es un zip");

        const auto n = zip_get_num_entries (z.get(), 0);

        // The three are the catalogue, the signature and the manifest: with 1,000 packages at
        // most, 1,003 entries are accepted.
        if (n < 0 || n > estudio::maximoPaquetes + 3)
            return dano (zip, "demasiadas entradas");

        // Every entry is looked at before anything is written.
        juce::int64 total = 0;
        juce::StringArray vistos;

        for (zip_int64_t i = 0; i < n; ++i)
        {
            zip_stat_t st;
            zip_stat_init (&st);

            // libzip marks in valid which fields it filled in; name and size are both used below,
            // so both must be there.
            if (zip_stat_index (z.get(), (zip_uint64_t) i, 0, &st) != 0 || (st.valid & ZIP_STAT_NAME) == 0
                || (st.valid & ZIP_STAT_SIZE) == 0)
                return dano (zip, "entrada ilegible");

            const auto nombre = juce::String::fromUTF8 (st.name);

            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE)
                return dano (zip, "entrada cifrada: " + nombre);

            // With a repeated name, a second package would overwrite the first in the folder, and
            // a second catalogue would replace the one already read.
            if (vistos.contains (nombre))
                return dano (zip, "entrada repetida: " + nombre);

            vistos.add (nombre);

            // The name picks the limit, and a name that matches no case ends the reading. What
            // follows the packages prefix must be a plain file name, since it becomes a file
            // inside carpeta.
            juce::int64 maximo = 0;

            if (nombre == estudio::catalogo)
                maximo = gestor::tamanoMaximoCatalogo;
            else if (nombre == estudio::firma)
                maximo = estudio::maximoFirma;
            else if (nombre == estudio::manifiesto)
                maximo = estudio::maximoManifiesto;
            else if (nombre.startsWith (estudio::paquetes) && gestor::esNombreSimple (nombre.fromFirstOccurrenceOf (estudio::paquetes, false, false)))
                maximo = estudio::maximoPaquete;
            else
                return dano (zip, "entrada inesperada: " + nombre);

            if (st.size > (zip_uint64_t) maximo)
                return dano (zip, "entrada demasiado grande: " + nombre);

            // Cannot overflow through the packages: even 1,003 of them at 8 GiB add up to about
            // 8.6 million million bytes, far below the 64-bit limit.
            total += (juce::int64) st.size;
        }

        // The signature may be missing; these two may not.
        if (! vistos.contains (estudio::catalogo) || ! vistos.contains (estudio::manifiesto))
            return dano (zip, "falta el catálogo o el manifiesto");

        if (! carpeta.createDirectory())
            return juce::Result::fail ("No se puede escribir " + carpeta.getFullPathName());

        const auto libre = plataforma::espacioLibre (carpeta);

        // A negative libre skips the test, and the writes themselves then have to report a full
        // disk.
        if (libre >= 0 && total > libre)
            return juce::Result::fail ("Disco lleno: " + carpeta.getFullPathName());

        for (zip_int64_t i = 0; i < n; ++i)
        {
            zip_stat_t st;
            zip_stat_init (&st);
            zip_stat_index (z.get(), (zip_uint64_t) i, 0, &st);
            const auto nombre = juce::String::fromUTF8 (st.name);

            if (nombre.startsWith (estudio::paquetes))
            {
                const auto archivo = nombre.fromFirstOccurrenceOf (estudio::paquetes, false, false);
                const auto destino = carpeta.getChildFile (archivo);
                bool ok = false;

                {
                    juce::FileOutputStream salida (destino);
                    // A FileOutputStream opens an existing file at its end, so it is taken back to
                    // 0 and cut; otherwise the package would be added after the old content.
                    ok = salida.openedOk() && salida.setPosition (0) && salida.truncate().wasOk()
                         && leerEntrada (z.get(), (zip_uint64_t) i, st.size, salida);
                    // Buffered bytes may fail to be written just here, so the status is asked
                    // after the flush. The block closes the file before the result is used.
                    salida.flush();
                    ok = ok && salida.getStatus().wasOk();
                }

                // Packages unpacked before this one stay in carpeta and in c.paquetes.
                if (! ok)
                    return dano (zip, "entrada dañada: " + nombre);

                c.paquetes.add (archivo);
                continue;
            }

            juce::MemoryOutputStream memoria;

            if (! leerEntrada (z.get(), (zip_uint64_t) i, st.size, memoria))
                return dano (zip, "entrada dañada: " + nombre);

            if (nombre == estudio::catalogo)
                c.catalogo = memoria.getMemoryBlock();
            else if (nombre == estudio::firma)
                c.firma = memoria.getMemoryBlock();
            else
                c.manifiesto = memoria.toUTF8();
        }

        return juce::Result::ok();
    }
}
