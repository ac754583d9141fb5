/*
 * Listens to every parameter of the processor for its own lifetime, and runs the callback for each
 * value change reported on the message thread. Changes reported on any other thread are ignored.
 */
#include "ParameterWake.h"

ParameterWake::ParameterWake (juce::AudioProcessor& p, std::function<void()> onMessageThreadChange)
    : processor (p), onChange (std::move (onMessageThreadChange))
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

ParameterWake::~ParameterWake()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void ParameterWake::parameterValueChanged (int, float)
{
    // An empty callback is skipped too.
    if (juce::MessageManager::existsAndIsCurrentThread() && onChange)
        onChange();
}
