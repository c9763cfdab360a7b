#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <csignal>

#if JUCE_LINUX
 #include <sched.h>
 #include <sys/mount.h>
#endif

int main (int argc, char** argv)
{
   #if ! JUCE_WINDOWS
    // The test server writes to clients that may hang up (a cancelled download).
    std::signal (SIGPIPE, SIG_IGN);
   #endif

   #if JUCE_LINUX
    // A mount namespace of this process alone, made before any thread starts:
    // the small volumes some tests mount (as root) stay private to it and end
    // with it, however it ends. Elsewhere those tests are skipped.
    if (::unshare (CLONE_NEWNS) == 0)
        ::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
   #endif

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
