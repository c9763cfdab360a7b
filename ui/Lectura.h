#pragma once

#include "gestor/Catalogo.h"
#include <juce_gui_basics/juce_gui_basics.h>

// What a card and its button say to a screen reader, in the active language:
// the plugin's name and its state. Message thread only.
namespace accesible
{
    juce::String tituloTarjeta (const gestor::Plugin& p);
    juce::String descripcionTarjeta (const gestor::Plugin& p);
    juce::String tituloBoton (const gestor::Plugin& p);

    // Gives a card's button its title and description.
    void nombrarBoton (juce::Button& boton, const gestor::Plugin& p);

    // A card as one element, its title worked out from its plugin when a
    // reader asks: the plugin is the card's own record.
    std::unique_ptr<juce::AccessibilityHandler> manejadorTarjeta (juce::Component& tarjeta, const gestor::Plugin& plugin);
}
