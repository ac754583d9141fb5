#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Runs the message loop for a while so that async updates are delivered.
inline void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Polls a condition that another thread will make true. The deadline is long on purpose:
// loaded machines and sanitiser builds are many times slower than a desk machine, and a
// passing test returns as soon as the condition holds.
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 60000)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}
