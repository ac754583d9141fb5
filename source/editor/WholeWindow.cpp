/*
 * Repaints the top-level window that holds a component, either at once by flushing the peer's
 * pending repaints or later from a posted message.
 */
#include "WholeWindow.h"

void drawWindowWholeNow (juce::Component& anyPartOfIt)
{
    if (auto* window = anyPartOfIt.getTopLevelComponent())
    {
        window->repaint();

        if (auto* peer = window->getPeer())
            peer->performAnyPendingRepaintsNow();
    }
}

void drawWindowWholeSoon (juce::Component& anyPartOfIt)
{
    // The SafePointer makes the posted call do nothing if the component has been deleted before
    // the message loop runs it.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (&anyPartOfIt)]
    {
        if (safe != nullptr)
            drawWindowWholeNow (*safe);
    });
}
