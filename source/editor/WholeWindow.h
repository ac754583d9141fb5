#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// When one of the editor's own windows (a menu, a dialog, an alert) closes, the window
// system does not always have the editor draw again what lay under it, and the closed
// window's picture stays on screen. These draw the editor's window whole again.

// At once: for just before a dialog opens, after the window it follows has gone.
void drawWindowWholeNow (juce::Component& anyPartOfIt);

// Once the message loop has run again: for when the window closing now is only deleted
// after the code that closes it returns.
void drawWindowWholeSoon (juce::Component& anyPartOfIt);
