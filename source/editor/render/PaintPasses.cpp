#include "PaintPasses.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace PaintPasses
{
    namespace
    {
        int64_t pixels (juce::Rectangle<int> r) noexcept
        {
            return (int64_t) r.getWidth() * r.getHeight();
        }
    }

    std::vector<juce::Rectangle<int>> merge (std::vector<juce::Rectangle<int>> areas)
    {
        areas.erase (std::remove_if (areas.begin(), areas.end(), [] (juce::Rectangle<int> r) { return r.isEmpty(); }), areas.end());

        // Greedy: join the two whose joint rectangle adds the fewest pixels, while that is
        // cheaper than a pass or there are too many passes. A few dozen areas at most.
        while (areas.size() > 1)
        {
            auto bestCost = std::numeric_limits<int64_t>::max();
            size_t first = 0, second = 1;

            for (size_t i = 0; i < areas.size(); ++i)
                for (size_t j = i + 1; j < areas.size(); ++j)
                {
                    const auto joint = areas[i].getUnion (areas[j]);
                    const auto cost = pixels (joint) - pixels (areas[i]) - pixels (areas[j])
                                      + pixels (areas[i].getIntersection (areas[j]));

                    if (cost < bestCost)
                    {
                        bestCost = cost;
                        first = i;
                        second = j;
                    }
                }

            if (bestCost > passCostInPixels && areas.size() <= (size_t) maxPasses)
                break;

            areas[first] = areas[first].getUnion (areas[second]);
            areas.erase (areas.begin() + (std::ptrdiff_t) second);
        }

        return areas;
    }
}
