/*
 * Arranges a cascade of stages into consecutive groups of SectionPipeline registers and runs those
 * groups in order over a block. layOut copies each stage's coefficients and mid/side factors into
 * the register lanes, records which section's state each lane uses, and chooses the general or
 * plain step for each group. run then reads and writes only the sections' state. layOut must
 * therefore come before run, and again after coefficients, slots or mid/side flags change. run
 * reports whether all state it put back is finite.
 */
#pragma once

// WideSectionPlan on the vector operations V: the stages as consecutive groups of
// SectionPipeline registers. Include only where V's instructions are enabled, after
// SectionPipeline.h, inside the including file's own namespace.
template <class V, int maxRegistersPerGroup>
class SectionPlan final : public WideSectionPlan
{
public:
    // Six is the largest register count that layOutGroup dispatches.
    static_assert (maxRegistersPerGroup >= 1 && maxRegistersPerGroup <= 6, "groups of one to six registers");

    void layOut (const SectionStage* stages, int count, int newChannels) noexcept override
    {
        channels = newChannels >= 2 ? 2 : 1;
        numGroups = 0;
        int first = 0;

        if (count > maxStages)
            count = maxStages;

        while (count > 0)
        {
            // Groups of equal size where possible: a small group is bound by latency.
            const int perRegister = width / channels;
            // These are recomputed for what is left on each pass. With two stages per register and
            // maxRegistersPerGroup 4, 13 stages need 7 registers in 2 groups of 4, so the first
            // group takes 8 stages; the remaining 5 need 3 registers in one group.
            const int needed = (count + perRegister - 1) / perRegister;
            const int groups = (needed + maxRegistersPerGroup - 1) / maxRegistersPerGroup;
            const int registers = (needed + groups - 1) / groups;

            auto& g = groupList[numGroups++];
            g.first = first;
            g.registers = registers;
            const int taken = channels == 2 ? layOutGroup<2> (g, stages, count) : layOutGroup<1> (g, stages, count);

            // Groups occupy consecutive registers; g.first indexes both registerLanes and
            // laneSections.
            first += registers;
            stages += taken;
            count -= taken;
        }
    }

    bool run (float* samples, int n) noexcept override
    {
        uint64_t carries = 0;

        for (int i = 0; i < numGroups; ++i)
        {
            const auto& g = groupList[i];
            carries |= g.run (registerLanes + g.first, laneSections + g.first * width, samples, n);
        }

        // exponentCarry sets the sign bit only for an infinite or NaN value, so a clear sign bit
        // means every state value written back is finite.
        return (carries & 0x8000000000000000ull) == 0;
    }

private:
    static constexpr int width = V::width;
    // A stereo stage takes two lanes, so this is 2 * maxStages lanes rounded up to whole
    // registers.
    static constexpr int maxRegisters = (2 * maxStages + width - 1) / width;
    using Lanes = SectionLanes<V>;
    using RunGroup = uint64_t (*) (const Lanes* lanes, BiquadSection* const* stateOf, float* io, int n) noexcept;

    struct Group
    {
        int first = 0, registers = 0;
        RunGroup run = nullptr;
    };

    template <int C>
    int layOutGroup (Group& g, const SectionStage* stages, int count) noexcept
    {
        switch (g.registers)
        {
            case 6:  return layOutGroup<C, 6> (g, stages, count);
            case 5:  return layOutGroup<C, 5> (g, stages, count);
            case 4:  return layOutGroup<C, 4> (g, stages, count);
            case 3:  return layOutGroup<C, 3> (g, stages, count);
            case 2:  return layOutGroup<C, 2> (g, stages, count);
            default: return layOutGroup<C, 1> (g, stages, count);
        }
    }

    template <int C, int H>
    int layOutGroup (Group& g, const SectionStage* stages, int count) noexcept
    {
        // Register counts above the limit are never instantiated, and layOut never asks for them
        // because registers cannot exceed maxRegistersPerGroup.
        if constexpr (H > maxRegistersPerGroup)
        {
            return 0;
        }
        else
        {
            using Pipeline = SectionPipeline<V, C, H>;
            const int taken = count < Pipeline::groupSize ? count : Pipeline::groupSize;
            const bool general = Pipeline::load (registerLanes + g.first, stages, taken);
            g.run = general ? &Pipeline::template process<true> : &Pipeline::template process<false>;

            for (int j = 0; j < H; ++j)
            {
                for (int l = 0; l < width; ++l)
                {
                    const int k = Pipeline::stageOf (j, l);
                    const bool filters = k < taken && ((stages[k].slots >> Pipeline::channelOf (l)) & 1) != 0;
                    // Lane l of the group's register j sits at (first + j) * width + l, matching
                    // the stateOf indexing that process uses.
                    laneSections[(g.first + j) * width + l] = filters ? stages[k].section : nullptr;
                }
            }

            return taken;
        }
    }

    Lanes registerLanes[(size_t) maxRegisters];
    BiquadSection* laneSections[(size_t) (maxRegisters * width)] {};   // null: a pass lane
    Group groupList[(size_t) maxRegisters];
    int numGroups = 0;
    int channels = 2;
};
