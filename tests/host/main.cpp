#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>

int main (int argc, char** argv)
{
    // As hosts do: a write into a socket whose reader has just closed (JUCE's message
    // queue, while a plug-in module shuts its own copy down) then fails instead of
    // ending the whole process with SIGPIPE.
    std::signal (SIGPIPE, SIG_IGN);

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
