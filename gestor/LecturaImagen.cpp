#include "gestor/LecturaImagen.h"
#include "plataforma/TiempoCPU.h"
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gif_lib.h>
#include <png.h>

extern "C"
{
#include <jpeglib.h>
#include <jerror.h>
}

namespace gestor
{
    namespace
    {
        enum class Formato
        {
            ninguno,
            png,
            jpeg,
            gif
        };

        juce::uint32 grande32 (const juce::uint8* p) { return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3]; }

        // Asked between rows, scans and chunks: false once the caller's
        // keep-going check says stop (then never asked again) or the thread
        // has spent its CPU time on this picture. The clock is read every
        // few calls: under wine it is a call to the server.
        class Vigia
        {
        public:
            explicit Vigia (const LimitesDecodificacion& l) : limites (l), inicio (plataforma::microsegundosCPUHilo()) {}

            bool sigue()
            {
                if (parado)
                    return false;

                if (limites.seguir && ! limites.seguir())
                {
                    cancelada = parado = true;
                    return false;
                }

                if (limites.milisegundosCPU > 0 && ++llamadas % 8 == 0
                    && plataforma::microsegundosCPUHilo() - inicio > (juce::int64) limites.milisegundosCPU * 1000)
                    parado = true;

                return ! parado;
            }

            bool cancelada = false;

        private:
            const LimitesDecodificacion& limites;
            const juce::int64 inicio;
            juce::uint32 llamadas = 0;
            bool parado = false;
        };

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

