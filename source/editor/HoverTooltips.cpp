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

void HoverTooltips::mouseExit (const juce::MouseEvent& e)
{
    // Moving from one panel to the next leaves one child for another: only a pointer
    // outside the editor as a whole ends the tooltips.
    if (! editor.getLocalBounds().contains (e.getEventRelativeTo (&editor).getPosition()))
        window.reset();
}
