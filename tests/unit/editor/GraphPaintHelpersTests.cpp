/*
 * Tests three paint helpers: a reducer that thins a sampled curve into fewer path points within a
 * height tolerance, a tracker that marks a band live only while its look keeps changing, and a
 * pixel grid worked out from a graphics transform, from a declaration tied to a context, or from a
 * component's place in its window. Two local helpers turn a path back into points and read its
 * height at any x, so a reduced line can be compared with the exact curve at every sample.
 */
#include <gtest/gtest.h>

#include "editor/graph/BandSettling.h"
#include "editor/render/DeviceGrid.h"
#include "editor/graph/PolylineReducer.h"

#include <cmath>
#include <vector>

namespace
{
    // Takes the first point of each path element; for a path made only of a start and line
    // segments these are the polyline's vertices in order.
    std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;
        for (juce::Path::Iterator it (path); it.next();)
            points.push_back ({ it.x1, it.y1 });
        return points;
    }

    // Height of the polyline at x.
    float heightAt (const std::vector<juce::Point<float>>& line, float x)
    {
        // Interpolates linearly inside the first segment whose end lies at or right of x, e.g.
        // points (0,0) and (10,20) give 10 at x = 5; past the last point it returns the last
        // height. It needs a non-empty line with distinct x values.
        for (size_t i = 1; i < line.size(); ++i)
            if (x <= line[i].x)
            {
                const auto t = (x - line[i - 1].x) / (line[i].x - line[i - 1].x);
                return line[i - 1].y + t * (line[i].y - line[i - 1].y);
            }
        return line.back().y;
    }
}

TEST (PolylineReducer, KeepsEverySampleWithinTheToleranceWithFarFewerPoints)
{
    // mostPoints bounds the reduced point count: flat and ramp are straight, so their two ends are
    // enough; zigzag jumps by 5 at each step, far beyond the tolerance, so all 1001 samples must
    // stay.
    struct Case { const char* name; float (*curve) (float); int mostPoints; };
    const Case cases[] = {
        { "flat", [] (float) { return 200.0f; }, 2 },
        { "bell", [] (float x) { return 200.0f - 80.0f * std::exp (-0.5f * std::pow ((x - 400.0f) / 40.0f, 2.0f)); }, 250 },
        { "ramp", [] (float x) { return 0.25f * x; }, 2 },
        { "zigzag", [] (float x) { return ((int) x % 2 == 0) ? 0.0f : 5.0f; }, 1001 },
    };

    for (const auto& c : cases)
    {
        juce::Path path;
        // The check below allows 0.021, so the line may stray up to the 0.02 tolerance plus some
        // float rounding.
        PolylineReducer reducer (0.02f);
        reducer.start (path, 0.0f, c.curve (0.0f), true);
        for (int x = 1; x <= 1000; ++x)
            reducer.add (path, (float) x, c.curve ((float) x));
        // The last sample only has to be in the path after finish, as the end-point check below
        // requires.
        reducer.finish (path);

        const auto line = pointsOf (path);
        ASSERT_GE (line.size(), 2u) << c.name;
        EXPECT_LE ((int) line.size(), c.mostPoints) << c.name;
        EXPECT_EQ (line.front(), juce::Point<float> (0.0f, c.curve (0.0f))) << c.name;
        EXPECT_EQ (line.back(), juce::Point<float> (1000.0f, c.curve (1000.0f))) << c.name;

        // Every integer sample is checked, not only the kept vertices, so a dropped point whose
        // neighbours' chord strays too far fails here.
        for (int x = 0; x <= 1000; ++x)
            ASSERT_NEAR (heightAt (line, (float) x), c.curve ((float) x), 0.021f) << c.name << " at " << x;
    }
}

