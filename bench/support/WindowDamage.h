#pragma once

#include <functional>
#include <memory>
#include <vector>

// What an X server repaints of a window, as its DAMAGE extension reports it: every
// rectangle drawn into the window (a JUCE window blits each rectangle of a repaint
// separately), with the server's time in milliseconds. Works through a display
// connection of its own, so the reports arrive whoever draws into the window.
class WindowDamage
{
public:
    struct Area
    {
        int x = 0, y = 0, width = 0, height = 0;
        unsigned long timeMs = 0;
    };

    // Null without a display or without the extension.
    static std::unique_ptr<WindowDamage> open();
    ~WindowDamage();

    // The windows directly inside `window`, bottom first.
    std::vector<unsigned long> children (unsigned long window) const;

    // Reports from now on what is drawn into `window`.
    void watch (unsigned long window);

    // The connection's file descriptor: readable when reports wait.
    int fileDescriptor() const;

    // Hands every report that has arrived to `take`.
    void drain (const std::function<void (const Area&)>& take);

private:
    struct Connection;
    explicit WindowDamage (std::unique_ptr<Connection>);
    std::unique_ptr<Connection> connection;
};
