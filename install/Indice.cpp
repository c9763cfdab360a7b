/*
 * Makes, writes and reads back the list of a zip package's files. indexarPaquete takes names and
 * sizes from libzip and offsets from lugaresEntradas, then hashes each file entry's content;
 * textoIndice turns the resulting Indice into JSON, and leerIndice rebuilds one from such bytes,
 * testing the values against the package's size and against each other. Both ways are all or
 * nothing: one entry that fails gives std::nullopt, not a shorter list. The functions share no
 * state beyond the Indice handed between them.
 */
#include "install/Indice.h"
#include "install/ZipAbierto.h"
#include "install/DirectorioZip.h"
#include "gestor/NombreArchivo.h"
#include "plataforma/Plataforma.h"
#include "plataforma/Suma.h"
#include "red/Texto.h"
#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

namespace instalacion
{
    namespace
    {
        // The SHA-256 of an entry's uncompressed bytes, checking its size.
        juce::String sumaEntrada (zip_t* z, zip_uint64_t i, zip_uint64_t tamano)
        {
            EntradaAbierta f (zip_fopen_index (z, i, 0));

            if (f == nullptr)
                return {};

            plataforma::SumaSha256 suma;
            juce::HeapBlock<char> bloque (1 << 16);
            zip_uint64_t leidos = 0;

            for (;;)
            {
                const auto n = zip_fread (f.get(), bloque, 1 << 16);

                if (n < 0)
                    return {};

                if (n == 0)
                    break;

                leidos += (zip_uint64_t) n;

                // Checked after each block, so an entry that unpacks to more than its declared
                // size stops here instead of being read to its end.
                if (leidos > tamano || ! suma.anadir (bloque, (size_t) n))
                    return {};
            }

            // Content shorter than declared gives an empty string, which is how every failure here
            // reaches the caller.
            return leidos == tamano ? suma.terminar() : juce::String();
        }

        bool esSuma (const juce::String& s)
        {
            // Upper-case digits are refused too, so two equal digests are also equal as text.
            return s.length() == 64 && s.containsOnly ("0123456789abcdef");
        }
    }

    std::optional<Indice> indexarPaquete (const juce::File& paquete)
    {
        int error = 0;
        Zip z (zip_open (paquete.getFullPathName().toRawUTF8(), ZIP_RDONLY, &error));

        if (z == nullptr)
            return std::nullopt;

        const auto n = zip_get_num_entries (z.get(), 0);

        // Zero and negative counts leave here, so the casts of n to unsigned types below cannot
        // wrap.
        if (n <= 0 || (size_t) n > entradasMaximasIndice)
            return std::nullopt;

        std::vector<EntradaCentral> centrales ((size_t) n);
        std::vector<zip_stat_t> estados ((size_t) n);

        for (zip_uint64_t i = 0; i < (zip_uint64_t) n; ++i)
        {
            auto& st = estados[(size_t) i];
            zip_stat_init (&st);
            // The raw flag gives the name's bytes as stored, without libzip's conversion to UTF-8;
            // the decoding is done further down by red::decodificar.
            const char* crudo = zip_get_name (z.get(), i, ZIP_FL_ENC_RAW);

            if (zip_stat_index (z.get(), i, 0, &st) != 0 || crudo == nullptr || st.encryption_method != ZIP_EM_NONE
                || (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE))
                return std::nullopt;

            // Folder entries are recorded as well, so that position i means the same entry in
            // centrales, estados, lugares and libzip.
            centrales[(size_t) i] = { crudo, st.comp_size };
        }

        const auto lugares = lugaresEntradas (paquete, centrales);

        if (! lugares)
            return std::nullopt;

        Indice indice;
        indice.sha256Paquete = plataforma::sha256 (paquete);
        indice.bytesPaquete = paquete.getSize();

        for (zip_uint64_t i = 0; i < (zip_uint64_t) n; ++i)
        {
            const auto& st = estados[(size_t) i];
            const auto ruta = red::decodificar (centrales[(size_t) i].nombre.data(), centrales[(size_t) i].nombre.size());

            // Folders have no content to fetch. They are dropped only now, once the positions have
            // served.
            if (ruta.endsWithChar ('/'))
                continue;

            EntradaIndice e;
            e.ruta = ruta;
            e.bytes = (juce::int64) st.size;
            e.sha256 = sumaEntrada (z.get(), i, st.size);
            e.metodo = st.comp_method;
            e.cabecera = (juce::int64) (*lugares)[(size_t) i].cabecera;
            e.datos = (juce::int64) (*lugares)[(size_t) i].datos;
            e.comprimido = (juce::int64) st.comp_size;

            if (e.sha256.isEmpty())
                return std::nullopt;

            indice.entradas.push_back (e);
        }

        return indice;
    }

