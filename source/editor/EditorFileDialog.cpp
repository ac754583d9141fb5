/*
 * Opens one load or save file dialog for the editor and delivers the file chosen through a
 * callback. The constructor first picks the folder to start in. It then either launches the
 * platform's chooser asynchronously, or, where there is none, builds an OwnDialog: a
 * FileChooserDialogBox around a PresetBrowser, placed with CentredAlert::place and entered
 * modally. Whichever dialog is opened is held in a member, so it lives as long as this object.
 */
#include "EditorFileDialog.h"

#include "CentredAlert.h"
#include "WholeWindow.h"
#include "look/BrelkLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    int browserFlags (EditorFileDialog::Purpose purpose)
    {
        // Save adds warnAboutOverwriting so that the browser asks before replacing a file; both
        // modes select files, not folders.
        return purpose == EditorFileDialog::Purpose::save
                   ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                         | juce::FileBrowserComponent::warnAboutOverwriting
                   : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    }

    // A load dialog opens in a folder: the one asked for or, while that does not exist yet
    // (nothing saved so far), the nearest one above it that does. Given a path that names
    // nothing, JUCE's browser would offer its last part as the file name to load.
    juce::File startingPlace (const juce::File& start, EditorFileDialog::Purpose purpose)
    {
        if (purpose == EditorFileDialog::Purpose::save || start.exists())
            return start;

        auto folder = start;
        // Example: with start /a/b/c.preset and only /a existing, the loop walks c.preset, then
        // /a/b, then /a and stops there. It also stops at an empty File or at the root, whose
        // parent is itself.
        while (folder != juce::File() && ! folder.isDirectory() && folder.getParentDirectory() != folder)
            folder = folder.getParentDirectory();

        return folder;
    }

    // The confirming button says what it does: "Load" or "Save", not "Open".
    class PresetBrowser : public juce::FileBrowserComponent
    {
    public:
        PresetBrowser (EditorFileDialog::Purpose p, const juce::File& start, const juce::FileFilter* filter)
            : FileBrowserComponent (browserFlags (p), start, filter, nullptr), purpose (p) {}

        juce::String getActionVerb() const override { return purpose == EditorFileDialog::Purpose::save ? "Save" : "Load"; }

    private:
        EditorFileDialog::Purpose purpose;
    };
}

struct EditorFileDialog::OwnDialog
{
    // The box's fourth argument is FileChooserDialogBox's own overwrite warning, turned on for
    // save dialogs only.
    OwnDialog (const juce::String& title, const juce::File& start, const juce::String& patterns, Purpose purpose)
        : filter (patterns, {}, {}),
          browser (purpose, start, &filter),
          box (title, {}, browser, purpose == Purpose::save, juce::Colour (0xff111316), nullptr)
    {
        box.setLookAndFeel (&look.get());
    }

    ~OwnDialog()
    {
        // Leaves the modal state before the members are destroyed; the result callback returns
        // early if it finds the box gone.
        box.exitModalState (0);
        box.setLookAndFeel (nullptr);
    }

    // Declared in construction order: the filter comes before the browser that points at it, and
    // the browser before the box that shows it. Destruction runs in reverse, so the box goes
    // first.
    juce::SharedResourcePointer<BrelkLookAndFeel> look;
    juce::WildcardFileFilter filter;
    PresetBrowser browser;
    juce::FileChooserDialogBox box;
};

EditorFileDialog::EditorFileDialog (juce::Component& from, const juce::String& title, const juce::File& startAskedFor,
                                    const juce::String& patterns, Purpose purpose, std::function<void (const juce::File&)> onResult)
{
    const auto start = startingPlace (startAskedFor, purpose);

    if (juce::FileChooser::isPlatformDialogAvailable())
    {
        // The 'true' asks for the native dialog. The FileChooser has to stay alive while its async
        // dialog is open, which is why it is held in a member.
        systemDialog = std::make_unique<juce::FileChooser> (title, start, patterns, true);
        systemDialog->launchAsync (browserFlags (purpose),
                                   [onResult] (const juce::FileChooser& chooser) { onResult (chooser.getResult()); });
        return;
    }

    drawWindowWholeNow (from);
    ownDialog = std::make_unique<OwnDialog> (title, start, patterns, purpose);
    auto& box = ownDialog->box;
    const auto* editor = from.findParentComponentOfClass<juce::AudioProcessorEditor>();
    const auto editorBounds = (editor != nullptr ? static_cast<const juce::Component*> (editor) : from.getTopLevelComponent())->getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editorBounds);
    const auto screenArea = display != nullptr ? display->userArea : editorBounds;
    // A fixed 600 x 500 box, centred over the editor in the same way as the alerts.
    box.setBounds (CentredAlert::place ({ 0, 0, 600, 500 }, editorBounds, screenArea));

    juce::Component::SafePointer<juce::FileChooserDialogBox> safeBox (&box);
    juce::Component::SafePointer<juce::Component> safeFrom (&from);
    auto* browser = &ownDialog->browser;
    // Unlike the alerts, the box is not deleted on dismissal ('false'), because ownDialog owns it.
    box.enterModalState (true, juce::ModalCallbackFunction::create ([safeBox, safeFrom, browser, onResult] (int result)
                                                                   {
                                                                       // Gone with its owner: no result.
                                                                       if (safeBox == nullptr || safeFrom == nullptr)
                                                                           return;

                                                                       // A result of 0 means cancelled, so the browser is
                                                                       // read only for a confirmed dialog, and only for its
                                                                       // first selected file.
                                                                       const auto chosen = result != 0 ? browser->getSelectedFile (0) : juce::File();
                                                                       // Hidden at once, because the box stays in ownDialog
                                                                       // until this object is destroyed.
                                                                       safeBox->setVisible (false);
                                                                       drawWindowWholeNow (*safeFrom);
                                                                       onResult (chosen);
                                                                   }),
                         false);
}

EditorFileDialog::~EditorFileDialog() = default;
