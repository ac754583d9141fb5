/*
 * Prepares and feeds the metering side of the processor: spectrum analysers and correlation meters
 * before and after processing, loudness and true-peak meters on the output, and a phase warning
 * flag. prepareAnalysis must run first; it sizes every meter for the sample rate and the main
 * input's channel count. feedPreAnalysis takes each block before processing, and feedPostAnalysis
 * takes it after. The post path then derives the phase warning from the correlation it has just
 * measured.
 */
#include "BrelkEQAudioProcessor.h"

void BrelkEQAudioProcessor::prepareAnalysis (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The count is clamped to 1..8, so an input bus with no channels still prepares the meters for
    // one.
    const int channels = juce::jlimit (1, 8, getChannelCountOfBus (true, 0));
    preAnalyser.prepare (sampleRate);
    postAnalyser.prepare (sampleRate);
    loudnessMeter.prepare (sampleRate, channels);
    truePeakMeter.prepare (sampleRate, channels, maximumExpectedSamplesPerBlock);
    postCorrelation.prepare (sampleRate);
    preCorrelation.prepare (sampleRate);
}

void BrelkEQAudioProcessor::feedPreAnalysis (const juce::AudioBuffer<float>& main)
{
    preAnalyser.pushSamples (main);
    preCorrelation.process (main);
}

void BrelkEQAudioProcessor::feedPostAnalysis (const juce::AudioBuffer<float>& main)
{
    postAnalyser.pushSamples (main);

    const bool hasAudio = main.getNumChannels() > 0 && main.getNumSamples() > 0;
    if (hasAudio && loudnessMeter.getNumChannels() > 0)
        loudnessMeter.process (main);
    if (hasAudio && truePeakMeter.isPrepared() && truePeakMeter.getNumChannels() > 0)
        truePeakMeter.process (main);

    // This must come before updatePhaseWarning, which reads the correlation this call stores.
    postCorrelation.process (main);
    updatePhaseWarning (main);
}

void BrelkEQAudioProcessor::updatePhaseWarning (const juce::AudioBuffer<float>& main)
{
    const float correlation = postCorrelation.correlation.load (std::memory_order_relaxed);

    float peak = 0.0f;
    if (! main.hasBeenCleared())
        for (int ch = 0; ch < main.getNumChannels(); ++ch)
            peak = juce::jmax (peak, main.getMagnitude (ch, 0, main.getNumSamples()));

    const double rate = currentSampleRate.load (std::memory_order_relaxed);
    const double fs = rate > 0.0 ? rate : 44100.0;
    const double dt = main.getNumSamples() / fs;

    // The flag has hysteresis. Time counts up while there is signal (peak above 0.0001) and the
    // correlation is below -0.4. Otherwise it drains four times as fast. At 48 kHz with 512-sample
    // blocks (dt ≈ 0.0107 s), about 66 such blocks raise the warning.
    if (peak > 0.0001f && correlation < -0.4f)
        phaseWarningSeconds += dt;
    else
        phaseWarningSeconds = juce::jmax (phaseWarningSeconds - 4.0 * dt, 0.0);

    phaseWarning.store (phaseWarningSeconds > 0.7, std::memory_order_relaxed);
}
