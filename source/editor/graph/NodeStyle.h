#pragma once

#include <juce_graphics/juce_graphics.h>

// How a band's node looks: its colour (the band colour pulled towards the colour of
// its channel routing) and its radius by interaction state.
namespace NodeStyle
{
    // Left, Right, Mid and Side have colours of their own; Stereo and anything else none.
    bool hasChannelColour (int channelRouting) noexcept;
    juce::Colour channelColour (int channelRouting) noexcept;

    // Routed bands: the band colour blended 0.55 towards the channel colour, then made
    // lighter or deeper by routing, so that no two band and routing pairs look alike.
    juce::Colour nodeColour (int band, int channelRouting);

    // The band number's colour on a node of this fill: dark on pale fills, white on deep
    // ones, so that it reads on every band and routing colour.
    juce::Colour numberColour (juce::Colour fill) noexcept;
    // A dark shadow under the number lifts light text only.
    bool numberHasShadow (juce::Colour fill) noexcept;

    // 14 dragged, 13 selected, 12.5 hovered, 11 otherwise.
    float nodeRadius (bool dragged, bool selected, bool hovered) noexcept;

    // Width of a dynamic band's badge: wider for the sidechain text.
    inline float dynamicBadgeWidth (bool externalSidechain) noexcept { return externalSidechain ? 50.0f : 32.0f; }
}
