#include <gtest/gtest.h>

#include "editor/BrelkEQAudioProcessorEditor.h"
#include "editor/look/KnobFilmStrip.h"
#include "editor/render/ComponentSurface.h"
#include "PanelTestHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

// The graph keeps its pixels and blends the editor's frame over them itself, and the
// editor leaves the frame out there: the editor in a window shows what it shows with the
// graph painting as any panel and the editor drawing the frame over everything, at the
// opening size, at the smallest (a fractional scale) and with the loudness check open
// over the graph.
TEST (EditorFrameCover, TheGraphBlendingTheFrameShowsWhatTheEditorDrawingItDoes)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";

    getKnobFrame (true, 0);
    getKnobFrame (false, 0);

    struct Case { int width, height; bool check; };

    for (const auto& c : { Case { 1400, 820, false }, Case { 900, 527, false }, Case { 1400, 820, true } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.check ? ", check open" : ""));
        BrelkEQAudioProcessor processor;
        std::unique_ptr<BrelkEQAudioProcessorEditor> editor (dynamic_cast<BrelkEQAudioProcessorEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);

        // Animations stand still.
        editor->getGraph().getPaintLayers().clockMs = [] { return 1000.0; };
        // Clear of the windows other tests open at the screen's top left, which they watch.
        editor->setTopLeftPosition (1450, 850);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->setSize (c.width, c.height);

        if (c.check)
            editor->getTopBar().onCheckToggled (true);

        auto* surface = dynamic_cast<ComponentSurface*> (editor->getGraph().getCachedComponentImage());
        ASSERT_NE (surface, nullptr);

        const auto snapshot = [&] { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); };
        const auto kept = snapshot();
        EXPECT_TRUE (surface->blendedCover());

        editor->getGraph().setCachedComponentImage (nullptr);
        const auto plain = snapshot();

        ASSERT_EQ (kept.getBounds(), plain.getBounds());

        // The graph's children (GHOST) are drawn into its pixels, whose origin is not the
        // window's: JUCE places their anti-aliased edges and gradient steps a level or so
        // apart there. Everything else is the same to the bit.
        juce::RectangleList<int> children;
        for (auto* child : editor->getGraph().getChildren())
            children.add (editor->getLocalArea (child, child->getLocalBounds()).expanded (1));

        int differing = 0, largest = 0;

        for (int y = 0; y < kept.getHeight(); ++y)
            for (int x = 0; x < kept.getWidth(); ++x)
            {
                const auto a = kept.getPixelAt (x, y), b = plain.getPixelAt (x, y);

                if (children.containsPoint ({ x, y }))
                    for (auto channel : { &juce::Colour::getRed, &juce::Colour::getGreen, &juce::Colour::getBlue })
                        largest = std::max (largest, std::abs ((int) (a.*channel)() - (int) (b.*channel)()));
                else
                    differing += a != b ? 1 : 0;
            }

        EXPECT_EQ (differing, 0);
        EXPECT_LE (largest, 12);
        editor->removeFromDesktop();
    }
}
