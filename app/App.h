/*
 * Chooses between two ways of running, one console command or the main window, keeps whichever was
 * made, and releases it at shutdown.
 */
#pragma once

#include "ui/Aspecto.h"
#include "app/Opciones.h"
#include "app/LineaDeOrdenes.h"
#include <juce_gui_basics/juce_gui_basics.h>

class App : public juce::JUCEApplication
{
public:
    App();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& lineaDeOrdenes) override;
    void shutdown() override;

private:
    std::unique_ptr<LineaDeOrdenes> ordenes; // a command runs instead of the window
    std::unique_ptr<juce::DocumentWindow> ventanaPrincipal;
    // Declared last, so destroyed first: shutdown must drop the window and reset the default look
    // before that.
    Aspecto aspecto;
};
