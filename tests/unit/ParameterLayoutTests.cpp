/*
 * Pins the processor's parameter layout as hosts see it: the count and order, ids and names,
 * defaults, ranges and steps, choice texts, the logarithmic mapping, snapping and clamping, and
 * the scheme for band ids. Each test builds a fresh processor and reads either its apvts or its
 * getParameters list.
 */
#include "processor/BrelkEQAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Looks a parameter up by id; a missing id is recorded as a test failure that names it.
    juce::RangedAudioParameter& param (BrelkEQAudioProcessor& p, const juce::String& id)
    {
        auto* parameter = p.apvts.getParameter (id);
        EXPECT_NE (parameter, nullptr) << id;
        return *parameter;
    }

    float plainDefault (juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getDefaultValue()); }
}

TEST (ParameterLayout, HostOrderAndNames)
{
    BrelkEQAudioProcessor p;
    const auto& params = p.getParameters();
    // 349 = 24 bands of 14 parameters (336) plus 13 processor-wide ones, which is why inGain sits
    // at 336 and anaTilt at 348.
    ASSERT_EQ (params.size(), 349);

    struct Case { int index; const char* id; const char* name; };
    const Case cases[] = {
        { 0, "b0_on", "Band 1 On" },         { 1, "b0_type", "Band 1 Type" },
        { 2, "b0_freq", "Band 1 Freq" },     { 9, "b0_dthr", "Band 1 Dyn Thresh" },
        { 13, "b0_extsc", "Band 1 External SC" }, { 14, "b1_on", "Band 2 On" },
        { 335, "b23_extsc", "Band 24 External SC" }, { 336, "inGain", "Input Gain" },
        { 341, "anaSpeed", "Analyzer Speed" }, { 345, "phaseFixAmt", "Phase Fix Amount" },
        { 348, "anaTilt", "Analyzer Tilt" },
    };
    for (const auto& c : cases)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[c.index]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->paramID, juce::String (c.id)) << c.index;
        // getName (100) allows up to 100 characters, enough that no expected name is cut short.
        EXPECT_EQ (ranged->getName (100), juce::String (c.name)) << c.index;
    }

    // Band parameters are contiguous: parameter k of band b sits at b * 14 + k, so b1_on is at 14
    // and b23_extsc at 23 * 14 + 13 = 335, matching the cases above.
    for (int band = 0; band < numBands; ++band)
        for (int k = 0; k < numBandParameters; ++k)
            EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params[band * 14 + k])->paramID,
                       bandParamID (band, bandParamSuffixes[k]));
}

TEST (ParameterLayout, DefaultsRangesAndSteps)
{
    BrelkEQAudioProcessor p;
    struct Case { const char* id; float defaultValue, start, end, step; };
    const Case cases[] = {
        { "b0_on", 1, 0, 1, 1 },        { "b2_on", 1, 0, 1, 1 },       { "b3_on", 0, 0, 1, 1 },
        { "b0_type", 3, 0, 7, 1 },      { "b1_type", 0, 0, 7, 1 },     { "b22_type", 0, 0, 7, 1 },
        { "b23_type", 4, 0, 7, 1 },     { "b0_freq", 30, 20, 20000, 0 }, { "b23_freq", 16000, 20, 20000, 0 },
        { "b5_gain", 0, -30, 30, 0.01f }, { "b5_q", 0.707f, 0.1f, 30, 0 }, { "b5_slope", 1, 0, 6, 1 },
        { "b5_solo", 0, 0, 1, 1 },      { "b5_chan", 0, 0, 4, 1 },     { "b5_dyn", 0, 0, 1, 1 },
        { "b5_dthr", -24, -60, 0, 0.1f }, { "b5_drat", 2, 1, 20, 0.1f }, { "b5_datk", 15, 0.1f, 100, 0.1f },
        { "b5_drel", 150, 10, 1000, 1 }, { "b5_extsc", 0, 0, 1, 1 },
        { "inGain", 0, -24, 24, 0.01f }, { "outGain", 0, -24, 24, 0.01f }, { "autoGain", 0, 0, 1, 1 },
        { "bypass", 0, 0, 1, 1 },       { "chanMode", 0, 0, 1, 1 },    { "anaSpeed", 0.5f, 0, 1, 0.001f },
        { "procMode", 0, 0, 2, 1 },     { "osMode", 0, 0, 3, 1 },      { "phaseFix", 0, 0, 1, 1 },
        { "phaseFixAmt", 0.5f, 0, 1, 0.25f }, { "pfMode", 1, 0, 2, 1 }, { "polFlip", 0, 0, 2, 1 },
        { "anaTilt", 2, 0, 2, 1 },
    };
    for (const auto& c : cases)
    {
        auto& parameter = param (p, c.id);
        const auto& range = parameter.getNormalisableRange();
        // The tolerance is 0.1% of the default, with a floor of 0.001. For example, b0_freq's
        // default of 30 allows 0.03 and b23_freq's 16000 allows 16.
        EXPECT_NEAR (plainDefault (parameter), c.defaultValue, 1.0e-3f * std::max (1.0f, std::abs (c.defaultValue))) << c.id;
        EXPECT_FLOAT_EQ (range.start, c.start) << c.id;
        EXPECT_FLOAT_EQ (range.end, c.end) << c.id;
        // An interval of 0 marks a continuous parameter, such as a band's frequency or Q.
        EXPECT_FLOAT_EQ (range.interval, c.step) << c.id;
    }
    // 794.15 equals 30 * (16000 / 30)^(12 / 23), which is step 12 of 23 equal-ratio steps from
    // band 0's 30 Hz default to band 23's 16 kHz.
    EXPECT_NEAR (defaultBandFrequency (12), 794.15f, 0.01f);
}

