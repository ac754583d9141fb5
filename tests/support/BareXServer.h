#pragma once

#include <juce_core/juce_core.h>

// JUCE 7 sets a window's WM_PROTOCOLS with an atom it only looks up, never creates; on a
// virtual display without a window manager that atom does not exist yet and the X error
// ends the process. Interning the atoms through a connection of our own, kept open so
// the server does not reset, lets windows be opened there. Call before JUCE opens its
// display; does nothing without libX11 or a display.
inline void internWindowManagerAtoms()
{
    static juce::DynamicLibrary x11;
    static void* display = nullptr;

    if (display != nullptr || ! x11.open ("libX11.so.6"))
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using Flush = int (*) (void*);
    auto openDisplay = (OpenDisplay) x11.getFunction ("XOpenDisplay");
    auto internAtom = (InternAtom) x11.getFunction ("XInternAtom");
    auto flush = (Flush) x11.getFunction ("XFlush");

    if (openDisplay == nullptr || internAtom == nullptr || flush == nullptr || (display = openDisplay (nullptr)) == nullptr)
        return;

    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE" })
        internAtom (display, name, 0);

    flush (display);
}
