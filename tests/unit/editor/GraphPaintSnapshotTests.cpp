/*
 * Builds a real processor and the graph editor over it, writes parameters or editor state, then
 * paints the graph to an image and checks, at fixed places, whether pixels of a colour class are
 * present or whether a region matches an earlier image. The fixture stops the graph's timer, so
 * nothing refreshes between steps, and it switches every band off; each test then turns on only
 * the bands it uses. snapshot() refreshes the band view before each render, so a parameter write
 * shows up in the next image without a timer tick. Pixel checks use loose colour ranges, so
 * antialiased edges still count.
 */
#include <gtest/gtest.h>

#include "editor/graph/EQGraphComponent.h"
#include "editor/graph/NodeStyle.h"
#include "processor/ParameterLayout.h"

#include <cmath>
#include <functional>
#include <memory>

// The graph rendered headless, looked at in the places where each feature is drawn.
// No audio block is processed unless a test says so: the graph follows the parameters.
namespace
{
    // Channels are held as int so differences can go negative.
    struct Rgb { int r, g, b; };

    Rgb pixel (const juce::Image& image, int x, int y)
    {
        const auto c = image.getPixelAt (x, y);
        return { c.getRed(), c.getGreen(), c.getBlue() };
    }

    bool isOrange (Rgb c) { return c.r > 200 && c.g > 70 && c.g < 150 && c.b < 100; }
    bool isNearWhite (Rgb c) { return c.r > 225 && c.g > 215 && c.b > 195; }
    bool isAmber (Rgb c) { return c.r > 180 && c.g > 130 && c.b < 130 && c.r > c.b + 80; }

    // The area is rounded outward to whole pixels and clipped to the image, so an area that runs
    // off the image only counts the pixels inside it.
    int countPixels (const juce::Image& image, juce::Rectangle<float> area, const std::function<bool (Rgb)>& test)
    {
        int count = 0;
        const auto r = area.getSmallestIntegerContainer().getIntersection (image.getBounds());
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                count += test (pixel (image, x, y)) ? 1 : 0;
        return count;
    }

