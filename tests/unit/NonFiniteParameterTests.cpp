/*
 * Tests that parameter values which are not finite numbers (NaN and infinities) never survive into
 * the processor, whether they arrive in a restored state or through host automation. One helper
 * builds a state blob: an XML tree of PARAM children under a BRELK_EQ root, packed with
 * copyXmlToBinary. A second runs a sine through a ProcessorRig and checks the output. A third
 * reads the processor's own saved state back and lists the ids whose values are not finite. Each
 * test checks the parameter tree, the audio and the state saved afterwards, and the automation
 * test also checks the engine's fields.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // Floats, choices and switches, of a band and of the whole processor.
    const char* const poisonedIds[] = {
        "b4_freq", "b4_gain", "b4_q", "b4_dthr", "b4_drat", "b4_datk", "b4_drel",
        "b4_slope", "b4_chan", "b4_dyn", "b5_on", "b5_type",
        "inGain", "outGain", "phaseFixAmt", "autoGain", "bypass", "phaseFix",
        "chanMode", "osMode", "pfMode", "polFlip",
    };

    // Value texts are stored exactly as given, so strings such as "nan" or "-inf" reach the
    // processor's own parsing of a restored state unchanged.
    juce::MemoryBlock stateWith (const std::vector<std::pair<juce::String, juce::String>>& values)
    {
        juce::XmlElement root ("BRELK_EQ");
        for (const auto& [id, text] : values)
        {
            auto* child = root.createNewChildElement ("PARAM");
            child->setAttribute ("id", id);
            child->setAttribute ("value", text);
        }
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (root, block);
        return block;
    }

    // getDefaultValue is normalised to 0..1, and convertFrom0to1 maps it into the parameter's
    // range so that it compares with the plain values getRawParameterValue holds. The id must
    // exist in the tree.
    float defaultOf (BrelkEQAudioProcessor& p, const juce::String& id)
    {
        auto* parameter = p.apvts.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    }

    // Runs half a second of a sine and says whether every sample stayed finite.
    bool outputStaysFinite (ProcessorRig& rig)
    {
        // Returns false at the first sample that is not finite, in any channel of any of the 48
        // blocks.
        for (int block = 0; block < 48; ++block)
        {
            const auto out = rig.run (ProcessorRig::sine (997.0, rig.sampleRate, 0.25f));
            for (int ch = 0; ch < out.getNumChannels(); ++ch)
                for (int s = 0; s < out.getNumSamples(); ++s)
                    if (! std::isfinite (out.getSample (ch, s)))
                        return false;
        }
        return true;
    }

    // The saved state's values that are not finite numbers, by id.
    juce::StringArray nonFiniteSavedValues (BrelkEQAudioProcessor& p)
    {
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        juce::StringArray bad;
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        // getXmlFromBinary gives nullptr when the blob holds no XML. The marker entry then makes
        // the caller's comparison with an empty string fail.
        if (xml == nullptr)
            return { "(no state)" };
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (! std::isfinite (child->getDoubleAttribute ("value")))
                bad.add (child->getStringAttribute ("id"));
        return bad;
    }
}

TEST (NonFiniteParameters, RestoredStateTakesDefaultsForValuesThatAreNotFinite)
{
    // Three texts times four modes give twelve cases, each on a fresh rig so that no earlier
    // restore carries over.
    for (const juce::String text : { "nan", "inf", "-inf" })
        for (int mode : { 0, 1, 2, -1 })   // -1: the processing mode itself is poisoned
        {
            SCOPED_TRACE (text + " in mode " + juce::String (mode));
            ProcessorRig rig;

            // b4_on and b4_type get valid values, so band 4 is switched on and its poisoned
            // settings are used in processing, not just stored.
            std::vector<std::pair<juce::String, juce::String>> values {
                { "b4_on", "1" }, { "b4_type", "0" }, { "procMode", mode < 0 ? text : juce::String (mode) },
            };
            for (auto* id : poisonedIds)
                values.emplace_back (id, text);

            const auto state = stateWith (values);
            rig.processor->setStateInformation (state.getData(), (int) state.getSize());
            // Lets the message-thread work started by the restore run before the values are read.
            runMessageLoop (30);

            for (auto* id : poisonedIds)
                EXPECT_EQ (rig.processor->apvts.getRawParameterValue (id)->load(), defaultOf (*rig.processor, id)) << id;
            // A poisoned procMode must fall back to its default of 0, since mode -1 gives jmax
            // (-1, 0) = 0. The other modes must come through as given.
            EXPECT_EQ (rig.processor->apvts.getRawParameterValue ("procMode")->load(), (float) juce::jmax (mode, 0));

            EXPECT_TRUE (outputStaysFinite (rig));
            // Joining the ids makes a failure print which ones were saved as non-finite; an empty
            // string means none were.
            EXPECT_EQ (nonFiniteSavedValues (*rig.processor).joinIntoString (" "), "");
        }
}

TEST (NonFiniteParameters, AutomationThatIsNotFiniteNeverReachesTheEngine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    for (int mode : { 0, 1, 2 })
    {
        SCOPED_TRACE (mode);
        ProcessorRig rig;
        // procMode is set and settled first and is left out of the poisoning below, so that each
        // mode's processing path is the one that meets the NaN values.
        rig.setAndSettle ("procMode", (float) mode);
        rig.set ("b4_on", 1.0f);

        // setValueNotifyingHost takes a normalised value, so NaN enters each ranged parameter the
        // way host automation would.
        for (auto* parameter : rig.processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (ranged->paramID != "procMode")
                    ranged->setValueNotifyingHost (nan);
        runMessageLoop (30);

        EXPECT_TRUE (outputStaysFinite (rig));

        // Band 4 is the band switched on above, so its engine fields are the ones that could carry
        // NaN into processing.
        const auto& band = rig.processor->eqEngine.bands[4];
        for (float v : { band.frequency, band.gainDb, band.q, band.dynThresholdDb, band.dynRatio, band.dynAttackMs, band.dynReleaseMs })
            EXPECT_TRUE (std::isfinite (v));
        EXPECT_TRUE (std::isfinite (rig.processor->eqEngine.inputGainDb));
        EXPECT_TRUE (std::isfinite (rig.processor->eqEngine.outputGainDb));
        EXPECT_TRUE (std::isfinite (rig.processor->phaseFix.amount.load()));

        EXPECT_EQ (nonFiniteSavedValues (*rig.processor).joinIntoString (" "), "");
    }
}
