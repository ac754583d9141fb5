/*
 * Turns mouse, wheel and key input into band edits, selection, lasso and hover state. The JUCE
 * handlers only forward position, modifiers and time to pressAt, dragTo, wheelAt and the other
 * handlers, which hold the logic. A press chooses one path: a corrective band from the zone strip,
 * the band menu on right-click, a lasso on empty space, or a drag of a node. A drag records every
 * band's start frequency and gain, and each later move is computed from those start values, not
 * from the previous move. dragBand, lassoActive, selectedFlags, the hover fields and the wheel-run
 * fields are shared across these calls, and each edit opens its undo step before it writes
 * parameters.
 */
#include "EQGraphComponent.h"

#include "GraphEdits.h"
#include "editor/UndoSteps.h"

namespace
{
    // A double-click within 300 ms of the last accepted one is ignored.
    constexpr int doubleClickDebounceMs = 300;
    // The lasso repaints at most about once a frame, 16 ms apart.
    constexpr juce::int64 lassoRepaintIntervalMs = 16;
    // Wheel steps on one band closer together than this are one undo step.
    constexpr double wheelRunGapMs = 500.0;

    bool hasShiftCtrlOrAlt (juce::ModifierKeys mods)
    {
        return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown();
    }
}

void EQGraphComponent::mouseMove (const juce::MouseEvent& e)   { hoverAt (e.position); }
void EQGraphComponent::mouseDown (const juce::MouseEvent& e)   { pressAt (e.position, e.mods); }
void EQGraphComponent::mouseDrag (const juce::MouseEvent& e)   { dragTo (e.position, juce::Time::currentTimeMillis()); }
// Hover is worked out again on release, since the drag or lasso had taken it over.
void EQGraphComponent::mouseUp (const juce::MouseEvent& e)     { release(); hoverAt (e.position); }

void EQGraphComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    doubleClickAt (e.position, juce::Time::currentTimeMillis());
}

void EQGraphComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel uses the high-resolution counter as a double, which is what the gap test in
    // wheelAt compares.
    wheelAt (e.position, wheel.deltaY, juce::Time::getMillisecondCounterHiRes());
}

void EQGraphComponent::mouseExit (const juce::MouseEvent&)
{
    endHover();
}

void EQGraphComponent::parentSizeChanged()
{
    // The editor was resized and the graph scaled with it: the pointer may have stayed
    // where it was, or the window may have left it behind without an exit event.
    followPointer (juce::Desktop::getMousePosition().toFloat());
}

void EQGraphComponent::followPointer (juce::Point<float> screenPosition)
{
    // A drag or lasso moves the hover itself, wherever the pointer goes.
    if (! hasHover() || dragBand >= 0 || lassoActive)
        return;

    // Over the graph itself: not over a child such as GHOST, nor over a window or panel above it.
    const auto* under = juce::Desktop::getInstance().findComponentAt (screenPosition.roundToInt());

    // Null, a child component or another window all count as not over the graph; moves under half
    // a pixel skip the hover repaint.
    if (under != this)
        endHover();
    else if (const auto local = getLocalPoint (nullptr, screenPosition); local.getDistanceFrom (hoverPosition) > 0.5f)
        hoverAt (local);
}

void EQGraphComponent::endHover()
{
    // (-1, -1) marks "no hover"; it lies outside any plot.
    hoverPosition = { -1.0f, -1.0f };
    hoverBand = -1;
    repaint();
}

//==============================================================================
void EQGraphComponent::pressAt (juce::Point<float> position, juce::ModifierKeys mods)
{
    endWheelRun();
    refreshBandView();

    if (getZoneStripArea().contains (position))
    {
        for (const auto& zone : zones)
        {
            // A zone is taken only if it is active and its centre is under 14 px from the click: a
            // zone at x = 200 is hit by a click at 210 (10 < 14) but not by one at 214.
            if (zone.state <= 0 || std::abs (frequencyToX (zone.centreHz) - position.x) >= 14.0f)
                continue;

            // With no free band slot, the click does nothing.
            if (bandView.findFreeBand() < 0)
                break;

            beginUndoStep (processor, "Add Corrective Band");
            // The band is placed at the zone's pixel position, then its frequency and gain are
            // overwritten with the zone's exact values, since pixel rounding would shift them.
            const int band = createBandAt ({ frequencyToX (zone.centreHz), gainToY (zone.suggestedGainDb) }, zone.q);
            if (band >= 0)
            {
                // Exactly the zone's values, not the pixel's.
                setBandParameter (band, "freq", zone.centreHz, true);
                setBandParameter (band, "gain", zone.suggestedGainDb, true);
                refreshBandView();
                selectBand (band);
            }
            // Only the first matching zone is handled.
            break;
        }
        return;
    }

    // A right-click opens the menu only over a node and leaves the selection unchanged.
    if (mods.isRightButtonDown())
    {
        const int node = findNodeAt (position);
        if (node >= 0)
            showBandMenu (node, position);
        return;
    }

    grabKeyboardFocus();
    const int node = findNodeAt (position);

    if (node < 0)
    {
        // Shift or Ctrl keeps the current selection, so the lasso adds to it.
        if (! (mods.isShiftDown() || mods.isCtrlDown()))
            clearSelection();

        lassoActive = true;
        lassoStart = lassoEnd = position;
        repaint();
        return;
    }

    // Shift or Ctrl toggles the node. A plain click on an already selected node keeps the group,
    // so the whole group can be dragged.
    if (mods.isShiftDown() || mods.isCtrlDown())
    {
        selectedFlags[node] = ! selectedFlags[node];
        if (selectedFlags[node])
            selectBand (node);
    }
    else if (! selectedFlags[node])
    {
        clearSelection();
        selectedFlags[node] = true;
        selectBand (node);
    }

    // The undo step opens at the press, so a click without movement still opens one.
    beginUndoStep (processor, "Move Band");
    dragBand = node;
    // Every band's start is recorded, not just the pressed one, because a group drag moves each
    // selected band from its own start.
    for (int b = 0; b < numBands; ++b)
    {
        dragStartFrequencies[b] = bandView.band (b).frequency;
        dragStartGains[b] = bandView.band (b).gainDb;
    }
}

