/*
 * Feeds every parameter's normalised value, in the processor's parameter order, into one LayerKey
 * and returns the result.
 */
#include "ParameterValuesKey.h"

#include "LayerKey.h"

uint64_t parameterValuesKey (const juce::AudioProcessor& processor) noexcept
{
    LayerKey key;

    for (const auto* parameter : processor.getParameters())
        key.add (parameter->getValue());

    return key.get();
}
