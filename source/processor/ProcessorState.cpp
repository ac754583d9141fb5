#include "BrelkEQAudioProcessor.h"

namespace
{
    // Gives every parameter of the tree whose stored value is not a finite number its
    // default: JUCE reads "nan" and "inf" as numbers, and a NaN gain or Q would turn the
    // output into NaN and be saved again with the session.
    void replaceNonFiniteValues (juce::ValueTree& tree, juce::AudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;

            auto child = tree.getChildWithProperty ("id", ranged->paramID);
            if (child.isValid() && ! std::isfinite ((double) child.getProperty ("value")))
                child.setProperty ("value", ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
        }
    }
}

void BrelkEQAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    replaceNonFiniteValues (state, *this);
    if (auto xml = state.createXml())
    {
        destData.reset();
        copyXmlToBinary (*xml, destData);
    }
}

void BrelkEQAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Whatever the state changes is in force, latency included, when this returns.
    const ReconfigurationBatch batch (*this);

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // Keep the tree's own type whatever the case of the stored tag, and give every
    // parameter the stored state lacks its default value.
    auto restored = juce::ValueTree (apvts.state.getType());
    restored.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*xml), nullptr);

    replaceNonFiniteValues (restored, *this);

    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || restored.getChildWithProperty ("id", ranged->paramID).isValid())
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty ("id", ranged->paramID, nullptr);
        child.setProperty ("value", ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
        restored.appendChild (child, nullptr);
    }

    apvts.replaceState (restored);
}
