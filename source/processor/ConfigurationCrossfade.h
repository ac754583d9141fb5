#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// How much of the configuration's output is heard against the delayed input: all of it
// while the configuration runs, none while it is rebuilt elsewhere, and a raised-cosine
// crossfade between the two whenever that changes, so that a change of processing mode,
// oversampling or phase fix is heard as two short fades and nothing else.
class ConfigurationCrossfade
{
public:
    static constexpr double fadeSeconds = 0.01;

    void prepare (double sampleRate) noexcept;

    // At once, with no fade.
    void jumpTo (bool configurationHeard) noexcept   { position = configurationHeard ? fadeLength : 0; }

    bool isAt (bool configurationHeard) const noexcept   { return position == (configurationHeard ? fadeLength : 0); }

    // The configuration's output in `processed` (in place) is mixed with `delayed`, the mix
    // moving towards the configuration (or away from it) by one step a sample.
    void mix (juce::AudioBuffer<float>& processed, const juce::AudioBuffer<float>& delayed,
              bool towardsConfiguration) noexcept;

private:
    int fadeLength = 441;
    int position = 441;   // 0: delayed input alone; fadeLength: configuration alone
};
