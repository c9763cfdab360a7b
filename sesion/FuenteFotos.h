#pragma once

#include <juce_graphics/juce_graphics.h>
#include <functional>

// Where the cards get their pictures: fetched and decoded off the message
// thread, each handed back on the message thread. Message thread only.
class FuenteFotos
{
public:
    virtual ~FuenteFotos() = default;

    // Asks for the picture at the address imagen, scaled to cover ancho x
    // alto pixels; entregar is called on the message thread with it, or with a
    // null image when none can be had. clave names the asker for olvidar: it
    // is compared, never dereferenced.
    virtual void pedir (const void* clave, const juce::String& imagen, int ancho, int alto,
                        std::function<void (const juce::Image&)> entregar) = 0;

    // Drops clave's requests that have not started.
    virtual void olvidar (const void* clave) = 0;
};
