#include "MeterBlocks.h"

#include "MeterBarSegments.h"
#include "MeterPanelLayout.h"
#include "MeterText.h"
#include "editor/LayerKey.h"

#include <cmath>

namespace
{
    // A value at `stepsPerUnit` steps per unit; every non-finite value is one step of its own.
    uint64_t stepOf (float value, float stepsPerUnit) noexcept
    {
        return std::isfinite (value) ? (uint64_t) std::llround ((double) value * stepsPerUnit) : 0x7ff0000000000000ull;
    }

    // A bar as drawn: its lit segments, and its hold segment where that shows (at or
    // above the lit ones; a hold falling back under the value changes nothing on screen).
    uint64_t barOf (float value, float hold, juce::Range<float> range) noexcept
    {
        const auto lit = MeterBarSegments::litCount (value, range.getStart(), range.getEnd());
        const auto held = MeterBarSegments::holdIndex (hold, range.getStart(), range.getEnd());
        return LayerKey().add (lit).add (held >= lit ? held : -1).get();
    }
    // A correlation bar spans about 150 pixels from -1 to +1 at the largest size.
    constexpr float correlationSteps = 512.0f;
}

MeterBlocks::Keys MeterBlocks::keysOf (const MeterDisplay& d, juce::Range<float> loudnessRange, juce::Range<float> truePeakRange,
                                       bool phaseWarning, bool phaseFixOn)
{
    Keys keys {};
    keys[loudness] = LayerKey().add (MeterText::oneDecimal (d.integratedLufs)).add (MeterText::oneDecimal (d.shortTermLufs))
                               .add (barOf (d.integratedLufs, d.integratedHold, loudnessRange)).get();
    keys[truePeak] = LayerKey().add (MeterText::oneDecimal (d.truePeakDb)).add (d.truePeakDb > 0.0f)
                               .add (barOf (d.truePeakDb, d.truePeakHold, truePeakRange)).get();
    keys[correlation] = LayerKey().add (stepOf (d.correlation, correlationSteps)).add (stepOf (d.inputCorrelation, correlationSteps))
                                  .add (MeterText::twoDecimals (d.correlation)).add (phaseWarning).get();
    keys[eqPhase] = LayerKey().add (MeterText::signedTwoDecimals (d.eqPhaseDelta)).add (stepOf (d.eqPhaseDelta, 1000.0f))
                              .add (d.phaseDropHold > 0).get();
    keys[phaseFix] = LayerKey().add (phaseFixOn).get();
    return keys;
}

juce::Rectangle<int> MeterBlocks::areaOf (Block block, int w, int h) noexcept
{
    const auto s = computeMeterSections ((float) w, (float) h);
    float top = 0.0f, bottom = 0.0f;

    switch (block)
    {
        case loudness:    top = s.loudnessTop();    bottom = s.truePeakTop(); break;
        case truePeak:    top = s.truePeakTop();    bottom = s.correlationTop(); break;
        case correlation: top = s.correlationTop(); bottom = s.eqPhaseTop(); break;
        case eqPhase:     top = s.eqPhaseTop();     bottom = s.eqPhaseTop() + s.eqPhaseHeight; break;
        case phaseFix:
        case numBlocks:   top = (float) h - 8.0f - s.bottomHeight; bottom = (float) h - 8.0f; break;
    }

    // Glows and light rings reach a few pixels past a block's edges; the blocks' content
    // keeps 8 pixels off the panel's sides, whose edge pixels the graph shares.
    const auto margin = 6.0f;
    return juce::Rectangle<float> (2.0f, top - margin, (float) w - 4.0f, bottom - top + 2.0f * margin)
               .getSmallestIntegerContainer().getIntersection ({ 2, 2, w - 4, h - 4 });
}
