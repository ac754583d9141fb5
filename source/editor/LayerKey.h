#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cstring>

// Builds a content key from the values something is drawn from (FNV-1a): what a kept
// layer or a repaint check compares to tell whether anything it shows has changed.
class LayerKey
{
public:
    LayerKey& add (uint64_t value) noexcept
    {
        for (int i = 0; i < 8; ++i)
        {
            hash ^= (value >> (8 * i)) & 0xff;
            hash *= 0x100000001b3ull;
        }
        return *this;
    }

    LayerKey& add (int value) noexcept { return add ((uint64_t) (uint32_t) value); }
    LayerKey& add (bool value) noexcept { return add ((uint64_t) (value ? 1 : 0)); }

    LayerKey& add (float value) noexcept
    {
        uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        return add ((uint64_t) bits);
    }

    LayerKey& add (juce::Colour value) noexcept { return add ((uint64_t) value.getARGB()); }
    LayerKey& add (juce::Rectangle<float> r) noexcept { return add (r.getX()).add (r.getY()).add (r.getWidth()).add (r.getHeight()); }
    LayerKey& add (const juce::String& text) noexcept { return add ((uint64_t) text.hashCode64()); }

    uint64_t get() const noexcept { return hash; }

private:
    uint64_t hash = 0xcbf29ce484222325ull;
};
