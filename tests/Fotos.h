#pragma once

#include <juce_graphics/juce_graphics.h>

// Picture files for the tests, among them small files of huge pictures.
namespace prueba
{
    namespace detalle
    {
        inline juce::uint32 crc32 (const juce::uint8* datos, size_t n, juce::uint32 crc = 0)
        {
            crc = ~crc;

            for (size_t i = 0; i < n; ++i)
            {
                crc ^= datos[i];

                for (int k = 0; k < 8; ++k)
                    crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
            }

            return ~crc;
        }

        inline void trozoPNG (juce::MemoryOutputStream& salida, const char* tipo, const juce::MemoryBlock& cuerpo)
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
    // pixel at its top left. No GIF is taken as a picture.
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

    // A 4 x 4 GIF of 36 bytes whose LZW codes make two table entries point at
    // each other: JUCE 7's GIF reader then pushes without end and writes past
    // its stack (a heap overflow).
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
