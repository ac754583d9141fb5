#pragma once

#include <cstdint>
#include <vector>

// Counts and summed energies of loudness values in fine bins (0.01 LU from -70 to
// +30 LUFS, louder values in the top bin), kept as Fenwick trees so that adding a
// value, summing the bins above a gate and finding a percentile each take
// O(log bins) whatever the length of the measurement. The storage is allocated
// once, in the constructor.
class LoudnessHistogram
{
public:
    static constexpr double lowestLoudness = -70.0;
    static constexpr double binWidth = 0.01;
    static constexpr int numBins = 10000;

    LoudnessHistogram();

    void clear() noexcept;

    // Adds one value: its mean square and its loudness (which must lie above -70 LUFS).
    void add (double meanSquare, double loudness) noexcept;

    int64_t getCount() const noexcept { return totalCount; }
    double getEnergySum() const noexcept { return totalEnergy; }

    // Number of values and their summed mean squares in the bins whose centre lies above the gate.
    void sumAbove (double gateLoudness, int64_t& count, double& energy) const noexcept;

    // Number of values in the bins whose centre lies at or below the gate.
    int64_t countAtOrBelow (double gateLoudness) const noexcept;

    // The loudness (bin centre) of the value of the given 0-based rank in ascending order.
    double loudnessAtRank (int64_t rank) const noexcept;

    static int binOf (double loudness) noexcept;
    static double binCentre (int bin) noexcept { return lowestLoudness + (bin + 0.5) * binWidth; }

private:
    // Index of the first bin whose centre lies above the gate.
    static int firstBinAbove (double gateLoudness) noexcept;
    void prefix (int numBinsToSum, int64_t& count, double& energy) const noexcept;

    std::vector<int64_t> countTree;
    std::vector<double> energyTree;
    int64_t totalCount = 0;
    double totalEnergy = 0.0;
    int highestPowerOfTwo = 1;
};
