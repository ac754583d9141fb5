#include "NodeStyle.h"

#include "BandColours.h"
#include "editor/look/TextContrast.h"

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

    // Blended 0.55 of the way towards the channel colour. A band colour and a channel
    // colour of nearly one hue (green on Left, red on Right) hardly move, and blends of
    // different pairs can land close together, so each routing also takes a lightness
    // of its own: Right and Mid lighter, Left and Side deeper. That keeps every band
    // colour on every routing apart from all the others.
    static constexpr float lightnessShift[] = { -0.3f, 0.3f, 0.3f, -0.3f };
    const auto blend = base.interpolatedWith (channelColour (channelRouting), 0.55f);
    const auto shift = lightnessShift[channelRouting - 1];
    const auto towards = shift > 0.0f ? juce::Colours::white : juce::Colours::black;
    return blend.interpolatedWith (towards.withAlpha (blend.getAlpha()), std::abs (shift));
}

juce::Colour numberColour (juce::Colour fill) noexcept
{
    return TextContrast::textOn (fill);
}

bool numberHasShadow (juce::Colour fill) noexcept
{
    return ! TextContrast::takesDarkText (fill);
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
