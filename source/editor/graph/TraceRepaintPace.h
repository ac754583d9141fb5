#pragma once

#include <cstdint>

// How often new analyser frames alone repaint the graph: at most once per interval (about
// 30 a second), however fast the frames come. Frames that arrive in between are not lost:
// they wait for the next allowed repaint, which draws the latest. A repaint for any other
// reason draws the latest frames too, and restarts the interval.
class TraceRepaintPace
{
public:
    static constexpr double minimumIntervalMs = 30.0;

    // New frames have arrived; true when they are to be drawn now.
    bool framesArrived (double nowMs) noexcept
    {
        waiting = true;
        return due (nowMs);
    }

    // A tick without new frames: true when frames still waiting are now due.
    bool tickWithoutFrames (double nowMs) noexcept { return waiting && due (nowMs); }

    // The whole graph was repainted: whatever waited is drawn.
    void repaintedWhole (double nowMs) noexcept
    {
        waiting = false;
        lastMs = nowMs;
    }

private:
    bool due (double nowMs) noexcept
    {
        if (nowMs - lastMs < minimumIntervalMs)
            return false;

        waiting = false;
        lastMs = nowMs;
        return true;
    }

    bool waiting = false;
    double lastMs = -1.0e9;
};
