#include "KnobFilmStrip.h"

#include "BinaryData.h"

KnobFilmStrip::KnobFilmStrip (Decoder decoderToUse)
    : decoder (std::move (decoderToUse))
{
}

const juce::Image& KnobFilmStrip::getStrip()
{
    const std::lock_guard<std::mutex> sl (mutex);

    if (! decodeTried)
    {
        decodeTried = true;
        ++decodeCount;

        if (decoder != nullptr)
            strip = decoder();
    }

    return strip;
}

const juce::Image& KnobFilmStrip::getFrame (int index)
{
    auto& frame = frames[(size_t) juce::jlimit (0, knobFrames - 1, index)];

    if (! frame.isValid())
    {
        const auto& source = getStrip();

        if (source.isValid() && source.getHeight() >= knobFrames)
        {
            // The frame height comes from the image itself.
            const auto frameHeight = source.getHeight() / knobFrames;
            frame = source.getClippedImage ({ 0, juce::jlimit (0, knobFrames - 1, index) * frameHeight,
                                              source.getWidth(), frameHeight })
                          .createCopy();
        }
    }

    return frame;
}

void KnobFilmStrip::forget()
{
    const std::lock_guard<std::mutex> sl (mutex);
    decodeTried = false;
    strip = {};

    for (auto& frame : frames)
        frame = {};
}

KnobFilmStrip& getKnobStrip (bool large)
{
    static KnobFilmStrip largeStrip ([]
    {
        return juce::ImageCache::getFromMemory (BinaryData::knob_large_png, BinaryData::knob_large_pngSize);
    });

    static KnobFilmStrip smallStrip ([]
    {
        return juce::ImageCache::getFromMemory (BinaryData::knob_small_png, BinaryData::knob_small_pngSize);
    });

    return large ? largeStrip : smallStrip;
}

const juce::Image& getKnobLargeImage()                        { return getKnobStrip (true).getStrip(); }
const juce::Image& getKnobSmallImage()                        { return getKnobStrip (false).getStrip(); }
const juce::Image& getKnobFrame (bool large, int index)       { return getKnobStrip (large).getFrame (index); }