TEST (BandSettling, ABandIsLiveWhileItKeepsChangingAndOnlyThen)
{
    BandSettling settling;
    // One look value per band; only band 0's ever changes, so the other bands show what a band
    // that never changes does.
    std::array<uint64_t, BandSettling::numBands> looks {};
    double now = 0.0;
    // Each frame moves the clock forward, sets band 0's look, updates and returns whether band 0
    // is live.
    const auto frame = [&] (uint64_t lookOfBand0, double stepMs)
    {
        now += stepMs;
        looks[0] = lookOfBand0;
        settling.update (looks, now);
        return settling.isLive (0);
    };

    EXPECT_FALSE (frame (1, 16.0));     // first sight
    EXPECT_FALSE (frame (2, 16.0));     // one change (a click): drawn from the kept images at once
    // The clock reads 16, 32 and 48 ms: a second change 16 ms after the first makes the band live.
    EXPECT_TRUE (frame (3, 16.0));      // changed again soon after: live
    EXPECT_TRUE (frame (3, 100.0));     // still within the settling time
    EXPECT_TRUE (frame (4, 100.0));
    // The changes at 48 and 248 ms keep it live at 148 ms, but at 548 ms, 300 ms after the last
    // change, it has settled. So the settling time lies above 100 ms and at most 300 ms.
    EXPECT_FALSE (frame (4, 300.0));    // stood still long enough
    EXPECT_FALSE (frame (5, 1000.0));   // a lone change much later
    EXPECT_FALSE (settling.isLive (1)); // the others never changed
}

TEST (DeviceGrid, FollowsScalesAndTranslationsOnly)
{
    // whole and fraction split the translation: (10.25, -3.5) becomes whole (10, -4) and fraction
    // (0.25, 0.5), so the whole part rounds down and the fraction lies in [0, 1). Uneven scales,
    // rotations and mirroring scales give no grid.
    struct Case { juce::AffineTransform t; bool known; float scale; juce::Point<int> whole; juce::Point<float> fraction; };
    const Case cases[] = {
        { {}, true, 1.0f, { 0, 0 }, { 0.0f, 0.0f } },
        { juce::AffineTransform::scale (1.5f).translated (10.25f, -3.5f), true, 1.5f, { 10, -4 }, { 0.25f, 0.5f } },
        { juce::AffineTransform::scale (2.0f, 1.0f), false, 0.0f, {}, {} },
        { juce::AffineTransform::rotation (0.3f), false, 0.0f, {}, {} },
        { juce::AffineTransform::scale (-1.0f), false, 0.0f, {}, {} },
    };

    for (const auto& c : cases)
    {
        const auto grid = DeviceGrid::fromTransform (c.t);
        ASSERT_EQ (grid.has_value(), c.known);

        if (grid)
        {
            EXPECT_EQ (grid->scale, c.scale);
            EXPECT_EQ (grid->whole, c.whole);
            EXPECT_EQ (grid->fraction, c.fraction);
            // Device bounds must equal JUCE's transformed rectangle rounded outward: 10 by 10 at
            // scale 1.5 shifted by (10.25, -3.5) covers 10.25 to 25.25 and -3.5 to 11.5, so (10,
            // -4, 16, 16).
            EXPECT_EQ (grid->deviceBounds ({ 0.0f, 0.0f, 10.0f, 10.0f }),
                       juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f).transformedBy (c.t).getSmallestIntegerContainer());
        }
    }
}

