/*
 * Builds the editor's alert windows and shows them modally and asynchronously. tell, ask and
 * choose each make an EditorAlert tied to the editor's window, add its buttons through addButtons
 * and hand it to show. show releases the alert into the modal state and positions it with place.
 * The answer reaches the caller's callback only while the component that asked still exists: ask
 * reduces it to a bool, and choose to the combo box's index or -1. show calls drawWindowWholeNow
 * before the alert opens and drawWindowWholeSoon once it is answered.
 */
#include "CentredAlert.h"

#include "WholeWindow.h"
#include "look/BrelkLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace CentredAlert
{
namespace
{
    // Pixels kept free between a placed dialog and each edge of the screen's user area.
    constexpr int screenMargin = 12;
    // The name under which choose adds its combo box, and under which the result callback looks it
    // up again.
    const juce::String choiceName ("choice");

    // An alert in the editor's look, which it holds itself: it may stay open after the
    // editor that asked has closed.
    class EditorAlert : public juce::AlertWindow
    {
    public:
        EditorAlert (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
                     juce::Component* associated)
            : AlertWindow (title, message, icon, associated)
        {
            setLookAndFeel (&look.get());
        }

        // Detached in the body because the 'look' member is destroyed before the AlertWindow base,
        // which would otherwise still point at it.
        ~EditorAlert() override { setLookAndFeel (nullptr); }

    private:
        // Shared by every alert alive at once, so the look-and-feel lasts as long as any alert
        // using it, apart from the editor's own instance.
        juce::SharedResourcePointer<BrelkLookAndFeel> look;
    };

    // The editor's window: the editor itself in a plug-in host, the app's window around it standalone.
    juce::Component& editorOf (juce::Component& from)
    {
        if (auto* editor = from.findParentComponentOfClass<juce::AudioProcessorEditor>())
            return *editor;

        return *from.getTopLevelComponent();
    }

    std::unique_ptr<EditorAlert> makeAlert (juce::Component& from, juce::MessageBoxIconType icon, const juce::String& title,
                                            const juce::String& message)
    {
        // The alert is associated with the editor's window, not with 'from' itself.
        return std::make_unique<EditorAlert> (title, message, icon, &editorOf (from));
    }

    // The first button answers 1 (Return), the last 0 (Escape); a single button answers 0.
    void addButtons (juce::AlertWindow& window, const juce::StringArray& buttons)
    {
        // For { "Save", "Cancel" }: Save answers 1 on Return, Cancel answers 0 on Escape. For {
        // "OK" }: OK is the last button, so it answers 0 on Escape and also takes Return as its
        // second key.
        for (int i = 0; i < buttons.size(); ++i)
        {
            const bool last = i == buttons.size() - 1;
            window.addButton (buttons[i], last ? 0 : 1,
                              last ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress (juce::KeyPress::returnKey),
                              buttons.size() == 1 ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress());
        }
    }

    // Shows the alert modally over the editor; onResult gets the answer (and the alert,
    // still open) unless 'from' is gone by then.
    void show (juce::Component& from, std::unique_ptr<EditorAlert> window,
               std::function<void (int, juce::AlertWindow&)> onResult)
    {
        const auto editorBounds = editorOf (from).getScreenBounds();
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editorBounds);
        // When the editor lies on no known display, its own bounds serve as the screen area, so
        // place keeps the dialog inside the editor.
        const auto screenArea = display != nullptr ? display->userArea : editorBounds;

        // Whatever window this follows (a menu, a file dialog) has gone: no trace of it stays.
        drawWindowWholeNow (from);

        juce::Component::SafePointer<juce::Component> safeFrom (&from);
        juce::Component::SafePointer<juce::AlertWindow> safeWindow (window.get());
        // Ownership passes to the modal state: the final 'true' passed to enterModalState makes
        // JUCE delete the alert when it is dismissed.
        auto* shown = window.release();
        shown->enterModalState (true, juce::ModalCallbackFunction::create ([safeFrom, safeWindow, onResult] (int result)
                                                                          {
                                                                              // If the asking component is gone, no redraw is
                                                                              // asked for and no answer is delivered.
                                                                              if (safeFrom == nullptr)
                                                                                  return;

                                                                              // The alert is deleted once this returns.
                                                                              drawWindowWholeSoon (*safeFrom);

                                                                              // The callback may be empty, as for tell.
                                                                              if (safeWindow != nullptr && onResult)
                                                                                  onResult (result, *safeWindow);
                                                                          }),
                                true);
        // Placed once it is shown, so that nothing re-centres it on a small part of the editor.
        shown->setBounds (place (shown->getBounds(), editorBounds, screenArea));
    }
}

