/*
 * Draws the plugin card off screen at twice its size and checks single pixels, the button and the
 * picture it keeps. The fixture lends the card the application's look and a picture loader;
 * dibujar gives it a size and a plugin, waits for a cached picture and returns the snapshot.
 * Probes are written in card coordinates, not in those of the doubled image. The other tests cover
 * the colour and news texts worked out from a plugin, the click, and whether a reduced picture
 * looks like the whole one.
 */
#include "ui/Tarjeta.h"
#include "sesion/CargadorFotos.h"
#include "ui/Aspecto.h"
#include "ui/Textos.h"
#include "gestor/Imagenes.h"
#include "Ayudas.h"
#include "Pixeles.h"
#include <gtest/gtest.h>

namespace
{
    struct Tarjetas : public ::testing::Test
    {
        Tarjetas()
        {
            // JUCE keeps only the pointer, so the destructor takes it back before aspecto, a
            // member, is destroyed.
            juce::LookAndFeel::setDefaultLookAndFeel (&aspecto);
            tarjeta.fotos = &fotos;
        }
        ~Tarjetas() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); ingles = false; }

        // An empty instalada means not installed. imagen stays empty, so these plugins show the
        // initial unless a test sets an address.
        static gestor::Plugin plugin (const char* instalada, const char* ofrecida, bool gratis = false)
        {
            gestor::Plugin p;
            p.id = "eco";
            p.nombre = "Eco";
            p.color = "#3366cc";
            p.version = ofrecida;
            p.versionInstalada = instalada;
            p.gratis = gratis;
            p.descripcionEs = "Retardo";
            p.descripcionEn = "Delay";
            return p;
        }

        // A picture already in the cache comes from the loader, at the size a
        // 2x capture draws it, as the window asks for it.
        static void traerFoto (Tarjeta& t)
        {
            // With no address or no cached file there is no picture to wait for, and the card is
            // drawn as it stands.
            if (t.plugin.imagen.isEmpty() || ! gestor::archivoImagen (t.plugin.imagen).existsAsFile())
                return;

            t.pedirFoto ({ 2 * t.getWidth(), 300 });
            // The loader answers later, so messages have to run. Leaving pedida ends the wait for
            // a failed picture as well as for a good one.
            EXPECT_TRUE (prueba::esperar ([&] { return t.estadoFoto != Tarjeta::EstadoFoto::pedida; }));
        }

        juce::Image dibujar (const gestor::Plugin& p, bool ocupado = false, int ancho = 350)
        {
            // The size comes first because traerFoto asks for a picture twice as wide as the card,
            // and actualizar before it because that sets the address.
            tarjeta.setBounds (0, 0, ancho, 364);
            tarjeta.actualizar (p, ocupado);
            traerFoto (tarjeta);
            return tarjeta.createComponentSnapshot (tarjeta.getLocalBounds(), true, 2.0f);
        }

        prueba::Sandbox s;
        Aspecto aspecto;
        CargadorFotos fotos { 2 };
        // Declared last and so destroyed first, while the loader and the look it points to are
        // still alive.
        Tarjeta tarjeta;
        // The "#3366cc" of plugin() with full alpha; the two have to change together.
        static constexpr juce::uint32 azulTarjeta = 0xff3366cc;
    };
}

