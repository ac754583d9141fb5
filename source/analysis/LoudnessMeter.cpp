/*
 * Turns K-weighted audio into BS.1770 loudness readings. process() gathers the filtered squares of
 * the measured channels into 100 ms blocks, across buffer boundaries. Each completed block goes to
 * addBlock(), which updates the momentary and short-term rings, publishes those two readings and
 * feeds the two histograms. updateIntegratedAndRange() then recomputes the gated readings from the
 * histograms. reset() only raises a flag, so the histories are cleared on the thread running
 * process().
 */
#include "LoudnessMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double absoluteGateLufs = -70.0;
    constexpr double integratedRelativeGateLu = -10.0;
    constexpr double rangeRelativeGateLu = -20.0;
    constexpr int minShortTermValuesForRange = 6;

    double loudnessOf (double meanSquare) noexcept
    {
        // Mean squares at or below 1e-12 read -120 instead of taking a log of zero; a mean square
        // of 1 gives -0.691 LUFS.
        return meanSquare > 1.0e-12 ? -0.691 + 10.0 * std::log10 (meanSquare) : -120.0;
    }
}

void LoudnessMeter::prepare (double newSampleRate, int newNumChannels)
{
    sampleRate = newSampleRate;
    numChannels = std::clamp (newNumChannels, 1, maxChannels);
    // 100 ms of samples, e.g. 4800 at 48 kHz.
    blockSize = (int) std::lround (0.1 * sampleRate);

    for (auto& f : filters)
        f.design (sampleRate);

    restartMeasurement();
}

void LoudnessMeter::reset() noexcept
{
    resetRequested.store (true);
    publishSilence();
}

void LoudnessMeter::publishSilence() noexcept
{
    momentaryLufs.store (silenceLufs);
    shortTermLufs.store (silenceLufs);
    integratedLufs.store (silenceLufs);
    loudnessRange.store (0.0f);
}

void LoudnessMeter::restartMeasurement() noexcept
{
    for (auto& f : filters)
        f.clearState();

    samplesInBlock = 0;
    blockSum = 0.0;
    integratedHistogram.clear();
    shortTermHistogram.clear();
    shortTermValueCount = 0;
    std::fill (std::begin (momentaryRing), std::end (momentaryRing), silenceLufs);
    clearShortTermRing();
    momentaryIndex = shortTermIndex = 0;
    momentaryCount = shortTermCount = 0;
}

void LoudnessMeter::clearShortTermRing() noexcept
{
    std::fill (std::begin (shortTermRing), std::end (shortTermRing), silenceLufs);
}