TEST (DeviceGrid, DeclaredForAContextWhileTheDeclarationLives)
{
    juce::Image image (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto transform = juce::AffineTransform::scale (7.0f / 6.0f).translated (0.0f, 65.5f);
    g.addTransform (transform);
    // A plain context carries no grid; one exists only while a Known declaration for that context
    // lives.
    EXPECT_FALSE (DeviceGrid::of (g).has_value());

    {
        const DeviceGrid::Known known (g, *DeviceGrid::fromTransform (transform));
        const auto grid = DeviceGrid::of (g);
        ASSERT_TRUE (grid.has_value());
        EXPECT_FLOAT_EQ (grid->scale, 7.0f / 6.0f);
        // The 65.5 offset splits into 65 whole and 0.5 fraction, as in the case table above.
        EXPECT_EQ (grid->whole, juce::Point<int> (0, 65));
        EXPECT_FLOAT_EQ (grid->fraction.y, 0.5f);

        // Declared beats the component's place: the context may be an image of its own.
        juce::Component component;
        EXPECT_TRUE (DeviceGrid::of (g, component).has_value());
    }

    // Leaving the scope ends the declaration, and the context reverts to having no grid.
    EXPECT_FALSE (DeviceGrid::of (g).has_value());
}

TEST (DeviceGrid, FollowsTheComponentsPlaceInItsWindow)
{
    juce::Component window, panel;
    window.setBounds (0, 0, 200, 200);
    panel.setBounds (0, 0, 10, 10);
    panel.setTransform (juce::AffineTransform::scale (7.0f / 6.0f).translated (0.0f, 65.5f));
    window.addAndMakeVisible (panel);

    juce::Image image (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // The panel is not on the desktop yet, so the context's scale alone cannot give a grid.
    g.addTransform (juce::AffineTransform::scale (7.0f / 6.0f));

    // Without a window the grid is not known: the plain drawing is used.
    EXPECT_FALSE (DeviceGrid::of (g, panel).has_value());

    // Only on the display the test was started for (JUCE would try another one otherwise).
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";

    // A real window gives a peer whose platform scale multiplies every transform the context must
    // match.
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    const auto scale = (float) window.getPeer()->getPlatformScaleFactor();
    juce::Graphics scaled (image);
    scaled.addTransform (juce::AffineTransform::scale (scale * 7.0f / 6.0f));
    const auto grid = DeviceGrid::of (scaled, panel);
    ASSERT_TRUE (grid.has_value());
    EXPECT_FLOAT_EQ (grid->scale, scale * 7.0f / 6.0f);
    // The panel point (2, 0) maps to x = 2 · 7/6 · scale, and to y = 65.5 · scale from the panel's
    // translation alone.
    const auto at = juce::Point<float> (2.0f, 0.0f).transformedBy (grid->getTransform());
    EXPECT_FLOAT_EQ (at.x, 2.0f * 7.0f / 6.0f * scale);
    EXPECT_FLOAT_EQ (at.y, 65.5f * scale);

    // A context at another scale than the window's (a snapshot) is not drawing into it.
    juce::Graphics other (image);
    other.addTransform (juce::AffineTransform::scale (2.0f * scale));
    // A scale of 2 · scale does not match 7/6 · scale, so this context does not count as painting
    // the panel's window.
    EXPECT_FALSE (DeviceGrid::of (other, panel).has_value());

    // The window leaves the desktop before it and the panel are destroyed at the end of the test.
    window.removeFromDesktop();
}

TEST (DeviceGrid, SnapsToTheNearestDevicePixelEdge)
{
    struct Case { juce::AffineTransform t; };
    // The cases include a fractional offset (3.4), a scale below one (0.75) and a plain integer
    // scale.
    const Case cases[] { { juce::AffineTransform::scale (7.0f / 6.0f).translated (3.4f, 0.0f) },
                         { juce::AffineTransform::scale (0.75f).translated (10.25f, 2.0f) },
                         { juce::AffineTransform::scale (2.0f) } };

    for (const auto& c : cases)
    {
        const auto grid = DeviceGrid::fromTransform (c.t);
        ASSERT_TRUE (grid.has_value());

        // Steps of 0.37 fall at many different positions between device pixel edges.
        for (float x = 0.0f; x < 50.0f; x += 0.37f)
        {
            const auto snapped = grid->snapX (x);
            // Maps the snapped value back into device space, where it must land on an integer
            // edge.
            const auto device = snapped * grid->scale + c.t.getTranslationX();
            EXPECT_NEAR (device, std::round (device), 1e-3f) << x;
            // A snap may move a point by at most half a device pixel in logical units: 0.25 at
            // scale 2, about 0.667 at scale 0.75.
            EXPECT_LE (std::abs (snapped - x), 0.5f / grid->scale + 1e-4f) << x;
        }
    }
}
