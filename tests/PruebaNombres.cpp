/*
 * Feeds small catalogues, file names and packages to the reader and the installer and checks what
 * comes out. Catalogue tests take two steps: analizarCatalogo turns the text into a document,
 * which is no object when the text is refused, and leerCatalogo picks the fields for one system
 * from it. A field of the wrong type falls back to its default, except the checksum, which must
 * not end up empty when one was given, as comprobarSuma takes empty to mean no check. The
 * installer test runs a whole list, to show that one refused name does not hold back the rest.
 */
#include "gestor/Catalogo.h"
#include "gestor/Comprobacion.h"
#include "gestor/NombreArchivo.h"
#include "install/Instalacion.h"
#include "red/Mensajes.h"
#include "Ayudas.h"
#include "Paquetes.h"
#include "install/Suma.h"
#include <gtest/gtest.h>

using namespace instalacion;

// Names and fields from the catalogue that used to be read wrongly.
TEST (NombresDeArchivo, LosQueWindowsAdmiteYNadaMas)
{
    struct Caso { const char* nombre; bool simple; };

    // Names that only look like devices pass: COM10, LPT0 and CONSOLA. Real device names fail in
    // either case and with an ending, judged by what stands before the first dot, so "lpt9.a.b"
    // and even "CON .zip" are refused. A dot or a space at the end fails too. The literal "a\x01"
    // "b" is split because the hex escape would otherwise take the b as another digit.
    const Caso casos[] = {
        { "Eco",        true },  { "Eco#2",     true },  { "a@b,c;d^e", true },
        { "Eco 1.1.zip", true }, { ".oculto",   true },  { "con-eco",   true },
        { "COM10",      true },  { "LPT0",      true },  { "CONSOLA",   true },
        { "\xc3\xb1u.zip", true },
        { "",           false }, { ".",         false }, { "..",        false },
        { "a/b",        false }, { "a\\b",      false }, { "c:x",       false },
        { "a*",         false }, { "a?",        false }, { "a\"b",      false },
        { "a<b",        false }, { "a>b",       false }, { "a|b",       false },
        { "a\x01" "b",  false }, { "a\x7f",     false }, { "~",         false },
        { "eco.",       false }, { "eco ",      false },
        { "CON",        false }, { "con",       false }, { "Nul.txt",   false },
        { "PRN",        false }, { "AUX.zip",   false }, { "COM1",      false },
        { "com9.vst3",  false }, { "LPT1",      false }, { "lpt9.a.b",  false },
        { "CON .zip",   false },
    };

    for (const auto& c : casos)
        EXPECT_EQ (gestor::esNombreSimple (utf8 (c.nombre)), c.simple) << c.nombre;

    // The limit is 255 characters: that length passes and one more does not.
    EXPECT_FALSE (gestor::esNombreSimple (juce::String::repeatedString ("a", 256)));
    EXPECT_TRUE (gestor::esNombreSimple (juce::String::repeatedString ("a", 255)));
}

// Wrong fields do not cost the plugin its place in the list, and the good ones beside them are
// still read.
TEST (CamposDelCatalogo, TipoEquivocadoYNulosLeenSuValorPorDefecto)
{
    // An object or a list where a text, a flag or a number belongs.
    const auto documento = gestor::analizarCatalogo (R"({
        "gestor": { "version": { "a": 1 }, "sistemas": { "Windows": { "archivo": [1, 2] } } },
        "plugins": [ { "id": "eco\u0000x", "nombre": { "es": "Eco" }, "gratis": { "si": true },
                       "descripcion": { "es": "uno\u0000", "en": [ "dos" ] }, "color": "#aab\\u0000bcc",
                       "sistemas": { "Windows": { "version": [ "1.0" ], "bytes": { "n": 5 }, "bundle": "Eco" } },
                       "novedades": [ { "version": {}, "es": "nota" } ] } ] })");

    ASSERT_TRUE (documento.isObject()) << "one \\u0000 does not make the whole catalogue unreadable";
    const auto c = gestor::leerCatalogo (documento, "Windows");
    EXPECT_EQ (c.versionGestor, "");
    EXPECT_EQ (c.archivoGestor, "");
    ASSERT_EQ (c.plugins.size(), 1);

    const auto& p = c.plugins[0];
    EXPECT_EQ (p.id, "ecox") << "the NUL escape is dropped, the text around it kept";
    EXPECT_EQ (p.nombre, "");
    EXPECT_FALSE (p.gratis);
    EXPECT_EQ (p.descripcionEs, "uno");
    EXPECT_EQ (p.descripcionEn, "");
    EXPECT_EQ (p.color, "#aab\\u0000bcc") << "an escaped backslash is not an escape";
    EXPECT_EQ (p.version, "");
    EXPECT_EQ (p.bytes, 0);
    EXPECT_EQ (p.bundle, "Eco");
    ASSERT_EQ (p.novedades.size(), 1);
    // The entry is kept for its note although its version is an object.
    EXPECT_EQ (p.novedades[0].version, "");
    EXPECT_EQ (p.novedades[0].es, "nota");
}

