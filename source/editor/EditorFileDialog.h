#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A file dialog of the editor's: the system's own where it has one, else JUCE's file
// browser in the editor's look, centred over the editor like its alerts, with its
// button named for what it does. The result comes once, on the message thread, and never
// after this object is gone.
class EditorFileDialog
{
public:
    enum class Purpose { load, save };

    // onResult gets the file chosen, or an empty File when the dialog was cancelled. A
    // save dialog warns before a file is overwritten. A load dialog starts in the folder
    // given, or in the nearest existing one above it, with an empty file name.
    EditorFileDialog (juce::Component& from, const juce::String& title, const juce::File& start,
                      const juce::String& patterns, Purpose purpose, std::function<void (const juce::File&)> onResult);
    ~EditorFileDialog();

private:
    struct OwnDialog;
    std::unique_ptr<juce::FileChooser> systemDialog;
    std::unique_ptr<OwnDialog> ownDialog;

    JUCE_DECLARE_NON_COPYABLE (EditorFileDialog)
};
