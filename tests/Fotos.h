#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>
#include <functional>
#include <gif_lib.h>
#include <png.h>
#include <vector>

// Picture files for the tests, among them small files of huge pictures.
namespace prueba
{
    namespace detalle
    {
        // PNG's CRC-32, a byte at a time from a table; n bytes after crc.
        inline juce::uint32 crc32 (const juce::uint8* datos, size_t n, juce::uint32 crc = 0)
        {
            static const auto tabla = []
            {
                std::array<juce::uint32, 256> t {};

                for (juce::uint32 i = 0; i < 256; ++i)
                {
                    auto c = i;

                    for (int k = 0; k < 8; ++k)
                        c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));

                    t[i] = c;
                }

                return t;
            }();

            crc = ~crc;

            for (size_t i = 0; i < n; ++i)
                crc = tabla[(crc ^ datos[i]) & 0xff] ^ (crc >> 8);

            return ~crc;
        }

        // A zlib stream of 1 + 258 * 4 * cuartos zero bytes in 20 + cuartos
        // bytes, handed to escribir a piece at a time (the zeros in pieces of
        // 1 MiB): one dynamic-Huffman block whose codes are one bit for length
        // 258 and one for distance 1, two for literal 0 and for the end, so
        // that after one literal 0 each zero byte of the stream is four
        // copies of 258 zeros, the most deflate can say in a byte.
        inline void zlibDeCeros (juce::int64 cuartos, const std::function<void (const void*, size_t)>& escribir)
        {
            const juce::uint8 cabecera[] = { 0x78, 0x01,   // zlib, 32 KiB window
                                             0xed, 0xc0, 0x81, 0x00, 0x00, 0x00, 0x00, 0x80, 0xa0, 0xfd, 0xa9, 0x17, 0xa9 };
            escribir (cabecera, sizeof (cabecera));
            static const std::vector<juce::uint8> ceros (1 << 20, 0);

            for (auto resto = cuartos; resto > 0; resto -= (juce::int64) ceros.size())
                escribir (ceros.data(), (size_t) juce::jmin (resto, (juce::int64) ceros.size()));

            // The end code, then the Adler-32 of that many zeros.
            const auto n = (juce::uint64) (1 + 258 * 4 * cuartos);
            const auto b = (juce::uint32) (n % 65521);
            const juce::uint8 fin[] = { 0x06, (juce::uint8) (b >> 8), (juce::uint8) b, 0, 1 };
            escribir (fin, sizeof (fin));
        }

        // A chunk whose body comes from cuerpo a piece at a time, written as it comes.
        inline void trozoPNG (juce::OutputStream& salida, const char* tipo, juce::int64 longitud,
                              const std::function<void (const std::function<void (const void*, size_t)>&)>& cuerpo)
        {
            salida.writeIntBigEndian ((int) longitud);
            salida.write (tipo, 4);
            auto crc = crc32 (reinterpret_cast<const juce::uint8*> (tipo), 4);
            cuerpo ([&] (const void* datos, size_t n)
            {
                salida.write (datos, n);
                crc = crc32 (static_cast<const juce::uint8*> (datos), n, crc);
            });
            salida.writeIntBigEndian ((int) crc);
        }

        inline void trozoPNG (juce::OutputStream& salida, const char* tipo, const juce::MemoryBlock& cuerpo)
        {
            juce::MemoryBlock trozo (tipo, 4);
            trozo.append (cuerpo.getData(), cuerpo.getSize());
            salida.writeIntBigEndian ((int) cuerpo.getSize());
            salida.write (trozo.getData(), trozo.getSize());
            salida.writeIntBigEndian ((int) crc32 (static_cast<const juce::uint8*> (trozo.getData()), trozo.getSize()));
        }
    }

    // A whole, valid PNG of ancho x alto black one-bit pixels: 30000 x 30000
    // is a file of about 110 KB, and 6 GB once decoded to 32 bits.
    inline juce::MemoryBlock pngNegro (int ancho, int alto)
    {
        juce::MemoryOutputStream salida;
        salida.write ("\x89PNG\r\n\x1a\n", 8);

        juce::MemoryOutputStream ihdr;
        ihdr.writeIntBigEndian (ancho);
        ihdr.writeIntBigEndian (alto);
        const juce::uint8 resto[] = { 1, 0, 0, 0, 0 };   // 1 bit, grey, deflate, no filter, no interlace
        ihdr.write (resto, sizeof (resto));
        detalle::trozoPNG (salida, "IHDR", ihdr.getMemoryBlock());

        juce::MemoryOutputStream idat;
        {
            juce::GZIPCompressorOutputStream zlib (idat, 9);
            const juce::MemoryBlock fila ((size_t) (1 + (ancho + 7) / 8), true);   // filter 0, then the pixels

            for (int y = 0; y < alto; ++y)
                zlib.write (fila.getData(), fila.getSize());
        }
        detalle::trozoPNG (salida, "IDAT", idat.getMemoryBlock());
        detalle::trozoPNG (salida, "IEND", {});
        return salida.getMemoryBlock();
    }

    // A valid 16 x 16 grey PNG written into archivo as it is made: before
    // its pixels, textos compressed text chunks of 8 MB each once inflated;
    // behind them in its one data chunk, ceros bytes more of zeros (15.8 GiB
    // comes to just under the 16 MiB a picture file may have).
    inline juce::File pngPesado (const juce::File& archivo, int textos, juce::int64 ceros)
    {
        archivo.getParentDirectory().createDirectory();
        archivo.deleteFile();
        juce::FileOutputStream salida (archivo);
        salida.write ("\x89PNG\r\n\x1a\n", 8);

        juce::MemoryOutputStream ihdr;
        ihdr.writeIntBigEndian (16);
        ihdr.writeIntBigEndian (16);
        const juce::uint8 resto[] = { 8, 0, 0, 0, 0 };   // 8 bits, grey, deflate, no filter, no interlace
        ihdr.write (resto, sizeof (resto));
        detalle::trozoPNG (salida, "IHDR", ihdr.getMemoryBlock());

        const auto cuartosTexto = (juce::int64) 8000000 / 1032;
        for (int i = 0; i < textos; ++i)
            detalle::trozoPNG (salida, "zTXt", 9 + 20 + cuartosTexto, [&] (const auto& escribir)
            {
                escribir ("Comment\0\0", 9);
                detalle::zlibDeCeros (cuartosTexto, escribir);
            });

        // The rows are the first 272 of those zeros.
        const auto cuartos = juce::jmax ((juce::int64) 1, ceros / 1032);
        detalle::trozoPNG (salida, "IDAT", 20 + cuartos, [&] (const auto& escribir) { detalle::zlibDeCeros (cuartos, escribir); });
        detalle::trozoPNG (salida, "IEND", {});
        return archivo;
    }

    // A PNG written by libpng itself, in the forms JUCE does not write:
    // interlaced, paletted with see-through entries, 16 bits. pixel gives
    // each pixel's samples (grey; palette index; R, G, B; R, G, B, A) at
    // the depth asked; paleta and transparencia go to PLTE and tRNS.
    inline juce::MemoryBlock pngDe (int ancho, int alto, int tipoColor, int bits, bool entrelazado,
                                    const std::function<std::vector<int> (int x, int y)>& pixel,
                                    const std::vector<juce::Colour>& paleta = {}, const std::vector<juce::uint8>& transparencia = {})
    {
        juce::MemoryOutputStream salida;
        auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        auto* info = png_create_info_struct (png);
        png_set_write_fn (png, &salida, [] (png_structp p, png_bytep d, size_t n)
        {
            static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (p))->write (d, n);
        }, nullptr);
        png_set_IHDR (png, info, (png_uint_32) ancho, (png_uint_32) alto, bits, tipoColor,
                      entrelazado ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

        std::vector<png_color> colores;
        for (const auto& c : paleta)
            colores.push_back ({ c.getRed(), c.getGreen(), c.getBlue() });
        if (! colores.empty())
            png_set_PLTE (png, info, colores.data(), (int) colores.size());
        if (! transparencia.empty())
            png_set_tRNS (png, info, transparencia.data(), (int) transparencia.size(), nullptr);

        png_write_info (png, info);

        // Samples packed as the depth says: below 8 bits, most significant first.
        const int muestras = (int) pixel (0, 0).size();
        std::vector<std::vector<png_byte>> filas ((size_t) alto, std::vector<png_byte> ((size_t) (ancho * muestras * bits + 7) / 8 + 1, 0));
        std::vector<png_bytep> punteros;

        for (int y = 0; y < alto; ++y)
        {
            auto& fila = filas[(size_t) y];

            for (int x = 0; x < ancho; ++x)
            {
                const auto v = pixel (x, y);

                for (int m = 0; m < muestras; ++m)
                {
                    const auto bit = (size_t) ((x * muestras + m) * bits);

                    if (bits == 16)
                    {
                        fila[bit / 8] = (png_byte) (v[(size_t) m] >> 8);
                        fila[bit / 8 + 1] = (png_byte) v[(size_t) m];
                    }
                    else
                        fila[bit / 8] = (png_byte) (fila[bit / 8] | (v[(size_t) m] << (8 - bits - (int) (bit % 8))));
                }
            }

            punteros.push_back (fila.data());
        }

        png_write_image (png, punteros.data());
        png_write_end (png, nullptr);
        png_destroy_write_struct (&png, &info);
        return salida.getMemoryBlock();
    }

    // A JPEG of a real ancho x alto picture of one colour; with anunciado
    // given, its frame header then says that size instead.
    inline juce::MemoryBlock jpeg (int ancho, int alto, juce::Colour color, juce::Point<int> anunciado = {})
    {
        juce::Image imagen (juce::Image::RGB, ancho, alto, false);
        imagen.clear (imagen.getBounds(), color);
        juce::MemoryOutputStream salida;
        juce::JPEGImageFormat formato;
        formato.setQuality (0.95f);
        formato.writeImageToStream (imagen, salida);
        auto datos = salida.getMemoryBlock();

        if (anunciado != juce::Point<int>())
        {
            auto* b = static_cast<juce::uint8*> (datos.getData());

            for (size_t i = 2; i + 9 < datos.getSize(); ++i)
            {
                if (b[i] == 0xff && b[i + 1] == 0xc0)
                {
                    b[i + 5] = (juce::uint8) (anunciado.y >> 8);
                    b[i + 6] = (juce::uint8) anunciado.y;
                    b[i + 7] = (juce::uint8) (anunciado.x >> 8);
                    b[i + 8] = (juce::uint8) anunciado.x;
                    break;
                }
            }
        }

        return datos;
    }

    // A GIF whose logical screen is pantalla and whose one image, behind a
    // graphic-control and a comment extension, is ancho x alto: one white
    // pixel at its top left (whose data holds that one pixel only).
    inline juce::MemoryBlock gif (juce::Point<int> pantalla, int ancho, int alto)
    {
        juce::MemoryOutputStream s;
        const auto corto = [&s] (int v) { s.writeByte ((char) (v & 0xff)); s.writeByte ((char) ((v >> 8) & 0xff)); };

        s.write ("GIF89a", 6);
        corto (pantalla.x);
        corto (pantalla.y);
        const juce::uint8 cabecera[] = { 0x80, 0, 0,  0, 0, 0,  0xff, 0xff, 0xff,       // two colours
                                         0x21, 0xf9, 4, 0, 0, 0, 0, 0,                  // graphic control
                                         0x21, 0xfe, 3, 'a', 'b', 'c', 0,               // comment
                                         0x2c, 0, 0, 0, 0 };                            // image at 0, 0
        s.write (cabecera, sizeof (cabecera));
        corto (ancho);
        corto (alto);
        const juce::uint8 imagen[] = { 0, 2, 2, 0x4c, 0x01, 0, 0x3b };   // clear, 1, end; trailer
        s.write (imagen, sizeof (imagen));
        return s.getMemoryBlock();
    }

    // One image of a GIF written by giflib's encoder: its place on the
    // screen, the palette index of each of its pixels, and which index (if
    // any) is see-through.
    struct CuadroGIF
    {
        juce::Rectangle<int> zona;
        std::function<int (int x, int y)> indice;
        bool entrelazado = false;
        int transparente = NO_TRANSPARENT_COLOR;
    };

    // A GIF89a of a logical screen with a global palette and one image per
    // cuadro (more than one: an animation). Interlaced rows are written in
    // the order of the four passes.
    inline juce::MemoryBlock gifDe (juce::Point<int> pantalla, const std::vector<juce::Colour>& paleta,
                                    const std::vector<CuadroGIF>& cuadros)
    {
        juce::MemoryOutputStream salida;
        const auto escribir = [] (GifFileType* g, const GifByteType* datos, int n)
        {
            return static_cast<juce::MemoryOutputStream*> (g->UserData)->write (datos, (size_t) n) ? n : 0;
        };

        int error = 0;
        auto* gif = EGifOpen (&salida, escribir, &error);
        jassert (gif != nullptr);
        EGifSetGifVersion (gif, true);

        std::vector<GifColorType> colores (256);
        for (size_t i = 0; i < paleta.size(); ++i)
            colores[i] = { paleta[i].getRed(), paleta[i].getGreen(), paleta[i].getBlue() };

        auto* mapa = GifMakeMapObject (256, colores.data());
        EGifPutScreenDesc (gif, pantalla.x, pantalla.y, 8, 0, mapa);

        for (const auto& c : cuadros)
        {
            GraphicsControlBlock gcb {};
            gcb.DelayTime = 10;
            gcb.TransparentColor = c.transparente;
            GifByteType extension[4];
            const auto n = EGifGCBToExtension (&gcb, extension);
            EGifPutExtension (gif, GRAPHICS_EXT_FUNC_CODE, (int) n, extension);
            EGifPutImageDesc (gif, c.zona.getX(), c.zona.getY(), c.zona.getWidth(), c.zona.getHeight(), c.entrelazado, nullptr);

            const std::pair<int, int> pasadas[] = { { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } };
            std::vector<int> filas;

            if (c.entrelazado)
                for (const auto& [inicio, paso] : pasadas)
                    for (int y = inicio; y < c.zona.getHeight(); y += paso)
                        filas.push_back (y);
            else
                for (int y = 0; y < c.zona.getHeight(); ++y)
                    filas.push_back (y);

            std::vector<GifPixelType> fila ((size_t) c.zona.getWidth());

            for (const auto y : filas)
            {
                for (int x = 0; x < c.zona.getWidth(); ++x)
                    fila[(size_t) x] = (GifPixelType) c.indice (x, y);

                EGifPutLine (gif, fila.data(), c.zona.getWidth());
            }
        }

        EGifCloseFile (gif, &error);
        GifFreeMapObject (mapa);
        return salida.getMemoryBlock();
    }

    // A 4 x 4 GIF of 36 bytes whose LZW codes make two table entries point at
    // each other: JUCE 7's GIF reader then pushes without end and writes past
    // its stack (a heap overflow); giflib refuses it.
    inline juce::MemoryBlock gifCiclico()
    {
        const juce::uint8 bytes[] = { 'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff,
                                      0x2c, 0, 0, 0, 0, 4, 0, 4, 0, 0, 2, 3, 0xbc, 0x61, 0x05, 0, 0x3b };
        return { bytes, sizeof (bytes) };
    }

    inline juce::File guardar (const juce::File& archivo, const juce::MemoryBlock& datos)
    {
        archivo.getParentDirectory().createDirectory();
        archivo.replaceWithData (datos.getData(), datos.getSize());
        return archivo;
    }
}
