#include "phase/LatencyMatchedBypass.h"

#include <gtest/gtest.h>

// The bypassed output is the input delayed by exactly the given latency, at any block
// length, shorter or longer than the delay.
TEST (LatencyMatchedBypassTest, BypassedOutputIsTheDelayedInputAtRandomBlockLengths)
{
    struct Case { int delay, maxBlock; };
    const Case cases[] = { { 0, 64 }, { 1, 5 }, { 256, 64 }, { 256, 512 }, { 2048, 512 }, { 100, 1000 } };

    for (const auto& c : cases)
    {
        LatencyMatchedBypass bypass;
        bypass.prepare (48000.0, c.maxBlock, 2, c.delay);

        const int length = 3 * c.delay + 5000;
        juce::AudioBuffer<float> input (2, length), output (2, length);
        juce::Random random (c.delay + 1);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                input.setSample (ch, i, random.nextFloat() - 0.5f);

        // Settle on the bypassed side first: the 10 ms ramp is not what this checks.
        juce::AudioBuffer<float> silence (2, c.maxBlock);
        silence.clear();

        for (int i = 0; i < 48000 / c.maxBlock + 1; ++i)
        {
            bypass.pushDry (silence);
            bypass.mix (silence, true);
        }

        for (int start = 0; start < length;)
        {
            const int n = juce::jmin (length - start, 1 + random.nextInt (c.maxBlock));
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, n);

            for (int ch = 0; ch < 2; ++ch)
                view.copyFrom (ch, 0, input, ch, start, n);

            bypass.pushDry (view);
            view.applyGain (0.25f);   // the "processed" signal, replaced while bypassed
            bypass.mix (view, true);
            start += n;
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (output.getSample (ch, i), i >= c.delay ? input.getSample (ch, i - c.delay) : 0.0f)
                    << "delay " << c.delay << " channel " << ch << " sample " << i;
    }
}
