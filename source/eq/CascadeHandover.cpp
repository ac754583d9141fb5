/*
 * Carries a band across a change that its filter memory cannot follow. The old sections are copied
 * in and go on filtering, while the new cascade is brought up from rest: either on a recording of
 * the band's input, in catch-up ranges that advance moves forward block by block, or on the live
 * input. At the scheduled point the output crossfades from old to new, and the handover then ends
 * and returns its history. settlingSamples sizes the wait from the slowest pole of the new
 * cascade.
 */
#include "CascadeHandover.h"

#include <algorithm>
#include <cmath>

void CascadeHandover::begin (const BiquadSection* sections, int count) noexcept
{
    numOutgoing = std::clamp (count, 0, maxSections);

    for (int i = 0; i < numOutgoing; ++i)
        outgoing[i] = sections[i];

    // Until scheduleFade is called, a settle length of 0 and a fade of 1 mean the first sample is
    // already fully the new cascade, and advance ends the handover after one block.
    settleLength = 0;
    fadeLength = 1;
    position = 0;
    // No history is attached yet, so the new cascade runs live; attach turns this off.
    incomingRuns = true;
    incomingAt = 0;
    active = true;
}

void CascadeHandover::replaceIncoming() noexcept
{
    // Without a history the replacement runs on the live input from now on; with one it starts
    // over from the first recorded sample.
    incomingRuns = history == nullptr;
    incomingAt = 0;
}

void CascadeHandover::attach (HandoverHistory& h) noexcept
{
    h.inUse = true;
    history = &h;
    incomingRuns = false;
}

void CascadeHandover::scheduleFade (int settleSamples, int fadeSamples) noexcept
{
    // Clamping to position keeps the fade from starting in the past. For example, scheduleFade
    // (100, 64) at position 256 starts the fade at 256.
    settleLength = std::max (settleSamples, position);
    fadeLength = std::max (fadeSamples, 1);
}

void CascadeHandover::end() noexcept
{
    active = false;

    if (history != nullptr)
    {
        history->inUse = false;
        history = nullptr;
    }
}

void CascadeHandover::record (const float* input, int numSamples, int slot) noexcept
{
    std::copy (input, input + numSamples, history->slots[slot].begin() + position);
}

void CascadeHandover::catchUpRange (int numSamples, int& from, int& to) const noexcept
{
    from = incomingAt;

    // Once the coming block reaches the fade or the new cascade runs live, everything recorded up
    // to now is run, so the new cascade is current when the live block follows.
    if (! onlyRecords (numSamples))
    {
        to = position;
        return;
    }

    const int lag = position + numSamples - incomingAt;
    // Example: block 64, position 128, settleLength 1024, incomingAt 0. lag = 192 (it counts the
    // coming block, already recorded), blocksToFade = 896 / 64 = 14, pace = max (256, 14) = 256,
    // so to = 192.
    const int blocksToFade = std::max (1, (settleLength - position) / std::max (numSamples, 1));
    const int pace = std::max (catchUpPace * numSamples, (lag + blocksToFade - 1) / blocksToFade);
    to = incomingAt + std::min (lag, pace);
}

void CascadeHandover::mix (float* mixed, const float* old, int numSamples) const noexcept
{
    constexpr double pi = 3.141592653589793;

    for (int i = 0; i < numSamples; ++i)
    {
        // Before the fade only the old output is heard; past the fade, mixed is left as the new
        // output.
        const int intoFade = position + i - settleLength;

        if (intoFade < 0)
        {
            mixed[i] = old[i];
            continue;
        }

        if (intoFade >= fadeLength)
            continue;

        // Using intoFade + 1 puts the weight at exactly 1 on the fade's last sample. With
        // fadeLength 4 the weights are about 0.146, 0.5, 0.854 and 1.
        const double w = 0.5 - 0.5 * std::cos (pi * (intoFade + 1) / (double) fadeLength);
        mixed[i] = (float) (old[i] + w * ((double) mixed[i] - old[i]));
    }
}

void CascadeHandover::advance (int numSamples) noexcept
{
    if (! active)
        return;

    numSamples = std::max (numSamples, 0);

    // This repeats the catchUpRange that filterChannel used for the same block. It must therefore
    // run after the block's filtering, with the same numSamples.
    if (onlyRecords (numSamples))
    {
        int from, to;
        catchUpRange (numSamples, from, to);
        incomingAt = to;
    }
    else
    {
        // The block past the recording brought the new cascade up to date and ran it live.
        incomingRuns = true;
    }

    position += numSamples;

    if (position >= settleLength + fadeLength)
        end();
}

int CascadeHandover::settlingSamples (const BiquadSection* sections, int count, int minimum, int maximum) noexcept
{
    // The largest pole radius r of the cascade: a start from rest fades as r^n.
    double slowest = 0.0;

    for (int i = 0; i < count; ++i)
    {
        const double a1 = sections[i].a1, a2 = sections[i].a2;
        const double discriminant = a1 * a1 - 4.0 * a2;
        double radius;

        // For complex poles the radius is sqrt(a2); for real poles it is the larger root
        // magnitude, |(-a1 ± sqrt(d)) / 2|.
        if (discriminant < 0.0)
            radius = std::sqrt (a2);
        else
            radius = std::max (std::abs (-a1 + std::sqrt (discriminant)), std::abs (-a1 - std::sqrt (discriminant))) * 0.5;

        slowest = std::max (slowest, radius);
    }

    // All poles at the origin give a radius of 0; such a cascade has no memory to forget.
    if (! (slowest > 0.0))
        return minimum;

    if (slowest >= 1.0)
        return maximum;

    // This solves r^n = 0.01 for n. For example, r = 0.99 gives 4.605 / 0.01005, about 459
    // samples.
    const double samples = std::log (100.0) / -std::log (slowest);
    return (int) std::clamp (std::ceil (samples), (double) minimum, (double) maximum);
}