            if (n >= 6 && (std::memcmp (firma, "GIF87a", 6) == 0 || std::memcmp (firma, "GIF89a", 6) == 0))
                return Formato::gif;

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
            explicit LectorJPEG (juce::InputStream& e, Vigia* v = nullptr) : entrada (e), vigia (v)
            {
                d.err = jpeg_std_error (&errores.mgr);
                errores.mgr.error_exit = salir;
                errores.mgr.emit_message = avisar;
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

                    // A progressive picture keeps every coefficient of its
                    // full size while it decodes: past this, libjpeg refuses
                    // it (it has no backing store) instead of allocating.
                    d.mem->max_memory_to_use = memoriaMaximaJPEG;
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

                // The budget holds for the size it is decoded at.
                if (! calcularSalida (d, errores.salto))
                    return {};

                if ((juce::int64) d.output_width * d.output_height > pixelesMaximosImagen)
                {
                    demasiadoGrande = true;
                    return {};
                }

                if (! empezar (d, errores.salto) || d.output_components != 3)
                    return {};

                juce::Image imagen (juce::Image::RGB, (int) d.output_width, (int) d.output_height, false);

                {
                    const juce::Image::BitmapData pixeles (imagen, juce::Image::BitmapData::writeOnly);

                    if (pixeles.pixelStride != 3)
                        return {};

                    for (int y = 0; y < pixeles.height; ++y)
                        if ((vigia != nullptr && ! vigia->sigue()) || ! leerFila (d, errores.salto, pixeles.getLinePointer (y)))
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

            // Data that ends inside the picture: libjpeg would fill the rest
            // with grey, from a small file that announces a large picture.
            static void avisar (j_common_ptr c, int nivel)
            {
                if (nivel < 0 && c->err->msg_code == JWRN_HIT_MARKER)
                    salir (c);
            }

            static constexpr long memoriaMaximaJPEG = 192L * 1024 * 1024;

            // Called by libjpeg as it goes, also while a progressive
            // picture's scans are read in at the start of decoding.
            static void vigilarPasadas (j_common_ptr c)
            {
                auto* dc = reinterpret_cast<j_decompress_ptr> (c);
                auto* vigia = static_cast<LectorJPEG*> (dc->client_data)->vigia;

                if (dc->input_scan_number > pasadasMaximas || (vigia != nullptr && ! vigia->sigue()))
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

            static bool calcularSalida (jpeg_decompress_struct& dc, std::jmp_buf& salto)
            {
                if (setjmp (salto) != 0)
                    return false;

                jpeg_calc_output_dimensions (&dc);
                return true;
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

        public:
            // The picture, at the size it was asked for, is past the pixel budget.
            bool demasiadoGrande = false;

        private:
            juce::InputStream& entrada;
            Vigia* vigia;
            jpeg_decompress_struct d {};
            Errores errores {};
            jpeg_source_mgr fuente {};
            jpeg_progress_mgr progreso {};
            JOCTET bloque[4096];
            bool creado = false;

            JUCE_DECLARE_NON_COPYABLE (LectorJPEG)
        };

        // A GIF through giflib, reading from the stream. Only the first
        // picture is drawn, onto the logical screen. giflib's whole-file
        // reader allocates width x height before it finds out whether the
        // data is there, so the records are walked here and both sizes are
        // held to the budget before anything of that size is allocated.
        class LectorGIF
        {
        public:
            explicit LectorGIF (juce::InputStream& e, Vigia* v = nullptr) : entrada (e), vigia (v)
            {
                int error = 0;
                gif = DGifOpen (this, leer, &error);
            }

            ~LectorGIF()
            {
                if (gif != nullptr)
                    DGifCloseFile (gif, nullptr);
            }

            // The logical screen, once the first image's descriptor is read
            // and both are within the pixel budget: what comes before the
            // first image is walked, nothing is decoded.
            std::optional<Medidas> cabecera()
            {
                if (gif == nullptr || gif->SWidth <= 0 || gif->SHeight <= 0
                    || (juce::int64) gif->SWidth * gif->SHeight > pixelesMaximosImagen)
                    return {};

                for (;;)
                {
                    GifRecordType tipo = UNDEFINED_RECORD_TYPE;

                    if (DGifGetRecordType (gif, &tipo) == GIF_ERROR)
                        return {};

                    if (tipo == IMAGE_DESC_RECORD_TYPE)
                        break;

                    if (tipo != EXTENSION_RECORD_TYPE)
                        return {};

                    int codigo = 0;
                    GifByteType* bloque = nullptr;

                    if (DGifGetExtension (gif, &codigo, &bloque) == GIF_ERROR)
                        return {};

                    // The graphic control before the image says which colour is see-through.
                    if (codigo == GRAPHICS_EXT_FUNC_CODE && bloque != nullptr)
                    {
                        GraphicsControlBlock gcb {};

                        if (DGifExtensionToGCB (bloque[0], bloque + 1, &gcb) == GIF_OK)
                            transparente = gcb.TransparentColor;
                    }

                    while (bloque != nullptr)
                        if (DGifGetExtensionNext (gif, &bloque) == GIF_ERROR)
                            return {};
                }

                if (DGifGetImageDesc (gif) == GIF_ERROR)
                    return {};

                const auto& d = gif->Image;

                if (d.Width <= 0 || d.Height <= 0 || (juce::int64) d.Width * d.Height > pixelesMaximosImagen)
                    return {};

                leida = true;
                return Medidas { gif->SWidth, gif->SHeight };
            }

            // After cabecera(): the first image on its screen; what the image
            // does not cover stays see-through.
            juce::Image decodificar()
            {
                if (! leida)
                    return {};

                const auto& d = gif->Image;
                const auto* mapa = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;

                if (mapa == nullptr || mapa->Colors == nullptr)
                    return {};

                juce::Image imagen (juce::Image::ARGB, gif->SWidth, gif->SHeight, true);
                std::vector<GifPixelType> fila ((size_t) d.Width);
                const juce::Image::BitmapData pixeles (imagen, juce::Image::BitmapData::writeOnly);

                if (pixeles.pixelStride != 4)
                    return {};

                // An interlaced image comes in four passes over its rows.
                const int inicios[] = { 0, 4, 2, 1 }, pasos[] = { 8, 8, 4, 2 };
                const int pasadas = d.Interlace ? 4 : 1;

                for (int pasada = 0; pasada < pasadas; ++pasada)
                {
                    const int inicio = d.Interlace ? inicios[pasada] : 0, paso = d.Interlace ? pasos[pasada] : 1;

                    for (int y = inicio; y < d.Height; y += paso)
                    {
                        if ((vigia != nullptr && ! vigia->sigue()) || DGifGetLine (gif, fila.data(), d.Width) == GIF_ERROR)
                            return {};

                        const int yPantalla = d.Top + y;

                        if (yPantalla < 0 || yPantalla >= gif->SHeight)
                            continue;

                        auto* destino = pixeles.getLinePointer (yPantalla);

                        for (int x = 0; x < d.Width; ++x)
                        {
                            const int xPantalla = d.Left + x;
                            const int indice = fila[(size_t) x];

                            if (xPantalla < 0 || xPantalla >= gif->SWidth || indice == transparente || indice >= mapa->ColorCount)
                                continue;

                            const auto& c = mapa->Colors[indice];
                            auto* p = destino + 4 * xPantalla;
                            p[0] = c.Blue;
                            p[1] = c.Green;
                            p[2] = c.Red;
                            p[3] = 0xff;
                        }
                    }
                }

                return imagen;
            }

        private:
            static int leer (GifFileType* g, GifByteType* destino, int n)
            {
                auto* l = static_cast<LectorGIF*> (g->UserData);
                return l->vigia != nullptr && ! l->vigia->sigue() ? 0 : l->entrada.read (destino, n);
            }

            juce::InputStream& entrada;
            Vigia* vigia;
            GifFileType* gif = nullptr;
            int transparente = NO_TRANSPARENT_COLOR;
            bool leida = false;

            JUCE_DECLARE_NON_COPYABLE (LectorGIF)
        };

        // A PNG through libpng, from the file in memory, with an error
        // handler that leaves through longjmp as libpng requires (JUCE 7's
        // PNG reader jumps back into a function that has returned when libpng
        // reports one: a damaged file crashed the program). Each call into
        // libpng is made from a small frame of its own that holds nothing with
        // a destructor, where its setjmp is. Rows go straight into the
        // picture, one at a time, with the watch asked between them and at
        // every read (libpng reads a chunk at a time, compressed data in
        // pieces of 8 KiB). Text, colour profiles and the other chunks that
        // change no pixel are skipped, not inflated.
        class LectorPNG
        {
        public:
            LectorPNG (const juce::MemoryBlock& d, Vigia& v) : datos (d), vigia (v)
            {
                png = png_create_read_struct (PNG_LIBPNG_VER_STRING, this, fallar, [] (png_structp, png_const_charp) {});

                if (png != nullptr)
                    info = png_create_info_struct (png);
            }

            ~LectorPNG()
            {
                if (png != nullptr)
                    png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
            }

            juce::Image decodificar()
            {
                if (info == nullptr || ! protegido ([this] { empezar(); }))
                    return {};

                const auto ancho = (int) png_get_image_width (png, info), alto = (int) png_get_image_height (png, info);
                const auto canales = (int) png_get_channels (png, info);

                if ((juce::int64) ancho * alto > pixelesMaximosImagen || (canales != 3 && canales != 4)
                    || png_get_rowbytes (png, info) != (size_t) ancho * (size_t) canales)
                    return {};

                const bool alfa = canales == 4;
                juce::Image imagen (alfa ? juce::Image::ARGB : juce::Image::RGB, ancho, alto, false);
                const juce::Image::BitmapData pixeles (imagen, juce::Image::BitmapData::writeOnly);

                // JUCE's pixels are B, G, R (and A) in memory, as asked of libpng.
                if (pixeles.pixelStride != canales)
                    return {};

                // An interlaced picture comes in seven passes over its rows.
                for (int pasada = 0; pasada < pasadas; ++pasada)
                    for (int y = 0; y < alto; ++y)
                    {
                        auto* fila = pixeles.getLinePointer (y);

                        if (! vigia.sigue() || ! protegido ([this, fila] { png_read_row (png, fila, nullptr); }))
                            return {};
                    }

                // JUCE keeps alpha premultiplied (as juce::PixelARGB::premultiply does it).
                if (alfa)
                    for (int y = 0; y < pixeles.height; ++y)
                        for (auto *p = pixeles.getLinePointer (y), *fin = p + 4 * pixeles.width; p < fin; p += 4)
                            if (p[3] != 0xff)
                                for (int c = 0; c < 3; ++c)
                                    p[c] = (juce::uint8) ((p[c] * p[3] + 0x7f) >> 8);

                return imagen;
            }

        private:
            // More chunks than this is not a picture: some writers cut the
            // data into chunks of a few KiB, none into tens of thousands.
            static constexpr int trozosMaximos = 20000;

            template <typename Paso>
            bool protegido (Paso&& paso)
            {
                if (setjmp (salto) != 0)
                    return false;

                paso();
                return true;
            }

            // Reads the header and asks for 8-bit B, G, R (and A) rows.
            void empezar()
            {
                static const png_byte sinPixeles[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                                     "sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";
                png_set_read_fn (png, this, leer);
                png_set_keep_unknown_chunks (png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
                png_set_keep_unknown_chunks (png, PNG_HANDLE_CHUNK_NEVER, sinPixeles, (int) (sizeof (sinPixeles) / 5));
                png_read_info (png, info);
                png_set_expand (png);
                png_set_strip_16 (png);
                png_set_gray_to_rgb (png);
                png_set_bgr (png);
                pasadas = png_set_interlace_handling (png);
                png_read_update_info (png, info);
            }

            [[noreturn]] static void fallar (png_structp p, png_const_charp)
            {
                std::longjmp (static_cast<LectorPNG*> (png_get_error_ptr (p))->salto, 1);
            }

            static void leer (png_structp p, png_bytep destino, size_t n)
            {
                auto& l = *static_cast<LectorPNG*> (png_get_io_ptr (p));
                const auto* bytes = static_cast<const juce::uint8*> (l.datos.getData());
                const auto tamano = l.datos.getSize();

                if (! l.vigia.sigue() || n > tamano - l.posicion)
                    png_error (p, "read");

                // Counts the chunks that this read reaches into.
                while (l.siguienteTrozo < l.posicion + n && l.siguienteTrozo + 8 <= tamano)
                {
                    l.siguienteTrozo += 12 + (size_t) grande32 (bytes + l.siguienteTrozo);

                    if (++l.trozos > trozosMaximos)
                        png_error (p, "chunks");
                }

                std::memcpy (destino, bytes + l.posicion, n);
                l.posicion += n;
            }

            const juce::MemoryBlock& datos;
            Vigia& vigia;
            png_structp png = nullptr;
            png_infop info = nullptr;
            std::jmp_buf salto {};
            size_t posicion = 0, siguienteTrozo = 8;
            int trozos = 0, pasadas = 1;

            JUCE_DECLARE_NON_COPYABLE (LectorPNG)
        };

        std::optional<Medidas> medidasDe (juce::InputStream& entrada, Formato formato)
        {
            switch (formato)
            {
                case Formato::png: return medidasPNG (entrada);
                case Formato::jpeg: return LectorJPEG (entrada).cabecera();
                case Formato::gif: return LectorGIF (entrada).cabecera();
                case Formato::ninguno: break;
            }

            return {};
        }

        // The pixels of the smallest picture the decoder can make: libjpeg
        // decodes a JPEG at an eighth of its size when asked to, and is held
        // to the budget again at the size it is asked for.
        bool dentroDelPresupuesto (const std::optional<Medidas>& m, Formato formato)
        {
            if (! m.has_value())
                return false;

            const juce::int64 divisor = formato == Formato::jpeg ? 8 : 1;
            return ((m->ancho + divisor - 1) / divisor) * ((m->alto + divisor - 1) / divisor) <= pixelesMaximosImagen;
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
        if (entrada == nullptr)
            return false;

        const auto formato = formatoDe (*entrada);
        return dentroDelPresupuesto (medidasDe (*entrada, formato), formato);
    }

    ImagenDecodificada decodificar (const juce::File& archivo, int ancho, int alto, const LimitesDecodificacion& limites)
    {
        const auto entrada = abrir (archivo);

        if (entrada == nullptr)
            return {};

        const auto formato = formatoDe (*entrada);
        Vigia vigia (limites);
        juce::Image imagen;

        // Judged by the header first: what it refuses is refused cheaply again.
        const auto resultado = [&] (bool fueraDePresupuesto = false) {
            if (imagen.isValid())
                return ImagenDecodificada { imagen, Decodificacion::bien };

            if (fueraDePresupuesto && ! vigia.cancelada)
                return ImagenDecodificada {};

            return ImagenDecodificada { {}, vigia.cancelada ? Decodificacion::cancelada : Decodificacion::rechazada };
        };

        // libjpeg and giflib read the header once, and decode from there.
        if (formato == Formato::jpeg)
        {
            LectorJPEG lector (*entrada, &vigia);

            if (! dentroDelPresupuesto (lector.cabecera(), formato))
                return resultado (true);

            imagen = lector.decodificar (ancho, alto);
            return resultado (lector.demasiadoGrande);
        }

        if (formato == Formato::gif)
        {
            LectorGIF lector (*entrada, &vigia);

            if (! dentroDelPresupuesto (lector.cabecera(), formato))
                return resultado (true);

            imagen = lector.decodificar();
            return resultado();
        }

        juce::MemoryBlock datos;

        if (! dentroDelPresupuesto (medidasDe (*entrada, formato), formato) || ! entrada->setPosition (0)
            || entrada->readIntoMemoryBlock (datos) == 0)
            return {};

        imagen = LectorPNG (datos, vigia).decodificar();
        return resultado();
    }

    juce::Image decodificarImagen (const juce::File& archivo, int ancho, int alto)
    {
        return decodificar (archivo, ancho, alto, {}).imagen;
    }
}
