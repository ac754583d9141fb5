#pragma once

// One band of the equaliser engine over stereo pink noise while its settings change,
// and how a change is judged: window by window, how far the output's peak rises above
// the louder of renders that held each setting throughout (over the same noise, so that
// each setting's own ringing counts in its reference).

#include "PinkNoise.h"
#include "eq/EQEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

enum BandShape { bell, lowShelf, highShelf, lowCut, highCut, notch, bandPass, tilt };

struct BandSetting
{
    int type = bell;
    int slope = 12;
    float frequency = 90.0f;
    float gainDb = 6.0f;
    float q = 1.0f;

    auto key() const { return std::make_tuple (type, slope, frequency, gainDb, q); }

    // As the processor's parameter copy stores a change.
    void applyTo (BandState& band) const
    {
        band.type = type;
        band.slopeDbPerOct = slope;
        band.frequency = frequency;
        band.gainDb = gainDb;
        band.q = q;
        band.needsRedesign = true;
    }
};

// A setting taken up by the first block that starts at or after atSample.
struct BandChange
{
    int atSample = 0;
    BandSetting setting;
};

struct BandChangeRender
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int totalSamples = 48000;
    juce::int64 seed = 1;

    // Band 0 alone, prepared at `first`; the two channels one after the other.
    std::vector<float> run (const BandSetting& first, const std::vector<BandChange>& changes = {}) const
    {
        auto engine = std::make_unique<EQEngine>();

        for (auto& band : engine->bands)
            band.enabled = false;

        auto& band = engine->bands[0];
        band.enabled = true;
        first.applyTo (band);
        engine->prepare (sampleRate, blockSize, 2);

        PinkNoise left (seed), right (seed + 1000);
        std::vector<float> out ((size_t) (2 * totalSamples));
        juce::AudioBuffer<float> block (2, blockSize);
        size_t next = 0;

        for (int start = 0; start < totalSamples; start += blockSize)
        {
            while (next < changes.size() && changes[next].atSample <= start)
                changes[next++].setting.applyTo (band);

            const int n = std::min (blockSize, totalSamples - start);
            block.setSize (2, n, false, false, true);

            for (int i = 0; i < n; ++i)
            {
                block.setSample (0, i, left.next());
                block.setSample (1, i, right.next());
            }

            engine->process (block);

            for (int ch = 0; ch < 2; ++ch)
                std::copy (block.getReadPointer (ch), block.getReadPointer (ch) + n,
                           out.begin() + ch * totalSamples + start);
        }

        return out;
    }

    float peakIn (const std::vector<float>& signal, int from, int length) const
    {
        float peak = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < std::min (from + length, totalSamples); ++i)
                peak = std::max (peak, std::abs (signal[(size_t) (ch * totalSamples + i)]));

        return peak;
    }

    // The worst of `windows` windows of `length` samples from `from`: how far (dB) the
    // output's peak lies above the louder of the references' peaks in the same window.
    double worstExcessDb (const std::vector<float>& changed, const std::vector<const std::vector<float>*>& references,
                          int from, int length, int windows) const
    {
        double worst = -1000.0;

        for (int w = 0; w < windows; ++w)
        {
            const int start = from + w * length;
            float louder = 0.0f;

            for (const auto* reference : references)
                louder = std::max (louder, peakIn (*reference, start, length));

            const float peak = peakIn (changed, start, length);
            worst = std::max (worst, 20.0 * std::log10 (std::max (peak, 1.0e-9f) / std::max (louder, 1.0e-9f)));
        }

        return worst;
    }

    // The largest difference between two renders over `length` samples from `from`,
    // relative to the reference's peak there.
    double relativeDifference (const std::vector<float>& out, const std::vector<float>& reference, int from, int length) const
    {
        double difference = 0.0;
        const int to = std::min (from + length, totalSamples);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < to; ++i)
                difference = std::max (difference, (double) std::abs (out[(size_t) (ch * totalSamples + i)]
                                                                       - reference[(size_t) (ch * totalSamples + i)]));

        return difference / std::max ((double) peakIn (reference, from, length), 1.0e-9);
    }
};
