#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <csignal>

int main (int argc, char** argv)
{
   #if ! JUCE_WINDOWS
    // The test server writes to clients that may hang up (a cancelled download).
    std::signal (SIGPIPE, SIG_IGN);
   #endif

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
