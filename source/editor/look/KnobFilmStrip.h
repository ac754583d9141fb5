#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <mutex>

// A knob film strip: knobFrames square frames stacked top to bottom in one image. The
// strip is decoded on first use, once; each frame is cut out the first time it is asked
// for and kept as its own image, so a paint draws one small prepared image per knob.
class KnobFilmStrip
{
public:
    static constexpr int knobFrames = 128;

    using Decoder = std::function<juce::Image()>;
    explicit KnobFilmStrip (Decoder decoderToUse);

    // The decoded strip; invalid when it cannot be decoded (then it is not tried again).
    const juce::Image& getStrip();

    // Frame index (clamped to 0..knobFrames - 1); invalid when the strip is.
    const juce::Image& getFrame (int index);

    // How many times the strip has been decoded.
    int getDecodeCount() const noexcept { return decodeCount; }

    // Drops the strip and its frames, so that the next use decodes again: lets a
    // benchmark measure a first start more than once in one process.
    void forget();

private:
    Decoder decoder;
    std::mutex mutex;
    bool decodeTried = false;
    juce::Image strip;
    int decodeCount = 0;
    std::array<juce::Image, knobFrames> frames;

    JUCE_DECLARE_NON_COPYABLE (KnobFilmStrip)
};

// The two strips compiled into the program, shared by every editor in the process.
KnobFilmStrip& getKnobStrip (bool large);
const juce::Image& getKnobLargeImage();
const juce::Image& getKnobSmallImage();
const juce::Image& getKnobFrame (bool large, int index);