// JSON writes a character beyond U+FFFF as two escapes (Python writes every
// emoji so); JUCE's parser took each half as a character of its own.
TEST (CamposDelCatalogo, LosParesDeSustitutosSonUnCaracter)
{
    // json is a whole JSON value with its quotes, ready to be put into a catalogue as it stands.
    struct Caso { const char* json; const char* texto; };
    const Caso casos[] = {
        { R"("a\ud83d\ude00b")",         "a\xf0\x9f\x98\x80" "b" },   // U+1F600
        { R"("\uD834\uDD1E")",           "\xf0\x9d\x84\x9e" },        // U+1D11E, capitals
        { R"("\ud83d\ude00\ud83d\ude01")", "\xf0\x9f\x98\x80\xf0\x9f\x98\x81" },
        { R"("x\ud800y")",               "x\xef\xbf\xbd" "y" },        // a lone high half: U+FFFD
        { R"("x\udc00y")",               "x\xef\xbf\xbd" "y" },        // a lone low half
        { R"("\ud83d\u0041")",           "\xef\xbf\xbd" "A" },         // a high half before another character
        { R"("\ud83d")",                 "\xef\xbf\xbd" },             // at the end
        { R"("\\ud83d")",                "\\ud83d" },                  // an escaped backslash: no escape
        { R"('\ud83d\ude00')",           "\xf0\x9f\x98\x80" },        // single quotes, as JUCE reads them
        { R"("\u00e9\u0000!")",          "\xc3\xa9!" },                // other escapes as before
    };

    for (const auto& c : casos)
    {
        const auto documento = gestor::analizarCatalogo (utf8 (R"({ "plugins": [ { "nombre": )") + utf8 (c.json)
                                                         + R"(, "sistemas": { "Windows": {} } } ] })");
        ASSERT_TRUE (documento.isObject()) << c.json;
        const auto nombre = gestor::leerCatalogo (documento, "Windows").plugins[0].nombre;
        EXPECT_EQ (nombre, utf8 (c.texto)) << c.json;
        // Half of a pair encoded on its own is not valid UTF-8, so this catches one that slipped
        // through.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (nombre.toRawUTF8(), (int) nombre.getNumBytesAsUTF8())) << c.json;
    }
}

