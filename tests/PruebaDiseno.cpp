/*
 * Checks the window's layout and colours, from plain grid arithmetic up to the pixels of a
 * rendered snapshot. The first test calls the diseno functions directly; the others share a
 * fixture that opens a window on an empty catalogue file and then hands made-up catalogues
 * straight to its engine. abrir has to come before conPlugins, which works on the window abrir
 * made. At the starting size, 1100 by 760, the cards have 1052 across and stand in three columns.
 */
#include "ui/Ventana.h"
#include "ui/Diseno.h"
#include "ui/Aspecto.h"
#include "ui/Textos.h"
#include "Ayudas.h"
#include "Pixeles.h"
#include <gtest/gtest.h>

TEST (Rejilla, ColumnasPorAncho)
{
    struct Caso { int W, columnas, ancho; };
    // The widths sit on both sides of a change in the column count: 707 leaves 659, one short of
    // two cards of 330, so a single card takes it all, while 708 leaves 660 and gives two. Spare
    // width is shared in whole units: 1052 / 3 gives 350.
    const Caso casos[] = { { 380, 1, 332 }, { 707, 1, 659 }, { 708, 2, 330 }, { 1038, 3, 330 }, { 1100, 3, 350 }, { 1368, 4, 330 } };

    for (const auto& c : casos)
    {
        // 40 is the list's margin of 20 on each side; 8 is what the content is narrower than the
        // list, 1052 against 1060 in the window tests.
        const auto disponible = c.W - 40 - 8;
        EXPECT_EQ (diseno::columnas (disponible), c.columnas) << c.W;
        EXPECT_EQ (diseno::celda (0, disponible).getWidth(), c.ancho) << c.W;
    }

    // In three columns card 4 is at row 1, column 1, so one card's width and height from the
    // corner. Seven cards need three rows, 3 * 364 + 1 = 1093, and an empty list still has height
    // 1.
    EXPECT_EQ (diseno::celda (4, 1052), juce::Rectangle<int> (350, 364, 350, 364));
    EXPECT_EQ (diseno::altoContenido (0, 1052), 1);
    EXPECT_EQ (diseno::altoContenido (7, 1052), 1093);
    // Room for less than one card still counts as one column, not zero.
    EXPECT_EQ (diseno::columnas (10), 1);
}

namespace
{
    struct Diseno : public ::testing::Test
    {
        Diseno()
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&aspecto);
            s.idioma ("en_US.UTF-8");
            prueba::escribir (catalogo, R"({ "plugins": [] })");
        }

        ~Diseno() override
        {
            // The window is destroyed while its look is still alive. The default is then cleared,
            // since aspecto dies with the fixture, and the global ingles is put back for the next
            // test.
            ventana.reset();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            ingles = false;
        }

        // Waits until the engine is idle and the check button enabled, so that start-up work
        // cannot replace a catalogue the test sets next. The fixture owns the window: a second
        // call would destroy the one returned before.
        Ventana& abrir()
        {
            ventana = std::make_unique<Ventana> (catalogo.getFullPathName());
            EXPECT_TRUE (prueba::esperar ([&] { return ! ventana->motor().ocupado() && ventana->botonComprobar.isEnabled(); }));
            return *ventana;
        }

        // Replaces the whole catalogue, so calling it again with a smaller n removes cards, and
        // leaving gestorNuevo out drops the new manager. The colour given here is the one the
        // snapshot test looks for.
        void conPlugins (int n, bool gestorNuevo = false)
        {
            gestor::Catalogo c;
            for (int i = 0; i < n; ++i)
            {
                gestor::Plugin p;
                p.nombre = "P" + juce::String (i);
                p.version = "1.0";
                p.color = "#3366cc";
                c.plugins.add (p);
            }
            if (gestorNuevo)
            {
                c.versionGestor = "9.0";
                c.archivoGestor = "g.zip";
            }
            ventana->motor().ponerCatalogo (c);
        }

        // The order counts: catalogo is built from s.carpeta, and destruction runs backwards, so
        // the window goes before the look and the folder.
        prueba::Sandbox s;
        Aspecto aspecto;
        juce::File catalogo { s.carpeta / "catalogo.json" };
        std::unique_ptr<Ventana> ventana;
    };
}