juce::Rectangle<int> place (juce::Rectangle<int> dialog, juce::Rectangle<int> editor, juce::Rectangle<int> screenArea) noexcept
{
    // Example: a 1920 x 1080 user area at 0,0 gives an area of 12,12 to 1908,1068. A 400 x 200
    // dialog centred at x 100 would start at -100, and constrainedWithin moves it to x 12.
    const auto area = screenArea.reduced (screenMargin);
    const auto centred = dialog.withCentre (editor.getCentre());

    // constrainedWithin cannot fit a dialog larger than the area, so each axis is clamped by hand.
    // The min pulls the far edge back to the area's far edge, then the max pins the near edge to
    // the area's start. For a dialog 2000 wide in the area above, x = max (12, min (centred, 1908
    // - 2000)) = 12.
    if (dialog.getWidth() > area.getWidth() || dialog.getHeight() > area.getHeight())
        return centred.withPosition (juce::jmax (area.getX(), juce::jmin (centred.getX(), area.getRight() - dialog.getWidth())),
                                     juce::jmax (area.getY(), juce::jmin (centred.getY(), area.getBottom() - dialog.getHeight())));

    return centred.constrainedWithin (area);
}

void tell (juce::Component& from, const juce::String& title, const juce::String& message)
{
    // Uses a warning icon. The single OK answers 0, and no callback is passed, so the answer is
    // dropped.
    auto window = makeAlert (from, juce::MessageBoxIconType::WarningIcon, title, message);
    addButtons (*window, { "OK" });
    show (from, std::move (window), nullptr);
}

void ask (juce::Component& from, const juce::String& title, const juce::String& message,
          const juce::String& confirmText, std::function<void (bool)> onAnswer)
{
    auto window = makeAlert (from, juce::MessageBoxIconType::QuestionIcon, title, message);
    addButtons (*window, { confirmText, "Cancel" });
    // Only the confirming button answers 1; Cancel, Escape or any other way of closing gives
    // false.
    show (from, std::move (window), [onAnswer] (int result, juce::AlertWindow&)
          {
              if (onAnswer)
                  onAnswer (result == 1);
          });
}

void choose (juce::Component& from, const juce::String& title, const juce::String& message, const juce::StringArray& items,
             int preselected, const juce::String& confirmText, std::function<void (int)> onChosen)
{
    auto window = makeAlert (from, juce::MessageBoxIconType::QuestionIcon, title, message);
    window->addComboBox (choiceName, items);
    // preselected is clamped to the list's range: 7 with three items selects index 2, and an empty
    // list clamps to 0.
    window->getComboBoxComponent (choiceName)->setSelectedItemIndex (juce::jlimit (0, juce::jmax (0, items.size() - 1), preselected),
                                                                     juce::dontSendNotification);
    addButtons (*window, { confirmText, "Cancel" });
    show (from, std::move (window), [onChosen] (int result, juce::AlertWindow& shown)
          {
              // Read while the alert is still open; the modal manager deletes it only after this
              // callback returns.
              const auto* box = shown.getComboBoxComponent (choiceName);

              if (onChosen)
                  onChosen (result == 1 && box != nullptr ? box->getSelectedItemIndex() : -1);
          });
}
}
