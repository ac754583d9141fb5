#pragma once

#include "BiquadSection.h"

#include <vector>

// The band input a handover records while its new cascade waits to be heard (see
// CascadeHandover). The engine owns a few and lends them to handovers as they begin.
struct HandoverHistory
{
    std::vector<float> slots[2];   // one per channel slot, maxSettleSeconds long
    bool inUse = false;
};

// The cascade a band leaves when its sections change layout (another shape, or a cut
// of another order) or jump further than a glide can follow. Filter memory can't be
// carried across such a change (the state of a first-order section means something else
// to a second-order one, a section that becomes an identity would pour its memory into
// the output, and a section moved by decades holds state for another signal), so the old
// sections go on filtering the band's input while the new ones are brought up from rest,
// unheard; then the band's output fades from the old cascade to the new one with a
// raised cosine.
//
// With a history, the band's input is recorded until the fade, and the new cascade runs
// over the recording rather than the live input. A newer design that arrives meanwhile
// takes the new cascade's place and starts again from the beginning of the recording,
// catching up at a few times the pace of the audio (faster only as the fade nears), and
// the fade keeps the time set by the first change of the series. Without one (the
// engine's few are all lent), the new cascade runs on the live input from the start, and
// a newer design waits for the handover to end.
struct CascadeHandover
{
    static constexpr int maxSections = 10;
    static constexpr double maxSettleSeconds = 0.25;

    BiquadSection outgoing[maxSections];
    int numOutgoing = 0;
    int settleLength = 0;   // samples from the start of the handover to the start of the fade
    int fadeLength = 1;
    int position = 0;       // samples since the handover began
    bool active = false;
    HandoverHistory* history = nullptr;
    bool incomingRuns = true;   // false while the new cascade runs over the recording
    int incomingAt = 0;         // samples of the recording the new cascade has run over

    // Takes over the old sections (coefficients and state).
    void begin (const BiquadSection* sections, int count) noexcept;
    // Lends a history to a handover that has not run yet.
    void attach (HandoverHistory& h) noexcept;
    // A newer design can still take the new cascade's place: the fade has not begun, and
    // the new cascade has either not run yet or can start again from the recording.
    bool acceptsNewDesign() const noexcept   { return active && position < settleLength && (position == 0 || history != nullptr); }
    // The new cascade's design was replaced and its state cleared.
    void replaceIncoming() noexcept;
    // The fade begins settleSamples after the start of the handover (not of this call:
    // a newer design keeps the first one's deadline), or now if that has passed.
    void scheduleFade (int settleSamples, int fadeSamples) noexcept;
    void end() noexcept;

    // The coming block is recorded and the new cascade runs over the recording: the old
    // cascade alone is heard.
    bool onlyRecords (int numSamples) const noexcept
    {
        return ! incomingRuns && position + numSamples <= settleLength;
    }
    void record (const float* input, int numSamples, int slot) noexcept;
    float* recording (int slot) noexcept     { return history->slots[slot].data(); }
    // The part of the recording the new cascade runs over with the coming block: all of it
    // once the fade begins; before that, what was recorded, up to catchUpPace blocks'
    // worth, or more when the fade is too near for that pace.
    static constexpr int catchUpPace = 4;
    void catchUpRange (int numSamples, int& from, int& to) const noexcept;

    // Sample i of the coming block: out = old + weight (new - old), in place over `mixed`,
    // which holds the new cascade's output, with `old` the outgoing's.
    void mix (float* mixed, const float* old, int numSamples) const noexcept;
    // After a block; ends the handover once its fade is complete.
    void advance (int numSamples) noexcept;

    // How long a cascade started from rest takes to forget that start: the time its
    // slowest pole takes to decay by 40 dB, but no less than minimum and no more than
    // maximum samples (a high-Q section in the lowest octaves takes longer than any
    // sensible wait, and has decayed less than that when its fade begins).
    static int settlingSamples (const BiquadSection* sections, int count, int minimum, int maximum) noexcept;
};
