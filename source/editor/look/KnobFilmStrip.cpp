/*
 * Decodes a film-strip image once, either on a worker thread started by startDecoding or on the
 * first caller's thread, and cuts frames from it when they are first asked for. mutex guards
 * started, strip, decodeCount and waiting. decoded is an atomic, stored with release inside the
 * lock, so readers can test for completion without locking. Components registered by
 * repaintWhenDecoded are repainted on the message thread once decodeNow publishes the strip.
 * getKnobStrip keeps two function-static instances, one per resource.
 */
#include "KnobFilmStrip.h"

#include "BinaryData.h"

KnobFilmStrip::KnobFilmStrip (Decoder decoderToUse)
    : decoder (std::move (decoderToUse))
{
}

KnobFilmStrip::~KnobFilmStrip()
{
    // The worker's lambda captures this, so it must finish before the object goes.
    if (worker.joinable())
        worker.join();
}

void KnobFilmStrip::startDecoding()
{
    const std::lock_guard<std::mutex> sl (mutex);

    if (started)
        return;

    started = true;
    worker = std::thread ([this] { decodeNow(); });
}

bool KnobFilmStrip::isDecoded() const noexcept
{
    return decoded.load (std::memory_order_acquire);
}

void KnobFilmStrip::decodeNow()
{
    // A null decoder gives an invalid image; decoded still becomes true, so waiters wake and the
    // decode is not tried again.
    auto image = decoder != nullptr ? decoder() : juce::Image();

    {
        const std::lock_guard<std::mutex> sl (mutex);
        strip = std::move (image);
        ++decodeCount;
        // Set under the lock, so a waiter's predicate sees it together with the new strip.
        decoded.store (true, std::memory_order_release);
    }

    decodedCondition.notify_all();
    // Called outside the lock because postRepaints takes the mutex itself.
    postRepaints();
}

void KnobFilmStrip::waitForDecode()
{
    std::unique_lock<std::mutex> sl (mutex);

    if (! started)
    {
        // Nobody asked for it early: decode here, on the caller's thread.
        started = true;
        // Unlocked first because decodeNow locks the same mutex.
        sl.unlock();
        decodeNow();
        return;
    }

    // A decode has already begun elsewhere, so this blocks until it is published.
    decodedCondition.wait (sl, [this] { return isDecoded(); });
}

void KnobFilmStrip::postRepaints()
{
    std::vector<juce::Component::SafePointer<juce::Component>> toRepaint;

    {
        const std::lock_guard<std::mutex> sl (mutex);
        // Swapping empties waiting, so each registered component is repainted once per post.
        toRepaint.swap (waiting);
    }

    if (! toRepaint.empty())
        juce::MessageManager::callAsync ([toRepaint]
        {
            for (const auto& component : toRepaint)
                if (component != nullptr)
                    component->repaint();
        });
}

void KnobFilmStrip::repaintWhenDecoded (juce::Component& component)
{
    {
        const std::lock_guard<std::mutex> sl (mutex);

        if (std::find (waiting.begin(), waiting.end(), &component) == waiting.end())
            waiting.emplace_back (&component);
    }

    // If decoding has already finished, decodeNow's post has passed, so post here.
    if (isDecoded())
        postRepaints();
}

const juce::Image& KnobFilmStrip::getStrip()
{
    // Once decoded, the acquire load alone avoids taking the lock.
    if (! isDecoded())
        waitForDecode();

    return strip;
}

const juce::Image& KnobFilmStrip::getFrame (int index)
{
    getStrip();

    // A static empty image, so the returned reference stays valid when there is no frame.
    static const juce::Image none;
    const auto* frame = findFrame (index);
    return frame != nullptr ? *frame : none;
}

const juce::Image* KnobFilmStrip::findFrame (int index)
{
    // A strip shorter than knobFrames rows would give frames of height zero.
    if (! isDecoded() || ! strip.isValid() || strip.getHeight() < knobFrames)
        return nullptr;

    const auto clamped = juce::jlimit (0, knobFrames - 1, index);
    auto& frame = frames[(size_t) clamped];

    if (! frame.isValid())
    {
        // The frame height comes from the image itself.
        const auto frameHeight = strip.getHeight() / knobFrames;
        frame = strip.getClippedImage ({ 0, clamped * frameHeight, strip.getWidth(), frameHeight }).createCopy();
    }

    return &frame;
}

int KnobFilmStrip::getDecodeCount() const
{
    const std::lock_guard<std::mutex> sl (mutex);
    return decodeCount;
}

void KnobFilmStrip::forget()
{
    // Joined before resetting, so a running worker cannot write strip afterwards. decodeCount is
    // kept, so it counts decodes across forgets.
    if (worker.joinable())
        worker.join();

    const std::lock_guard<std::mutex> sl (mutex);
    started = false;
    decoded = false;
    strip = {};

    for (auto& frame : frames)
        frame = {};
}

KnobFilmStrip& getKnobStrip (bool large)
{
    // Decoded straight from the resource: the strip is kept here, so an image cache
    // would only hold a second reference to it.
    static KnobFilmStrip largeStrip ([]
    {
        return juce::ImageFileFormat::loadFrom (BinaryData::knob_large_png, (size_t) BinaryData::knob_large_pngSize);
    });

    static KnobFilmStrip smallStrip ([]
    {
        return juce::ImageFileFormat::loadFrom (BinaryData::knob_small_png, (size_t) BinaryData::knob_small_pngSize);
    });

    return large ? largeStrip : smallStrip;
}

void startDecodingKnobStrips()
{
    getKnobStrip (false).startDecoding();
    getKnobStrip (true).startDecoding();
}

const juce::Image& getKnobLargeImage()                        { return getKnobStrip (true).getStrip(); }
const juce::Image& getKnobSmallImage()                        { return getKnobStrip (false).getStrip(); }
const juce::Image& getKnobFrame (bool large, int index)       { return getKnobStrip (large).getFrame (index); }
