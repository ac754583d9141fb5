#pragma once

#include "BiquadSection.h"

// The cascade a band leaves when its sections change layout: another shape, or a cut
// of another order. Filter memory can't be carried across such a change (the state of
// a first-order section means something else to a second-order one, and a section that
// becomes an identity would pour its memory into the output), so the old sections go on
// filtering the band's input while the new ones, started from rest, settle unheard; then
// the band's output fades from the old cascade to the new one with a raised cosine.
struct CascadeHandover
{
    static constexpr int maxSections = 10;

    BiquadSection outgoing[maxSections];
    int numOutgoing = 0;
    int settleLength = 0;   // samples the new cascade runs unheard
    int fadeLength = 1;
    int position = 0;       // samples since the handover began
    bool active = false;

    // Takes over the old sections (coefficients and state).
    void begin (const BiquadSection* sections, int count) noexcept;
    // (Re)starts the timing for a new cascade: settle unheard, then fade in.
    void schedule (int settleSamples, int fadeSamples) noexcept;
    // The new cascade can still be replaced without being heard.
    bool settling() const noexcept   { return active && position < settleLength; }
    void end() noexcept               { active = false; }

    // Sample i of the coming block: out = old + weight (new - old), in place over `mixed`,
    // which holds the new cascade's output, with `old` the outgoing's.
    void mix (float* mixed, const float* old, int numSamples) const noexcept;
    // After a block; ends the handover once its fade is complete.
    void advance (int numSamples) noexcept;

    // How long a cascade started from rest takes to forget that start: its slowest
    // pole's decay by 40 dB, within [minimum, maximum] samples.
    static int settlingSamples (const BiquadSection* sections, int count, int minimum, int maximum) noexcept;
};
