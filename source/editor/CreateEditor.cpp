#include "BrelkEQAudioProcessorEditor.h"

// Defined beside the editor so that the processor's own files never include the editor.
juce::AudioProcessorEditor* BrelkEQAudioProcessor::createEditor()
{
    return new BrelkEQAudioProcessorEditor (*this);
}
