#pragma once

#include "gestor/Catalogo.h"
#include <juce_gui_basics/juce_gui_basics.h>

// One plugin of the catalogue as a card. Message thread only.
class Tarjeta : public juce::Component
{
public:
    Tarjeta();
    ~Tarjeta() override = default;

    // Shows that plugin; ocupado disables the button while a job runs.
    void actualizar (const gestor::Plugin& nuevo, bool ocupado);

    void paint (juce::Graphics&) override;
    void resized() override;

    gestor::Plugin plugin;
    juce::TextButton boton;
    std::function<void (const gestor::Plugin&)> alPulsar;
    juce::Image foto;
    juce::String fotoDe;

    static juce::Colour colorDe (const gestor::Plugin& p);
    static juce::String textoNovedades (const gestor::Plugin& p, bool enIngles);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarjeta)
};
