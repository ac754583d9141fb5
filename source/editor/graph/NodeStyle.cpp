#include "NodeStyle.h"

#include "BandColours.h"

namespace NodeStyle
{
bool hasChannelColour (int channelRouting) noexcept
{
    return channelRouting >= 1 && channelRouting <= 4;
}

juce::Colour channelColour (int channelRouting) noexcept
{
    static constexpr juce::uint32 colours[] = { 0xff60ff90, 0xffff6080, 0xff5fe6ff, 0xffff8fd8 };
    return hasChannelColour (channelRouting) ? juce::Colour (colours[channelRouting - 1]) : juce::Colour();
}

juce::Colour nodeColour (int band, int channelRouting)
{
    const auto base = getBandColour (band);
    return hasChannelColour (channelRouting) ? base.interpolatedWith (channelColour (channelRouting), 0.55f) : base;
}

float nodeRadius (bool dragged, bool selected, bool hovered) noexcept
{
    if (dragged)
        return 14.0f;
    if (selected)
        return 13.0f;
    return hovered ? 12.5f : 11.0f;
}
}
