#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A menu opened by the press of a box, a button or a node takes no clicks until that
// press has ended: the release of the opening click falls on nothing, however long the
// click was held and wherever the menu lies (a long menu covers the box it came from).
// A submenu opened while a press that began in its parent menu goes on is left alone,
// so that dragging through a menu to an item still chooses it.
// For the look and feel's preparePopupMenuWindow; message thread only.
void letTheOpeningPressEndFirst (juce::Component& menuWindow);
