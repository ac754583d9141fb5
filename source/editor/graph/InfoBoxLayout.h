#pragma once

#include <array>

// The selected band's info box: three readout cells (FREQ, GAIN, Q) under a title
// line. The box keeps its standard width until a value or the title line needs more;
// then every cell that needs it grows to hold its value, and the box with them.
struct InfoBoxLayout
{
    static constexpr float standardWidth = 168.0f;
    static constexpr float rowInset = 8.0f;        // each side of the readout row
    static constexpr float titleInset = 10.0f;     // each side of the title line
    static constexpr float valuePadding = 6.0f;    // room beside a value, both sides together

    float width = standardWidth;
    std::array<float, 3> cells {};   // cell widths, left to right
    float rowWidth = 0.0f;

    // valueWidths: the values' text widths; titleLineWidth: the title's, plus the
    // "DYNAMIC" tag's and a gap when the band is dynamic.
    static InfoBoxLayout forTexts (const std::array<float, 3>& valueWidths, float titleLineWidth) noexcept;
};
