#pragma once

// Rounding of device coordinates that are never negative, inline: std::floor and
// std::ceil are library calls where the processor's rounding instructions are not assumed.
namespace WholePixels
{
    inline int floorOf (float v) noexcept { return (int) v; }

    inline int ceilOf (float v) noexcept
    {
        const auto i = (int) v;
        return i + ((float) i < v ? 1 : 0);
    }
}
