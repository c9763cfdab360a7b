/*
 * Draws buttons into off-screen images through an Aspecto and compares single pixels with the
 * expected fill, outline and text colours. estiloBoton leaves a button's role and accent in its
 * properties, and the drawing methods are then called directly with the hover and pressed flags as
 * arguments, so no window or mouse is needed. The fixture installs its Aspecto as the default look
 * for the length of each test. Two tests draw nothing and read the stored properties and colours
 * instead.
 */
#include "ui/Aspecto.h"
#include "red/Mensajes.h"
#include "Pixeles.h"
#include <gtest/gtest.h>

namespace
{
    struct Botones : public ::testing::Test
    {
        Botones()  { juce::LookAndFeel::setDefaultLookAndFeel (&aspecto); }
        // The body runs before the aspecto member is destroyed, so the global default never points
        // at a dead look; nullptr gives JUCE its own default back.
        ~Botones() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

        // Draws a 120 x 36 button in one state, at twice its size.
        juce::Image dibujar (bool primario, juce::Colour acento, bool activo, bool resaltado, bool pulsado,
                             bool conEstilo = true)
        {
            juce::TextButton b ("OK");
            b.setBounds (0, 0, 120, 36);
            b.setEnabled (activo);

            if (conEstilo)
                estiloBoton (b, primario, acento);

            juce::Image img (juce::Image::ARGB, 240, 72, true);
            juce::Graphics g (img);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            g.fillAll (paleta::fondo);
            // Red is in none of the expected colours, so it would show up if the drawing used the
            // background colour handed to it. The label is not painted here, which leaves the fill
            // visible at the centre.
            aspecto.drawButtonBackground (g, b, juce::Colours::red, resaltado, pulsado);
            return img;
        }

        Aspecto aspecto;
    };
}

TEST_F (Botones, ColoresPorPapelYEstado)
{
    struct Caso
    {
        const char* nombre;
        bool primario; juce::Colour acento; bool activo, resaltado, pulsado;
        juce::uint32 relleno, borde;
    };

    const auto dorado = paleta::dorado;
    // A pressed button is also hovered, so those rows set both flags: for the primary role
    // pressing must win (c5c0b6, not white). The disabled accent row sets hover to show that
    // neither hover nor accent changes a disabled button.
    const Caso casos[] = {
        { "ordinary",           false, {},     true,  false, false, 0xff181613, 0xff55524e },
        { "ordinary hovered",   false, {},     true,  true,  false, 0xff3e3a36, 0xff55524e },
        { "ordinary pressed",   false, {},     true,  true,  true,  0xff3e3a36, 0xff55524e },
        { "accent",             false, dorado, true,  false, false, 0xff181613, 0xffd7b579 },
        { "primario",           true,  {},     true,  false, false, 0xffede7db, 0xffede7db },
        { "primario hovered",   true,  {},     true,  true,  false, 0xffffffff, 0xffffffff },
        { "primario pressed",   true,  {},     true,  true,  true,  0xffc5c0b6, 0xffc5c0b6 },
        { "disabled primario",  true,  {},     false, false, false, 0xff0f0e0c, 0xff2b2722 },
        { "disabled accent",    false, dorado, false, true,  false, 0xff0f0e0c, 0xff2b2722 },
    };

    for (const auto& c : casos)
    {
        const auto img = dibujar (c.primario, c.acento, c.activo, c.resaltado, c.pulsado);
        EXPECT_COLOR (pixeles::en (img, 60, 18), c.relleno) << c.nombre << " fill";
        EXPECT_COLOR (pixeles::en (img, 0, 18), c.borde) << c.nombre << " left outline";
        // Read directly because en() takes the second pixel of each pair: logical row 35 would
        // give 71, the last row, while 70 is the inner half of that outline.
        EXPECT_COLOR (img.getPixelAt (120, 70), c.borde) << c.nombre << " bottom outline, half a pixel in";
    }

    // Never styled: an ordinary button without accent.
    const auto img = dibujar (false, {}, true, false, false, false);
    // Without any properties the button must match the "ordinary" row, so a missing role has to
    // read as not primary.
    EXPECT_COLOR (pixeles::en (img, 60, 18), 0xff181613);
    EXPECT_COLOR (pixeles::en (img, 0, 18), 0xff55524e);
}

TEST_F (Botones, PapelEnLasPropiedades)
{
    juce::TextButton b;
    estiloBoton (b, true, paleta::dorado);
    EXPECT_TRUE (static_cast<bool> (b.getProperties()["primario"]));
    EXPECT_EQ (b.getProperties()["acento"].toString(), "ffd7b579");
    EXPECT_EQ (b.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // The same button is styled again to show that a second call replaces both values instead of
    // keeping the earlier accent.
    estiloBoton (b, false);
    EXPECT_FALSE (static_cast<bool> (b.getProperties()["primario"]));
    EXPECT_EQ (b.getProperties()["acento"].toString(), "0") << "no accent is stored as the digit 0";
}

TEST_F (Botones, ColorDelTexto)
{
    struct Caso { bool primario; juce::Colour acento; bool activo; juce::uint32 esperado; };
    const Caso casos[] = {
        { false, {},             true,  0xffede7db },
        { false, paleta::dorado, true,  0xffd7b579 },
        { true,  {},             true,  0xff0f0e0c },
        { true,  {},             false, 0x99a89f8f },
    };

    for (const auto& c : casos)
    {
        // A solid block glyph shows the text colour unmixed.
        juce::TextButton b (utf8 ("\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88"));
        b.setBounds (0, 0, 120, 36);
        b.setEnabled (c.activo);
        estiloBoton (b, c.primario, c.acento);

        // Left transparent and unscaled, with no background drawn, so the disabled text keeps its
        // own alpha of 0x99 instead of being blended to an opaque colour.
        juce::Image img (juce::Image::ARGB, 120, 36, true);
        juce::Graphics g (img);
        aspecto.drawButtonText (g, b, false, false);

        const auto centro = img.getPixelAt (60, 18);
        EXPECT_COLOR (centro, c.esperado) << std::hex << c.esperado;
    }
}

TEST_F (Botones, ColoresDelMarco)
{
    aspecto.ponerColores();
    // These are stored colours, not drawn pixels, so they are compared exactly, without the
    // tolerance of EXPECT_COLOR.
    EXPECT_EQ (aspecto.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xff0f0e0cu);
    EXPECT_EQ (aspecto.findColour (juce::ScrollBar::thumbColourId).getARGB(), 0xff5b5855u);
}
