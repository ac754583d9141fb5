#pragma once

#include <juce_graphics/juce_graphics.h>

// A stroke outline kept until its source path, width or the device scale change.
// Graphics::strokePath builds this outline on every call; filling a kept one draws
// the same pixels without rebuilding it.
class CachedStroke
{
public:
    // The outline of `source` (whose content changes with `version`), curved joints
    // and rounded ends, at `width`, for drawing at `deviceScale`.
    const juce::Path& get (const juce::Path& source, int version, float width, float deviceScale)
    {
        if (version != sourceVersion || width != strokeWidth || deviceScale != scale)
        {
            stroked.clear();
            juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (stroked, source, {}, deviceScale);
            sourceVersion = version;
            strokeWidth = width;
            scale = deviceScale;
        }

        return stroked;
    }

private:
    juce::Path stroked;
    int sourceVersion = -1;
    float strokeWidth = 0.0f, scale = 0.0f;
};
