#include "MenuOpeningPress.h"

namespace
{
    const juce::Identifier menuWindowMark { "brelkMenuWindow" };
    const juce::Identifier pressWatchKey { "openingPressWatch" };

    bool anyButtonDown()
    {
        return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
                   || juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();
    }

    // The press began in one of our menus: a submenu opening on the way to an item.
    bool pressBeganInAMenu()
    {
        const auto* pressed = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        return pressed != nullptr && pressed->getTopLevelComponent()->getProperties().contains (menuWindowMark);
    }

    // A menu window sees the pointer only where it takes clicks: until the press ends,
    // it takes none, so the pointer is never over it with a button down and the release
    // chooses nothing. Kept in the window's properties, so it goes with the window.
    class PressWatch : public juce::ReferenceCountedObject,
                       private juce::Timer
    {
    public:
        explicit PressWatch (juce::Component& menuWindow) : window (&menuWindow)
        {
            menuWindow.setInterceptsMouseClicks (false, false);
            startTimer (10);
        }

    private:
        void timerCallback() override
        {
            if (window != nullptr && anyButtonDown())
                return;

            stopTimer();

            if (window != nullptr)
                window->setInterceptsMouseClicks (true, true);
        }

        juce::Component::SafePointer<juce::Component> window;
    };
}

void letTheOpeningPressEndFirst (juce::Component& menuWindow)
{
    const auto opensOnAPress = anyButtonDown() && ! pressBeganInAMenu();
    menuWindow.getProperties().set (menuWindowMark, true);

    if (opensOnAPress)
        menuWindow.getProperties().set (pressWatchKey, new PressWatch (menuWindow));
}
