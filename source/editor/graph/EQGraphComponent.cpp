/*
 * Builds the graph component, maps bands to node positions, writes band edits as host-notifying
 * parameters and runs the timer tick that decides what to repaint. Each tick re-reads the band
 * view, re-evaluates the problem zones and the phase status every sixth tick, and asks
 * collectTickNews what changed since the last tick. Changes anywhere repaint the whole inner area;
 * otherwise only the zone strip or its halos, and the trace areas that changed, are repainted.
 * createBandAt clears a free slot's old settings and switches it on last.
 */
#include "EQGraphComponent.h"

#include "GraphEdits.h"
#include "GraphTickKey.h"
#include "PhaseStatus.h"

#include <cmath>

juce::int64 EQGraphComponent::lastDoubleClickMs = 0;
juce::int64 EQGraphComponent::lastLassoRepaintMs = 0;

EQGraphComponent::EQGraphComponent (BrelkEQAudioProcessor& p)
    : processor (p)
{
    // The traces read the processor's input and output analysers directly.
    traces.preAnalyser = &processor.preAnalyser;
    traces.postAnalyser = &processor.postAnalyser;

    setOpaque (true);
    setWantsKeyboardFocus (true);

    ghostButton.setClickingTogglesState (true);
    ghostButton.setToggleState (true, juce::dontSendNotification);
    ghostButton.onClick = [this]
    {
        traces.showInputTrace = ghostButton.getToggleState();
        repaint();
    };
    addAndMakeVisible (ghostButton);

    refreshBandView();
    tickPace.start();
}

EQGraphComponent::~EQGraphComponent()
{
    tickPace.stop();
}

void EQGraphComponent::resized()
{
    const auto plot = getPlotArea();
    // Wide enough for its LED and, right of it, the text.
    ghostButton.setBounds ((int) plot.getX() + 6, (int) plot.getY() + 6, 74, 20);
}

//==============================================================================
GraphGeometry EQGraphComponent::getGeometry() const noexcept
{
    // Built from the current size on every call, so every coordinate conversion follows a resize
    // at once.
    return { (float) getWidth(), (float) getHeight() };
}

void EQGraphComponent::refreshBandView()
{
    bandView.refresh (processor, juce::Time::getMillisecondCounterHiRes());
}

float EQGraphComponent::getNodeY (int band) const noexcept
{
    const auto& b = bandView.band (band);
    const auto geometry = getGeometry();

    if (hasGainNode (b.type))
        return geometry.gainToY (b.gainDb);

    // Cuts, notch and band pass sit on their own curve at their own frequency.
    const auto h = b.getComplexResponseAt (b.frequency);
    // The linear magnitude |h| at the band's frequency: a response of 0.6 + 0.8i gives 1.0.
    return geometry.magnitudeToY (std::hypot (h.real(), h.imag()));
}

juce::Point<float> EQGraphComponent::getNodePosition (int band) const noexcept
{
    return { frequencyToX (bandView.band (band).frequency), getNodeY (band) };
}

void EQGraphComponent::collectNodes (NodePosition* nodes) const noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        nodes[b].enabled = bandView.isEnabled (b);
        // A disabled band gets the origin; its enabled flag tells findNearestNode to pass it over.
        nodes[b].position = nodes[b].enabled ? getNodePosition (b) : juce::Point<float>();
    }
}

int EQGraphComponent::findNodeAt (juce::Point<float> point) const noexcept
{
    NodePosition nodes[numBands];
    collectNodes (nodes);
    return findNearestNode (nodes, numBands, point);
}

