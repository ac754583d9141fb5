#include "CentredAlert.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace CentredAlert
{
namespace
{
    constexpr int screenMargin = 12;

    // The editor's window: the editor itself in a plug-in host, the app's window around it standalone.
    juce::Component& editorOf (juce::Component& from)
    {
        if (auto* editor = from.findParentComponentOfClass<juce::AudioProcessorEditor>())
            return *editor;

        return *from.getTopLevelComponent();
    }

    void show (juce::Component& from, juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
               const juce::StringArray& buttons, std::function<void (int)> onResult)
    {
        auto& editor = editorOf (from);
        auto window = std::make_unique<juce::AlertWindow> (title, message, icon, &editor);

        // The first button answers 1 (Return), the last 0 (Escape); a single button answers 0.
        for (int i = 0; i < buttons.size(); ++i)
        {
            const bool last = i == buttons.size() - 1;
            window->addButton (buttons[i], last ? 0 : 1,
                               last ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress (juce::KeyPress::returnKey),
                               buttons.size() == 1 ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress());
        }

        const auto editorBounds = editor.getScreenBounds();
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editorBounds);
        const auto screenArea = display != nullptr ? display->userArea : editorBounds;

        juce::Component::SafePointer<juce::Component> safeFrom (&from);
        auto* shown = window.release();
        shown->enterModalState (true, juce::ModalCallbackFunction::create ([safeFrom, onResult] (int result)
                                                                          {
                                                                              if (safeFrom != nullptr && onResult)
                                                                                  onResult (result);
                                                                          }),
                                true);
        // Placed once it is shown, so that nothing re-centres it on a small part of the editor.
        shown->setBounds (place (shown->getBounds(), editorBounds, screenArea));
    }
}

juce::Rectangle<int> place (juce::Rectangle<int> dialog, juce::Rectangle<int> editor, juce::Rectangle<int> screenArea) noexcept
{
    const auto area = screenArea.reduced (screenMargin);
    const auto centred = dialog.withCentre (editor.getCentre());

    if (dialog.getWidth() > area.getWidth() || dialog.getHeight() > area.getHeight())
        return centred.withPosition (juce::jmax (area.getX(), juce::jmin (centred.getX(), area.getRight() - dialog.getWidth())),
                                     juce::jmax (area.getY(), juce::jmin (centred.getY(), area.getBottom() - dialog.getHeight())));

    return centred.constrainedWithin (area);
}

void tell (juce::Component& from, const juce::String& title, const juce::String& message)
{
    show (from, juce::MessageBoxIconType::WarningIcon, title, message, { "OK" }, nullptr);
}

void ask (juce::Component& from, const juce::String& title, const juce::String& message,
          const juce::String& confirmText, std::function<void (bool)> onAnswer)
{
    show (from, juce::MessageBoxIconType::QuestionIcon, title, message, { confirmText, "Cancel" },
          [onAnswer] (int result)
          {
              if (onAnswer)
                  onAnswer (result == 1);
          });
}
}