// A checksum that was given is checked: whatever its type, a value that is
// not a checksum matches no package, and only a missing one is not checked.
TEST (CamposDelCatalogo, UnSha256QueNoEsTextoNuncaCoincide)
{
    prueba::CarpetaTemporal t;
    // Not a real zip; the file is there to have a checksum taken and compared.
    prueba::escribir (t / "paquete.zip", "PK");

    // Each value goes into the catalogue text unquoted, so the field is in turn a list, an object,
    // null, a text, a flag or a number.
    for (auto* valor : { "[]", "[\"a\"]", "{}", "null", "\"\"", "\"  \"", "true", "12", "\"xyz\"" })
    {
        for (const bool delGestor : { false, true })
        {
            const auto documento = gestor::analizarCatalogo (
                juce::String (R"({ "gestor": { "sistemas": { "Windows": { "archivo": "g.zip", "sha256": )") + valor + R"( } } },
                                   "plugins": [ { "id": "a", "sistemas": { "Windows": { "sha256": )" + valor + " } } } ] }");
            ASSERT_TRUE (documento.isObject()) << valor;
            const auto c = gestor::leerCatalogo (documento, "Windows");
            const auto suma = delGestor ? c.sha256Gestor : c.plugins[0].sha256;
            // The field must hold something even when the value given was no text: an empty one
            // would count as missing, and the package would pass unchecked.
            EXPECT_TRUE (suma.isNotEmpty()) << valor;
            EXPECT_TRUE (comprobarSuma (t / "paquete.zip", suma, "paquete.zip").failed()) << valor;
        }
    }

    // The other side of the rule: with no sha256 key the field is empty and the same file is
    // accepted.
    const auto c = gestor::leerCatalogo (gestor::analizarCatalogo (R"({ "plugins": [ { "sistemas": { "Windows": {} } } ] })"), "Windows");
    EXPECT_TRUE (c.plugins[0].sha256.isEmpty());
    EXPECT_TRUE (comprobarSuma (t / "paquete.zip", c.plugins[0].sha256, "paquete.zip").wasOk());
}

namespace
{
    // The id serves as the name too, so a message about a refused entry shows the id. The version
    // on offer is 2.0 whatever the package holds.
    gestor::Plugin plugin (const juce::String& id, const juce::String& archivo, const juce::String& bundle)
    {
        gestor::Plugin p;
        p.id = id;
        p.nombre = id;
        p.version = "2.0";
        p.archivo = archivo;
        p.bundle = bundle;
        return p;
    }
}

// Names are refused one entry at a time: the rest of the list goes on, and the refusal is reported
// apart from the overall result.
TEST (InstalarLista, UnNombreRechazadoNoImpideLosDemasYDosIdIgualesNoSeMezclan)
{
    prueba::Sandbox s;
    const auto paquetes = s.carpeta / "paquetes";
    const auto trabajo = s.carpeta / "tmp/VorquelindraGestor";

    // Two entries with the same id: the older package's extra file must not
    // end up in the newer one's bundle.
    prueba::crearZip (paquetes.getChildFile ("Eco-1.zip"),
                      prueba::juntar (prueba::entradasBundle ("Eco.vst3", "1.0"), { { "Eco.vst3/viejo.txt", "x" } }));
    prueba::crearZip (paquetes.getChildFile ("Eco#2.zip"), prueba::entradasBundle ("Eco.vst3", "2.0"));
    prueba::crearZip (paquetes.getChildFile ("Sala.zip"), prueba::entradasBundle ("Sala#1.vst3", "2.0"));

    juce::Array<gestor::Plugin> lista;
    // By position: the older Eco, the refused CON, the newer Eco and Sala. No Con-1.zip is made,
    // so the error expected below has to come from the name and not from a missing package.
    lista.add (plugin ("eco", "Eco-1.zip", "Eco"), plugin ("CON", "Con-1.zip", "Con"),
               plugin ("eco", "Eco#2.zip", "Eco"), plugin ("sala#1", "Sala.zip", "Sala#1"));

    const auto r = instalarLista (lista, paquetes.getFullPathName(), trabajo, { s.vst3, s.aax });
    EXPECT_TRUE (r.resultado.wasOk()) << r.resultado.getErrorMessage();
    EXPECT_EQ (r.rechazo.getErrorMessage(), mensajes::nombreNoValido ("CON")) << "the refused one is reported";
    // Both Eco entries count, although they end up in the same bundle.
    EXPECT_EQ (r.instalados, 3);

    gestor::Catalogo c;
    c.plugins = lista;
    // The versions are read back from the plugin folders, so these checks rest on what was really
    // installed. Both Eco entries point to one bundle, and the later one in the list decides its
    // version.
    c.detectarInstaladas (s.vst3, s.aax);
    EXPECT_EQ (c.plugins[1].versionInstalada, "");
    EXPECT_EQ (c.plugins[2].versionInstalada, "2.0") << "the others are installed";
    EXPECT_EQ (c.plugins[3].versionInstalada, "2.0") << "a name with # is a plain name";
    EXPECT_FALSE (s.vst3.getChildFile ("Eco.vst3/viejo.txt").exists()) << "each list position unpacks apart";
}

