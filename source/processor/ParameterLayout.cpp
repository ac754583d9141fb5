/*
 * Builds the plugin's parameter layout. The 24 bands come first, each with its 14 parameters in
 * bandParamSuffixes order, followed by the 13 globals. Every parameter carries version hint 1.
 * Band IDs take the form "b<index>_<suffix>". Band frequency and Q use logarithmic ranges built
 * from the two mapping functions below. The other float parameters are linear with a fixed step.
 */
#include "ParameterLayout.h"

#include <cmath>

const juce::StringArray bandTypeNames { "Bell", "Low Shelf", "High Shelf", "Low Cut",
                                        "High Cut", "Notch", "Band Pass", "Tilt Shelf" };
const juce::StringArray slopeNames { "6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct",
                                     "48 dB/oct", "96 dB/oct", "Brickwall (120 dB/oct)" };
const juce::StringArray channelModeNames { "Stereo", "Mid/Side" };

juce::String bandParamID (int bandIndex, const char* suffix)
{
    // Band indices are zero-based, so band 3's gain is "b3_gain" while its display name is "Band 4
    // Gain".
    return "b" + juce::String (bandIndex) + "_" + suffix;
}

float defaultBandFrequency (int bandIndex)
{
    // Band 0 sits at 30 Hz and band 23 at 30 × 533.33… = 16000 Hz, with an equal frequency ratio
    // between neighbouring bands.
    return (float) (30.0 * std::pow (533.3333333333334, (double) bandIndex / 23.0));
}

float logParameterRangeFrom0To1 (float start, float end, float proportion)
{
    // For example, 20..20000 at proportion 0.5 gives 20 × 1000^0.5 ≈ 632.5 Hz.
    return start * std::pow (end / start, proportion);
}

float logParameterRangeTo0To1 (float start, float end, float value)
{
    // The inverse of the mapping above, so 632.5 Hz on 20..20000 maps back to 0.5.
    return std::log (value / start) / std::log (end / start);
}

namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    juce::NormalisableRange<float> logRange (float start, float end)
    {
        // Has no step interval, so these values are continuous.
        return { start, end, logParameterRangeFrom0To1, logParameterRangeTo0To1 };
    }

    juce::NormalisableRange<float> linearRange (float start, float end, float step)
    {
        // A skew of 1 keeps the mapping linear. Values snap to `step`.
        return { start, end, step, 1.0f };
    }

    juce::ParameterID pid (const juce::String& id) { return { id, 1 }; }

    void addFloat (Layout& layout, const juce::String& id, const juce::String& name,
                   juce::NormalisableRange<float> range, float defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (pid (id), name, range, defaultValue));
    }

    void addBool (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (pid (id), name, defaultValue));
    }

    void addChoice (Layout& layout, const juce::String& id, const juce::String& name,
                    const juce::StringArray& choices, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (pid (id), name, choices, defaultIndex));
    }

    void addBand (Layout& layout, int i)
    {
        const auto prefix = "Band " + juce::String (i + 1);
        const auto id = [i] (const char* suffix) { return bandParamID (i, suffix); };

        // Only the first three bands start switched on.
        addBool (layout, id ("on"), prefix + " On", i < 3);
        // By bandTypeNames order, band 0 defaults to Low Cut, band 23 to High Cut, and every other
        // band to Bell.
        addChoice (layout, id ("type"), prefix + " Type", bandTypeNames, i == 0 ? 3 : (i == 23 ? 4 : 0));
        addFloat (layout, id ("freq"), prefix + " Freq", logRange (minBandFrequency, maxBandFrequency), defaultBandFrequency (i));
        addFloat (layout, id ("gain"), prefix + " Gain", linearRange (minBandGainDb, maxBandGainDb, 0.01f), 0.0f);
        addFloat (layout, id ("q"), prefix + " Q", logRange (minBandQ, maxBandQ), 0.707f);
        // Index 1 of slopeNames is 12 dB/oct.
        addChoice (layout, id ("slope"), prefix + " Slope", slopeNames, 1);
        addBool (layout, id ("solo"), prefix + " Solo", false);
        // The channel choices are listed here directly, not taken from a shared name array.
        addChoice (layout, id ("chan"), prefix + " Channel", { "Stereo", "Left", "Right", "Mid", "Side" }, 0);
        addBool (layout, id ("dyn"), prefix + " Dynamic", false);
        addFloat (layout, id ("dthr"), prefix + " Dyn Thresh", linearRange (-60.0f, 0.0f, 0.1f), -24.0f);
        addFloat (layout, id ("drat"), prefix + " Dyn Ratio", linearRange (1.0f, 20.0f, 0.1f), 2.0f);
        addFloat (layout, id ("datk"), prefix + " Dyn Attack", linearRange (0.1f, 100.0f, 0.1f), 15.0f);
        addFloat (layout, id ("drel"), prefix + " Dyn Release", linearRange (10.0f, 1000.0f, 1.0f), 150.0f);
        addBool (layout, id ("extsc"), prefix + " External SC", false);
    }

    void addGlobals (Layout& layout)
    {
        addFloat (layout, "inGain", "Input Gain", linearRange (-24.0f, 24.0f, 0.01f), 0.0f);
        addFloat (layout, "outGain", "Output Gain", linearRange (-24.0f, 24.0f, 0.01f), 0.0f);
        addBool (layout, "autoGain", "Auto Gain", false);
        addBool (layout, "bypass", "Bypass", false);
        addChoice (layout, "chanMode", "Channel Mode", channelModeNames, 0);
        addFloat (layout, "anaSpeed", "Analyzer Speed", linearRange (0.0f, 1.0f, 0.001f), 0.5f);
        // The indices 0..2 here are what ConfigurationPlan reads as processingMode.
        addChoice (layout, "procMode", "Processing Mode", { "Zero Latency", "Natural Phase", "Linear Phase" }, 0);
        // The indices 0..3 are ConfigurationPlan's oversamplingIndex.
        addChoice (layout, "osMode", "Oversampling", { "1x", "2x", "4x", "8x" }, 0);
        addBool (layout, "phaseFix", "Phase Fix", false);
        // A step of 0.25 allows five amounts: 0, 0.25, 0.5, 0.75 and 1.
        addFloat (layout, "phaseFixAmt", "Phase Fix Amount", linearRange (0.0f, 1.0f, 0.25f), 0.5f);
        addChoice (layout, "pfMode", "Phase Fix Mode", { "Safe", "Balanced", "Strong" }, 1);
        addChoice (layout, "polFlip", "Polarity Flip", { "Off", "Flip Left", "Flip Right" }, 0);
        addChoice (layout, "anaTilt", "Analyzer Tilt", { "Flat", "3 dB/oct", "4.5 dB/oct" }, 2);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;
    // Because the bands are added first, hosts list all band parameters before the globals.
    for (int i = 0; i < numBands; ++i)
        addBand (layout, i);
    addGlobals (layout);
    return layout;
}
