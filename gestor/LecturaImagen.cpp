#include "gestor/LecturaImagen.h"
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

extern "C"
{
#include <jpeglib.h>
}

namespace gestor
{
    namespace
    {
        enum class Formato
        {
            ninguno,
            png,
            jpeg
        };

        juce::uint32 grande32 (const juce::uint8* p) { return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3]; }

        // By the signature; the stream is left where it was.
        Formato formatoDe (juce::InputStream& entrada)
        {
            const auto inicio = entrada.getPosition();
            juce::uint8 firma[8] = {};
            const auto n = entrada.read (firma, sizeof (firma));
            entrada.setPosition (inicio);

            if (n == 8 && std::memcmp (firma, "\x89PNG\r\n\x1a\n", 8) == 0)
                return Formato::png;

            if (n >= 3 && firma[0] == 0xff && firma[1] == 0xd8 && firma[2] == 0xff)
                return Formato::jpeg;

            return Formato::ninguno;
        }

        // The IHDR chunk, which libpng requires to come first.
        std::optional<Medidas> medidasPNG (juce::InputStream& entrada)
        {
            juce::uint8 h[24];

            if (entrada.read (h, sizeof (h)) != (int) sizeof (h) || grande32 (h + 8) != 13 || std::memcmp (h + 12, "IHDR", 4) != 0)
                return {};

            const auto ancho = grande32 (h + 16), alto = grande32 (h + 20);

            if (ancho == 0 || alto == 0 || ancho > 0x7fffffffu || alto > 0x7fffffffu)
                return {};

            return Medidas { (int) ancho, (int) alto };
        }

        // libjpeg itself reads the header and decodes, from a stream, with an
        // error handler that leaves through longjmp as libjpeg requires. Each
        // call into libjpeg is made from a small frame of its own that holds
        // nothing with a destructor, where its setjmp is.
        class LectorJPEG
        {
        public:
            explicit LectorJPEG (juce::InputStream& e) : entrada (e)
            {
                d.err = jpeg_std_error (&errores.mgr);
                errores.mgr.error_exit = salir;
                errores.mgr.emit_message = [] (j_common_ptr, int) {};
                errores.mgr.output_message = [] (j_common_ptr) {};
                creado = crear (d, errores.salto);

                if (creado)
                {
                    fuente.init_source = [] (j_decompress_ptr) {};
                    fuente.fill_input_buffer = llenar;
                    fuente.skip_input_data = saltar;
                    fuente.resync_to_restart = jpeg_resync_to_restart;
                    fuente.term_source = [] (j_decompress_ptr) {};
                    fuente.bytes_in_buffer = 0;
                    fuente.next_input_byte = nullptr;
                    d.src = &fuente;
                    d.client_data = this;

                    progreso.progress_monitor = vigilarPasadas;
                    d.progress = &progreso;
                }
            }

            ~LectorJPEG()
            {
                if (creado)
                    jpeg_destroy_decompress (&d);
            }

            std::optional<Medidas> cabecera()
            {
                if (! creado || ! leerCabecera (d, errores.salto) || d.image_width == 0 || d.image_height == 0)
                    return {};

                return Medidas { (int) d.image_width, (int) d.image_height };
            }

            // After cabecera(): the picture, at 1/2, 1/4 or 1/8 where that still covers ancho x alto.
            juce::Image decodificar (int ancho, int alto)
            {
                // libjpeg decodes up to four components into RGB.
                if (d.num_components > 4)
                    return {};

                unsigned int divisor = 1;

                if (ancho > 0 && alto > 0)
                    while (divisor < 8 && (d.image_width + 2 * divisor - 1) / (2 * divisor) >= (unsigned int) ancho
                           && (d.image_height + 2 * divisor - 1) / (2 * divisor) >= (unsigned int) alto)
                        divisor *= 2;

                // Rows straight into the picture: JUCE's RGB pixels are B, G, R in memory.
                d.out_color_space = JCS_EXT_BGR;
                d.scale_num = 1;
                d.scale_denom = divisor;

                if (! empezar (d, errores.salto) || d.output_components != 3)
                    return {};

                juce::Image imagen (juce::Image::RGB, (int) d.output_width, (int) d.output_height, false);

                {
                    const juce::Image::BitmapData pixeles (imagen, juce::Image::BitmapData::writeOnly);

                    if (pixeles.pixelStride != 3)
                        return {};

                    for (int y = 0; y < pixeles.height; ++y)
                        if (! leerFila (d, errores.salto, pixeles.getLinePointer (y)))
                            return {};
                }

                return imagen;
            }

        private:
            struct Errores
            {
                jpeg_error_mgr mgr; // first: libjpeg's pointer to it is ours
                std::jmp_buf salto;
            };

            // A progressive file of thousands of tiny scans decodes for
            // minutes: more than this many is not a picture (libjpeg-turbo's
            // own tools stop at the same number).
            static constexpr int pasadasMaximas = 500;

            [[noreturn]] static void salir (j_common_ptr c)
            {
                std::longjmp (reinterpret_cast<Errores*> (c->err)->salto, 1);
            }

            static void vigilarPasadas (j_common_ptr c)
            {
                auto* dc = reinterpret_cast<j_decompress_ptr> (c);

                if (dc->input_scan_number > pasadasMaximas)
                    salir (c);
            }

            // At the end of the stream, an end marker, as libjpeg's own sources do.
            static boolean llenar (j_decompress_ptr dc)
            {
                auto* l = static_cast<LectorJPEG*> (dc->client_data);
                auto n = l->entrada.read (l->bloque, (int) sizeof (l->bloque));

                if (n <= 0)
                {
                    l->bloque[0] = 0xff;
                    l->bloque[1] = JPEG_EOI;
                    n = 2;
                }

                l->fuente.next_input_byte = l->bloque;
                l->fuente.bytes_in_buffer = (size_t) n;
                return TRUE;
            }

