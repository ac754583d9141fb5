#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A knob film strip: knobFrames square frames stacked top to bottom in one image. The
// strip is decoded once, on a thread of its own once startDecoding has been called (a
// large strip takes about a second), else on first use; each frame is cut out the
// first time it is asked for and kept as its own image, so a paint draws one small
// prepared image per knob.
class KnobFilmStrip
{
public:
    static constexpr int knobFrames = 128;

    using Decoder = std::function<juce::Image()>;
    explicit KnobFilmStrip (Decoder decoderToUse);
    ~KnobFilmStrip();

    // Starts decoding on a background thread, unless it has started already.
    void startDecoding();

    // True once decoding has finished, whether or not the strip could be decoded.
    bool isDecoded() const noexcept;

    // The decoded strip, waiting for the decode (or running it) first; invalid when it
    // cannot be decoded (then it is not tried again).
    const juce::Image& getStrip();

    // Frame index (clamped to 0..knobFrames - 1), waiting for the decode first; invalid
    // when the strip is.
    const juce::Image& getFrame (int index);

    // The frame if the strip has been decoded, without waiting; nullptr before that and
    // when the strip is invalid. Message thread.
    const juce::Image* findFrame (int index);

    // Repaints the component on the message thread once decoding has finished (at once
    // when it has already). A component asked for more than once is repainted once.
    void repaintWhenDecoded (juce::Component& component);

    // How many times the strip has been decoded.
    int getDecodeCount() const;

    // Drops the strip and its frames, so that the next use decodes again: lets a
    // benchmark measure a first start more than once in one process.
    void forget();

private:
    void decodeNow();
    void waitForDecode();
    void postRepaints();

    Decoder decoder;
    mutable std::mutex mutex;
    std::condition_variable decodedCondition;
    std::thread worker;
    bool started = false;
    std::atomic<bool> decoded { false };
    int decodeCount = 0;
    juce::Image strip;
    std::vector<juce::Component::SafePointer<juce::Component>> waiting;
    std::array<juce::Image, knobFrames> frames;

    JUCE_DECLARE_NON_COPYABLE (KnobFilmStrip)
};

// The two strips compiled into the program, shared by every editor in the process.
KnobFilmStrip& getKnobStrip (bool large);
void startDecodingKnobStrips();
const juce::Image& getKnobLargeImage();
const juce::Image& getKnobSmallImage();
const juce::Image& getKnobFrame (bool large, int index);