    juce::String textoIndice (const Indice& indice)
    {
        juce::Array<juce::var> lista;

        for (const auto& e : indice.entradas)
        {
            // The raw pointer is owned from the moment juce::var wraps it, as DynamicObject is
            // reference counted.
            auto* o = new juce::DynamicObject();
            o->setProperty ("ruta", e.ruta);
            o->setProperty ("bytes", e.bytes);
            o->setProperty ("sha256", e.sha256);
            o->setProperty ("metodo", e.metodo);
            o->setProperty ("cabecera", e.cabecera);
            o->setProperty ("datos", e.datos);
            o->setProperty ("comprimido", e.comprimido);
            lista.add (juce::var (o));
        }

        auto* deQuien = new juce::DynamicObject();
        deQuien->setProperty ("sha256", indice.sha256Paquete);
        deQuien->setProperty ("bytes", indice.bytesPaquete);

        auto* raiz = new juce::DynamicObject();
        raiz->setProperty ("paquete", juce::var (deQuien));
        raiz->setProperty ("entradas", lista);
        return juce::JSON::toString (juce::var (raiz), false) + "\n";
    }

    std::optional<Indice> leerIndice (const juce::MemoryBlock& bytes, juce::int64 tamanoPaquete)
    {
        // The size is tested before parsing, so an oversized document is never decoded.
        if (bytes.getSize() == 0 || (juce::int64) bytes.getSize() > bytesMaximosIndice || tamanoPaquete <= 0)
            return std::nullopt;

        const auto documento = juce::JSON::parse (red::decodificar (bytes.getData(), bytes.getSize()));
        const auto* lista = documento["entradas"].getArray();

        if (documento.getDynamicObject() == nullptr || lista == nullptr || lista->isEmpty()
            || (size_t) lista->size() > entradasMaximasIndice)
            return std::nullopt;

        // Only whole numbers from 0 to maximo pass. A missing field, a string or a 1.0 gives
        // nothing, where a plain conversion would quietly turn a missing field into 0.
        const auto entero = [] (const juce::var& v, juce::int64 maximo) -> std::optional<juce::int64> {
            if (! (v.isInt() || v.isInt64()))
                return std::nullopt;

            const auto x = static_cast<juce::int64> (v);
            return x >= 0 && x <= maximo ? std::optional<juce::int64> (x) : std::nullopt;
        };

        Indice indice;
        std::set<juce::String> vistas;
        indice.sha256Paquete = documento["paquete"]["sha256"].toString();
        const auto tamanoDicho = entero (documento["paquete"]["bytes"], tamanoPaquete);

        if (! esSuma (indice.sha256Paquete) || ! tamanoDicho || *tamanoDicho != tamanoPaquete)
            return std::nullopt;

        indice.bytesPaquete = *tamanoDicho;

        for (const auto& v : *lista)
        {
            EntradaIndice e;
            e.ruta = v["ruta"].toString();
            e.sha256 = v["sha256"].toString();
            // The unpacked size has its own limit of 2^40 bytes, since deflated data may grow past
            // the package's size; the offsets and the compressed size cannot exceed the package.
            const auto tamano = entero (v["bytes"], (juce::int64) 1 << 40);
            const auto metodo = entero (v["metodo"], 8);
            const auto cabecera = entero (v["cabecera"], tamanoPaquete);
            const auto datos = entero (v["datos"], tamanoPaquete);
            const auto comprimido = entero (v["comprimido"], tamanoPaquete);

            // The optionals are tested first because the later conditions dereference them. Paths
            // are compared in lower case, so "A.txt" and "a.txt" count as a repeat. A zip local
            // header has 30 fixed bytes before its name: in a package of 1000 bytes, a header at
            // 100 needs data at 130 or later, and data at 130 may take at most 870. Stored entries
            // must have equal sizes.
            if (! tamano || ! metodo || ! cabecera || ! datos || ! comprimido || ! esSuma (e.sha256)
                || (*metodo != 0 && *metodo != 8) || ! gestor::esRutaSimple (e.ruta) || e.ruta.endsWithChar ('/')
                || e.ruta.containsChar ('\\') || ! vistas.insert (e.ruta.toLowerCase()).second
                || *datos < *cabecera + 30 || *comprimido > tamanoPaquete - *datos
                || (*metodo == 0 && *comprimido != *tamano))
                return std::nullopt;

            e.bytes = *tamano;
            e.metodo = (int) *metodo;
            e.cabecera = *cabecera;
            e.datos = *datos;
            e.comprimido = *comprimido;
            indice.entradas.push_back (e);
        }

        // Entries apart from each other, as in the package.
        std::vector<const EntradaIndice*> orden;

        // Pointers are sorted instead of the entries, which keeps the document's order in the
        // result; they stay valid because entradas no longer grows.
        for (const auto& e : indice.entradas)
            orden.push_back (&e);

        std::sort (orden.begin(), orden.end(), [] (auto* a, auto* b) { return a->cabecera < b->cabecera; });

        // Once sorted by header, comparing neighbours is enough to find any overlap. With data at
        // 130 taking 50 bytes, the next header may be at 180 but not at 179; gaps are allowed.
        for (size_t i = 1; i < orden.size(); ++i)
            if (orden[i]->cabecera < orden[i - 1]->datos + orden[i - 1]->comprimido)
                return std::nullopt;

        return indice;
    }
}
