/*
 * Feeds JSON text to the two stages of catalogue reading. analizarCatalogo turns text into a var
 * and yields something other than an object for input it refuses, including nesting that is too
 * deep; leerCatalogo then picks out the manager's data and the plugins for one named system. The
 * first two tests exercise the second stage alone, through a helper that parses with JUCE
 * directly, and the later ones start from analizarCatalogo, some of them going on to leerCatalogo.
 */
#include "gestor/Catalogo.h"
#include "gestor/Comprobacion.h"
#include <gtest/gtest.h>

using namespace gestor;

namespace
{
    // Goes round analizarCatalogo, so its refusals and depth limit play no part in the tests that
    // use this helper. The system is fixed to "Windows"; entries for other systems are there to be
    // ignored.
    Catalogo leer (const char* json)
    {
        auto v = juce::JSON::parse (juce::String (juce::CharPointer_UTF8 (json)));
        return leerCatalogo (v, "Windows");
    }
}

TEST (Catalogo, LeeTodosLosCampos)
{
    const auto c = leer (R"({
      "gestor": { "version": "1.2", "sistemas": { "Windows": { "archivo": "Gestor-1.2.zip" }, "Mac": { "archivo": "m.zip" } } },
      "plugins": [
        { "id": "reverb", "nombre": "Reverb", "descripcion": { "es": "Sala", "en": "Room" },
          "color": "#aabbcc", "imagen": "https://x/r.png", "gratis": true,
          "sistemas": { "Windows": { "version": "1.4.2", "archivo": "Reverb.zip", "bundle": "Reverb", "bytes": 123456789012 } },
          "novedades": [ { "version": "1.4", "es": "uno", "en": "one" }, { "version": "1.4", "es": "uno" } ] }
      ] })");

    EXPECT_EQ (c.versionGestor, "1.2");
    // The Mac entry beside it names m.zip, so this also shows that the file is chosen by system.
    EXPECT_EQ (c.archivoGestor, "Gestor-1.2.zip");
    ASSERT_EQ (c.plugins.size(), 1);

    const auto& p = c.plugins.getReference (0);
    EXPECT_EQ (p.id, "reverb");
    EXPECT_EQ (p.nombre, "Reverb");
    EXPECT_EQ (p.descripcionEs, "Sala");
    EXPECT_EQ (p.descripcionEn, "Room");
    EXPECT_EQ (p.color, "#aabbcc");
    EXPECT_EQ (p.imagen, "https://x/r.png");
    EXPECT_TRUE (p.gratis);
    EXPECT_EQ (p.version, "1.4.2");
    EXPECT_EQ (p.archivo, "Reverb.zip");
    EXPECT_EQ (p.bundle, "Reverb");
    // Larger than 4294967295, so the size must stay a 64-bit integer all the way from the parser
    // to the field.
    EXPECT_EQ (p.bytes, 123456789012);
    // The catalogue says nothing about what is installed, so reading it must leave this empty.
    EXPECT_TRUE (p.versionInstalada.isEmpty());
    ASSERT_EQ (p.novedades.size(), 2) << "duplicates stay";
    EXPECT_EQ (p.novedades[1].en, "") << "a missing text reads as empty";
}

TEST (Catalogo, DefectosYFormasRaras)
{
    EXPECT_EQ (leer ("{}").plugins.size(), 0);
    EXPECT_TRUE (leer ("{}").archivoGestor.isEmpty());
    // A root that is an array rather than an object gives an empty catalogue.
    EXPECT_EQ (leerCatalogo (juce::var (juce::Array<juce::var>()), "Windows").plugins.size(), 0);

    // Each entry bends one rule. A plugin is kept when it has an object under exactly "Windows",
    // even an empty one, so "solo-mac" and the lower-case "windows" drop out. Property names are
    // case-sensitive too: "ID" must not replace "id".
    const auto c = leer (R"({ "plugins": [
        { "id": "solo-mac", "sistemas": { "Mac": { "version": "1" } } },
        { "id": "vacio", "sistemas": { "Windows": {} } },
        { "id": "numero", "descripcion": "texto", "sistemas": { "Windows": { "version": 2 } } },
        { "id": "mayusculas", "sistemas": { "windows": { "version": "1" } } },
        { "id": "Id", "ID": "x", "sistemas": { "Windows": { "version": "1" } }, "novedades": "no" },
        { "id": "dup", "sistemas": { "Windows": { "version": "1" } } },
        { "id": "dup", "sistemas": { "Windows": { "version": "1" } } }
      ] })");

    juce::StringArray ids;
    for (auto& p : c.plugins)
        ids.add (p.id);

    // Seven entries go in and five come out, in catalogue order and with both duplicates. The
    // indexes used below rely on this order: 0 is vacio, 1 is numero, 2 is Id.
    EXPECT_EQ (ids.joinIntoString (","), "vacio,numero,Id,dup,dup");

    const auto& vacio = c.plugins.getReference (0);
    EXPECT_TRUE (vacio.version.isEmpty() && vacio.archivo.isEmpty() && vacio.bundle.isEmpty());
    EXPECT_EQ (vacio.bytes, 0);
    EXPECT_FALSE (vacio.gratis);

    const auto& numero = c.plugins.getReference (1);
    // The JSON number 2 is accepted as the text "2", while a description that is plain text
    // instead of an object is read as no description.
    EXPECT_EQ (numero.version, "2");
    EXPECT_TRUE (numero.descripcionEs.isEmpty());
    EXPECT_EQ (c.plugins.getReference (2).novedades.size(), 0);
}

