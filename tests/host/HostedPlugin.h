/*
 * Wraps the JUCE VST3 hosting calls the host tests need. describe finds the plug-in type in the
 * bundle and create builds an instance from it. The two lookups match parameters by name. The
 * latency helper asks the plug-in directly, and the pump helper lets its asynchronous
 * notifications arrive on the calling thread.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <memory>

// Loads the built Brelk EQ.vst3 bundle through JUCE's VST3 hosting.
struct HostedPlugin
{
    static juce::PluginDescription describe()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, BRELK_VST3_PATH);
        // Only the first type found in the bundle is used; if none is found, an empty description
        // is returned and create has nothing to load.
        return found.isEmpty() ? juce::PluginDescription() : *found[0];
    }

    static std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::AudioPluginFormatManager manager;
        manager.addDefaultFormats();
        juce::String error;
        // The error text is dropped, so callers see only a null pointer when loading fails.
        return manager.createPluginInstance (describe(), sampleRate, blockSize, error);
    }

    static juce::RangedAudioParameter* find (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        // Names are compared at up to 100 characters and the first match wins; unlike findByName,
        // a match that is not a RangedAudioParameter yields null here.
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

    // The latency as the plug-in itself reports it when a host asks (IAudioProcessor), not
    // the figure JUCE's hosting keeps, which follows the plug-in's change notifications.
    static int latencyAskedOfPlugin (juce::AudioPluginInstance& plugin)
    {
        struct : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override   { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;

        plugin.getExtensions (visitor);
        Steinberg::Vst::IAudioProcessor* processor = nullptr;

        // -1 means the instance is not a VST3 one or offers no IAudioProcessor.
        if (visitor.component == nullptr
            || visitor.component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor) != Steinberg::kResultOk
            || processor == nullptr)
            return -1;

        const auto latency = (int) processor->getLatencySamples();
        // queryInterface handed out a counted reference, so it is released once the value has been
        // read.
        processor->release();
        return latency;
    }

    // Lets asynchronous notifications (latency changes, reconfigurations) arrive.
    static void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
};
