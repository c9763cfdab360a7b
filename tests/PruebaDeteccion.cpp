/*
 * Builds small plugin bundles on disk and checks which installed version the catalogue reads from
 * them. Each test fills a Catalogo with plugins that carry little more than a bundle name, calls
 * detectarInstaladas with the VST3 and AAX folders, and compares versionInstalada by index, so
 * plugins must be added in the order of the expected values. An empty result means not installed,
 * and "?" means installed with no readable version. The last test carries the result on to
 * estadoDe, which decides whether an update is offered.
 */
#include "gestor/Carpetas.h"
#include "gestor/Catalogo.h"
#include "gestor/Versiones.h"
#include "plataforma/Plataforma.h"
#include "Ayudas.h"
#include <gtest/gtest.h>

using namespace gestor;

TEST (Carpetas, SiguenACommonProgramFiles)
{
    prueba::Sandbox s;
    EXPECT_EQ (carpetaVST3(), s.vst3);
    EXPECT_EQ (carpetaAAX(), s.aax);

    // With the variable gone, the folder must come from the platform's default instead of an empty
    // or relative path.
    s.entorno.quitar ("CommonProgramFiles");
    EXPECT_EQ (carpetaVST3(), juce::File (plataforma::archivosComunesPorDefecto()).getChildFile ("VST3"));
}

TEST (Deteccion, LeeLaVersionDeCadaBundle)
{
    prueba::CarpetaTemporal t;
    const auto vst3 = t / "VST3";
    vst3.createDirectory();

    prueba::crearBundle (vst3, "Modulo.vst3", "1.4.2");
    prueba::crearBundle (vst3, "Plist.vst3", {}, " 2.0 ");
    // Both files give a version, 3.1 in moduleinfo.json and 9.9 in Info.plist, and the first must
    // win. Info.plist counts only when moduleinfo.json gives none, as in SinClave below.
    prueba::crearBundle (vst3, "Ambos.vst3", "3.1", "9.9");
    prueba::crearBundle (vst3, "Nada.vst3", {});
    prueba::escribir (vst3.getChildFile ("Archivo.vst3"), "not a bundle");
    prueba::escribir (vst3.getChildFile ("Espacios.vst3/Contents/Resources/moduleinfo.json"), "{ \"Version\" :  \" 1.4.2 \" }");
    prueba::escribir (vst3.getChildFile ("SinClave.vst3/Contents/Resources/moduleinfo.json"), "{ \"Name\": \"x\" }");
    prueba::escribir (vst3.getChildFile ("SinClave.vst3/Contents/Info.plist"), "<key>CFBundleShortVersionString</key><string>4.0</string>");
    prueba::escribir (vst3.getChildFile ("PlistSinClave.vst3/Contents/Info.plist"), "<key>CFBundleVersion</key><string>4.0</string>");
    // This bundle and Escapa really exist, at places that "Sub/Anidado" and "../Escapa" would
    // reach. Their expected empty result therefore proves that such names are refused, not merely
    // that nothing was found.
    prueba::escribir (vst3.getChildFile ("Sub/Anidado.vst3/Contents/Resources/moduleinfo.json"), "{ \"Version\": \"1\" }");
    prueba::escribir (vst3.getChildFile ("Fuera.vst3/Contents/Resources/moduleinfo.json"), "{ \"Version\": \"7\" }");
    prueba::escribir ((t / "Escapa.vst3/Contents/Resources/moduleinfo.json"), "{ \"Version\": \"8\" }");

    struct Caso { const char* bundle; const char* esperado; };
    const Caso casos[] = {
        { "Modulo", "1.4.2" },   { "Plist", "2.0" },      { "Ambos", "3.1" },
        { "Nada", "?" },         { "Archivo", "?" },      { "Espacios", "1.4.2" },
        { "SinClave", "4.0" },   { "PlistSinClave", "?" },
        { "Falta", "" },         { "", "" },              { "Anidado", "" },
        { "../Escapa", "" },     { "Sub/Anidado", "" },   { "~", "" },
    };

    Catalogo c;
    for (const auto& caso : casos)
    {
        Plugin p;
        p.bundle = caso.bundle;
        // A leftover value makes sure that detection overwrites the field for every row, including
        // those that must end up empty.
        p.versionInstalada = "stale";
        c.plugins.add (p);
    }

    c.detectarInstaladas (vst3, t / "AAX");

    for (int i = 0; i < (int) std::size (casos); ++i)
        EXPECT_EQ (c.plugins[i].versionInstalada, juce::String (casos[i].esperado)) << "bundle " << casos[i].bundle;
}

