#pragma once

#include <juce_events/juce_events.h>

// Runs the message loop for a while so that async updates are delivered.
inline void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