TEST_F (Diseno, BotonesYListaAlTamanoInicial)
{
    auto& v = abrir();
    EXPECT_EQ (v.botonIdioma.getBounds(), juce::Rectangle<int> (1100 - 46, 12, 36, 32));
    EXPECT_EQ (v.botonComprobar.getBounds(), juce::Rectangle<int> (20, 68, 120, 36));
    EXPECT_EQ (v.botonActualizarTodo.getBounds(), juce::Rectangle<int> (1100 - 20 - 220, 68, 220, 36));
    // The list ends at 116 + 610 = 726, where the footer's 34 begin.
    EXPECT_EQ (v.vista.getBounds(), juce::Rectangle<int> (20, 116, 1060, 610));
    EXPECT_EQ (v.contenido.getHeight(), 1) << "no cards";
    EXPECT_FALSE (v.botonGestorNuevo.isVisible());

    conPlugins (7, true);
    EXPECT_TRUE (v.botonGestorNuevo.isVisible());
    EXPECT_EQ (v.botonGestorNuevo.getBounds(), juce::Rectangle<int> (1100 - 232, 12, 172, 32));
    EXPECT_EQ (v.contenido.getBounds(), juce::Rectangle<int> (0, 0, 1052, 1093));
    // Card 6 opens the third row, at 2 * 364 = 728.
    EXPECT_EQ (v.tarjetas[6]->getBounds(), juce::Rectangle<int> (0, 728, 350, 364));
    EXPECT_EQ (v.tarjetas[2]->getBounds(), juce::Rectangle<int> (700, 0, 350, 364));

    conPlugins (2);
    EXPECT_EQ (v.tarjetas.size(), 2);
    EXPECT_EQ (v.contenido.getHeight(), 365);
}

// A long catalogue reaches the cards a slice per message-loop turn: the list
// at its full height and the cards in view at once, every card in its place
// and showing its plugin once the slices are done, and the same when the
// catalogue changes or shrinks while the list is scrolled.
TEST_F (Diseno, UnCatalogoLargoLlegaPorPartes)
{
    auto& v = abrir();
    // Three full slices and a partial one, so the work cannot end in the first turn.
    const auto n = 3 * Ventana::tarjetasPorTurno + 50;
    conPlugins (n);

    // These checks must come before the wait, which lets later slices run.
    EXPECT_LE (v.tarjetas.size(), Ventana::tarjetasPorTurno) << "one slice in this turn";
    EXPECT_FALSE (v.tarjetasAlDia());
    EXPECT_EQ (v.contenido.getHeight(), diseno::altoContenido (n, 1052)) << "the scroll range is the whole catalogue's at once";
    ASSERT_TRUE (prueba::esperar ([&] { return v.tarjetasAlDia(); }));
    ASSERT_EQ (v.tarjetas.size(), n);

    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ (v.tarjetas[i]->plugin.nombre, "P" + juce::String (i));
        EXPECT_EQ (v.tarjetas[i]->getBounds(), diseno::celda (i, 1052)) << i;
    }

    // Row 100 in view: cards 300 to 305, past the first slice's.
    v.vista.setViewPosition (0, 100 * diseno::altoTarjeta);
    // A copy, so renaming its plugins leaves the window's own catalogue alone until it is handed
    // over.
    auto otro = v.catalogo();
    for (auto& p : otro.plugins)
        p.nombre = "Q" + p.nombre;
    v.motor().ponerCatalogo (otro);
    // The view is 610 high and a row 364, so rows 100 and 101 both show, three cards each. The
    // card count is unchanged, so the last card exists but still holds its old plugin.
    EXPECT_EQ (v.tarjetas[300]->plugin.nombre, "QP300") << "in view: at once";
    EXPECT_EQ (v.tarjetas[305]->plugin.nombre, "QP305");
    EXPECT_EQ (v.tarjetas[n - 1]->plugin.nombre, "P" + juce::String (n - 1)) << "out of view: on a later turn";
    EXPECT_FALSE (v.tarjetasAlDia());
    ASSERT_TRUE (prueba::esperar ([&] { return v.tarjetasAlDia(); }));
    EXPECT_EQ (v.tarjetas[n - 1]->plugin.nombre, "QP" + juce::String (n - 1));

    // Still scrolled there, three plugins: the cards at the end go.
    conPlugins (3);
    ASSERT_TRUE (prueba::esperar ([&] { return v.tarjetasAlDia(); }));
    ASSERT_EQ (v.tarjetas.size(), 3);
    EXPECT_EQ (v.tarjetas[2]->plugin.nombre, "P2");
    EXPECT_EQ (v.contenido.getHeight(), 365);
}

