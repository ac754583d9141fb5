#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Sends a left-button press at `position` straight to the component's mouseDown.
inline void pressMouseAt (juce::Component& component, juce::Point<int> position)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto pos = position.toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (source, pos, juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                              0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, pos, now, 1, false);
    component.mouseDown (e);
}

// The first child of type T.
template <typename T>
T* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<T*> (child))
            return typed;

    return nullptr;
}

// The first component of type T at any depth inside the parent that meets the condition.
template <typename T>
T* findInside (juce::Component& parent, const std::function<bool (const T&)>& condition = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<T*> (child); typed != nullptr && (! condition || condition (*typed)))
            return typed;

        if (auto* inner = findInside<T> (*child, condition))
            return inner;
    }

    return nullptr;
}

inline juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
                return button;

    return nullptr;
}

// Runs the message loop until `condition` holds, for at most a minute.
template <typename Condition>
bool runMessagesUntil (Condition&& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 60000u;
    while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return condition();
}
