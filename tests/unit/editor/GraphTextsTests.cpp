/*
 * Checks GraphTexts' formatting helpers against exact strings: the selected band's frequency, gain
 * and Q readouts and its title, when a live gain badge shows and what it reads, and the dynamics,
 * channel and linked-band labels. Each produced text is compared as a juce::String with a UTF-8
 * literal, so multibyte characters in the expected texts compare correctly.
 */
#include <gtest/gtest.h>

#include "editor/graph/GraphTexts.h"

namespace
{
    // Pairs a produced text with the literal it must equal. The text is computed while the
    // initializer list is built, before expectTexts runs.
    struct TextCase
    {
        juce::String text;
        const char* expected;
    };

    // Decodes each expected literal as UTF-8 before comparing, so the non-ASCII characters in a
    // label match the juce::String produced.
    void expectTexts (std::initializer_list<TextCase> cases)
    {
        for (const auto& c : cases)
            EXPECT_EQ (c.text, juce::String (juce::CharPointer_UTF8 (c.expected)));
    }
}

TEST (GraphTexts, SelectedBandReadouts)
{
    // 999.4 Hz still reads "999 Hz", while 2500 Hz switches to kHz with two decimals. A gain of
    // -0.0 must read "+0.0 dB", not "-0.0 dB".
    expectTexts ({
        { GraphTexts::readoutFrequency (440.0f), "440 Hz" },
        { GraphTexts::readoutFrequency (999.4f), "999 Hz" },
        { GraphTexts::readoutFrequency (2500.0f), "2.50 kHz" },
        { GraphTexts::readoutFrequency (12345.0f), "12.3 kHz" },
        { GraphTexts::readoutGain (0.0f), "+0.0 dB" },
        { GraphTexts::readoutGain (-0.0f), "+0.0 dB" },
        { GraphTexts::readoutGain (-4.5f), "-4.5 dB" },
        { GraphTexts::readoutGain (12.0f), "+12.0 dB" },
        { GraphTexts::readoutQ (0.707f), "0.71" },
        { GraphTexts::bandTitle (3), "BAND 4" },
    });
}

TEST (GraphTexts, LiveGainShowsFromFiveHundredthsOfADecibel)
{
    struct Case { float gain; bool shown; const char* badge; };
    // -0.04 dB is below the threshold and hides the badge. 0.05 dB is shown and rounds to "+0.1
    // dB", so the threshold itself counts as shown.
    const Case cases[] = { { -0.04f, false, "" }, { -3.5f, true, "-3.5 dB" }, { 1.2f, true, "+1.2 dB" }, { 0.05f, true, "+0.1 dB" } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (GraphTexts::showsLiveGain (c.gain), c.shown) << c.gain;
        if (c.shown)
        {
            EXPECT_EQ (GraphTexts::liveGainBadge (c.gain), c.badge);
        }
    }
}

TEST (GraphTexts, DynamicsAndNodeLabels)
{
    // Thresholds round to whole decibels: -24.7 reads -25 and -24.4 reads -24. Channels 1 to 4
    // give L, R, M, S; 0 and negative channels give no letter.
    expectTexts ({
        { GraphTexts::thresholdLabel (-24.0f), "THR -24 dB" },
        { GraphTexts::thresholdLabel (-24.7f), "THR -25 dB" },
        { GraphTexts::thresholdLabel (-24.4f), "THR -24 dB" },
        { GraphTexts::gainReductionLabel (-3.46f), "-3.5 dB GR" },
        { GraphTexts::dynamicBadge (false), "DYN" },
        { GraphTexts::dynamicBadge (true), "DYN \xc2\xb7 SC" },
        { GraphTexts::channelLetter (0), "" },
        { GraphTexts::channelLetter (-2), "" },
        { GraphTexts::channelLetter (1), "L" },
        { GraphTexts::channelLetter (2), "R" },
        { GraphTexts::channelLetter (3), "M" },
        { GraphTexts::channelLetter (4), "S" },
        { GraphTexts::linkedSummary (3, 7), "+3 LINKED  -  7 BANDS" },
    });
}
