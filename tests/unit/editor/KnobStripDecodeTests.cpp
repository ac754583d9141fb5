/*
 * Tests KnobFilmStrip's background decoding. GatedStrip hands the strip a decoder that counts its
 * calls and blocks until the test releases it, so the strip can be inspected both mid-decode and
 * once finished. WatchedComponent installs a RepaintCounter as its cached image, which counts
 * repaint requests without needing a window. Together they check three things: decoding starts
 * once however often it is asked for; findFrame returns at once while getFrame waits; and a
 * component registered with repaintWhenDecoded is repainted exactly once when the strip is ready.
 */
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "editor/look/KnobFilmStrip.h"

#include <atomic>

namespace
{
    // A strip of 128 frames of 2 x 2 whose decoder waits until the test lets it finish.
    struct GatedStrip
    {
        // The decoder captures this. Members are initialised in declaration order, so released and
        // decodes already exist when strip is built.
        GatedStrip()
            : strip ([this]
              {
                  ++decodes;
                  waitUntil ([this] { return released.load(); });
                  // The image height is knobFrames times 2, so each frame is 2 by 2.
                  return juce::Image (juce::Image::ARGB, 2, 2 * KnobFilmStrip::knobFrames, true, juce::SoftwareImageType());
              })
        {
        }

        // Releases the gate before the members are destroyed, so a decoder still blocked in
        // waitUntil can return.
        ~GatedStrip() { released = true; }

        std::atomic<bool> released { false };
        std::atomic<int> decodes { 0 };
        KnobFilmStrip strip;
    };

    // Counts the repaints asked of a component, without a window: a repaint invalidates
    // the component's cached image.
    struct RepaintCounter : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // Whole or partial, each invalidation counts as one repaint request.
        bool invalidateAll() override { ++repaints; return false; }
        bool invalidate (const juce::Rectangle<int>&) override { ++repaints; return false; }
        void releaseResources() override {}
        std::atomic<int> repaints { 0 };
    };

    struct WatchedComponent : juce::Component
    {
        WatchedComponent()
        {
            setBounds (0, 0, 10, 10);
            setVisible (true);
            // The component takes ownership of counter. The raw pointer stays usable for as long
            // as it is installed.
            setCachedComponentImage (counter);
        }

        // Clearing the cached image deletes the counter.
        ~WatchedComponent() override { setCachedComponentImage (nullptr); }

        RepaintCounter* counter = new RepaintCounter();
    };
}

TEST (KnobStripDecode, DecodesOnItsOwnThreadOnceWhilePaintsGoOn)
{
    GatedStrip gated;
    gated.strip.startDecoding();
    gated.strip.startDecoding();

    ASSERT_TRUE (waitUntil ([&] { return gated.decodes.load() == 1; }));
    EXPECT_FALSE (gated.strip.isDecoded());
    // The decoder is still blocked here, so findFrame must return null rather than wait.
    EXPECT_EQ (gated.strip.findFrame (64), nullptr) << "a paint does not wait for the decode";

    gated.released = true;
    EXPECT_TRUE (gated.strip.getFrame (64).isValid()) << "asking for a frame waits for it";
    EXPECT_TRUE (gated.strip.isDecoded());
    ASSERT_NE (gated.strip.findFrame (64), nullptr);
    EXPECT_EQ (gated.strip.findFrame (64), &gated.strip.getFrame (64));
    EXPECT_EQ (gated.decodes.load(), 1);
    EXPECT_EQ (gated.strip.getDecodeCount(), 1);
}

TEST (KnobStripDecode, ComponentsThatDrewWithoutItAreRepaintedOnceWhenItIsReady)
{
    GatedStrip gated;
    WatchedComponent waiting;
    auto deleted = std::make_unique<WatchedComponent>();

    gated.strip.startDecoding();
    gated.strip.repaintWhenDecoded (waiting);
    gated.strip.repaintWhenDecoded (waiting);
    // Registered, then destroyed before the decode ends, so the later repaint pass must skip it.
    gated.strip.repaintWhenDecoded (*deleted);
    deleted.reset();

    // Whatever setting the component up asked for has been counted by now.
    runMessageLoop (20);
    const auto before = waiting.counter->repaints.load();
    runMessageLoop (20);
    EXPECT_EQ (waiting.counter->repaints.load(), before) << "nothing is repainted before the strip is ready";

    gated.released = true;
    ASSERT_TRUE (waitUntil ([&] { return gated.strip.isDecoded(); }));

    // A 60 s deadline bounds both waits, so the test cannot spin forever.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (waiting.counter->repaints.load() == before && juce::Time::getMillisecondCounter() < deadline)
        runMessageLoop (5);

    // The extra loop run gives a duplicate repaint from the double registration time to appear
    // before the count is checked.
    runMessageLoop (20);
    EXPECT_EQ (waiting.counter->repaints.load(), before + 1);

    // Asked after the decode: repainted at once, through the message loop.
    gated.strip.repaintWhenDecoded (waiting);
    while (waiting.counter->repaints.load() == before + 1 && juce::Time::getMillisecondCounter() < deadline)
        runMessageLoop (5);
    EXPECT_EQ (waiting.counter->repaints.load(), before + 2);
}
