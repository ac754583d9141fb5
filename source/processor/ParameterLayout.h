#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The processor's parameters: IDs, names, ranges, defaults and host order.

inline constexpr int numBands = 24;
inline constexpr int numBandParameters = 14;
inline constexpr int numGlobalParameters = 13;
inline constexpr int numParameters = numBands * numBandParameters + numGlobalParameters;

// Band parameter suffixes, in host order within a band.
inline constexpr const char* bandParamSuffixes[numBandParameters] = {
    "on", "type", "freq", "gain", "q", "slope", "solo",
    "chan", "dyn", "dthr", "drat", "datk", "drel", "extsc"
};

// Index of each suffix within a band's parameter block.
enum BandParamIndex
{
    bpOn = 0, bpType, bpFreq, bpGain, bpQ, bpSlope, bpSolo,
    bpChan, bpDyn, bpDthr, bpDrat, bpDatk, bpDrel, bpExtsc
};

extern const juce::StringArray bandTypeNames;
extern const juce::StringArray slopeNames;
extern const juce::StringArray channelModeNames;

// Ranges of the band parameters that other code checks values against.
inline constexpr float minBandFrequency = 20.0f, maxBandFrequency = 20000.0f;
inline constexpr float minBandGainDb = -30.0f, maxBandGainDb = 30.0f;
inline constexpr float minBandQ = 0.1f, maxBandQ = 30.0f;

// Slope choice index -> dB per octave.
inline constexpr int slopeDbPerOctTable[7] = { 6, 12, 18, 24, 48, 96, 120 };

juce::String bandParamID (int bandIndex, const char* suffix);
float defaultBandFrequency (int bandIndex);

float logParameterRangeFrom0To1 (float start, float end, float proportion);
float logParameterRangeTo0To1 (float start, float end, float value);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
