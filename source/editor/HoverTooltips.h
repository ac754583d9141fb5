#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The editor's tooltip window, present only while the pointer is over the editor. A
// tooltip window polls the pointer (and makes the desktop poll it too) several times a
// second for as long as it exists, which would keep an idle editor busy for nothing.
class HoverTooltips : private juce::MouseListener
{
public:
    HoverTooltips (juce::Component& editor, int delayMs);
    ~HoverTooltips() override;

    bool isActive() const noexcept { return window != nullptr; }

    // Drops the window when the pointer has left the editor without an exit event
    // reaching it (a pointer that jumps away, a grab elsewhere). For a periodic timer.
    void dropWhenPointerAway();

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void showOnDemand();

    juce::Component& editor;
    const int delayMs;
    std::unique_ptr<juce::TooltipWindow> window;
};
