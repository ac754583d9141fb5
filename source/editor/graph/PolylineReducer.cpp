#include "PolylineReducer.h"

void PolylineReducer::emit (juce::Path& path, juce::Point<float> p)
{
    path.lineTo (p);
    ++written;
}

void PolylineReducer::start (juce::Path& path, float x, float y, bool startNewSubPath)
{
    anchor = { x, y };
    hasCandidate = false;
    written = 1;

    if (startNewSubPath)
        path.startNewSubPath (anchor);
    else
        path.lineTo (anchor);
}

void PolylineReducer::add (juce::Path& path, float x, float y)
{
    const juce::Point<float> p (x, y);

    // A step back or straight down (not a function of x there): keep everything up to it.
    if (x <= (hasCandidate ? candidate.x : anchor.x))
    {
        if (hasCandidate)
            emit (path, candidate);

        emit (path, p);
        anchor = p;
        hasCandidate = false;
        return;
    }

    if (hasCandidate)
    {
        // Does the segment from the anchor to p still pass every sample since the anchor?
        const auto dx = x - anchor.x;
        const auto slope = (y - anchor.y) / dx;

        if (slope >= lowSlope && slope <= highSlope)
        {
            lowSlope = std::max (lowSlope, (y - tolerance - anchor.y) / dx);
            highSlope = std::min (highSlope, (y + tolerance - anchor.y) / dx);
            candidate = p;
            return;
        }

        // No: the last candidate becomes a kept sample and the new anchor.
        emit (path, candidate);
        anchor = candidate;
    }

    const auto dx = x - anchor.x;
    lowSlope = (y - tolerance - anchor.y) / dx;
    highSlope = (y + tolerance - anchor.y) / dx;
    candidate = p;
    hasCandidate = true;
}

void PolylineReducer::finish (juce::Path& path)
{
    if (hasCandidate)
        emit (path, candidate);

    hasCandidate = false;
}
