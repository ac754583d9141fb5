#pragma once

// The arithmetic of the graph's edits, apart from any component.
namespace GraphEdits
{
    // A drag moves every selected band when at least two are selected and the
    // dragged one is among them; otherwise the dragged band alone.
    bool dragMovesSelection (const bool* selectedFlags, int numBands, int dragBand) noexcept;

    // Frequency ratio from the dragged band's start to the pointer (1 without a start).
    float dragRatio (float startFrequency, float targetFrequency) noexcept;

    // A band's frequency and gain after a drag, kept in 20 Hz..20 kHz and +-30 dB.
    float draggedFrequency (float startFrequency, float ratio) noexcept;
    float draggedGain (float startGainDb, float offsetDb) noexcept;

    // One wheel step: Q scaled by (deltaY * 1.5 + 1), kept in 0.1..30.
    float wheelQ (float q, float wheelDeltaY) noexcept;
}
