/*
 * Checks how raw bytes become text, and what the rest of the program then builds on that text. The
 * first test fixes the result of red::decodificar for each kind of input, the second carries
 * malformed bytes on into a picture's file name, and the third compares red::leerArchivo with
 * decoding the same bytes directly. Validity is tested separately from equality, because later
 * code walks the text as UTF-8.
 */
#include "red/Texto.h"
#include "gestor/Imagenes.h"
#include "Ayudas.h"
#include <gtest/gtest.h>

namespace
{
    juce::String decodificar (const std::string& bytes)
    {
        return red::decodificar (bytes.data(), bytes.size());
    }

    bool valido (const juce::String& s)
    {
        return juce::CharPointer_UTF8::isValidString (s.toRawUTF8(), (int) s.getNumBytesAsUTF8());
    }
}

TEST (Texto, CadaSecuenciaDeBytesDaTextoValido)
{
    struct Caso { const char* nombre; std::string bytes; juce::String esperado; };

    // Input that isn't valid UTF-8 is read whole as Windows-1252, so the overlong pair c0 af
    // becomes two characters and not a slash. Marks are dropped, a lone surrogate becomes U+FFFD
    // and an odd last byte is left out. The pair d83c dfb9 gives 0x10000 + 0x3c * 0x400 + 0x3b9 =
    // U+1F3B9. Strings holding a NUL are given their length, or they would end at it.
    const Caso casos[] =
    {
        { "plain UTF-8",          "Eco \xc2\xb7 1.2 \xe2\x80\xa6 \xf0\x9f\x8e\xb9", utf8 ("Eco \xc2\xb7 1.2 \xe2\x80\xa6 \xf0\x9f\x8e\xb9") },
        { "UTF-8 mark",           "\xef\xbb\xbf" "a\xc3\xad",               utf8 ("a\xc3\xad") },
        { "only a mark",          "\xef\xbb\xbf",                          {} },
        { "Windows-1252",         "1.\xed \x80",                           utf8 ("1.\xc3\xad \xe2\x82\xac") },
        { "overlong slash",       std::string ("a\xc0\xaf" "b"),          utf8 ("a\xc3\x80\xc2\xaf" "b") },
        { "encoded surrogate",    "\xed\xa0\x80",                          utf8 ("\xc3\xad\xc2\xa0\xe2\x82\xac") },
        { "past U+10FFFF",        "\xf4\x90\x80\x80",                      utf8 ("\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac") },
        { "cut-off sequence",     "ab\xe2\x80",                            utf8 ("ab\xc3\xa2\xe2\x82\xac") },
        { "ends at NUL",          std::string ("ab\0cd", 5),               "ab" },
        { "UTF-16 LE",            std::string ("\xff\xfe" "a\0\xed\0", 6), utf8 ("a\xc3\xad") },
        { "UTF-16 BE, pair",      std::string ("\xfe\xff\xd8\x3c\xdf\xb9", 6), utf8 ("\xf0\x9f\x8e\xb9") },
        { "UTF-16 lone surrogate", std::string ("\xff\xfe\x00\xd8" "a\0", 6), utf8 ("\xef\xbf\xbd" "a") },
        { "UTF-16 odd byte",      std::string ("\xff\xfe" "a\0b", 5),      "a" },
    };

    for (const auto& c : casos)
    {
        const auto s = decodificar (c.bytes);
        EXPECT_EQ (s, c.esperado) << c.nombre;
        EXPECT_TRUE (valido (s)) << c.nombre;
    }
}

// Malformed UTF-8 (overlong and out-of-range sequences) that once led a
// picture address past the end of its text.
TEST (Texto, UnaDireccionMalFormadaNoSaleDelTexto)
{
    const unsigned char bytes[] =
    {
        0x3a,0x2f,0xc1,0x99,0x66,0x65,0x3a,0x2f,0x2f,0xc1,0x99,0x66,0x69,0x63,0x65,0x3a,0x2f,0x2f,0x2f,0x6f,0x2f,
        0xc1,0x99,0x2a,0xf0,0x97,0xb5,0x97,0x45,0x69,0x2f,0x4a,0x2f,0xc1,0x99,0xf0,0x97,0xb5,0x97,0x45,0x2f,0x6f,
        0x2f,0xc1,0x99,0x66,0x2f,0x6f,0x6f,0xc1,0x99,0x66,0x69,0x63,0x69,0x63,0x65,0x3a,0x2f,0x2f,0x2f,0x4a,0x2f,
        0xc1,0x99,0xf0,0x97,0xb5,0x97,0x45,0x2f,0x6f,0x2f,0xc1,0x99,0x66,0x2f,0x6f,0x2f,0xc1,0x99,0x66,0x69,0x63,
        0x65,0x3a,0x2f,0x2f,0x2f,0x6f,0x2f,0xc1,0x99,0x2a,0xf0,0x97,0xb5,0x97,0x45,0x69,0x2f,0x6f,0x2f,0xc1,0x99,
        0xf0,0x97,0xb5,0x97,0x45,0x00,0x22,0x69,0x00,0x01,0x00,0x00,0x00,0x00,0x3b,0x84,0xff,0xff,0xff,0xff,0xf0
    };

    // The array holds NUL bytes, so its size is passed and the decoder itself has to stop at the
    // first one.
    const auto texto = red::decodificar (bytes, sizeof (bytes));
    ASSERT_TRUE (valido (texto));
    EXPECT_TRUE (texto.startsWith (":/")) << texto;

    const auto archivo = gestor::archivoImagen (texto);
    ASSERT_NE (archivo, juce::File());
    // The text is full of slashes, yet the file must lie directly in the pictures folder, so none
    // of them may turn into a subfolder.
    EXPECT_EQ (archivo.getParentDirectory(), gestor::carpetaImagenes());
    EXPECT_TRUE (valido (archivo.getFileName()));
}

// A file is read in a first small piece and then, when longer, into one block:
// every length around those steps reads back whole.
TEST (Texto, UnArchivoSeLeeEnteroSeaCualSeaSuLongitud)
{
    prueba::CarpetaTemporal t;
    const std::string motivo = "a\xc3\xad\xe2\x82\xac\xf0\x9f\x8e\xb9 ";

    for (size_t longitud : { 0u, 1u, 4095u, 4096u, 4097u, 8191u, 8192u, 8193u, 100003u })
    {
        std::string bytes;
        while (bytes.size() < longitud)
            bytes += motivo;
        // The pattern is 11 bytes long, so the cut often falls inside a character: 4096 is 372 *
        // 11 + 4, which ends on the first byte of the euro sign. The expected value comes from
        // decoding the same cut bytes, so that doesn't matter.
        bytes.resize (longitud);

        const auto archivo = t / ("f" + juce::String ((int) longitud));
        ASSERT_TRUE (archivo.replaceWithData (bytes.data(), bytes.size()));
        EXPECT_EQ (red::leerArchivo (archivo), decodificar (bytes)) << longitud;
    }

    // A missing file and a folder read as empty.
    EXPECT_TRUE (red::leerArchivo (t / "falta").isEmpty());
    EXPECT_TRUE (red::leerArchivo (t.raiz).isEmpty());
}
