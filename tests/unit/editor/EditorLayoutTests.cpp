#include <gtest/gtest.h>

#include "editor/BrelkEQAudioProcessorEditor.h"
#include "editor/EditorLayout.h"

namespace
{
    struct LayoutCase
    {
        int width, height;
        float scale;
        juce::Rectangle<int> graph, masterCheck;
    };

    const LayoutCase layoutCases[] = {
        { 1400, 820, 7.0f / 6.0f, { 0, 67, 1195, 530 }, { 367, 162, 460, 340 } },
        { 900, 525, 0.75f, { 0, 42, 768, 340 }, { 154, 62, 460, 300 } },
        { 2400, 1400, 2.0f, { 0, 112, 2048, 908 }, { 794, 396, 460, 340 } },
        { 1200, 700, 1.0f, { 0, 56, 1024, 454 }, { 282, 113, 460, 340 } },
    };

    void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.width << " x " << c.height; }

    class EditorLayoutAtSize : public ::testing::TestWithParam<LayoutCase> {};
}

TEST_P (EditorLayoutAtSize, ScalesAndCentresTheDesignSpace)
{
    const auto& c = GetParam();
    const auto placement = EditorLayout::compute (c.width, c.height);

    EXPECT_FLOAT_EQ (placement.scale, c.scale);
    EXPECT_EQ (placement.graphOnScreen, c.graph);
    EXPECT_EQ (placement.masterCheckBounds, c.masterCheck);

    // The content is centred, to within the rounding of its scaled size.
    const auto middle = EditorLayout::toWindow (placement, { 600.0f, 350.0f });
    EXPECT_NEAR (middle.x, (float) c.width * 0.5f, 0.5f);
    EXPECT_NEAR (middle.y, (float) c.height * 0.5f, 0.5f);
}

// The real editor, headless: panels on their design rectangles under the transform,
// the overlay in window pixels, and the whole window painted by the software renderer.
TEST_P (EditorLayoutAtSize, EditorPlacesItsPanels)
{
    const auto& c = GetParam();
    BrelkEQAudioProcessor processor;
    BrelkEQAudioProcessorEditor editor (processor);
    editor.setSize (c.width, c.height);

    const auto placement = EditorLayout::compute (c.width, c.height);
    const std::pair<juce::Component*, juce::Rectangle<int>> panels[] = {
        { &editor.getTopBar(), EditorLayout::topBarArea },
        { &editor.getGraph(), EditorLayout::graphArea },
        { &editor.getMeterPanel(), EditorLayout::meterPanelArea },
        { &editor.getBandPanel(), EditorLayout::bandPanelArea },
    };

    for (const auto& [panel, area] : panels)
    {
        EXPECT_EQ (panel->getBounds(), area);
        EXPECT_TRUE (panel->getTransform() == placement.transform);
    }

    EXPECT_TRUE (editor.getMasterCheckPanel().getTransform().isIdentity());
    EXPECT_EQ (editor.getMasterCheckPanel().getBounds(), c.masterCheck);

    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    ASSERT_EQ (snapshot.getWidth(), c.width);
    ASSERT_EQ (snapshot.getHeight(), c.height);

    // The gold outline runs along the left edge; inside, the panels are dark (here the
    // empty right end of the band panel's lower row).
    const auto edge = snapshot.getPixelAt (1, c.height / 2);
    EXPECT_GT (edge.getRed(), 0x50);
    EXPECT_GT (edge.getRed(), edge.getBlue() + 0x30);
    auto darkSpot = juce::Point<float> (1150.0f, 665.0f);
    placement.transform.transformPoint (darkSpot.x, darkSpot.y);
    const auto inside = snapshot.getPixelAt (juce::roundToInt (darkSpot.x), juce::roundToInt (darkSpot.y));
    EXPECT_LT (inside.getBrightness(), 0.1f);
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorLayoutAtSize, ::testing::ValuesIn (layoutCases));
