#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The eight colours of the interface.
namespace paleta
{
    inline const juce::Colour fondo { 0xff0f0e0c };
    inline const juce::Colour superficie { 0xff181613 };
    inline const juce::Colour borde { 0xff2b2722 };
    inline const juce::Colour crema { 0xffede7db };
    inline const juce::Colour gris { 0xffa89f8f };
    inline const juce::Colour dorado { 0xffd7b579 };
    inline const juce::Colour azul { 0xff93a7b8 };
    inline const juce::Colour rojo { 0xfff04a5e };
}

// The default sans-serif face at a height, bold or plain, with extra kerning.
// (One place for what newer JUCE spells with FontOptions.)
juce::Font fuente (float altura, bool negrita, float kerning = 0.0f);

// Gives a button its colour role: a main action ("primario") or an ordinary
// button with an optional accent colour ("acento"; transparent means none).
void estiloBoton (juce::Button& boton, bool primario, juce::Colour acento = {});

// The keyboard focus ring, in the palette's accent. It shows after a key,
// not after a click: a mouse user sees no ring around what was clicked.
namespace foco
{
    inline const juce::Colour color = paleta::dorado;
    inline constexpr int grosor = 2;

    bool visible() noexcept;
    void ponerVisible (bool v) noexcept;

    // Draws the ring around c when it has the keyboard focus and the ring shows.
    void dibujar (juce::Graphics& g, const juce::Component& c);
}

// The program's look: flat square buttons whose colours follow their role.
class Aspecto : public juce::LookAndFeel_V4
{
public:
    Aspecto() = default;
    ~Aspecto() override = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Sets the two framework colours the program uses.
    void ponerColores();
};