//==============================================================================
float EQGraphComponent::parameterValue (int band, int parameterIndex) const noexcept
{
    const auto* value = processor.bandParams[band][parameterIndex];
    // A band parameter that is missing reads as 0.
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

void EQGraphComponent::setBandParameter (int band, const char* suffix, float value, bool isPlainValue)
{
    auto* parameter = processor.apvts.getParameter (bandParamID (band, suffix));
    if (parameter == nullptr)
        return;

    // Plain values go through the parameter's own range. The clamp puts any value outside that
    // range at the nearer end.
    const float normalised = isPlainValue ? parameter->convertTo0to1 (value) : value;
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

int EQGraphComponent::createBandAt (juce::Point<float> point, float q)
{
    // -1 means every band is in use, and it is passed back to the caller as is.
    const int band = bandView.findFreeBand();
    if (band < 0)
        return -1;

    // The new band is the preview's bell where the pointer is, and nothing of the slot's
    // earlier use (shape, Q, slope, routing, solo, dynamics, sidechain) leaks into it. It
    // is switched on last, so that no audio block plays the slot's old settings.
    for (auto* suffix : { "slope", "solo", "chan", "dyn", "dthr", "drat", "datk", "drel", "extsc" })
        if (auto* parameter = processor.apvts.getParameter (bandParamID (band, suffix)))
            setBandParameter (band, suffix, parameter->getDefaultValue(), false);

    // Type, frequency, gain and Q are plain values taken from the pointer position. The on switch
    // is written as a normalised 1.0, after every other field.
    setBandParameter (band, "type", 0.0f, true);
    setBandParameter (band, "freq", xToFrequency (point.x), true);
    setBandParameter (band, "gain", yToGain (point.y), true);
    setBandParameter (band, "q", q, true);
    setBandParameter (band, "on", 1.0f, false);

    // Re-reads the band view at once so the new node is there before the next tick.
    bandView.refreshAfterEdit (processor, juce::Time::getMillisecondCounterHiRes());
    return band;
}

void EQGraphComponent::selectBand (int index)
{
    // Clamps to a valid band and adds it to the selection flags without clearing the others.
    selectedBand = index < 0 ? 0 : juce::jmin (index, numBands - 1);
    selectedFlags[selectedBand] = true;

    if (onBandSelected)
    {
        // The callback runs later on the message thread. The SafePointer skips it if the graph has
        // been deleted by then, and the band is captured by value so later selections do not
        // change it.
        juce::Component::SafePointer<EQGraphComponent> safeThis (this);
        const int band = selectedBand;
        juce::MessageManager::callAsync ([safeThis, band]
        {
            if (safeThis != nullptr && safeThis->onBandSelected)
                safeThis->onBandSelected (band);
        });
    }

    repaint();
}

void EQGraphComponent::resetBand (int band)
{
    // Resets a fixed set of fields. The on, solo, threshold, ratio, attack, release and sidechain
    // parameters are not written.
    setBandParameter (band, "type", 0.0f, true);
    setBandParameter (band, "freq", 1000.0f, true);
    setBandParameter (band, "gain", 0.0f, true);
    setBandParameter (band, "q", 0.707f, true);
    setBandParameter (band, "slope", 1.0f, true);
    setBandParameter (band, "chan", 0.0f, true);
    setBandParameter (band, "dyn", 0.0f, false);
}

int EQGraphComponent::countSelected() const noexcept
{
    int count = 0;
    for (bool flag : selectedFlags)
        count += flag ? 1 : 0;

    return count;
}

void EQGraphComponent::clearSelection() noexcept
{
    std::fill (std::begin (selectedFlags), std::end (selectedFlags), false);
}

//==============================================================================
void EQGraphComponent::timerCallback()
{
    refreshBandView();

    // The counter is per instance and keeps counting across ticks.
    if (++zoneTickCounter % 6 == 0)
        evaluateZonesAndStatus();

    // A tick that finds nothing new repaints nothing. What a tick changes keeps off the
    // graph's edges, whose pixels the neighbouring panels share: they are left alone.
    const auto news = collectTickNews();
    const auto nowMs = juce::Time::getMillisecondCounterHiRes();
    const auto inner = getLocalBounds().reduced (tickRepaintInset);

    // A repaint of the whole area also tells the trace pace that the traces were just drawn.
    if (news.anywhere)
    {
        repaint (inner);
        traceRepaintPace.repaintedWhole (nowMs);
    }
    else
    {
        // The strip's area is widened by a pixel and then clipped to the inner area.
        if (news.zoneStrip)
            repaint (getZoneStripArea().expanded (1.0f).getSmallestIntegerContainer().getIntersection (inner));
        else if (news.zoneHalos)
            repaintZoneHalos();

        // Trace repaints are paced: the pace is told whether new frames arrived and says whether
        // to repaint.
        if (news.analyserFrames ? traceRepaintPace.framesArrived (nowMs) : traceRepaintPace.tickWithoutFrames (nowMs))
            repaintChangedTraces();
    }

    // Any news keeps the tick pace fast; a tick with none lets it slow down.
    tickPace.afterTick (news.anywhere || news.zoneStrip || news.zoneHalos || news.analyserFrames);
}

EQGraphComponent::TickNews EQGraphComponent::collectTickNews()
{
    // Other instances' markers feed the key, so a change in a linked instance counts as news.
    collectLinkedMarkers (processor.instancePublisher.getOthers(), tickMarkers);
    const auto key = graphTickKey ({ bandView, processor, tickMarkers });
    const auto stripKey = zoneStripKey (zones, statusSeverity, statusText);
    const std::pair<int, int> frames { processor.preAnalyser.frameCounter.load (std::memory_order_acquire),
                                       processor.postAnalyser.frameCounter.load (std::memory_order_acquire) };

    TickNews news;
    // The first tick always reports news anywhere. A running animation forces a repaint even when
    // the key has not changed.
    news.anywhere = ! tickKeySeen || key != lastTickKey || graphIsAnimating (bandView);
    news.zoneStrip = stripKey != lastStripKey;
    news.zoneHalos = zoneStripIsAnimating (bandView, zones);
    // Starts as (-1, -1), so the first tick always counts as bringing new frames.
    news.analyserFrames = frames != lastTickFrames;

    // Stored after the comparison, so the next tick compares against this one.
    lastTickKey = key;
    lastStripKey = stripKey;
    lastTickFrames = frames;
    tickKeySeen = true;
    return news;
}

void EQGraphComponent::repaintZoneHalos()
{
    // Only the flagged zones' halos pulse; the rest of the strip stands still.
    const auto strip = getZoneStripArea();
    const auto inner = getLocalBounds().reduced (tickRepaintInset);

    // Only zones with state above 0 repaint: a 16 x 16 square centred on the zone's frequency and
    // on the strip's middle.
    for (const auto& zone : zones)
        if (zone.state > 0)
            repaint (juce::Rectangle<float> (frequencyToX (zone.centreHz) - 8.0f, strip.getCentreY() - 8.0f, 16.0f, 16.0f)
                         .getSmallestIntegerContainer().getIntersection (inner));
}

void EQGraphComponent::repaintChangedTraces()
{
    // Only what the traces cover, old and new: the layers around them stay as they are.
    changedTraceAreas.clear();
    const auto inner = getLocalBounds().reduced (tickRepaintInset);

    // Falls back to the whole inner area when layers are not kept or the traces cannot report what
    // changed.
    if (! layers.keepLayers || ! traces.advanceFrames (getPlotArea(), changedTraceAreas))
    {
        repaint (inner);
        return;
    }

    for (const auto& area : changedTraceAreas)
        repaint (area.getSmallestIntegerContainer().getIntersection (inner));
}

void EQGraphComponent::evaluateZonesAndStatus()
{
    // After the first call the size is already right and these resizes change nothing.
    spectrumBins.resize ((size_t) SpectrumAnalyser::numBins);
    peakBins.resize ((size_t) SpectrumAnalyser::numBins);

    // A frame may be published while we copy it; a mean mixing two frames is harmless.
    processor.postAnalyser.readFrame (spectrumBins.data(), peakBins.data());
    // Zones are judged from the output spectrum at the output analyser's sample rate.
    evaluateZones (zones, spectrumBins.data(), SpectrumAnalyser::numBins, processor.postAnalyser.getSampleRate());

    const auto status = computePhaseStatus (processor.postCorrelation.correlation.load(),
                                            processor.postCorrelation.leftLevelDb.load(),
                                            processor.postCorrelation.rightLevelDb.load());
    // The text and severity feed zoneStripKey, so a change shows up as strip news on the next
    // tick.
    statusText = status.text;
    statusSeverity = status.severity;
}
