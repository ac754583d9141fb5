#include "TruePeakMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
    float toDb (float linear) noexcept
    {
        return linear > 1.0e-9f ? 20.0f * std::log10 (linear) : -120.0f;
    }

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

    float peak = 0.0f;

    // Phase 0 is the (delayed) input itself.
    for (int i = 0; i < count; ++i)
        peak = std::max (peak, std::abs (x[historyLength + i]));   // a NaN never wins

    for (int p = 1; p < numPhases; ++p)
    {
        const auto& h = taps[(size_t) p];

        // Four outputs at a time keep the accumulators in registers.
        int i = 0;

        for (; i + 4 <= count; i += 4)
        {
            float y0 = 0, y1 = 0, y2 = 0, y3 = 0;
            const auto* base = x + historyLength + i;

            for (int k = 0; k < tapsPerPhase; ++k)
            {
                const auto hk = h[(size_t) k];
                y0 += hk * base[0 - k];
                y1 += hk * base[1 - k];
                y2 += hk * base[2 - k];
                y3 += hk * base[3 - k];
            }

            peak = std::max (peak, std::abs (y0));
            peak = std::max (peak, std::abs (y1));
            peak = std::max (peak, std::abs (y2));
            peak = std::max (peak, std::abs (y3));
        }

        for (; i < count; ++i)
        {
            float y = 0;
            const auto* base = x + historyLength + i;

            for (int k = 0; k < tapsPerPhase; ++k)
                y += h[(size_t) k] * base[-k];

            peak = std::max (peak, std::abs (y));
        }
    }

    // Keep the last inputs as the next piece's history.
    std::copy_n (x + count, historyLength, x);
    return peak;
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