TEST_F (Diseno, TamanosExtremos)
{
    auto& v = abrir();
    conPlugins (3);

    v.setSize (380, 480);
    // 480 - 116 - 34 leaves 330 for the list; its content is 332 wide, one column, so card 1 goes
    // below card 0.
    EXPECT_EQ (v.vista.getBounds(), juce::Rectangle<int> (20, 116, 340, 330));
    EXPECT_EQ (v.tarjetas[1]->getBounds(), juce::Rectangle<int> (0, 364, 332, 364));

    v.setSize (40, 100);
    EXPECT_EQ (v.botonIdioma.getWidth(), 20);
    // Smaller than the margins themselves: sizes must stop at zero, not turn negative.
    v.setSize (10, 10);
    EXPECT_GE (v.botonIdioma.getWidth(), 0);
    EXPECT_GE (v.vista.getHeight(), 0);
}

TEST_F (Diseno, CabeceraPieYLineaDeEstado)
{
    auto& v = abrir();
    conPlugins (1);

    // Set directly, so that no failing job is needed to get an error on screen.
    v.estado = "Error de prueba";
    v.estadoError = true;
    auto img = v.createComponentSnapshot (v.getLocalBounds(), true, 2.0f);

    EXPECT_COLOR (pixeles::en (img, 500, 56), 0xff2b2722) << "header rule";
    // The rows above and below are background, so the rule is exactly one unit thick.
    EXPECT_COLOR (pixeles::en (img, 500, 55), 0xff0f0e0c);
    EXPECT_COLOR (pixeles::en (img, 500, 57), 0xff0f0e0c);
    EXPECT_COLOR (pixeles::en (img, 500, 760 - 34), 0xff2b2722) << "footer rule";
    EXPECT_COLOR (pixeles::en (img, 210, 20), 0xff2b2722) << "separator after the brand";
    EXPECT_COLOR (pixeles::en (img, 210, 8), 0xff0f0e0c) << "separator runs from y 12";
    EXPECT_COLOR (pixeles::en (img, 20 + 10, 116 + 32), 0xff3366cc) << "card 0's colour line";
    EXPECT_COLOR (pixeles::en (img, 1100 - 20 - 110, 70), 0xff0f0e0c) << "update-all disabled: no fill";
    EXPECT_COLOR (pixeles::en (img, 25, 80), 0xff181613) << "check button: ordinary fill";

    // The status text is red while it reports an error, grey otherwise.
    auto colorDelTexto = [&] (const juce::Image& im)
    {
        // Smoothed letter edges blend with the background, so the brightest pixel is the closest
        // to the text's true colour. The loops count image pixels, twice the window's units; the
        // footer rule falls inside them but is darker than either text colour.
        juce::Colour masFuerte = paleta::fondo;
        for (int y = 726 * 2; y < 760 * 2; ++y)
            for (int x = 40; x < 400; ++x)
            {
                const auto c = im.getPixelAt (x, y);
                if (c.getBrightness() > masFuerte.getBrightness())
                    masFuerte = c;
            }
        return masFuerte;
    };

    EXPECT_COLOR (colorDelTexto (img), 0xfff04a5e);
    // Only the flag changes, so the same words must change colour.
    v.estadoError = false;
    img = v.createComponentSnapshot (v.getLocalBounds(), true, 2.0f);
    EXPECT_COLOR (colorDelTexto (img), 0xffa89f8f);
}