void EQGraphComponent::dragTo (juce::Point<float> position, juce::int64 nowMs)
{
    // The hover preview follows the pointer (it hides while the drag or lasso lasts).
    hoverPosition = position;

    if (lassoActive)
    {
        lassoEnd = position;
        NodePosition nodes[numBands];
        collectNodes (nodes);
        // The selection is written again on every move from the current lasso rectangle.
        selectNodesInLasso (nodes, numBands, lassoStart, lassoEnd, selectedFlags);

        if (nowMs - lastLassoRepaintMs >= lassoRepaintIntervalMs)
        {
            lastLassoRepaintMs = nowMs;
            repaint();
        }
        return;
    }

    if (dragBand < 0)
        return;

    // The frequency ratio and gain offset are measured on the pressed band and then applied to
    // each moved band against that band's own start values.
    const float ratio = GraphEdits::dragRatio (dragStartFrequencies[dragBand], xToFrequency (position.x));
    const float offset = yToGain (position.y) - dragStartGains[dragBand];

    if (GraphEdits::dragMovesSelection (selectedFlags, numBands, dragBand))
    {
        for (int b = 0; b < numBands; ++b)
            if (selectedFlags[b])
                moveBandForDrag (b, ratio, offset);
    }
    else
    {
        moveBandForDrag (dragBand, ratio, offset);
    }
}

void EQGraphComponent::moveBandForDrag (int band, float ratio, float gainOffset)
{
    // The frequency is always set; the gain is set only for types that have a gain node.
    setBandParameter (band, "freq", GraphEdits::draggedFrequency (dragStartFrequencies[band], ratio), true);

    // Cuts, notch and band pass have no gain to drag.
    if (hasGainNode (bandView.band (band).type))
        setBandParameter (band, "gain", GraphEdits::draggedGain (dragStartGains[band], gainOffset), true);
}

void EQGraphComponent::release()
{
    dragBand = -1;
    lassoActive = false;
    repaint();
}

void EQGraphComponent::hoverAt (juce::Point<float> position)
{
    tickPace.wake();
    hoverBand = findNodeAt (position);
    hoverPosition = position;
    setMouseCursor (hoverBand >= 0 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void EQGraphComponent::doubleClickAt (juce::Point<float> position, juce::int64 nowMs)
{
    // A double-click at 1000 ms followed by one at 1250 ms is dropped, since 250 < 300.
    if (nowMs - lastDoubleClickMs < doubleClickDebounceMs)
        return;

    lastDoubleClickMs = nowMs;
    endWheelRun();
    refreshBandView();

    // No band is added over an existing node or when every slot is in use.
    if (findNodeAt (position) >= 0 || bandView.findFreeBand() < 0)
        return;

    beginUndoStep (processor, "Add Band");
    const int band = createBandAt (position);
    if (band >= 0)
        selectBand (band);

    // The pointer is over the new node now: its preview bell gives way to the node.
    hoverAt (position);
}

void EQGraphComponent::wheelAt (juce::Point<float> position, float deltaY, double nowMs)
{
    refreshBandView();

    int band = findNodeAt (position);
    // Over empty space, the wheel adjusts the selected band.
    if (band < 0)
        band = selectedBand;

    // Steps closer than 500 ms on one band form one undo step. With steps at 0, 300 and 700 ms
    // there is one step, since the gaps are 300 and 400; a further step at 1300 ms (gap 600) opens
    // a new "Change Q" step.
    if (band != wheelRunBand || nowMs - lastWheelMs > wheelRunGapMs)
    {
        beginUndoStep (processor, "Change Q");
        wheelRunBand = band;
    }
    // Updated on every step, so a run lasts as long as its gaps stay short.
    lastWheelMs = nowMs;

    setBandParameter (band, "q", GraphEdits::wheelQ (bandView.band (band).q, deltaY), true);
    refreshBandView();
}

bool EQGraphComponent::keyPressed (const juce::KeyPress& key)
{
    const bool plain = ! hasShiftCtrlOrAlt (key.getModifiers());
    const int code = key.getKeyCode();

    // Delete and Backspace act only without modifiers and with a non-empty selection; deleting
    // turns each selected band off and deselects it.
    if (plain && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && countSelected() > 0)
    {
        endWheelRun();
        beginUndoStep (processor, "Delete Bands");

        for (int b = 0; b < numBands; ++b)
        {
            if (selectedFlags[b])
            {
                setBandParameter (b, "on", 0.0f, false);
                selectedFlags[b] = false;
            }
        }

        refreshBandView();
        repaint();
        return true;
    }

    if (plain && code == juce::KeyPress::escapeKey)
    {
        clearSelection();
        repaint();
        return true;
    }

    // An unhandled key returns false so JUCE passes it on.
    return false;
}
