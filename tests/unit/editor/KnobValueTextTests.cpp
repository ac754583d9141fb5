/*
 * Tests the knob value texts and ranges. Each formatter is checked against exact texts and each
 * parser against typed inputs; every formatter's output must read back through its parser; NaN
 * still gives a text with a unit; and the logarithmic range and decimal-grid snapping are checked.
 * The case tables hold function pointers, so a single loop covers every conversion.
 */
#include "editor/panels/KnobValueText.h"
#include "editor/panels/KnobRanges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    struct ToTextCase
    {
        juce::String (*format) (double);
        double value;
        const char* expected;
    };

    struct FromTextCase
    {
        double (*read) (const juce::String&);
        const char* text;
        double expected;
    };
}

TEST (KnobValueText, ValuesToTexts)
{
    // Precision follows the value before rounding: 99.96 becomes "100.0 Hz" and 999.6 becomes
    // "1000 Hz" rather than switching to kHz. Gain 9.999 keeps two decimals, while 12 shows one.
    // 0.0049 rounds down to "0%".
    const ToTextCase cases[] = {
        { frequencyToText, 20.0, "20.0 Hz" },     { frequencyToText, 99.96, "100.0 Hz" },
        { frequencyToText, 440.0, "440 Hz" },     { frequencyToText, 999.6, "1000 Hz" },
        { frequencyToText, 1000.0, "1.00 kHz" },  { frequencyToText, 12345.0, "12.3 kHz" },
        { frequencyToText, 20000.0, "20.0 kHz" },
        { gainToText, -3.0, "-3.00 dB" },         { gainToText, 9.999, "10.00 dB" },
        { gainToText, 12.0, "12.0 dB" },          { gainToText, -10.0, "-10.0 dB" },
        { qToText, 0.707, "Q 0.707" },            { qToText, 1.0, "Q 1.00" },
        { msToText, 15.0, "15.0 ms" },            { msToText, 99.96, "100.0 ms" },
        { msToText, 150.0, "150 ms" },
        { ratioToText, 2.0, "2.0:1" },
        { percentToText, 0.5, "50%" },            { percentToText, 0.0049, "0%" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), juce::String (c.expected)) << "value " << c.value;
}

TEST (KnobValueText, TextsToValues)
{
    // Parsers accept units with or without a space, a K multiplier, surrounding spaces and either
    // letter case. Text with no number reads as 0.
    const FromTextCase cases[] = {
        { textToFrequency, "1.5 kHz", 1500.0 }, { textToFrequency, "2K", 2000.0 },
        { textToFrequency, "440Hz", 440.0 },    { textToFrequency, " 80 hz ", 80.0 },
        { textToFrequency, "abc", 0.0 },
        { textToGain, "-3.00 dB", -3.0 },       { textToQ, "Q 0.707", 0.707 },
        { textToMs, "150 ms", 150.0 },
        { textToRatio, "10.0:1", 10.0 },        { textToRatio, "1.5:1", 1.5 },
        { textToPercent, "75 %", 0.75 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.read (c.text), c.expected, 1e-9) << "text \"" << c.text << "\"";
}

TEST (KnobValueText, EveryTextReadsBackToItsValue)
{
    const std::pair<juce::String (*) (double), double (*) (const juce::String&)> pairs[] = {
        { frequencyToText, textToFrequency }, { gainToText, textToGain }, { qToText, textToQ },
        { msToText, textToMs }, { ratioToText, textToRatio }, { percentToText, textToPercent }
    };

    for (const auto& [format, read] : pairs)
        for (double value : { 2.5, 150.0, 4500.0 })
        {
            const auto text = format (value);
            // The tolerance is 1 % plus 0.005. For 4500 that allows 45.005, enough for a text
            // rounded to three significant figures.
            EXPECT_NEAR (read (text), value, std::abs (value) * 0.01 + 0.005) << text;
        }
}

TEST (KnobValueText, NotANumberStillGivesATextWithItsUnit)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE (frequencyToText (nan).endsWith (" Hz"));
    EXPECT_TRUE (msToText (nan).endsWith (" ms"));
    // A NaN percentage reads as "0%".
    EXPECT_EQ (percentToText (nan), "0%");
}

TEST (KnobRanges, LogarithmicKnobSpreadsDecadesEvenly)
{
    // Each third of travel covers one decade: 20 at 0, 200 at 1/3, 2000 at 2/3, 20000 at 1.
    const auto range = makeLogKnobRange (20.0, 20000.0);
    EXPECT_NEAR (range.convertFrom0to1 (0.0), 20.0, 1e-9);
    EXPECT_NEAR (range.convertFrom0to1 (1.0 / 3.0), 200.0, 1e-9);
    EXPECT_NEAR (range.convertFrom0to1 (1.0), 20000.0, 1e-6);
    EXPECT_NEAR (range.convertTo0to1 (2000.0), 2.0 / 3.0, 1e-12);
}

TEST (KnobRanges, ParameterValuesReturnToTheirDecimalGrid)
{
    struct Case { float value, start, interval; double expected; };
    // The float 0.049999237 on a 0.01 grid from -24 comes back as the double 0.05 within 1e-12. An
    // interval of 0 leaves the value unchanged.
    const Case cases[] = {
        { 0.049999237f, -24.0f, 0.01f, 0.05 },
        { -23.9f, -24.0f, 0.1f, -23.9 },
        { 150.0f, 10.0f, 1.0f, 150.0 },
        { 0.5f, 0.0f, 0.25f, 0.5 },
        { 1234.5f, 20.0f, 0.0f, 1234.5 },   // no grid: unchanged
    };

    for (const auto& c : cases)
        EXPECT_NEAR (parameterValueOnGrid (c.value, c.start, c.interval), c.expected, 1e-12) << c.value;
}