void LoudnessMeter::process (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (resetRequested.exchange (false))
    {
        restartMeasurement();
        // Publishing again also covers readings stored by a process() call that was still running
        // when reset() was called.
        publishSilence();
    }

    const auto m = std::min (numChannels, buffer.getNumChannels());
    const auto n = buffer.getNumSamples();

    if (m <= 0 || n <= 0 || blockSize <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    for (int start = 0; start < n;)
    {
        // For example, with 4800-sample blocks, 4500 samples already gathered and a 512-sample
        // buffer, 300 samples complete the block and the other 212 start the next.
        const auto count = std::min (n - start, blockSize - samplesInBlock);
        double sum = 0.0;

        for (int c = 0; c < m; ++c)
            sum += filters[c].processAndSumSquares (buffer.getReadPointer (c, start), count);

        blockSum += sum;
        samplesInBlock += count;
        start += count;

        if (samplesInBlock >= blockSize)
        {
            const auto meanSquare = blockSum / samplesInBlock;

            // A non-finite input would otherwise stay in the filters for good.
            if (! std::isfinite (meanSquare))
                for (auto& f : filters)
                    f.clearState();

            // A non-finite value still enters the rings. ringMean() skips it and reports the
            // window as incomplete, which keeps both histograms untouched until the value has left
            // the rings.
            addBlock ((float) meanSquare);
            samplesInBlock = 0;
            blockSum = 0.0;
        }
    }
}

double LoudnessMeter::ringMean (const float* ring, int count, bool& allFinite) noexcept
{
    double sum = 0.0;
    int finite = 0;

    // Only the first count entries are read. After a restart the rings fill from index 0, so these
    // are exactly the blocks seen so far; once the rings are full, order does not matter for a
    // mean.
    for (int i = 0; i < count; ++i)
    {
        if (std::isfinite (ring[i]))
        {
            sum += ring[i];
            ++finite;
        }
    }

    allFinite = finite == count;
    return finite > 0 ? sum / finite : 0.0;
}

void LoudnessMeter::addBlock (float meanSquare) noexcept
{
    momentaryRing[momentaryIndex] = meanSquare;
    momentaryIndex = (momentaryIndex + 1) % momentaryBlocks;
    momentaryCount = std::min (momentaryCount + 1, momentaryBlocks);

    shortTermRing[shortTermIndex] = meanSquare;
    shortTermIndex = (shortTermIndex + 1) % shortTermBlocks;
    shortTermCount = std::min (shortTermCount + 1, shortTermBlocks);

    bool momentaryComplete = false, shortTermComplete = false;
    const auto momentaryMean = ringMean (momentaryRing, momentaryCount, momentaryComplete);
    const auto shortTermMean = ringMean (shortTermRing, shortTermCount, shortTermComplete);
    const auto momentary = loudnessOf (momentaryMean);
    const auto shortTerm = loudnessOf (shortTermMean);

    momentaryLufs.store ((float) momentary);
    shortTermLufs.store ((float) shortTerm);

    // Every completed 100 ms block closes a 400 ms gating block (75 % overlap).
    if (momentaryCount == momentaryBlocks && momentaryComplete && momentary > absoluteGateLufs)
        integratedHistogram.add (momentaryMean, momentary);

    // shortTermValueCount grows once per block from the 30th block on, whether the window passes
    // the gate or not.
    if (shortTermCount == shortTermBlocks)
    {
        ++shortTermValueCount;

        if (shortTermComplete && shortTerm > absoluteGateLufs)
            shortTermHistogram.add (shortTermMean, shortTerm);
    }

    updateIntegratedAndRange();
}

void LoudnessMeter::updateIntegratedAndRange() noexcept
{
    // Integrated: absolute gate at -70 LUFS, then a relative gate 10 LU below the
    // loudness of the blocks that passed it.
    if (const auto count = integratedHistogram.getCount(); count > 0)
    {
        // For example, equal numbers of blocks at -20 and -40 LUFS give about -23 here and a
        // relative gate near -33, so the integrated reading is -20.
        const auto absoluteGated = loudnessOf (integratedHistogram.getEnergySum() / (double) count);
        int64_t passingCount = 0;
        double passingEnergy = 0.0;
        integratedHistogram.sumAbove (absoluteGated + integratedRelativeGateLu, passingCount, passingEnergy);

        const auto integrated = passingCount > 0 && passingEnergy > 1.0e-12
                                    ? loudnessOf (passingEnergy / (double) passingCount)
                                    : absoluteGated;
        integratedLufs.store ((float) integrated);
    }
    else
    {
        integratedLufs.store (silenceLufs);
    }

    // Range: short-term values above -70 LUFS and above 20 LU below their own
    // loudness; the spread between their 10th and 95th percentiles.
    if (shortTermValueCount < minShortTermValuesForRange)
        return;

    // Reached only with six or more full 3 s windows; before that the range keeps its last
    // published value.
    const auto count = shortTermHistogram.getCount();

    if (count == 0)
    {
        loudnessRange.store (0.0f);
        return;
    }

    const auto gate = loudnessOf (shortTermHistogram.getEnergySum() / (double) count) + rangeRelativeGateLu;
    const auto below = shortTermHistogram.countAtOrBelow (gate);
    const auto passing = count - below;

    if (passing <= 0)
    {
        loudnessRange.store (0.0f);
        return;
    }

    // Ranks are 0-based among the passing values, offset past the gated-out ones below them. For
    // example, 101 passing values give ranks below + 10 and below + 95. Both results are bin
    // centres, so the range moves in 0.01 LU steps.
    const auto rankAt = [&] (double fraction) { return below + (int64_t) std::llround ((double) (passing - 1) * fraction); };
    const auto low = shortTermHistogram.loudnessAtRank (rankAt (0.10));
    const auto high = shortTermHistogram.loudnessAtRank (rankAt (0.95));
    loudnessRange.store ((float) std::max (0.0, high - low));
}
