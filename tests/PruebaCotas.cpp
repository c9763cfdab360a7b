// Hostile or careless inputs against real ceilings: a small plugin volume,
// and the program itself under a 1 GiB address-space limit. Linux only (a
// tmpfs in the test process's own mount namespace, prlimit); skipped where
// they cannot be made.
#include "install/Instalacion.h"
#include "gestor/Imagenes.h"
#include "red/Mensajes.h"
#include "plataforma/ArchivosPropios.h"
#include "ui/Aspecto.h"
#include "Ayudas.h"
#include "Fotos.h"
#include "Paquetes.h"
#include "Pixeles.h"
#include "Volumen.h"
#include <gtest/gtest.h>
#include <map>

using namespace instalacion;

// A sanitizer reserves terabytes of address space for its shadow memory: no
// program of such a build starts under an address-space limit.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define VORQUELINDRA_CON_SANEADOR 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define VORQUELINDRA_CON_SANEADOR 1
 #endif
#endif

#ifdef VORQUELINDRA_CON_SANEADOR
constexpr bool conSaneador = true;
#else
constexpr bool conSaneador = false;
#endif

namespace
{
    // Every file of a folder with its contents.
    std::map<juce::String, juce::MemoryBlock> contenido (const juce::File& carpeta)
    {
        std::map<juce::String, juce::MemoryBlock> archivos;

        for (const auto& e : juce::RangedDirectoryIterator (carpeta, true, "*", juce::File::findFiles))
            e.getFile().loadFileAsData (archivos[e.getFile().getRelativePathFrom (carpeta)]);

        return archivos;
    }
}

// On a 256 MiB plugin volume, a 1 MB package of 1 GiB of zeros and one of 40
// entries over one 1 GiB block (40 GiB declared) are refused with next to
// nothing written, the old bundle as it was; an honest package still fits.
TEST (Cotas, UnVolumenPequenoNoSeLlena)
{
    prueba::Sandbox s;
    prueba::DiscoPequeno disco (s.comunes, "256m");

    if (! disco.ok)
        GTEST_SKIP() << "no tmpfs can be mounted here";

    const auto viejo = prueba::crearBundle (s.vst3, "Eco.vst3", "1.0");
    prueba::escribir (viejo.getChildFile ("Contents/x86_64-win/Eco.vst3"), "binario 1.0");
    const auto antes = contenido (s.vst3);

    const auto paquetes = s.carpeta / "paquetes";
    const juce::String bundle = "Eco 2.0/Eco.vst3";
    prueba::crearZipDeCeros (paquetes.getChildFile ("Ceros.zip"), bundle + "/Contents/ceros.bin", 1 << 30,
                             prueba::entradasBundle (bundle, "2.0"));
    paquetes.getChildFile ("Ceros.zip").copyFileTo (paquetes.getChildFile ("Solapado.zip"));
    prueba::solaparEntradas (paquetes.getChildFile ("Solapado.zip"), 40, bundle + "/Contents/parte");
    prueba::crearZip (paquetes.getChildFile ("Eco-2.0.zip"), prueba::entradasBundle (bundle, "2.0"));
    ASSERT_LT (paquetes.getChildFile ("Ceros.zip").getSize(), 2 << 20);

    const auto trabajo = s.carpeta / "tmp/VorquelindraGestor";
    const auto instalar = [&] (const juce::String& archivo)
    {
        gestor::Plugin p;
        p.id = "eco";
        p.nombre = "Eco";
        p.version = "2.0";
        p.archivo = archivo;
        p.bundle = "Eco";
        juce::Array<gestor::Plugin> lista;
        lista.add (p);
        return instalarPlugins (lista, paquetes.getFullPathName(), trabajo, { s.vst3, s.aax }).resultado;
    };

    // The volume is named, never the working folder on it.
    const auto desempaque = mensajes::discoLlenoDescarga (plataforma::volumenDe (s.comunes), 0, false);

    struct Caso { const char* archivo; juce::String mensaje; };
    const Caso casos[] = {
        { "Ceros.zip", desempaque },
        { "Solapado.zip", mensajes::zipDanado (trabajo.getChildFile ("Solapado.zip")) },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.archivo);
        const auto usados = disco.usados();
        const auto r = instalar (c.archivo);

        EXPECT_TRUE (r.getErrorMessage().startsWith (c.mensaje)) << r.getErrorMessage();
        EXPECT_FALSE (r.getErrorMessage().contains ("preparacion")) << r.getErrorMessage();
        if (c.mensaje == desempaque)
        {
            EXPECT_GT (r.motivo().faltan, 0) << "how much more room the package needs";
        }
        EXPECT_LE (disco.usados() - usados, 4 << 20) << "at most a few MB written";
        EXPECT_TRUE (contenido (s.vst3) == antes) << "the old bundle as it was";
        EXPECT_EQ (s.comunes.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "nothing left beside VST3";
    }

    const auto r = instalar ("Eco-2.0.zip");
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (viejo.getChildFile ("Contents/x86_64-win/Eco.vst3").loadFileAsString(), "binario 2.0");
}

