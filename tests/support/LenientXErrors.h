#pragma once

#include <dlfcn.h>

// Outside a JUCE application JUCE 7.0.5 installs no X error handler, so Xlib's default
// one would end the process on the first harmless error (a window manager property
// asked for on a bare X server). A host made of JUCE's hosting classes calls this to
// log nothing and carry on, as a JUCE application does.
inline void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto* setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}
