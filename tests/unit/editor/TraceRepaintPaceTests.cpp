#include "editor/graph/TraceRepaintPace.h"

#include <gtest/gtest.h>

// Ticks every 16 ms with a new analyser frame at most every 21 ms: the traces are drawn
// about 30 times a second, never two within 30 ms, and a frame left waiting is drawn by
// the next tick that may draw, with or without a newer frame.
TEST (TraceRepaintPace, FramesAloneRepaintAtMostOncePerIntervalAndNoneIsLeftBehind)
{
    struct Tick { double ms; bool newFrames; bool whole; bool drawn; };
    const Tick ticks[] = {
        { 0, true, false, true },     // the first frame at once
        { 16, true, false, false },   // too soon: waits
        { 32, false, false, true },   // the waiting frame, on a tick without a new one
        { 48, false, false, false },  // nothing waits
        { 64, true, false, true },
        { 80, true, true, false },    // a whole repaint draws it and restarts the interval
        { 96, true, false, false },
        { 112, true, false, true },
    };

    TraceRepaintPace pace;
    for (const auto& t : ticks)
    {
        bool drawn = false;
        if (t.whole)
            pace.repaintedWhole (t.ms);
        else
            drawn = t.newFrames ? pace.framesArrived (t.ms) : pace.tickWithoutFrames (t.ms);

        EXPECT_EQ (drawn, t.drawn) << "at " << t.ms << " ms";
    }
}
