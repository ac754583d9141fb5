#include "DeviceGrid.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
    // The contexts drawn into with a declared grid, innermost last. Painting happens on
    // one thread at a time per context; each thread keeps its own list.
    std::vector<std::pair<const juce::Graphics*, DeviceGrid>>& knownGrids()
    {
        thread_local std::vector<std::pair<const juce::Graphics*, DeviceGrid>> known;
        return known;
    }
}

DeviceGrid::Known::Known (const juce::Graphics& g, const DeviceGrid& grid) : graphics (&g)
{
    knownGrids().emplace_back (&g, grid);
}

DeviceGrid::Known::~Known()
{
    auto& known = knownGrids();

    for (auto i = known.size(); i-- > 0;)
        if (known[i].first == graphics)
        {
            known.erase (known.begin() + (std::ptrdiff_t) i);
            break;
        }
}

std::optional<DeviceGrid> DeviceGrid::of (const juce::Graphics& g)
{
    const auto& known = knownGrids();

    for (auto i = known.size(); i-- > 0;)
        if (known[i].first == &g)
            return known[i].second;

    return std::nullopt;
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

std::optional<DeviceGrid> DeviceGrid::of (juce::Graphics& g, const juce::Component& component)
{
    if (auto known = of (g))
        return known;

    auto& context = g.getInternalContext();

    if (context.isVectorDevice() || dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context) == nullptr)
        return std::nullopt;

    auto grid = inWindow (component);

    // The window paints a region of itself at a time, offset by whole device pixels,
    // which leaves the grid's fraction as it is. A context at another scale is not
    // drawing into the window.
    if (! grid || std::abs (grid->scale - context.getPhysicalPixelScaleFactor()) > 1.0e-4f * grid->scale)
        return std::nullopt;

    return grid;
}

std::optional<DeviceGrid> DeviceGrid::inWindow (const juce::Component& component)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return std::nullopt;

    // The component's place in the window, transforms included: each component's
    // position and transform up to the top-level one (as the components paint their
    // children), then the top-level's own transform and the window's scale (as the
    // window paints itself).
    auto& top = peer->getComponent();
    auto toWindow = juce::AffineTransform();

    for (auto* c = &component; c != &top; c = c->getParentComponent())
    {
        if (c == nullptr)
            return std::nullopt;

        toWindow = toWindow.translated (c->getPosition().toFloat());

        if (c->isTransformed())
            toWindow = toWindow.followedBy (c->getTransform());
    }

    if (top.isTransformed())
        toWindow = toWindow.followedBy (top.getTransform());

    return fromTransform (toWindow.scaled ((float) peer->getPlatformScaleFactor()));
}
