/*
 * Keeps per-bin counts and summed mean squares as two 1-based Fenwick trees, where tree index i
 * stands for bin i - 1, beside running totals. add() updates both trees along one path, and
 * prefix() sums the lowest bins. sumAbove() and countAtOrBelow() use prefix() to split the values
 * at a gate, and loudnessAtRank() descends the count tree.
 */
#include "LoudnessHistogram.h"

#include <algorithm>
#include <cmath>

LoudnessHistogram::LoudnessHistogram()
    : countTree ((size_t) numBins + 1, 0), energyTree ((size_t) numBins + 1, 0.0)
{
    while (highestPowerOfTwo * 2 <= numBins)
        highestPowerOfTwo *= 2;
}

void LoudnessHistogram::clear() noexcept
{
    std::fill (countTree.begin(), countTree.end(), 0);
    std::fill (energyTree.begin(), energyTree.end(), 0.0);
    totalCount = 0;
    totalEnergy = 0.0;
}

int LoudnessHistogram::binOf (double loudness) noexcept
{
    const auto position = std::floor ((loudness - lowestLoudness) / binWidth);
    return (int) std::clamp (position, 0.0, (double) (numBins - 1));
}

int LoudnessHistogram::firstBinAbove (double gateLoudness) noexcept
{
    // Centre of bin b above the gate <=> b > (gate - lowest) / width - 0.5
    const auto position = std::floor ((gateLoudness - lowestLoudness) / binWidth - 0.5) + 1.0;
    // For example, a gate of -69.995, which is bin 0's centre, gives floor(0.5 - 0.5) + 1 = 1, so
    // bin 0 is not counted as above it.
    return (int) std::clamp (position, 0.0, (double) numBins);
}

void LoudnessHistogram::add (double meanSquare, double loudness) noexcept
{
    for (int i = binOf (loudness) + 1; i <= numBins; i += i & -i)
    {
        countTree[(size_t) i] += 1;
        energyTree[(size_t) i] += meanSquare;
    }

    totalCount += 1;
    totalEnergy += meanSquare;
}

void LoudnessHistogram::prefix (int numBinsToSum, int64_t& count, double& energy) const noexcept
{
    count = 0;
    energy = 0.0;

    for (int i = numBinsToSum; i > 0; i -= i & -i)
    {
        count += countTree[(size_t) i];
        energy += energyTree[(size_t) i];
    }
}

void LoudnessHistogram::sumAbove (double gateLoudness, int64_t& count, double& energy) const noexcept
{
    int64_t belowCount;
    double belowEnergy;
    prefix (firstBinAbove (gateLoudness), belowCount, belowEnergy);
    count = totalCount - belowCount;
    // The clamp stops rounding in the subtraction from leaving a slightly negative energy.
    energy = std::max (0.0, totalEnergy - belowEnergy);
}

int64_t LoudnessHistogram::countAtOrBelow (double gateLoudness) const noexcept
{
    int64_t count;
    double energy;
    prefix (firstBinAbove (gateLoudness), count, energy);
    return count;
}

double LoudnessHistogram::loudnessAtRank (int64_t rank) const noexcept
{
    // Fenwick descent: the largest position whose prefix count is at most rank.
    int position = 0;
    auto remaining = rank;

    for (auto step = highestPowerOfTwo; step > 0; step >>= 1)
    {
        const auto next = position + step;

        // An entry is taken whole while its count fits in what is left, so position ends as the
        // 0-based bin holding the rank. For example, bins 0 and 1 holding 2 and 3 values give bin
        // 1 for rank 2.
        if (next <= numBins && countTree[(size_t) next] <= remaining)
        {
            position = next;
            remaining -= countTree[(size_t) next];
        }
    }

    // A rank at or past the total count walks all the way to position numBins, so it is clamped to
    // the top bin.
    return binCentre (std::min (position, numBins - 1));
}