TEST_F (Tarjetas, GeometriaSinFoto)
{
    const auto img = dibujar (plugin ("", "1.2.0"));
    // The field behind the initial is the surface colour moved 8% towards the card's own colour.
    const auto fondoInicial = paleta::superficie.interpolatedWith (juce::Colour (azulTarjeta), 0.08f).getARGB();

    EXPECT_COLOR (pixeles::en (img, 5, 10), 0xff181613) << "top strip";
    EXPECT_COLOR (pixeles::en (img, 0, 100), 0xff2b2722) << "border";
    EXPECT_COLOR (pixeles::en (img, 349, 100), 0xff2b2722) << "border";
    EXPECT_COLOR (pixeles::en (img, 100, 363), 0xff2b2722) << "border";
    // From here the probes sit on both sides of the edges: the line covers y 32 and 33, the field
    // lasts until 181 and is over at 183, the bar is there at x 17 and 19 and gone at 21.
    EXPECT_COLOR (pixeles::en (img, 5, 32), azulTarjeta) << "colour line";
    EXPECT_COLOR (pixeles::en (img, 345, 33), azulTarjeta) << "colour line";
    EXPECT_COLOR (pixeles::en (img, 5, 40), fondoInicial) << "tinted field";
    EXPECT_COLOR (pixeles::en (img, 5, 181), fondoInicial) << "tinted field";
    EXPECT_COLOR (pixeles::en (img, 5, 183), 0xff181613) << "below the picture area";
    EXPECT_COLOR (pixeles::en (img, 17, 197), azulTarjeta) << "colour bar";
    EXPECT_COLOR (pixeles::en (img, 19, 215), azulTarjeta) << "colour bar";
    EXPECT_COLOR (pixeles::en (img, 17, 194), 0xff181613) << "above the colour bar";
    EXPECT_COLOR (pixeles::en (img, 21, 205), 0xff181613) << "right of the colour bar";
    EXPECT_COLOR (pixeles::en (img, 16, 259), 0xffa89f8f) << "NOT INSTALLED badge outline";
    EXPECT_COLOR (pixeles::en (img, 20, 248), 0xffa89f8f) << "badge top edge";
    EXPECT_COLOR (pixeles::en (img, 20, 318), 0xffede7db) << "install button filled";
    // The button ends at 314 + 34 = 348, so this point is already the plain card.
    EXPECT_COLOR (pixeles::en (img, 20, 350), 0xff181613) << "free space below the button";

    // A margin of 16 on three sides: 16 + 318 + 16 is the width of 350, and 314 + 34 + 16 the
    // height of 364.
    EXPECT_EQ (tarjeta.boton.getBounds(), juce::Rectangle<int> (16, 314, 318, 34));
    EXPECT_EQ (tarjeta.boton.getButtonText(), "INSTALAR 1.2.0");
    EXPECT_TRUE (tarjeta.boton.isEnabled());
}

TEST_F (Tarjetas, EstadosYBoton)
{
    struct Caso { const char* instalada; const char* ofrecida; bool ocupado; const char* es; const char* en; bool activo; juce::uint32 insignia; };
    // "1.2" against "1.2.0" is up to date, since a missing part counts as zero. A newer 3.0 is
    // also shown as installed, with no way back to 1.2.0, while "?" can be updated. Being busy
    // only disables the button: its text and the badge stay as they were.
    const Caso casos[] = {
        { "",    "1.2.0", false, "INSTALAR 1.2.0",   "INSTALL 1.2.0",   true,  0xffa89f8f },
        { "1.0", "1.2.0", false, "ACTUALIZAR A 1.2.0", "UPDATE TO 1.2.0", true,  0xffd7b579 },
        { "?",   "1.2.0", false, "ACTUALIZAR A 1.2.0", "UPDATE TO 1.2.0", true,  0xffd7b579 },
        { "1.2", "1.2.0", false, "INSTALADO",        "INSTALLED",       false, 0xff93a7b8 },
        { "3.0", "1.2.0", false, "INSTALADO",        "INSTALLED",       false, 0xff93a7b8 },
        { "",    "1.2.0", true,  "INSTALAR 1.2.0",   "INSTALL 1.2.0",   false, 0xffa89f8f },
    };

    for (const auto& c : casos)
    {
        for (bool en : { false, true })
        {
            ingles = en;
            // The same card is reused for all the cases, so each update has to rebuild the text,
            // the badge and the language, with nothing left from the case before.
            const auto img = dibujar (plugin (c.instalada, c.ofrecida), c.ocupado);
            EXPECT_EQ (tarjeta.boton.getButtonText(), juce::String (en ? c.en : c.es));
            EXPECT_EQ (tarjeta.boton.isEnabled(), c.activo) << c.instalada;
            EXPECT_COLOR (pixeles::en (img, 16, 259), c.insignia) << c.instalada;
            // A disabled button is not filled, so the card's background shows through at this
            // point.
            EXPECT_COLOR (pixeles::en (img, 20, 318), c.activo ? 0xffede7db : 0xff181613) << "button fill " << c.instalada;
        }
    }
}

