/*
 * Loads the plug-in as a VST3 host would and checks what a host relies on: the description read
 * from the bundle, the parameter count, names and index order, the bypass parameter, a state round
 * trip between two instances, the bus layouts accepted, and audio passing at unity gain. Each test
 * creates its own instance through HostedPlugin, and only the audio test prepares it for playback.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (HostLoad, DescriptionFromTheBundle)
{
    const auto description = HostedPlugin::describe();
    EXPECT_EQ (description.name, "Brelk EQ");
    EXPECT_EQ (description.manufacturerName, "Brelk Audio");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.version, "1.1.1");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_TRUE (description.category.contains ("EQ")) << description.category;
    EXPECT_FALSE (description.isInstrument);
}

TEST (HostLoad, ParametersInIndexOrderWithTheirNames)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    // The expected total is 24 bands times 14 parameters (336) plus 13 globals.
    ASSERT_EQ (parameters.size(), 349);

    const char* const bandSuffixes[] = { " On", " Type", " Freq", " Gain", " Q", " Slope", " Solo", " Channel",
                                         " Dynamic", " Dyn Thresh", " Dyn Ratio", " Dyn Attack", " Dyn Release",
                                         " External SC" };
    const char* const globals[] = { "Input Gain", "Output Gain", "Auto Gain", "Bypass", "Channel Mode",
                                    "Analyzer Speed", "Processing Mode", "Oversampling", "Phase Fix",
                                    "Phase Fix Amount", "Phase Fix Mode", "Polarity Flip", "Analyzer Tilt" };
    // Band parameters come first at index band * 14 + k, so "Band 2 Gain" sits at 1 * 14 + 3 = 17.
    for (int band = 0; band < 24; ++band)
        for (int k = 0; k < 14; ++k)
            EXPECT_EQ (parameters[band * 14 + k]->getName (100), "Band " + juce::String (band + 1) + bandSuffixes[k]);
    // The globals follow from index 336 in the listed order, which puts "Bypass" at 336 + 3 = 339,
    // the index the bypass test expects.
    for (int g = 0; g < 13; ++g)
        EXPECT_EQ (parameters[336 + g]->getName (100), juce::String (globals[g]));
}

TEST (HostLoad, BypassParameterIsThePluginsOwn)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_EQ (bypass->getParameterIndex(), 339);
}

TEST (HostLoad, StateRoundTripThroughTheHost)
{
    auto source = HostedPlugin::create();
    ASSERT_NE (source, nullptr);
    HostedPlugin::findByName (*source, "Band 5 Gain")->setValueNotifyingHost (0.8f);
    HostedPlugin::findByName (*source, "Band 5 On")->setValueNotifyingHost (1.0f);
    HostedPlugin::findByName (*source, "Analyzer Tilt")->setValueNotifyingHost (0.0f);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto target = HostedPlugin::create();
    target->setStateInformation (state.getData(), (int) state.getSize());
    // The message loop runs before the comparison so that any update the restore posts there has
    // landed.
    HostedPlugin::pumpMessages (50);
    // Values are compared by index, so this fails if either instance orders its parameters
    // differently, not only if a value is lost.
    for (int i = 0; i < 349; ++i)
        EXPECT_NEAR (target->getParameters()[i]->getValue(), source->getParameters()[i]->getValue(), 1.0e-6f) << i;
}

TEST (HostLoad, BusLayouts)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    using Set = juce::AudioChannelSet;
    struct Case { Set main, sidechain; bool accepted; };
    // Each case uses the same set for the main input and the output; the second input bus is the
    // sidechain.
    const Case cases[] = {
        { Set::stereo(), Set::disabled(), true }, { Set::mono(), Set::disabled(), true },
        { Set::stereo(), Set::mono(), true },     { Set::stereo(), Set::stereo(), true },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.main);
        layout.inputBuses.add (c.sidechain);
        layout.outputBuses.add (c.main);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted) << c.main.getDescription();
    }

    // A mono input with a stereo output must be refused.
    juce::AudioProcessor::BusesLayout mismatched;
    mismatched.inputBuses.add (Set::mono());
    mismatched.inputBuses.add (Set::disabled());
    mismatched.outputBuses.add (Set::stereo());
    EXPECT_FALSE (plugin->setBusesLayout (mismatched));
}

TEST (HostLoad, AudioThroughProcessBlock)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (plugin->getTotalNumInputChannels(), 512);
    juce::MidiBuffer midi;
    double inEnergy = 0.0, outEnergy = 0.0;
    for (int block = 0; block < 100; ++block)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int s = 0; s < 512; ++s)
                buffer.setSample (ch, s, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (block * 512 + s) / 48000.0));
        // The first 50 blocks are left out, so whatever the plug-in does while it settles is not
        // counted.
        if (block >= 50)
            inEnergy += buffer.getRMSLevel (0, 0, 512);
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int s = 0; s < 512; ++s)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, s)));
        if (block >= 50)
            outEnergy += buffer.getRMSLevel (0, 0, 512);
    }
    plugin->releaseResources();
    // The summed per-block RMS of channel 0 must match within 0.1 dB, an output-to-input ratio
    // between about 0.989 and 1.012.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (outEnergy / inEnergy), 0.0, 0.1);
}