            static void saltar (j_decompress_ptr dc, long n)
            {
                auto* l = static_cast<LectorJPEG*> (dc->client_data);

                if (n <= 0)
                    return;

                if ((size_t) n <= l->fuente.bytes_in_buffer)
                {
                    l->fuente.next_input_byte += n;
                    l->fuente.bytes_in_buffer -= (size_t) n;
                    return;
                }

                l->entrada.skipNextBytes ((juce::int64) n - (juce::int64) l->fuente.bytes_in_buffer);
                l->fuente.bytes_in_buffer = 0;
            }

            static bool crear (jpeg_decompress_struct& dc, std::jmp_buf& salto)
            {
                if (setjmp (salto) != 0)
                    return false;

                jpeg_create_decompress (&dc);
                return true;
            }

            static bool leerCabecera (jpeg_decompress_struct& dc, std::jmp_buf& salto)
            {
                if (setjmp (salto) != 0)
                    return false;

                return jpeg_read_header (&dc, TRUE) == JPEG_HEADER_OK;
            }

            static bool empezar (jpeg_decompress_struct& dc, std::jmp_buf& salto)
            {
                if (setjmp (salto) != 0)
                    return false;

                return jpeg_start_decompress (&dc) == TRUE;
            }

            static bool leerFila (jpeg_decompress_struct& dc, std::jmp_buf& salto, JSAMPROW fila)
            {
                if (setjmp (salto) != 0)
                    return false;

                return jpeg_read_scanlines (&dc, &fila, 1) == 1;
            }

            juce::InputStream& entrada;
            jpeg_decompress_struct d {};
            Errores errores {};
            jpeg_source_mgr fuente {};
            jpeg_progress_mgr progreso {};
            JOCTET bloque[4096];
            bool creado = false;

            JUCE_DECLARE_NON_COPYABLE (LectorJPEG)
        };

        // A PNG through libpng's simplified reader, which handles libpng's
        // errors itself (JUCE 7's PNG reader, built on the system's libpng,
        // jumps back into a function that has returned when libpng reports
        // one: a damaged file crashed the program). Rows go straight into the
        // picture, with no second copy of it.
        juce::Image decodificarPNG (const juce::MemoryBlock& datos)
        {
            png_image png {};
            png.version = PNG_IMAGE_VERSION;

            if (png_image_begin_read_from_memory (&png, datos.getData(), datos.getSize()) == 0)
                return {};

            const bool alfa = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
            png.format = alfa ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
            juce::Image imagen (alfa ? juce::Image::ARGB : juce::Image::RGB, (int) png.width, (int) png.height, false);

            {
                const juce::Image::BitmapData pixeles (imagen, juce::Image::BitmapData::writeOnly);

                // JUCE's pixels are B, G, R (and A) in memory, as asked of libpng.
                if (pixeles.pixelStride != (alfa ? 4 : 3))
                {
                    png_image_free (&png);
                    return {};
                }

                if (png_image_finish_read (&png, nullptr, pixeles.data, (png_int_32) pixeles.lineStride, nullptr) == 0)
                    return {};

                // JUCE keeps alpha premultiplied (as juce::PixelARGB::premultiply does it).
                if (alfa)
                    for (int y = 0; y < pixeles.height; ++y)
                        for (auto *p = pixeles.getLinePointer (y), *fin = p + 4 * pixeles.width; p < fin; p += 4)
                            if (p[3] != 0xff)
                                for (int c = 0; c < 3; ++c)
                                    p[c] = (juce::uint8) ((p[c] * p[3] + 0x7f) >> 8);
            }

            return imagen;
        }

        std::optional<Medidas> medidasDe (juce::InputStream& entrada, Formato formato)
        {
            switch (formato)
            {
                case Formato::png: return medidasPNG (entrada);
                case Formato::jpeg: return LectorJPEG (entrada).cabecera();
                case Formato::ninguno: break;
            }

            return {};
        }

        bool dentroDelPresupuesto (const std::optional<Medidas>& m)
        {
            return m.has_value() && (juce::int64) m->ancho * m->alto <= pixelesMaximosImagen;
        }

        // The file, if it is no larger than a picture may be.
        std::unique_ptr<juce::InputStream> abrir (const juce::File& archivo)
        {
            auto flujo = std::make_unique<juce::FileInputStream> (archivo);

            if (! flujo->openedOk() || flujo->getTotalLength() > bytesMaximosImagen)
                return {};

            return std::make_unique<juce::BufferedInputStream> (flujo.release(), 8192, true);
        }
    }

    std::optional<Medidas> medidasImagen (juce::InputStream& entrada)
    {
        return medidasDe (entrada, formatoDe (entrada));
    }

    bool esImagen (const juce::File& archivo)
    {
        const auto entrada = abrir (archivo);
        return entrada != nullptr && dentroDelPresupuesto (medidasImagen (*entrada));
    }

    juce::Image decodificarImagen (const juce::File& archivo, int ancho, int alto)
    {
        const auto entrada = abrir (archivo);

        if (entrada == nullptr)
            return {};

        const auto formato = formatoDe (*entrada);

        // libjpeg reads the header once, and decodes from there.
        if (formato == Formato::jpeg)
        {
            LectorJPEG lector (*entrada);
            return dentroDelPresupuesto (lector.cabecera()) ? lector.decodificar (ancho, alto) : juce::Image();
        }

        juce::MemoryBlock datos;

        if (! dentroDelPresupuesto (medidasDe (*entrada, formato)) || ! entrada->setPosition (0)
            || entrada->readIntoMemoryBlock (datos) == 0)
            return {};

        return decodificarPNG (datos);
    }
}