TEST (Deteccion, SoloAAXCuentaComoNoInstalado)
{
    prueba::Sandbox s;
    prueba::crearBundle (s.aax, "Solo.aaxplugin", "1.0");

    Catalogo c;
    Plugin p;
    p.bundle = "Solo";
    c.plugins.add (p);
    // The AAX bundle has a readable version, yet the result stays empty: without a VST3 bundle the
    // plugin counts as not installed.
    c.detectarInstaladas (carpetaVST3(), carpetaAAX());
    EXPECT_TRUE (c.plugins[0].versionInstalada.isEmpty());
}

TEST (Deteccion, ArchivosConBytesRarosSeLeenSinSalirseDelTexto)
{
    prueba::CarpetaTemporal t;
    const auto vst3 = t / "VST3";

    // Only a byte-order mark: an empty moduleinfo.json, so Info.plist decides.
    prueba::crearBundle (vst3, "Marca.vst3", {}, "2.1");
    const char marca[] = "\xef\xbb\xbf";
    // The length 3 writes the mark alone, without the literal's terminating zero.
    vst3.getChildFile ("Marca.vst3/Contents/Resources/moduleinfo.json").replaceWithData (marca, 3);

    // Broken UTF-8 is read as Windows-1252, as in any other file read.
    const char roto[] = "{ \"Version\": \"1.\xed\" }";
    const auto modulo = vst3.getChildFile ("Roto.vst3/Contents/Resources/moduleinfo.json");
    modulo.getParentDirectory().createDirectory();
    // Byte 0xED begins a UTF-8 sequence that the following quote breaks. Read as Windows-1252 it
    // is an accented i, which the expected text spells in UTF-8 as C3 AD.
    modulo.replaceWithData (roto, sizeof (roto) - 1);

    Catalogo c;
    for (auto nombre : { "Marca", "Roto" })
    {
        Plugin p;
        p.bundle = nombre;
        c.plugins.add (p);
    }

    c.detectarInstaladas (vst3, t / "AAX");
    EXPECT_EQ (c.plugins[0].versionInstalada, "2.1");
    EXPECT_EQ (c.plugins[1].versionInstalada, juce::String::fromUTF8 ("1.\xc3\xad"));
}

// A plugin is as new as its oldest installed format: an AAX bundle at a lower
// version than the VST3 one (an update cut short by an earlier version of this
// program, or a copy by hand) shows that version and so offers the update.
TEST (Deteccion, ElFormatoMasAntiguoDecide)
{
    prueba::Sandbox s;

    // nullptr means the bundle is not created at all, while "" creates one with an empty version.
    // The two give different results: a silent VST3 bundle yields "?", a missing one yields an
    // empty text.
    struct Caso { const char* bundle; const char* vst3; const char* aax; const char* esperado; };
    const Caso casos[] = {
        { "Iguales",     "2.0",   "2.0",  "2.0" },
        { "AAXAntiguo",  "2.0",   "1.0",  "1.0" },
        { "AAXNuevo",    "1.0",   "2.0",  "1.0" },
        { "Parche",      "1.0.1", "1.0",  "1.0" },
        { "SinAAX",      "2.0",   nullptr, "2.0" },
        { "AAXMudo",     "2.0",   "",     "2.0" },   // an AAX bundle that says no version cannot tell
        { "VST3Mudo",    "",      "1.0",  "?" },
        { "SoloAAX",     nullptr, "1.0",  "" },
    };

    Catalogo c;

    for (const auto& caso : casos)
    {
        if (caso.vst3 != nullptr)
            prueba::crearBundle (s.vst3, juce::String (caso.bundle) + ".vst3", caso.vst3);
        // The AAX version goes into Info.plist and the VST3 one into moduleinfo.json, so the
        // comparison also covers versions that come from different files.
        if (caso.aax != nullptr)
            prueba::crearBundle (s.aax, juce::String (caso.bundle) + ".aaxplugin", {}, caso.aax);

        Plugin p;
        p.bundle = caso.bundle;
        p.version = "2.0";
        c.plugins.add (p);
    }

    c.detectarInstaladas (carpetaVST3(), carpetaAAX());

    for (int i = 0; i < (int) std::size (casos); ++i)
        EXPECT_EQ (c.plugins[i].versionInstalada, juce::String (casos[i].esperado)) << casos[i].bundle;

    // AAXAntiguo has 2.0 as VST3 but 1.0 as AAX. The lower one is compared with the catalogue's
    // 2.0, so the update stays on offer until both formats have it.
    EXPECT_EQ (estadoDe (c.plugins[1]), EstadoPlugin::actualizacionDisponible) << "the update is offered";
    EXPECT_EQ (estadoDe (c.plugins[0]), EstadoPlugin::alDia);
}
