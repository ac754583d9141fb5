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
// undo, a preset load) and the other instances' markers, anywhere in the picture; the
// zones and the status, in the zone strip alone. Two ticks with equal keys have nothing
// new to paint there.
struct GraphTickInputs
{
    const GraphBandView& bands;
    const BrelkEQAudioProcessor& processor;
    const LinkedMarkerSet& linked;
};

uint64_t graphTickKey (const GraphTickInputs& inputs);
uint64_t zoneStripKey (const ProblemZoneTable& zones, int statusSeverity, const juce::String& statusText);

// Whether the picture moves by itself, but only while audio runs (a still graph stays
// still): the pulses of dynamic bands, anywhere; the halos of flagged zones, in the strip.
bool graphIsAnimating (const GraphBandView& bands) noexcept;
bool zoneStripIsAnimating (const GraphBandView& bands, const ProblemZoneTable& zones) noexcept;
