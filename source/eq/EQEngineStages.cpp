#include "EQEngine.h"
#include "SectionKernels.h"
#include "WideKernels.h"

// The bands on the wide kernels: every active band's sections, whatever their channel
// routing, become one list of stages that runs through the block in one pipeline.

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

void EQEngine::processBandsWide (juce::AudioBuffer<float>& buffer, int nc, int n, bool soloing) noexcept
{
    const int count = collectStages (nc, soloing);
    float* left = buffer.getWritePointer (0);

    if (count > 0)
    {
        if (nc < 2)
        {
            wide->mono (stages, count, left, n);
        }
        else
        {
            float* right = buffer.getWritePointer (1);
            SectionKernels::interleave (left, right, interleaved.data(), n);
            wide->stereo (stages, count, interleaved.data(), n);
            SectionKernels::deinterleave (interleaved.data(), left, right, n);
        }
    }

    for (auto& band : bands)
        band.clearNonFiniteState();
}
