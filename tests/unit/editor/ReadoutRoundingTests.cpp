#include <gtest/gtest.h>

#include "editor/graph/EQGraphComponent.h"
#include "editor/graph/GraphTexts.h"
#include "editor/panels/BandControlPanel.h"
#include "editor/panels/MeterText.h"

// One value, one rounding: wherever a value is shown, a value ending in 5 at the shown
// places rounds away from zero, whichever side of it the float behind it lies.

namespace
{
    using GraphReadout = juce::String (*) (const BandDesign&);

    juce::String infoGain (const BandDesign& b)      { return GraphTexts::readoutGain (b.gainDb); }
    juce::String infoFrequency (const BandDesign& b) { return GraphTexts::readoutFrequency (b.frequency); }
    juce::String infoQ (const BandDesign& b)         { return GraphTexts::readoutQ (b.q); }
    juce::String thresholdLine (const BandDesign& b) { return GraphTexts::thresholdLabel (b.dynThresholdDb); }
}

// A band parameter as the band panel's knob and the graph show it, each at its own places.
TEST (ReadoutRounding, KnobAndGraphRoundABandValueAlike)
{
    BrelkEQAudioProcessor processor;
    BandControlPanel panel (processor);
    EQGraphComponent graph (processor);
    panel.setSize (1200, 190);
    graph.setSize (1024, 454);

    struct Case { const char* suffix; float value; const char* knobId; const char* knobText; GraphReadout graphReadout; const char* graphText; };
    const Case cases[] = {
        { "gain", 15.05f, "gainKnob", "15.1 dB", infoGain, "+15.1 dB" },
        { "gain", -10.05f, "gainKnob", "-10.1 dB", infoGain, "-10.1 dB" },
        { "gain", 22.45f, "gainKnob", "22.5 dB", infoGain, "+22.5 dB" },
        { "gain", 2.25f, "gainKnob", "2.25 dB", infoGain, "+2.3 dB" },
        { "gain", -4.45f, "gainKnob", "-4.45 dB", infoGain, "-4.5 dB" },
        { "gain", 0.05f, "gainKnob", "0.05 dB", infoGain, "+0.1 dB" },
        { "freq", 1005.0f, "frequencyKnob", "1.01 kHz", infoFrequency, "1.01 kHz" },
        { "freq", 2345.0f, "frequencyKnob", "2.35 kHz", infoFrequency, "2.35 kHz" },
        { "freq", 12350.0f, "frequencyKnob", "12.4 kHz", infoFrequency, "12.4 kHz" },
        { "freq", 440.5f, "frequencyKnob", "441 Hz", infoFrequency, "441 Hz" },
        { "freq", 20.05f, "frequencyKnob", "20.1 Hz", infoFrequency, "20 Hz" },
        { "q", 1.005f, "qKnob", "Q 1.01", infoQ, "1.01" },
        { "q", 2.345f, "qKnob", "Q 2.35", infoQ, "2.35" },
        { "q", 0.7055f, "qKnob", "Q 0.706", infoQ, "0.71" },
        { "dthr", -32.5f, "thresholdKnob", "-32.5 dB", thresholdLine, "THR -33 dB" },
        { "dthr", -40.5f, "thresholdKnob", "-40.5 dB", thresholdLine, "THR -41 dB" },
    };

    for (const auto& c : cases)
    {
        auto* parameter = processor.apvts.getParameter (bandParamID (0, c.suffix));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.value));
        panel.timerCallback();
        graph.refreshBandView();

        auto* knob = dynamic_cast<juce::Slider*> (panel.findChildWithID (c.knobId));
        ASSERT_NE (knob, nullptr) << c.knobId;
        const auto stored = processor.apvts.getRawParameterValue (bandParamID (0, c.suffix))->load();
        EXPECT_EQ (knob->getTextFromValue (knob->getValue()), juce::String (c.knobText))
            << c.suffix << " " << c.value << " (stored as " << juce::String (stored, 9) << ")";
        EXPECT_EQ (c.graphReadout (graph.getBandView().band (0)), juce::String (c.graphText))
            << c.suffix << " " << c.value << " (stored as " << juce::String (stored, 9) << ")";
    }
}

// A dynamic band's live gain is shown twice, in its badge and its gain reduction text;
// the meters' values in the meter column and the check overlay go through one text each.
TEST (ReadoutRounding, LiveGainAndMeterReadoutsRoundHalvesAwayFromZero)
{
    struct Case { juce::String text; const char* expected; };
    const Case cases[] = {
        { GraphTexts::liveGainBadge (-3.45f), "-3.5 dB" },       { GraphTexts::gainReductionLabel (-3.45f), "-3.5 dB GR" },
        { GraphTexts::liveGainBadge (-0.15f), "-0.2 dB" },       { GraphTexts::gainReductionLabel (-0.15f), "-0.2 dB GR" },
        { GraphTexts::liveGainBadge (1.25f), "+1.3 dB" },        { GraphTexts::gainReductionLabel (1.25f), "1.3 dB GR" },
        { MeterText::oneDecimal (-14.05f), "-14.1" },             { MeterText::oneDecimal (-0.95f), "-1.0" },
        { MeterText::twoDecimals (0.305f), "0.31" },              { MeterText::twoDecimals (-0.145f), "-0.15" },
        { MeterText::signedTwoDecimals (0.035f), "+0.04" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.text, juce::String (c.expected));
}
