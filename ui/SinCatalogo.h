#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the card list shows when no catalogue could be read at all (the
// first check failed): a centred message with the cause, and a button to
// check again. Message thread only.
class SinCatalogo : public juce::Component
{
public:
    SinCatalogo();

    // The cause as the status line words it; ocupado disables the button
    // while a job runs.
    void actualizar (const juce::String& causa, bool ocupado);

    void paint (juce::Graphics&) override;
    void resized() override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::TextButton reintentar;
    juce::String causa;

    static juce::String mensaje();

private:
    // The block of message, cause and button, centred in the component.
    juce::Rectangle<int> bloque() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SinCatalogo)
};
