/*
 * Maps band and filter-type indices to fixed colours from two small tables.
 */
#include "BandColours.h"

juce::Colour getBandColour (int band)
{
    static const juce::uint32 palette[] { 0xffb65cff, 0xff4da6ff, 0xff62e76f, 0xffffc857, 0xffff5f5f };
    // The double modulo keeps negative indices in range: band -1 gives (-1 % 5 + 5) % 5 = 4, the
    // last colour.
    return juce::Colour (palette[((band % 5) + 5) % 5]);
}

juce::Colour getFilterTypeColour (int type)
{
    static const juce::uint32 byType[] { 0xffffc857, 0xff43e0c0, 0xff7a9bff, 0xffff6b35,
                                         0xffff8fb0, 0xffc792ff, 0xffffc24b, 0xff5fe08a };
    // Any type outside 0..7 takes the first entry.
    return juce::Colour (type >= 0 && type < 8 ? byType[type] : byType[0]);
}
