#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "BareXServer.h"

int main (int argc, char** argv)
{
    // Some tests open windows; on a virtual display without a window manager JUCE needs these first.
    internWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
