#pragma once

#include <juce_core/juce_core.h>

namespace plataforma
{
    // Processor time the calling thread has used so far, in microseconds (a
    // load on the machine does not add to it). Windows: GetThreadTimes, user
    // and kernel; Linux: the thread's CPU clock.
    juce::int64 microsegundosCPUHilo();
}
