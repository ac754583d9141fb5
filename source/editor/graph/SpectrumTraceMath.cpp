/*
 * Maps the analyser traces between screen and signal: pixel x to frequency on a logarithmic axis,
 * level in dB to pixel y, a column's frequency to a window of FFT bins, and those bins' mean
 * amplitude to a tilted dB level. smoothLevels then smooths the row of column levels. binRangeFor
 * runs once per column while the plot and rate stay, columnLevelAtOctave once per column and
 * frame, and smoothLevels last over the whole row.
 */
#include "SpectrumTraceMath.h"

#include <algorithm>
#include <cmath>

namespace TraceMath
{
float traceXToFrequency (float x, juce::Rectangle<float> area) noexcept
{
    // A zero- or negative-width area maps every x to the left end, and positions outside the area
    // are clamped, so the result stays within 20 Hz .. 20 kHz. Example: x at the middle of the
    // area gives 20 * 1000^0.5, about 632 Hz.
    const auto position = area.getWidth() > 0.0f ? (x - area.getX()) / area.getWidth() : 0.0f;
    return 20.0f * std::pow (1000.0f, juce::jlimit (0.0f, 1.0f, position));
}

float dbToTraceY (float levelDb, juce::Rectangle<float> area) noexcept
{
    const auto v = std::isfinite (levelDb) ? levelDb : floorDb;
    // Example: -45 dB gives (-45 + 96) / 102 = 0.5, the vertical middle; levels above +6 dB clamp
    // to the top edge.
    const auto fraction = juce::jlimit (0.0f, 1.0f, (v - floorDb) / (ceilingDb - floorDb));
    return area.getY() + area.getHeight() - area.getHeight() * fraction;
}

float tiltForChoice (float rawChoice) noexcept
{
    static constexpr float table[] = { 0.0f, 3.0f, 4.5f };
    // The raw value is truncated toward zero and clamped to 0..2, so 1.7 picks index 1 (3 dB/oct)
    // and NaN picks Flat.
    const auto index = std::isfinite (rawChoice) ? juce::jlimit (0, 2, (int) rawChoice) : 0;
    return table[index];
}

BinRange binRangeFor (double frequency, double binWidth) noexcept
{
    static const double down = std::pow (2.0, -1.0 / 48.0);
    static const double up = std::pow (2.0, 1.0 / 48.0);

    const auto limit = [] (double bin)
    {
        // Written as not-greater-or-equal so that NaN also maps to bin 1; bin 0 is never returned.
        if (! (bin >= 1.0))
            return 1;
        return bin > (double) (numBins - 1) ? numBins - 1 : (int) bin;
    };

    BinRange range;
    // Example: 1 kHz at 48 kHz (binWidth 11.71875 Hz) spans about 985.7 .. 1014.5 Hz, so lo =
    // floor(84.1) = 84 and hi = ceil(86.6) = 87.
    range.lo = limit (std::floor (frequency * down / binWidth));
    // hi is raised to at least lo, so the averaging loop always visits one bin or more.
    range.hi = std::max (range.lo, limit (std::ceil (frequency * up / binWidth)));
    return range;
}

float columnLevel (const double* amplitudes, const bool* valid, BinRange range,
                   double frequency, float tiltDbPerOctave) noexcept
{
    // The log2 is skipped without a tilt, since columnLevelAtOctave uses the octave distance only
    // when the tilt is non-zero.
    return columnLevelAtOctave (amplitudes, valid, range, tiltDbPerOctave != 0.0f ? std::log2 (frequency / 1000.0) : 0.0,
                                tiltDbPerOctave);
}

float columnLevelAtOctave (const double* amplitudes, const bool* valid, BinRange range,
                           double octavesFrom1k, float tiltDbPerOctave) noexcept
{
    double sum = 0.0;
    int count = 0;

    for (int k = range.lo; k <= range.hi; ++k)
    {
        if (valid[k])
        {
            sum += amplitudes[k];
            ++count;
        }
    }

    auto level = floorDb;

    // The mean is taken of linear amplitudes, not of dB; a window with no valid bin, or a mean at
    // or below 1e-9 (-180 dB), stays on the floor.
    if (count > 0 && sum / count > 1.0e-9)
        level = (float) (20.0 * std::log10 (sum / count));

    if (! std::isfinite (level))
        level = floorDb;

    // Levels within 1 dB of the floor are not tilted, so silence stays on the floor. Example: 4
    // kHz is 2 octaves above 1 kHz, so at 4.5 dB/oct a -30 dB column becomes -21 dB.
    if (tiltDbPerOctave != 0.0f && level > floorDb + 1.0f)
        level += (float) octavesFrom1k * tiltDbPerOctave;

    return level;
}

void smoothLevels (float* levels, float* scratch, int count) noexcept
{
    if (count < 5)
        return;

    // Each pass reads the previous pass's values from scratch, so a pass never mixes in values it
    // has already smoothed.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::copy (levels, levels + count, scratch);

        for (int k = 2; k < count - 2; ++k)
            levels[k] = (scratch[k - 2] + 4.0f * scratch[k - 1] + 6.0f * scratch[k]
                         + 4.0f * scratch[k + 1] + scratch[k + 2]) / 16.0f;
    }
}
}
