#include "BrelkEQAudioProcessorEditor.h"

BrelkEQAudioProcessorEditor::BrelkEQAudioProcessorEditor (BrelkEQAudioProcessor& p)
    : GenericAudioProcessorEditor (p), processor (p)
{
    processor.analysisEnabled.store (true, std::memory_order_relaxed);
}

BrelkEQAudioProcessorEditor::~BrelkEQAudioProcessorEditor()
{
    processor.analysisEnabled.store (false, std::memory_order_relaxed);
}
