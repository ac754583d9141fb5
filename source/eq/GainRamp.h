#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A gain set in dB that moves to a new setting along a short linear ramp: a gain that
// steps multiplies the signal by a step, which is heard as a click. At -100 dB and below:
// silence. The factor is recomputed only when the setting changes (the power costs more
// than the rest of a small block's bookkeeping).
class GainRamp
{
public:
    static constexpr double rampSeconds = 0.005;

    // The gain for `db` is in force at once, with no ramp.
    void jumpTo (float db) noexcept
    {
        setTarget (db, 0.0);
        current = target;
        remaining = 0;
    }

    // Multiplies every channel of the buffer by the gain for `db`, ramping from the gain
    // in force when the setting changed (a ramp of rampSeconds at sampleRate). Does
    // nothing while the gain rests at 1.
    void apply (juce::AudioBuffer<float>& buffer, float db, double sampleRate) noexcept
    {
        setTarget (db, sampleRate);
        const int n = buffer.getNumSamples();
        int done = 0;

        if (remaining > 0)
        {
            done = juce::jmin (n, remaining);
            remaining -= done;
            const float end = remaining == 0 ? target : current + step * (float) done;
            buffer.applyGainRamp (0, done, current, end);
            current = end;
        }

        if (done < n && std::abs (current - 1.0f) > 1.0e-6f)
            buffer.applyGain (done, n - done, current);
    }

    static float toGain (float db) noexcept
    {
        return db > -100.0f ? (float) std::pow (10.0, 0.05 * db) : 0.0f;
    }

private:
    void setTarget (float db, double sampleRate) noexcept
    {
        // Written as an equality so that a NaN counts as a change.
        if (db == targetDb)
            return;

        targetDb = db;
        target = toGain (db);
        remaining = juce::jmax (1, juce::roundToInt (rampSeconds * sampleRate));
        step = (target - current) / (float) remaining;
    }

    float targetDb = 0.0f, target = 1.0f, current = 1.0f, step = 0.0f;
    int remaining = 0;
};
