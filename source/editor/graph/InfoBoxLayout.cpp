#include "InfoBoxLayout.h"

#include <algorithm>
#include <cmath>

InfoBoxLayout InfoBoxLayout::forTexts (const std::array<float, 3>& valueWidths, float titleLineWidth) noexcept
{
    InfoBoxLayout layout;
    const auto minimumCell = (standardWidth - 2.0f * rowInset) / 3.0f;

    for (size_t i = 0; i < layout.cells.size(); ++i)
    {
        // Whole units, so a value's text is never cut by a fraction of a pixel.
        const auto needed = std::ceil (valueWidths[i] + valuePadding);
        layout.cells[i] = std::max (minimumCell, needed);
        layout.rowWidth += layout.cells[i];
    }

    layout.width = std::max ({ standardWidth, layout.rowWidth + 2.0f * rowInset,
                               std::ceil (titleLineWidth) + 2.0f * titleInset });
    // A row narrower than the box (a long title) stays centred in it.
    return layout;
}