TEST (ParameterLayout, ChoiceTexts)
{
    BrelkEQAudioProcessor p;
    // A dynamic_cast to a reference throws std::bad_cast if the id is not a choice parameter, and
    // gtest reports that as a failure.
    const auto choices = [&] (const char* id) { return dynamic_cast<juce::AudioParameterChoice&> (param (p, id)).choices; };
    EXPECT_EQ (choices ("b4_type"), bandTypeNames);
    EXPECT_EQ (bandTypeNames[7], "Tilt Shelf");
    EXPECT_EQ (choices ("b4_slope")[6], "Brickwall (120 dB/oct)");
    EXPECT_EQ (choices ("b4_chan").joinIntoString (","), "Stereo,Left,Right,Mid,Side");
    EXPECT_EQ (choices ("chanMode"), channelModeNames);
    EXPECT_EQ (choices ("procMode").joinIntoString (","), "Zero Latency,Natural Phase,Linear Phase");
    EXPECT_EQ (choices ("osMode").joinIntoString (","), "1x,2x,4x,8x");
    EXPECT_EQ (choices ("pfMode").joinIntoString (","), "Safe,Balanced,Strong");
    EXPECT_EQ (choices ("polFlip").joinIntoString (","), "Off,Flip Left,Flip Right");
    EXPECT_EQ (choices ("anaTilt").joinIntoString (","), "Flat,3 dB/oct,4.5 dB/oct");
}

TEST (ParameterLayout, LogarithmicMidpointsSnappingAndClamping)
{
    BrelkEQAudioProcessor p;
    // At the normalised midpoint, a logarithmic range gives the geometric mean of its ends: sqrt
    // (20 * 20000) = 632.46 Hz, and for Q sqrt (0.1 * 30) = 1.732.
    EXPECT_NEAR (param (p, "b3_freq").convertFrom0to1 (0.5f), 632.46f, 0.01f);
    EXPECT_NEAR (param (p, "b3_q").convertFrom0to1 (0.5f), 1.732f, 0.001f);
    // The inverse mapping must put the geometric mean back at 0.5.
    EXPECT_NEAR (param (p, "b3_freq").convertTo0to1 (632.456f), 0.5f, 1.0e-5f);

    struct Case { const char* id; float in, expected; };
    // Snapping rounds to the nearest step: 0.3 with a step of 0.25 gives 0.25, 0.9 gives 1.0, and
    // 123.4 with a step of 1 gives 123. Continuous values pass unchanged, and values outside the
    // range land on the nearer end.
    const Case cases[] = {
        { "phaseFixAmt", 0.3f, 0.25f }, { "phaseFixAmt", 0.9f, 1.0f }, { "b1_drel", 123.4f, 123.0f },
        { "b1_freq", 1234.5f, 1234.5f }, { "b1_q", 3.333f, 3.333f },
        { "b1_freq", 50000.0f, 20000.0f }, { "b1_freq", 1.0f, 20.0f }, { "b1_gain", 45.0f, 30.0f },
        { "b1_q", 0.01f, 0.1f }, { "inGain", -99.0f, -24.0f },
    };
    for (const auto& c : cases)
    {
        auto& parameter = param (p, c.id);
        // The plain value is normalised first, as a host would send it, and the stored raw value
        // is then compared in plain units.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (c.in));
        // The tolerance is relative: 0.01% of the expected value.
        EXPECT_NEAR (p.apvts.getRawParameterValue (c.id)->load(), c.expected, std::abs (c.expected) * 1.0e-4f) << c.id << " " << c.in;
    }
}

TEST (ParameterLayout, BandParamID)
{
    EXPECT_EQ (bandParamID (0, "freq"), "b0_freq");
    EXPECT_EQ (bandParamID (23, "extsc"), "b23_extsc");
    BrelkEQAudioProcessor p;
    // Band 24 is one past the last band (0 to 23), so both lookups must find nothing.
    EXPECT_EQ (p.apvts.getParameter (bandParamID (24, "on")), nullptr);
    EXPECT_EQ (p.apvts.getRawParameterValue (bandParamID (24, "on")), nullptr);
}
