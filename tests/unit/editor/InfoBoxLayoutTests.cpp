/*
 * Checks that InfoBoxLayout::forTexts keeps the standard box until a value or the title is too
 * wide. In every case each cell must hold its text plus padding, and the row plus both insets must
 * fit within the box width.
 */
#include "editor/graph/InfoBoxLayout.h"

#include <gtest/gtest.h>

TEST (InfoBoxLayout, GrowsOnlyForTextsThatDoNotFit)
{
    // A standard cell is the standard width, less an inset at each side, split three ways.
    const auto third = (InfoBoxLayout::standardWidth - 2.0f * InfoBoxLayout::rowInset) / 3.0f;
    struct Case { std::array<float, 3> values; float title, width, firstCell; };
    // A 55.2-wide value widens only the first cell, to 62; the other two stay a third each. A
    // 160-wide title widens the box to 180 but leaves the cells alone.
    const Case cases[] {
        { { 30.0f, 40.0f, 25.0f }, 50.0f, InfoBoxLayout::standardWidth, third },                     // "440 Hz": standard box
        { { 55.2f, 40.0f, 25.0f }, 50.0f, 62.0f + 2.0f * third + 2.0f * InfoBoxLayout::rowInset, 62.0f },   // "4.00 kHz" grows its cell
        { { 30.0f, 40.0f, 25.0f }, 160.0f, 180.0f, third },                                          // a long title line
    };

    for (const auto& c : cases)
    {
        const auto layout = InfoBoxLayout::forTexts (c.values, c.title);
        EXPECT_NEAR (layout.width, c.width, 1e-3f);
        EXPECT_NEAR (layout.cells[0], c.firstCell, 1e-3f);
        EXPECT_LE (layout.rowWidth + 2.0f * InfoBoxLayout::rowInset, layout.width + 1e-3f);

        for (size_t i = 0; i < 3; ++i)
            EXPECT_GE (layout.cells[i], c.values[i] + InfoBoxLayout::valuePadding);
    }
}
