#include "EQEngine.h"
#include "SectionKernels.h"
#include "WideKernels.h"

#include <cstring>

// The bands on the wide kernels: every active band's sections, whatever their channel
// routing, become one list of stages that runs through the block in one pipeline.
// The list is laid out on the registers once and kept until a band's place in it or
// its design changes.

int EQEngine::collectStages (int nc, bool soloing) noexcept
{
    int count = 0;

    for (int b = 0; b < numBands; ++b)
    {
        if (! isBandActive (b, soloing))
            continue;

        auto& band = bands[b];
        const int routing = band.channelRouting;
        const int filtered = band.numChannels >= 2 ? 3 : 1;   // slots the band was prepared with

        // A mono block filters its one channel whatever the routing; Mid and Side
        // bands turn the frame into mid and side and back around their sections.
        const bool inMidSide = nc >= 2 && routing >= 3;
        int slots = 3;

        if (nc < 2)           slots = 1;
        else if (routing == 1) slots = 1;
        else if (routing == 2) slots = 2;
        else if (inMidSide)    slots = routing == 4 ? 2 : 1;

        slots &= filtered;

        if (slots == 0 && ! inMidSide)
            continue;

        const int last = band.numSections - 1;

        for (int k = 0; k <= last; ++k)
            stages[count++] = { &band.sections[k], (unsigned char) slots, inMidSide && k == 0, inMidSide && k == last };
    }

    return count;
}

EQEngine::StageListKey EQEngine::stageListKey (int nc, bool soloing) const noexcept
{
    StageListKey key;
    key.channels = (uint32_t) nc;

    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = bands[b];
        const bool active = isBandActive (b, soloing);
        key.bands[b].designCount = active ? band.designCount : 0u;
        key.bands[b].place = active ? (uint32_t) (1 | (band.channelRouting << 1) | (band.numChannels << 8) | (band.numSections << 16))
                                    : 0u;
    }

    return key;
}

void EQEngine::processBandsWide (float* const* channels, int nc, int n, bool soloing) noexcept
{
    const auto key = stageListKey (nc, soloing);

    if (! planLaidOut || std::memcmp (&key, &laidOutKey, sizeof (key)) != 0)
    {
        stageCount = collectStages (nc, soloing);
        sectionPlan->layOut (stages, stageCount, nc);
        laidOutKey = key;
        planLaidOut = true;
    }

    float* left = channels[0];
    bool finite = true;

    if (stageCount > 0)
    {
        if (nc < 2)
        {
            finite = sectionPlan->run (left, n);
        }
        else
        {
            float* right = channels[1];
            SectionKernels::interleave (left, right, interleaved.data(), n);
            finite = sectionPlan->run (interleaved.data(), n);
            SectionKernels::deinterleave (interleaved.data(), left, right, n);
        }
    }

    // The plan has checked the section state it ran; the dynamics state is the bands' own.
    for (auto& band : bands)
        if (! finite || band.dynamicEnabled)
            band.clearNonFiniteState();
}