TEST_F (Tarjetas, FotoDesdeLaCacheConFundido)
{
    auto p = plugin ("", "1.0");
    // The address serves as the key of the cache: the test writes the file at the path
    // archivoImagen gives for it.
    p.imagen = "https://x.com/eco.png";

    // Not cached yet: the initial, and the card looks again at the next update.
    auto img = dibujar (p);
    EXPECT_FALSE (tarjeta.foto.isValid());

    const auto archivo = gestor::archivoImagen (p.imagen);
    archivo.getParentDirectory().createDirectory();
    // Four times as wide as high. Fitted to the card's width of 350 it would be 87.5 high and
    // leave part of the area bare; to cover it, the picture is scaled by its height and loses its
    // sides.
    juce::Image roja (juce::Image::RGB, 400, 100, false);
    roja.clear (roja.getBounds(), juce::Colours::red);
    {
        // The inner scope closes the stream, so the whole file is on disk before the card reads
        // it.
        juce::FileOutputStream salida (archivo);
        juce::PNGImageFormat().writeImageToStream (roja, salida);
    }

    img = dibujar (p);
    ASSERT_TRUE (tarjeta.foto.isValid());
    EXPECT_COLOR (pixeles::en (img, 100, 40), 0xffff0000) << "the picture fills its area";
    EXPECT_COLOR (pixeles::en (img, 5, 120), 0xffff0000) << "scaled to cover, proportions kept";
    EXPECT_COLOR (pixeles::en (img, 100, 181), 0xff181613) << "faded into the card at the bottom";
    // The fade goes from red 0xff to the card's 0x18, so the middle is near 0x8b; the limits leave
    // room on both sides for the exact curve.
    const auto mitad = pixeles::en (img, 100, 157);
    EXPECT_GT (mitad.getRed(), 0x60);
    EXPECT_LT (mitad.getRed(), 0xd0) << "half way through the fade";
    EXPECT_COLOR (pixeles::en (img, 100, 32), azulTarjeta) << "colour line over the picture";

    // An undecodable file shows the initial.
    archivo.replaceWithText ("not a picture");
    // A new card, because the first one already holds the decoded red picture for this address.
    Tarjeta otra;
    otra.fotos = &fotos;
    otra.setBounds (0, 0, 350, 364);
    otra.actualizar (p, false);
    traerFoto (otra);
    EXPECT_EQ (otra.estadoFoto, Tarjeta::EstadoFoto::fallida);
    EXPECT_FALSE (otra.foto.isValid());
}

TEST_F (Tarjetas, ColorYNovedades)
{
    struct Caso { const char* texto; juce::uint32 esperado; };
    // Six digits get full alpha, with or without the "#"; eight bring their own, 80 here.
    const Caso colores[] = { { "#d7b579", 0xffd7b579 }, { "d7b579", 0xffd7b579 }, { "#80112233", 0x80112233 }, { "", 0x000000ff } };   // "ff" alone: the digits shift right

    for (const auto& c : colores)
    {
        gestor::Plugin p;
        p.color = c.texto;
        EXPECT_EQ (Tarjeta::colorDe (p).getARGB(), c.esperado) << c.texto;
    }

    // With 1.0 installed and 1.2 offered, the news counted are those after 1.0 and up to 1.2. The
    // 1.0 entry is known already, 1.3 is not offered yet, and the "uno" of 1.1 and 1.1.5 is shown
    // once: "uno · dos".
    auto p = plugin ("1.0", "1.2");
    for (auto n : { gestor::Novedad { "1.0", "viejo", "old" }, gestor::Novedad { "1.1", "uno", "one" },
                    gestor::Novedad { "1.1.5", "uno", "one" }, gestor::Novedad { "1.2", "dos", "two" },
                    gestor::Novedad { "1.3", "futuro", "future" } })
        p.novedades.add (n);

    EXPECT_EQ (Tarjeta::textoNovedades (p, false), utf8 ("uno \xc2\xb7 dos"));
    EXPECT_EQ (Tarjeta::textoNovedades (p, true), utf8 ("one \xc2\xb7 two"));

    // Nothing lies after 1.2 and up to 1.2, so a general sentence takes the place of an empty
    // text.
    p.versionInstalada = "1.2";
    EXPECT_EQ (Tarjeta::textoNovedades (p, true), "Bug fixes and quality-of-life improvements");
    EXPECT_EQ (Tarjeta::textoNovedades (p, false), utf8 ("Correcci\xc3\xb3n de errores y mejoras de uso"));

    // With an unknown installed version there is no lower limit, so the 1.0 entry is shown too;
    // 1.3 stays out as before.
    p.versionInstalada = "?";
    EXPECT_EQ (Tarjeta::textoNovedades (p, true), utf8 ("old \xc2\xb7 one \xc2\xb7 two"));
}