    // Only a's bounds are used for clipping, so b must be at least as large, as two snapshots of
    // the same graph are. An empty region counts as the same.
    bool sameRegion (const juce::Image& a, const juce::Image& b, juce::Rectangle<float> area)
    {
        const auto r = area.getSmallestIntegerContainer().getIntersection (a.getBounds());
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    class GraphPaint : public ::testing::Test
    {
    protected:
        GraphPaint()
        {
            // With the timer stopped, the graph changes only when a test refreshes it, so images
            // depend only on what the test set.
            graph->stopTimer();
            graph->setSize (1195, 530);
            // A clean slate: the default low cut off, so each test shows only its own bands.
            for (int b = 0; b < numBands; ++b)
                set (b, "on", 0.0f);
        }

        // Converts the plain value through the parameter's range to 0..1 before notifying the
        // host. A failed ASSERT here returns from this helper only, not from the test.
        void set (const juce::String& id, float plain)
        {
            auto* parameter = processor->apvts.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        void set (int band, const char* suffix, float plain) { set (bandParamID (band, suffix), plain); }

        // Sets every per-band field the graph reads: type 0, channel 0, dynamics off and solo off,
        // so no earlier state of the band carries over.
        void bell (int band, float hz, float gainDb, float q = 1.0f)
        {
            set (band, "on", 1.0f);
            set (band, "type", 0.0f);
            set (band, "freq", hz);
            set (band, "gain", gainDb);
            set (band, "q", q);
            set (band, "chan", 0.0f);
            set (band, "dyn", 0.0f);
            set (band, "solo", 0.0f);
        }

        juce::Image snapshot()
        {
            graph->refreshBandView();
            // A scale of 1 makes image pixels match component coordinates, which every probe
            // rectangle assumes.
            auto image = graph->createComponentSnapshot (graph->getLocalBounds(), true, 1.0f);

            // BRELK_SNAPSHOT_DIR keeps every picture for a look by eye.
            const auto dir = juce::SystemStats::getEnvironmentVariable ("BRELK_SNAPSHOT_DIR", {});
            if (dir.isNotEmpty())
            {
                const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
                // The counter gives each snapshot of a test its own file. The old file is deleted
                // first because a JUCE FileOutputStream writes after existing content.
                auto file = juce::File (dir).getChildFile (juce::String (info->name()) + "-" + juce::String (++snapshotCount) + ".png");
                file.deleteFile();
                juce::FileOutputStream out (file);
                juce::PNGImageFormat().writeImageToStream (image, out);
            }

            return image;
        }

        // The counter is a fixture member, so numbering restarts with each test.
        int snapshotCount = 0;

        // The row of the summed curve's bright core in the column at hz, -1 when none.
        int summedRowAt (const juce::Image& image, float hz)
        {
            // Scans one pixel column of the plot. A brighter pixel must beat the best strictly, so
            // on a tie the upper row wins.
            const auto x = (int) graph->frequencyToX (hz);
            const auto plot = graph->getPlotArea();
            int best = -1, bestBrightness = 0;

            for (int y = (int) plot.getY(); y < (int) plot.getBottom(); ++y)
            {
                const auto c = pixel (image, x, y);
                if (isNearWhite (c) && c.r + c.g + c.b > bestBrightness)
                {
                    best = y;
                    bestBrightness = c.r + c.g + c.b;
                }
            }
            return best;
        }

        // Multiplies the bands' linear magnitudes, which adds their dB, at the frequency of the
        // probed column's whole-pixel x, so the expected row matches what summedRowAt reads. An
        // empty band list gives 1, the 0 dB row.
        float expectedSummedY (float hz, std::initializer_list<int> bands)
        {
            double m = 1.0;
            for (auto b : bands)
                m *= graph->getBandView().band (b).getMagnitudeAt (graph->xToFrequency ((float) (int) graph->frequencyToX (hz)));
            return graph->getGeometry().magnitudeToY (m);
        }

        juce::Point<float> nodeAt (int band)
        {
            graph->refreshBandView();
            return graph->getNodePosition (band);
        }

        // The processor is declared first, so it is built before the graph that takes it by
        // reference and destroyed after it.
        std::unique_ptr<BrelkEQAudioProcessor> processor = std::make_unique<BrelkEQAudioProcessor>();
        std::unique_ptr<EQGraphComponent> graph = std::make_unique<EQGraphComponent> (*processor);
    };
}

TEST_F (GraphPaint, PhaseFixChipExactlyWhilePhaseFixIsOn)
{
    const auto plot = graph->getPlotArea();
    // A 42 by 17 rectangle inside the plot's top right corner, where the amber chip is looked for.
    const juce::Rectangle<float> chip (plot.getRight() - 50.0f, plot.getY() + 8.0f, 42.0f, 17.0f);

    set ("phaseFix", 1.0f);
    EXPECT_GT (countPixels (snapshot(), chip, isAmber), 10);
    set ("phaseFix", 0.0f);
    EXPECT_EQ (countPixels (snapshot(), chip, isAmber), 0);
}

TEST_F (GraphPaint, InfoBoxOnlyForAnEnabledSelectedBand)
{
    const auto plot = graph->getPlotArea();
    // A strip 2 pixels high holds 300 pixels; more than 250 in the band's colour means the box's
    // coloured edge runs across it.
    const juce::Rectangle<float> topStrip (plot.getX() + 20.0f, plot.getY() + 56.0f, 150.0f, 2.0f);
    const auto colour = graph->getNodeColour (5);
    const auto isBandColoured = [colour] (Rgb c)
    {
        // Each channel may differ by up to 50 from band 5's node colour, which allows for blending
        // at edges.
        return std::abs (c.r - colour.getRed()) < 50 && std::abs (c.g - colour.getGreen()) < 50 && std::abs (c.b - colour.getBlue()) < 50;
    };

    bell (5, 5000.0f, 0.0f);
    graph->selectBand (5);
    EXPECT_GT (countPixels (snapshot(), topStrip, isBandColoured), 250);

    set (5, "on", 0.0f);
    EXPECT_EQ (countPixels (snapshot(), topStrip, isBandColoured), 0);
}

TEST_F (GraphPaint, SummedCurveFlatWithoutBandsOrWhileBypassedAndFollowsASoloedBand)
{
    // With every band off, the summed curve lies on the 0 dB row at 1300 Hz.
    const auto y0 = (int) graph->gainToY (0.0f);
    EXPECT_NEAR (summedRowAt (snapshot(), 1300.0f), y0, 1);

    bell (3, 1000.0f, 12.0f);
    bell (6, 120.0f, -12.0f);
    graph->selectBand (6);
    auto image = snapshot();
    EXPECT_NEAR (summedRowAt (image, 1300.0f), expectedSummedY (1300.0f, { 3, 6 }), 2.0f);
    // Smaller y is higher up, so band 3's +12 dB boost lifts the sum at least 40 rows above 0 dB.
    EXPECT_LT (summedRowAt (image, 1300.0f), y0 - 40);

    set ("bypass", 1.0f);
    image = snapshot();
    EXPECT_NEAR (summedRowAt (image, 1300.0f), y0, 1);
    // Bypass flattens the curve both near band 3 (1300 Hz) and near band 6's cut (160 Hz).
    EXPECT_NEAR (summedRowAt (image, 160.0f), y0, 1);

    set ("bypass", 0.0f);
    set (3, "solo", 1.0f);
    image = snapshot();
    EXPECT_NEAR (summedRowAt (image, 1300.0f), expectedSummedY (1300.0f, { 3 }), 2.0f);
    // With band 3 soloed, the summed curve shows band 3 alone, even at 160 Hz, where band 6 would
    // pull it down.
    EXPECT_NEAR (summedRowAt (image, 160.0f), expectedSummedY (160.0f, { 3 }), 2.0f);
}

TEST_F (GraphPaint, CurvesFollowParameterWritesWithoutAudio)
{
    bell (3, 1000.0f, 12.0f);
    const auto before = snapshot();
    // Probed beside the node, whose highlights are white too.
    EXPECT_NEAR (summedRowAt (before, 1300.0f), expectedSummedY (1300.0f, { 3 }), 2.0f);
    // The boost is above the +6 dB row, so the curve clearly moved off 0 dB.
    EXPECT_LT (summedRowAt (before, 1300.0f), graph->gainToY (6.0f));

    set (3, "freq", 4000.0f);
    set (3, "gain", -24.0f);
    const auto after = snapshot();
    EXPECT_NEAR (summedRowAt (after, 5200.0f), expectedSummedY (5200.0f, { 3 }), 2.0f);
    // After the move to 4 kHz at -24 dB, the curve at 5200 Hz lies below the -12 dB row; at 700 Hz
    // it follows the band's skirt.
    EXPECT_GT (summedRowAt (after, 5200.0f), graph->gainToY (-12.0f));
    EXPECT_NEAR (summedRowAt (after, 700.0f), expectedSummedY (700.0f, { 3 }), 2.0f);

    // The band's tinted area now lies below the 0 dB line left of 4 kHz, where there was none.
    const auto x = (int) graph->frequencyToX (2500.0f), y = (int) graph->gainToY (-10.0f);
    // Red exceeding blue by more than 20 marks the band's tint over the plot's background.
    const auto tinted = [] (Rgb c) { return c.r - c.b > 20; };
    EXPECT_FALSE (tinted (pixel (before, x, y)));
    EXPECT_TRUE (tinted (pixel (after, x, y)));
}

TEST_F (GraphPaint, GhostOffHidesTheInputTrace)
{
    // Both analysers are prepared so that only the input trace's visibility can make a difference.
    processor->preAnalyser.prepare (48000.0);
    processor->postAnalyser.prepare (48000.0);
    graph->traces.showInputTrace = false;
    const auto quietHidden = snapshot();

    juce::AudioBuffer<float> noise (2, 8192);
    // A fixed seed makes the noise, values in [-0.5, 0.5), the same on every run.
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, random.nextFloat() - 0.5f);
    processor->preAnalyser.pushSamples (noise);

    const auto plot = graph->getPlotArea();
    // With the input trace hidden, pushing noise into the pre analyser changes nothing in the
    // plot.
    EXPECT_TRUE (sameRegion (quietHidden, snapshot(), plot));

    graph->traces.showInputTrace = true;
    // Once the trace is shown, the upper half of the plot differs; withTrimmedBottom drops the
    // lower half.
    EXPECT_FALSE (sameRegion (quietHidden, snapshot(), plot.withTrimmedBottom (plot.getHeight() * 0.5f)));
}

TEST_F (GraphPaint, MidBandShowsItsLetterAndChipStereoNone)
{
    bell (2, 800.0f, 6.0f);
    const auto node = nodeAt (2);
    // 11 is the node radius for a band that is not selected, hovered or dragged; selecting band 0
    // below keeps band 2 at that radius.
    const auto r = 11.0f;
    const juce::Rectangle<float> letter (node.x - 30.0f, node.y - r - 16.0f, 60.0f, 12.0f);
    // The chip sits below and right of the node centre, scaled from the same radius.
    const juce::Rectangle<float> chip (node.x + 0.85f * r, node.y + 0.25f * r, 12.0f, 12.0f);
    graph->selectBand (0);
    const auto stereo = snapshot();

    set (2, "chan", 3.0f);
    const auto mid = snapshot();
    EXPECT_FALSE (sameRegion (stereo, mid, letter));

    const auto c = NodeStyle::nodeColour (2, 3).darker (0.2f);
    // Samples just inside the chip's lower left corner, which must show the node colour darkened
    // by 0.2.
    const auto inChip = pixel (mid, (int) chip.getX() + 1, (int) chip.getBottom() - 2);
    EXPECT_NEAR (inChip.r, c.getRed(), 30);
    EXPECT_NEAR (inChip.g, c.getGreen(), 30);
    EXPECT_NEAR (inChip.b, c.getBlue(), 30);
    // Letter pixels with blue and green above 150 show that a letter is drawn above the node.
    EXPECT_GT (countPixels (mid, letter, [] (Rgb p) { return p.b > 150 && p.g > 150; }), 5);
}

TEST_F (GraphPaint, SoloedBandShowsTheOrangeDot)
{
    bell (1, 500.0f, 3.0f);
    const auto node = nodeAt (1);
    // The dot's box lies above and right of the node, placed by the unselected radius of 11.
    const juce::Rectangle<float> dot (node.x + 0.55f * 11.0f, node.y - 1.35f * 11.0f, 10.0f, 10.0f);
    graph->selectBand (0);

    EXPECT_EQ (countPixels (snapshot(), dot, isOrange), 0);
    set (1, "solo", 1.0f);
    EXPECT_GT (countPixels (snapshot(), dot, isOrange), 25);
}

TEST_F (GraphPaint, DynamicBadgeIsWiderForTheSidechainTrigger)
{
    bell (1, 500.0f, 3.0f);
    set (1, "dyn", 1.0f);
    graph->selectBand (0);
    const auto node = nodeAt (1);
    // A one-pixel row across the badge, below the node by the radius plus 4, rounded up and moved
    // down one more pixel; its orange pixel count gives the badge width.
    const auto row = juce::Rectangle<float> (node.x - 40.0f, std::ceil (node.y + 1.05f * 11.0f + 4.0f) + 1.0f, 80.0f, 1.0f);

    for (const auto external : { false, true })
    {
        set (1, "extsc", external ? 1.0f : 0.0f);
        const auto width = countPixels (snapshot(), row, isOrange);
        // The widths match NodeStyle::dynamicBadgeWidth; the tolerance of -3/+1 allows for
        // antialiased or rounded ends.
        const auto expected = external ? 50 : 32;
        EXPECT_GE (width, expected - 3) << external;
        EXPECT_LE (width, expected + 1) << external;
    }
}

TEST_F (GraphPaint, NoPreviewBellOverANodeOrDuringADrag)
{
    bell (2, 300.0f, 6.0f);
    const auto plot = graph->getPlotArea();
    // A strip 16 pixels high across the top of the plot, where a hover preview shows its
    // frequency.
    const juce::Rectangle<float> frequencyBox (plot.getX(), plot.getY() + 4.0f, plot.getWidth(), 16.0f);
    graph->selectBand (0);
    const auto idle = snapshot();

    graph->hoverPosition = { graph->frequencyToX (3000.0f), graph->gainToY (8.0f) };
    // Hovering empty space at 3 kHz and +8 dB draws a preview there.
    EXPECT_FALSE (sameRegion (idle, snapshot(), frequencyBox));

    graph->hoverBand = 2;
    // Hovering a node suppresses the preview, as does the drag below once hoverBand is cleared.
    EXPECT_TRUE (sameRegion (idle, snapshot(), frequencyBox));

    graph->hoverBand = -1;
    graph->dragBand = 2;
    EXPECT_TRUE (sameRegion (idle, snapshot(), frequencyBox));
}

TEST_F (GraphPaint, NoTraceBeforeTheAnalysersHaveRun)
{
    const auto plot = graph->getPlotArea();
    const auto unprepared = snapshot();

    auto* pre = graph->traces.preAnalyser;
    auto* post = graph->traces.postAnalyser;
    graph->traces.preAnalyser = nullptr;
    graph->traces.postAnalyser = nullptr;
    // Removing the analysers gives the same plot as unprepared ones, so analysers that have not
    // run draw no trace.
    EXPECT_TRUE (sameRegion (unprepared, snapshot(), plot));

    // Once prepared, silence lies along the bottom edge.
    graph->traces.preAnalyser = pre;
    graph->traces.postAnalyser = post;
    processor->postAnalyser.prepare (48000.0);
    const auto prepared = snapshot();
    // After preparing, only the bottom rows change: the lowest 3 rows differ and everything above
    // the lowest 6 is unchanged.
    EXPECT_FALSE (sameRegion (unprepared, prepared, plot.withTop (plot.getBottom() - 3.0f)));
    EXPECT_TRUE (sameRegion (unprepared, prepared, plot.withBottom (plot.getBottom() - 6.0f)));
}