TEST (CamposDelCatalogo, Sha256DelPaqueteYDelGestor)
{
    // "a1" 32 times makes 64 hex digits, the length of a SHA-256 written as text.
    const auto suma = juce::String::repeatedString ("a1", 32);
    const auto documento = gestor::analizarCatalogo (R"({
        "gestor": { "version": "2.0", "sistemas": { "Windows": { "archivo": "G.zip", "sha256": ")" + suma + R"(" } } },
        "plugins": [ { "id": "eco", "sistemas": { "Windows": { "archivo": "E.zip", "sha256": ")" + suma.toUpperCase() + R"(" } } },
                     { "id": "sala", "sistemas": { "Windows": { "archivo": "S.zip" } } } ] })");

    const auto c = gestor::leerCatalogo (documento, "Windows");
    EXPECT_EQ (c.sha256Gestor, suma);
    ASSERT_EQ (c.plugins.size(), 2);
    // Capitals are kept as given; the reader does not change the case.
    EXPECT_EQ (c.plugins[0].sha256, suma.toUpperCase());
    EXPECT_EQ (c.plugins[1].sha256, "") << "absent: no check, as before";
}

// Two limits on keys are checked here, 1000 in one object and 10000 different ones in the whole
// text, along with one on nesting.
TEST (CamposDelCatalogo, ClavesAcotadasParaQueElAnalisisSeaLineal)
{
    // n members "k<i+desde>" in one object.
    const auto objeto = [] (int n, int desde)
    {
        juce::StringArray m;
        // The keys count on from desde while the values start at 0: objeto (2, 5) gives {"k5":
        // 0,"k6": 1}.
        for (int i = 0; i < n; ++i)
            m.add ("\"k" + juce::String (i + desde) + "\": " + juce::String (i));
        return "{" + m.joinIntoString (",") + "}";
    };

    // The wrapper adds a key of its own, "plugins", to those of the objects.
    const auto envuelto = [] (const juce::StringArray& objetos)
    {
        return "{ \"plugins\": [" + objetos.joinIntoString (",") + "] }";
    };

    struct Caso { const char* que; juce::String texto; bool leido; };
    // Objects of 999 keys stay under the limit for one object, so the total decides: ten of them
    // and "plugins" make 9991 different keys, eleven make 10990. Repeated keys count once, which
    // is why three objects with the same 1000 pass. In the case with text, the 2000 quoted names
    // are escaped inside one string, and the only key is "x".
    const Caso casos[] = {
        { "1000 keys in one object", envuelto ({ objeto (1000, 0) }), true },
        { "1001 keys in one object", envuelto ({ objeto (1001, 0) }), false },
        { "the same 1000 keys in many objects", envuelto ({ objeto (1000, 0), objeto (1000, 0), objeto (1000, 0) }), true },
        { "10000 different keys", [&] { juce::StringArray o; for (int i = 0; i < 10; ++i) o.add (objeto (999, i * 999)); return envuelto (o); }(), true },
        { "more than 10000 different keys", [&] { juce::StringArray o; for (int i = 0; i < 11; ++i) o.add (objeto (999, i * 999)); return envuelto (o); }(), false },
        { "key-like text inside strings does not count",
          "{ \"x\": \"" + juce::String::repeatedString ("\\\"a\\\": 1, ", 2000) + "\" }", true },
        { "65 levels", juce::String::repeatedString ("[", 64) + "{}" + juce::String::repeatedString ("]", 64), false },
    };

    for (const auto& c : casos)
        EXPECT_EQ (gestor::analizarCatalogo (c.texto).isObject(), c.leido) << c.que;
}