TEST_F (Tarjetas, ClicLlamaConSuPlugin)
{
    juce::String recibido;
    tarjeta.boton.triggerClick();   // nothing set: nothing happens
    tarjeta.alPulsar = [&] (const gestor::Plugin& p) { recibido = p.id; };
    dibujar (plugin ("", "1.0"));
    tarjeta.boton.triggerClick();
    // The click travels as a message, so recibido stays empty until messages are dispatched.
    ASSERT_TRUE (prueba::esperar ([&] { return recibido.isNotEmpty(); }, 2000));
    EXPECT_EQ (recibido, "eco");
}

TEST_F (Tarjetas, UnaFotoGrandeSeGuardaAlDobleDeLoQueSeDibujaYSeVeIgual)
{
    auto p = plugin ("", "1.0");
    p.imagen = "https://x.com/grande.png";

    // A smooth picture with a few hard edges, 2000 x 2000.
    juce::Image grande (juce::Image::RGB, 2000, 2000, false);
    {
        juce::Graphics g (grande);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b3a55), 0.0f, 0.0f,
                                                 juce::Colour (0xffd7b579), 2000.0f, 2000.0f, false));
        g.fillAll();
        g.setColour (juce::Colours::white);
        g.fillRect (600, 100, 800, 120);
    }
    const auto archivo = gestor::archivoImagen (p.imagen);
    archivo.getParentDirectory().createDirectory();
    {
        juce::FileOutputStream salida (archivo);
        juce::PNGImageFormat().writeImageToStream (grande, salida);
    }

    // Kept at twice the card's width, what a 2x capture draws.
    for (const auto ancho : { 330, 659 })
    {
        const auto reducida = dibujar (p, false, ancho);
        // The box asked for is 660 x 300 for a card of 330. A square picture has to be 660 x 660
        // to cover it without losing its proportions, so the height follows the width and not the
        // 300.
        EXPECT_EQ (tarjeta.foto.getWidth(), 2 * ancho);
        EXPECT_EQ (tarjeta.foto.getHeight(), 2 * ancho);

        // Drawn as a 2x capture, the card looks as it does with the whole picture.
        tarjeta.foto = juce::ImageFileFormat::loadFrom (archivo);
        const auto entera = tarjeta.createComponentSnapshot (tarjeta.getLocalBounds(), true, 2.0f);
        // Emptied so that the next width does not begin with the full picture still in the card.
        tarjeta.foto = {};

        // Only where a hard edge falls between pixels may the two differ much.
        int distintos = 0;
        double suma = 0.0;
        for (int y = 0; y < entera.getHeight(); ++y)
            for (int x = 0; x < entera.getWidth(); ++x)
            {
                const auto a = reducida.getPixelAt (x, y), b = entera.getPixelAt (x, y);
                // The difference of a pixel is that of its worst channel, so a shift in one colour
                // is not hidden by the other two.
                const auto d = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                           std::abs (a.getBlue() - b.getBlue()));
                suma += d;
                distintos += d > 8 ? 1 : 0;
            }

        const auto pixelesTotal = (double) entera.getWidth() * entera.getHeight();
        // The mean catches a slight change all over the card, the share of pixels a strong one in
        // a few places. For a card of 330 the snapshot has 660 x 728 = 480,480 pixels, so at most
        // 1,441 may differ by more than 8.
        EXPECT_LT (suma / pixelesTotal, 0.25) << "card " << ancho << " wide";
        EXPECT_LT (distintos / pixelesTotal, 0.003) << "card " << ancho << " wide";
    }

    // A picture no larger than that is kept as it is.
    juce::Image pequena (juce::Image::RGB, 700, 320, false);
    pequena.clear (pequena.getBounds(), juce::Colours::red);
    {
        // A JUCE file stream writes after what an existing file already holds, so the old picture
        // has to go first.
        archivo.deleteFile();
        juce::FileOutputStream salida (archivo);
        juce::PNGImageFormat().writeImageToStream (pequena, salida);
    }
    // A different address makes this another picture for the card, with its own place in the
    // cache.
    p.imagen = "https://x.com/grande.png?2";
    // Given zero bytes, JUCE deletes the file and does not leave an empty one, so the copy below
    // starts from nothing.
    gestor::archivoImagen (p.imagen).replaceWithData (nullptr, 0);
    archivo.copyFileTo (gestor::archivoImagen (p.imagen));
    dibujar (p);
    EXPECT_EQ (tarjeta.foto.getWidth(), 700);
    EXPECT_EQ (tarjeta.foto.getHeight(), 320);
}
