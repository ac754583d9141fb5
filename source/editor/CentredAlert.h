#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The editor's alerts and confirmations: asynchronous, drawn in the editor's look, centred
// over the editor and kept wholly on the screen that shows it.
namespace CentredAlert
{
    // Where a dialog of the given size goes: centred over 'editor' (screen rectangles),
    // then moved as little as needed to lie inside the screen area less a margin; one
    // larger than that area starts at its top left.
    juce::Rectangle<int> place (juce::Rectangle<int> dialog, juce::Rectangle<int> editor, juce::Rectangle<int> screenArea) noexcept;

    // A message with an OK button.
    void tell (juce::Component& from, const juce::String& title, const juce::String& message);

    // A question with a confirming button and Cancel (Return confirms, Escape cancels).
    // onAnswer gets true for the confirming button; it is not called once 'from' is gone.
    void ask (juce::Component& from, const juce::String& title, const juce::String& message,
              const juce::String& confirmText, std::function<void (bool)> onAnswer);

    // A choice from a list (the preselected item shown first) with a confirming button and
    // Cancel. onChosen gets the index of the item chosen, or -1 for Cancel; it is not
    // called once 'from' is gone.
    void choose (juce::Component& from, const juce::String& title, const juce::String& message, const juce::StringArray& items,
                 int preselected, const juce::String& confirmText, std::function<void (int)> onChosen);
}
