/*
 * Reports what gets drawn into watched X windows by wrapping one Xlib display connection that has
 * the DAMAGE extension. open() connects and checks for the extension, watch() adds one damage
 * object per window, and drain() reads the queued events and passes only damage notifications on
 * as Area records. The destructor destroys every damage object made by watch() before it closes
 * the connection. fileDescriptor() lets a caller wait on the socket before calling drain().
 */
#include "WindowDamage.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

struct WindowDamage::Connection
{
    Display* display = nullptr;
    // The extension numbers its events from eventBase, so drain() matches damage notifications
    // against eventBase + XDamageNotify.
    int eventBase = 0, errorBase = 0;
    std::vector<Damage> damages;
};

std::unique_ptr<WindowDamage> WindowDamage::open()
{
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay (nullptr);

    if (connection->display == nullptr)
        return nullptr;

    if (! XDamageQueryExtension (connection->display, &connection->eventBase, &connection->errorBase))
    {
        // No WindowDamage takes the connection here, so no destructor would close it; it is closed
        // before returning null.
        XCloseDisplay (connection->display);
        return nullptr;
    }

    return std::unique_ptr<WindowDamage> (new WindowDamage (std::move (connection)));
}

WindowDamage::WindowDamage (std::unique_ptr<Connection> c) : connection (std::move (c)) {}

WindowDamage::~WindowDamage()
{
    for (auto damage : connection->damages)
        XDamageDestroy (connection->display, damage);

    XCloseDisplay (connection->display);
}

std::vector<unsigned long> WindowDamage::children (unsigned long window) const
{
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> found;

    if (XQueryTree (connection->display, (Window) window, &root, &parent, &list, &count) != 0 && list != nullptr)
    {
        // XQueryTree hands back count window ids in a buffer it allocated, so they are copied out
        // before that buffer is freed.
        found.assign (list, list + count);
        XFree (list);
    }

    return found;
}

void WindowDamage::watch (unsigned long window)
{
    // Raw rectangles give one event per drawn rectangle. The flush sends the create request to the
    // server now instead of leaving it in the output buffer.
    connection->damages.push_back (XDamageCreate (connection->display, (Drawable) window, XDamageReportRawRectangles));
    XFlush (connection->display);
}

int WindowDamage::fileDescriptor() const
{
    return ConnectionNumber (connection->display);
}

void WindowDamage::drain (const std::function<void (const Area&)>& take)
{
    auto* display = connection->display;

    // The loop ends as soon as nothing is queued, so drain() returns without waiting for new
    // reports.
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);

        if (event.type != connection->eventBase + XDamageNotify)
            continue;

        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&> (event);
        take ({ notify.area.x, notify.area.y, notify.area.width, notify.area.height, (unsigned long) notify.timestamp });
    }
}
