#pragma once

#include "BiquadSection.h"

// One section of a cascade as the wide section pipeline runs it on interleaved
// stereo frames: which channels it filters (bit c set: channel c through state slot c;
// the other channel passes unchanged) and whether the frame is turned into mid and
// side before it and back into left and right after it.
struct SectionStage
{
    BiquadSection* section = nullptr;
    unsigned char slots = 3;
    bool encodeMidSide = false;   // (L, R) -> ((L + R) / 2, (L - R) / 2) before the section
    bool decodeMidSide = false;   // (M, S) -> (M + S, M - S) after it
};
