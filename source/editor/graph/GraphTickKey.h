#pragma once

#include "GraphBandView.h"
#include "LinkedMarkers.h"
#include "ProblemZones.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class BrelkEQAudioProcessor;

// What a timer tick of the graph can bring that its picture shows, besides the
// interaction (whose handlers repaint on their own) and the analysers' frames (whose
// traces are repainted on their own): the band view, every parameter (automation,
// undo, a preset load), the zones and the status, and the other instances' markers.
// Two ticks with equal keys have nothing new to paint besides the traces.
struct GraphTickInputs
{
    const GraphBandView& bands;
    const BrelkEQAudioProcessor& processor;
    const ProblemZoneTable& zones;
    int statusSeverity = 0;
    const juce::String& statusText;
    const LinkedMarkerSet& linked;
};

uint64_t graphTickKey (const GraphTickInputs& inputs);

// Whether the picture moves by itself: the pulses of dynamic bands and the halos of
// flagged zones follow the clock, but only while audio runs; a still graph stays still.
bool graphIsAnimating (const GraphBandView& bands, const ProblemZoneTable& zones) noexcept;
