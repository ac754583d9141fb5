#include "HoverTooltips.h"

HoverTooltips::HoverTooltips (juce::Component& e, int delay)
    : editor (e), delayMs (delay)
{
    editor.addMouseListener (this, true);

    if (editor.isMouseOver (true))
        showOnDemand();
}

HoverTooltips::~HoverTooltips()
{
    editor.removeMouseListener (this);
}

void HoverTooltips::showOnDemand()
{
    if (window == nullptr)
        window = std::make_unique<juce::TooltipWindow> (&editor, delayMs);
}

void HoverTooltips::mouseEnter (const juce::MouseEvent&) { showOnDemand(); }
void HoverTooltips::mouseMove (const juce::MouseEvent&)  { showOnDemand(); }

void HoverTooltips::mouseExit (const juce::MouseEvent&)
{
    // Moving from one panel to the next leaves one child for another: only a pointer
    // outside the editor as a whole ends the tooltips. (Where it is now, not where the
    // event saw it last: a pointer that jumps away is reported at its last place inside.)
    dropWhenPointerAway();
}

void HoverTooltips::dropWhenPointerAway()
{
    if (window != nullptr && ! editor.getScreenBounds().contains (juce::Desktop::getMousePosition()))
        window.reset();
}
