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

    if (! hasChannelColour (channelRouting))
        return base;

    // Blended 0.55 of the way towards the channel colour. Colours from opposite sides
    // of the wheel mix to grey, which reads as a disabled band, so the blend keeps its
    // hue but no less saturation and brightness than the two colours have on average.
    const auto channel = channelColour (channelRouting);
    const auto blend = base.interpolatedWith (channel, 0.55f);
    const auto mean = [] (float a, float b) { return a + (b - a) * 0.55f; };
    return juce::Colour::fromHSV (blend.getHue(),
                                  std::max (blend.getSaturation(), mean (base.getSaturation(), channel.getSaturation())),
                                  std::max (blend.getBrightness(), mean (base.getBrightness(), channel.getBrightness())),
                                  blend.getFloatAlpha());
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
