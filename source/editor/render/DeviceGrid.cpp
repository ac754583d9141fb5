#include "DeviceGrid.h"

#include <cmath>

namespace
{
    // JUCE 7 keeps the software renderer's transform in a protected member and has no
    // accessor for it; a pointer to that member, formed through a derived class, reads it.
    struct SoftwareRendererAccess : juce::LowLevelGraphicsSoftwareRenderer
    {
        static juce::AffineTransform transformOf (juce::LowLevelGraphicsSoftwareRenderer& renderer)
        {
            auto stack = &SoftwareRendererAccess::stack;
            return (renderer.*stack)->transform.getTransform();
        }

        static juce::RenderingHelpers::SoftwareRendererSavedState& stateOf (juce::LowLevelGraphicsSoftwareRenderer& renderer)
        {
            auto stack = &SoftwareRendererAccess::stack;
            return *(renderer.*stack);
        }
    };
}

juce::AffineTransform DeviceGrid::getTransform() const noexcept
{
    return juce::AffineTransform::scale (scale).translated ((float) whole.x + fraction.x, (float) whole.y + fraction.y);
}

DeviceGrid DeviceGrid::withWholeOffset (juce::Point<int> newWhole) const noexcept
{
    auto moved = *this;
    moved.whole = newWhole;
    return moved;
}

float DeviceGrid::snapX (float x) const noexcept
{
    const auto offset = (float) whole.x + fraction.x;
    return (std::round (x * scale + offset) - offset) / scale;
}

juce::Rectangle<int> DeviceGrid::deviceBounds (juce::Rectangle<float> area) const noexcept
{
    return area.transformedBy (getTransform()).getSmallestIntegerContainer();
}

std::optional<DeviceGrid> DeviceGrid::fromTransform (const juce::AffineTransform& t)
{
    if (t.mat01 != 0.0f || t.mat10 != 0.0f || ! (t.mat00 > 0.0f) || t.mat00 != t.mat11
        || ! std::isfinite (t.mat02) || ! std::isfinite (t.mat12))
        return std::nullopt;

    DeviceGrid grid;
    grid.scale = t.mat00;
    const auto wx = std::floor (t.mat02), wy = std::floor (t.mat12);

    if (std::abs (wx) > 1.0e6f || std::abs (wy) > 1.0e6f)
        return std::nullopt;

    grid.whole = { (int) wx, (int) wy };
    grid.fraction = { t.mat02 - wx, t.mat12 - wy };
    return grid;
}

std::optional<DeviceGrid> DeviceGrid::of (juce::Graphics& g)
{
    auto& context = g.getInternalContext();

    if (context.isVectorDevice())
        return std::nullopt;

    if (auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context))
        return fromTransform (SoftwareRendererAccess::transformOf (*software));

    return std::nullopt;
}

bool DeviceGrid::targetPixels (juce::Graphics& g, juce::Image& image, juce::RectangleList<int>& clip)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());

    if (software == nullptr)
        return false;

    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    auto& state = SoftwareRendererAccess::stateOf (*software);

    // Only a clip made of rectangles can be followed; an empty clip draws nothing.
    if (state.clip == nullptr)
    {
        clip.clear();
        image = state.image;
        return true;
    }

    auto* rectangles = dynamic_cast<State::RectangleListRegionType*> (state.clip.get());

    if (rectangles == nullptr)
        return false;

    image = state.image;
    clip = rectangles->clip;
    return true;
}