// The program itself under a 1 GiB address-space limit, three starts in a
// row, on a catalogue whose pictures are a 30000 x 30000 PNG, a JPEG whose
// header says as much, an ordinary picture, and a huge PNG that an earlier
// version left in the cache: the window comes up every time, with initials
// on the cards of the huge ones and the ordinary picture on its own.
TEST (Cotas, BajoUnGiBLasFotosEnormesQuedanEnSuInicial)
{
    if (conSaneador)
        GTEST_SKIP() << "a sanitizer build cannot run under an address-space limit";

    if (! juce::File ("/usr/bin/prlimit").existsAsFile())
        GTEST_SKIP() << "no prlimit here";

    prueba::Sandbox s;
    s.idioma ("en_US.UTF-8");
    const auto fotos = s.carpeta / "fotos";
    const juce::String imagenes[] = {
        juce::URL (prueba::guardar (fotos.getChildFile ("enorme.png"), prueba::pngNegro (30000, 30000))).toString (false),
        juce::URL (prueba::guardar (fotos.getChildFile ("enorme.jpg"), prueba::jpeg (64, 32, juce::Colours::red, { 65000, 65000 }))).toString (false),
        juce::URL (prueba::guardar (fotos.getChildFile ("normal.png"), prueba::pngNegro (700, 320))).toString (false),
        "https://vorquelindra.invalid/antigua.png",
        juce::URL (prueba::guardar (fotos.getChildFile ("camara.jpg"), prueba::jpeg (6000, 4000, juce::Colours::red))).toString (false),
        juce::URL (prueba::guardar (fotos.getChildFile ("corta.jpg"), prueba::jpeg (64, 32, juce::Colours::red, { 30000, 30000 }))).toString (false),
    };
    const int numero = (int) std::size (imagenes);
    prueba::guardar (gestor::archivoImagen (imagenes[3]), prueba::pngNegro (30000, 30000));

    juce::String texto = R"({ "plugins": [ )";
    for (int i = 0; i < numero; ++i)
        texto << (i > 0 ? ", " : "") << R"({ "id": "p)" << i << R"(", "nombre": "P)" << i << R"(", "color": "#3366cc", "imagen": ")"
              << imagenes[i] << R"(", "sistemas": { "Windows": { "version": "1.0", "bundle": "P)" << i << R"(" } } })";
    const auto catalogo = s.carpeta / "catalogo.json";
    prueba::escribir (catalogo, texto + " ] }");

    const auto campo = paleta::superficie.interpolatedWith (juce::Colour (0xff3366cc), 0.08f).getARGB();

    for (int vez = 0; vez < 3; ++vez)
    {
        SCOPED_TRACE (vez);
        const auto captura = s.carpeta / ("captura" + juce::String (vez) + ".png");
        juce::ChildProcess programa;
        ASSERT_TRUE (programa.start (juce::StringArray { "/usr/bin/prlimit", "--as=1073741824", "--",
                                                         VORQUELINDRA_PROGRAMA, "--catalogo", catalogo.getFullPathName(),
                                                         "--captura", captura.getFullPathName() }));
        const auto salida = programa.readAllProcessOutput();
        ASSERT_TRUE (programa.waitForProcessToFinish (60000));
        ASSERT_EQ (programa.getExitCode(), 0u) << salida;

        const auto imagen = juce::ImageFileFormat::loadFrom (captura);
        ASSERT_EQ (imagen.getWidth(), 2200) << salida;

        // Card i at x 20 + 350 (i % 3), y 116 + 364 (i / 3); its picture area from 32 to 182.
        const auto fotoDe = [&] (int i) { return pixeles::en (imagen, 20 + 350 * (i % 3) + 25, 116 + 364 * (i / 3) + 40); };
        EXPECT_COLOR (fotoDe (0), campo) << "initial of the 30000 x 30000 PNG";
        EXPECT_COLOR (fotoDe (1), campo) << "initial of the 65000 x 65000 JPEG";
        EXPECT_COLOR (fotoDe (2), 0xff000000) << "the ordinary picture";
        EXPECT_COLOR (fotoDe (3), campo) << "initial of the huge picture found in the cache";
        EXPECT_TRUE (pixeles::parecido (fotoDe (4), 0xffff0000, 8)) << "the 6000 x 4000 JPEG, decoded at an eighth";
        EXPECT_COLOR (fotoDe (5), campo) << "initial of the 1 KB JPEG that says 30000 x 30000";
    }

    for (int i : { 0, 1 })
        EXPECT_FALSE (gestor::archivoImagen (imagenes[i]).exists()) << i;
}
