#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's resize limits, which also note when the user starts a resize of their
// own (the editor's corner): the size the user drags to is then theirs to keep.
class EditorSizeLimits : public juce::ComponentBoundsConstrainer
{
public:
    void resizeStart() override { userResized = true; }

    bool hasUserResized() const noexcept { return userResized; }

private:
    bool userResized = false;
};
