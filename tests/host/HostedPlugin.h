#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built Brelk EQ.vst3 bundle through JUCE's VST3 hosting.
struct HostedPlugin
{
    static juce::PluginDescription describe()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, BRELK_VST3_PATH);
        return found.isEmpty() ? juce::PluginDescription() : *found[0];
    }

    static std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::AudioPluginFormatManager manager;
        manager.addDefaultFormats();
        juce::String error;
        return manager.createPluginInstance (describe(), sampleRate, blockSize, error);
    }

    static juce::RangedAudioParameter* find (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == name)
                return dynamic_cast<juce::RangedAudioParameter*> (parameter);
        return nullptr;
    }

    static juce::AudioProcessorParameter* findByName (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return nullptr;
    }

    // Lets asynchronous notifications (latency changes, reconfigurations) arrive.
    static void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
};
