#include "TruePeakMeter.h"

#include "platform/PathDispatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    float toDb (float linear) noexcept
    {
        return linear > 1.0e-9f ? 20.0f * std::log10 (linear) : -120.0f;
    }

    using Vec = float __attribute__ ((vector_size (32)));   // eight outputs

    inline void load (Vec& v, const float* p) noexcept   { std::memcpy (&v, p, sizeof (v)); }

    // Larger of peak and |y| per lane; a NaN never wins.
    inline void keepLarger (Vec& peak, const Vec& y) noexcept
    {
        const Vec a = y < 0.0f ? -y : y;
        peak = a > peak ? a : peak;
    }

    // Largest magnitude of the input (phase 0) and of interpolation phases 1 to 3 over
    // count outputs; x[i - k] for k < taps per phase must be readable. Eight outputs
    // of all three phases per pass, so every input vector is loaded once per tap.
    BRELK_PATH_BODY float peakOfPhasesBody (const float* x, int count, const float* h1, const float* h2, const float* h3) noexcept
    {
        constexpr int taps = TruePeakMeter::tapsPerPhase;
        Vec peakV {};
        int i = 0;

        for (; i + 8 <= count; i += 8)
        {
            Vec y1 {}, y2 {}, y3 {}, v;

            for (int k = 0; k < taps; ++k)
            {
                load (v, x + i - k);
                y1 += h1[k] * v;
                y2 += h2[k] * v;
                y3 += h3[k] * v;
            }

            load (v, x + i);
            keepLarger (peakV, v);
            keepLarger (peakV, y1);
            keepLarger (peakV, y2);
            keepLarger (peakV, y3);
        }

        float peak = 0.0f;

        for (int lane = 0; lane < 8; ++lane)
            peak = std::max (peak, peakV[lane]);

        for (; i < count; ++i)
        {
            float y1 = 0, y2 = 0, y3 = 0;

            for (int k = 0; k < taps; ++k)
            {
                y1 += h1[k] * x[i - k];
                y2 += h2[k] * x[i - k];
                y3 += h3[k] * x[i - k];
            }

            for (const auto y : { x[i], y1, y2, y3 })
                peak = std::max (peak, std::abs (y));   // a NaN never wins
        }

        return peak;
    }

    // On the instruction-set path in force (PathDispatch.h).
    constexpr auto peakOfPhases = &PathVariants<peakOfPhasesBody>::run;

    double besselI0 (double x) noexcept
    {
        double sum = 1.0, term = 1.0;

        for (int k = 1; k < 30; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }

        return sum;
    }
}

TruePeakMeter::TruePeakMeter()
{
    // Phase p interpolates at p / 4 of a sample after input m - 6: tap k weighs input
    // m - k, which lies 6 - k - p / 4 samples from that point.
    constexpr double beta = 6.0;
    constexpr double halfSpan = 6.5;
    const auto pi = juce::MathConstants<double>::pi;

    for (int p = 0; p < numPhases; ++p)
    {
        double sum = 0.0;
        double h[tapsPerPhase];

        for (int k = 0; k < tapsPerPhase; ++k)
        {
            const auto x = 6.0 - k - p / (double) numPhases;
            const auto sinc = std::abs (x) < 1.0e-12 ? 1.0 : std::sin (pi * x) / (pi * x);
            const auto u = x / halfSpan;
            const auto window = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - u * u))) / besselI0 (beta);
            h[k] = sinc * window;
            sum += h[k];
        }

        for (int k = 0; k < tapsPerPhase; ++k)
            taps[(size_t) p][(size_t) k] = (float) (h[k] / sum);   // unity gain at DC
    }
}

void TruePeakMeter::prepare (double, int newNumChannels, int newMaxBlockSize)
{
    numChannels = std::clamp (newNumChannels, 1, maxChannels);
    maxBlockSize = std::max (newMaxBlockSize, 32);

    for (int c = 0; c < maxChannels; ++c)
        scratch[c].assign (c < numChannels ? (size_t) (historyLength + maxBlockSize) : 0, 0.0f);

    prepared = true;
    resetRequested.store (false);
    publishSilence();
}

void TruePeakMeter::reset() noexcept
{
    resetRequested.store (true);
    publishSilence();
}

void TruePeakMeter::publishSilence() noexcept
{
    heldPeakLinear.store (0.0f);
    heldPeakDb.store (-120.0f);
    blockPeakDb.store (-120.0f);
}

void TruePeakMeter::clearHistory() noexcept
{
    for (int c = 0; c < numChannels; ++c)
        std::fill (scratch[c].begin(), scratch[c].begin() + historyLength, 0.0f);
}

float TruePeakMeter::measurePiece (int channel, const float* input, int count) noexcept
{
    auto* x = scratch[channel].data();   // x[historyLength + i] is input i

    if (input != nullptr)
        std::copy_n (input, count, x + historyLength);
    else
        std::fill_n (x + historyLength, count, 0.0f);

    const auto peak = interpolatedPeak (x + historyLength, count);

    // Keep the last inputs as the next piece's history.
    std::copy_n (x + count, historyLength, x);
    return peak;
}

float TruePeakMeter::interpolatedPeak (const float* x, int count) const noexcept
{
    return peakOfPhases (x, count, taps[1].data(), taps[2].data(), taps[3].data());
}

void TruePeakMeter::process (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (! prepared)
        return;

    if (resetRequested.exchange (false))
    {
        clearHistory();
        publishSilence();
    }

    const auto m = std::min (numChannels, buffer.getNumChannels());
    const auto n = buffer.getNumSamples();

    if (m <= 0 || n <= 0)
        return;

    const auto cleared = buffer.hasBeenCleared();
    float peak = 0.0f;

    // Blocks longer than the prepared size are measured in pieces.
    for (int start = 0; start < n; start += maxBlockSize)
    {
        const auto count = std::min (maxBlockSize, n - start);

        for (int c = 0; c < m; ++c)
            peak = std::max (peak, measurePiece (c, cleared ? nullptr : buffer.getReadPointer (c, start), count));
    }

    const auto held = std::max (heldPeakLinear.load(), peak);
    heldPeakLinear.store (held);
    heldPeakDb.store (toDb (held));
    blockPeakDb.store (toDb (peak));
}