TEST (Catalogo, AnalisisRechazaLoQueNoEsUnObjetoYLoDemasiadoProfundo)
{
    EXPECT_TRUE (analizarCatalogo ("{}").isObject());
    EXPECT_FALSE (analizarCatalogo ("").isObject());
    EXPECT_FALSE (analizarCatalogo ("[1,2]").isObject());
    EXPECT_FALSE (analizarCatalogo ("<html>error</html>").isObject());

    // Nesting that would overflow the parser's stack is refused before parsing.
    const auto hondo = juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000);
    // The brackets balance and the text is well-formed JSON, so depth is the only ground for
    // refusing it.
    EXPECT_FALSE (analizarCatalogo ("{\"a\":" + hondo + "}").isObject());

    // A real catalogue's depth stays well inside the limit, and brackets in
    // strings do not count.
    const auto medio = juce::String::repeatedString ("[", 40) + juce::String::repeatedString ("]", 40);
    // The nesting here is 41 levels, the outer object included. The 500 brackets in "b" are never
    // closed, so counting them would end at depth 501.
    EXPECT_TRUE (analizarCatalogo ("{\"a\":" + medio + ", \"b\": \"" + juce::String::repeatedString ("[", 500) + "\"}").isObject());
}

TEST (Catalogo, UnaComillaDentroDeComillasSimplesNoEscondeLaProfundidad)
{
    // The parser takes '"' as a one-character string; read as the start of a
    // double-quoted one, it hid the nesting after it from the depth limit.
    const auto hondo = juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000);
    // A scan that opened a string at the lone double quote would close it at the quote before b
    // and open another at the quote after it, with all the brackets inside.
    EXPECT_FALSE (analizarCatalogo ("{\"a\":'\"',\"b\":" + hondo + "}").isObject());
    // The mirror case: an apostrophe inside double quotes must not open a single-quoted string,
    // which would never close and would swallow the brackets.
    EXPECT_FALSE (analizarCatalogo ("{\"a\":\"'\",\"b\":" + hondo + "}").isObject());

    // Within the limit, single-quoted values are read like any other.
    const auto documento = analizarCatalogo ("{\"gestor\":{\"version\":'1.0\"'},\"b\":[[\"]'\"]]}");
    // The string in "b" holds a closing bracket and an apostrophe; neither may change the depth or
    // the quoting state.
    ASSERT_TRUE (documento.isObject());
    EXPECT_EQ (leerCatalogo (documento, "Windows").versionGestor, "1.0\"");
}

TEST (Catalogo, UnEnteroDemasiadoLargoNoImpideLeerElCatalogo)
{
    // Twenty or more digits, or an exponent past the int range, overflow JUCE's
    // number reading; the value is then meaningless, but the plugin is still read.
    for (auto numero : { juce::String::repeatedString ("6", 60), "1e" + juce::String::repeatedString ("2", 40) })
    {
        // The number goes in without quotes, so it passes through the parser's number reading
        // rather than being taken as text.
        const auto documento = analizarCatalogo ("{\"plugins\":[{\"id\":\"a\",\"sistemas\":{\"Windows\":"
                                                 "{\"version\":\"1\",\"bytes\":" + numero + "}}}]}");
        ASSERT_TRUE (documento.isObject()) << numero;
        const auto c = leerCatalogo (documento, "Windows");
        ASSERT_EQ (c.plugins.size(), 1);
        // Only the version is checked, since bytes holds no dependable value after the overflow.
        EXPECT_EQ (c.plugins[0].version, "1");
    }
}
