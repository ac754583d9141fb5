/*
 * Tests makeNoiseTexture, which builds a sparse speckle image, and the editor's cached copy of it.
 * The same size must give a separate image with identical pixels. Every pixel must be clear or one
 * of three speck kinds in fixed shares, and an empty or negative size must give an invalid image.
 * The editor must rebuild its texture only when resized to a new non-empty size.
 */
#include <gtest/gtest.h>

#include "editor/BrelkEQAudioProcessorEditor.h"
#include "editor/NoiseTexture.h"

namespace
{
    // Compares every pixel's ARGB value, because juce::Image equality means the two share the same
    // image data, not that their pixels match.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                    return false;

        return true;
    }
}

TEST (NoiseTexture, OneSizeAlwaysGivesTheSameGrain)
{
    const auto first = makeNoiseTexture (300, 200);
    const auto second = makeNoiseTexture (300, 200);

    ASSERT_TRUE (first.isValid());
    // The two calls return separate images with identical grain, so the texture is repeatable for
    // a given size.
    EXPECT_NE (first, second);
    EXPECT_TRUE (samePixels (first, second));
}

TEST (NoiseTexture, HoldsOnlyFaintSpecksInTheExpectedShares)
{
    const auto texture = makeNoiseTexture (400, 250);
    int bright = 0, faint = 0, dark = 0, clear = 0;

    for (int y = 0; y < texture.getHeight(); ++y)
    {
        for (int x = 0; x < texture.getWidth(); ++x)
        {
            const auto alpha = texture.getPixelAt (x, y).getAlpha();
            const auto red = texture.getPixelAt (x, y).getRed();

            // Bright specks have alpha 13 and non-zero red, dark specks alpha 13 and zero red, and
            // faint specks alpha 6. Any other pixel fails the test.
            if (alpha == 0)                   ++clear;
            else if (alpha == 13 && red > 0)  ++bright;
            else if (alpha == 6)              ++faint;
            else if (alpha == 13 && red == 0) ++dark;
            else FAIL() << "unexpected pixel at " << x << ", " << y;
        }
    }

    const auto total = (double) (texture.getWidth() * texture.getHeight());
    // The expected shares are about 2% bright, 4% faint, 3% dark and 91% clear, out of 400 × 250 =
    // 100000 pixels.
    EXPECT_NEAR (bright / total, 0.02, 0.005);
    EXPECT_NEAR (faint / total, 0.04, 0.005);
    EXPECT_NEAR (dark / total, 0.03, 0.005);
    EXPECT_NEAR (clear / total, 0.91, 0.01);
}

TEST (NoiseTexture, EmptySizeGivesNone)
{
    EXPECT_FALSE (makeNoiseTexture (0, 100).isValid());
    EXPECT_FALSE (makeNoiseTexture (100, 0).isValid());
    EXPECT_FALSE (makeNoiseTexture (-5, 10).isValid());
}

TEST (NoiseTexture, EditorRebuildsOnlyForANewNonEmptySize)
{
    BrelkEQAudioProcessor processor;
    BrelkEQAudioProcessorEditor editor (processor);

    const auto atDefault = editor.getNoiseTexture();
    // Constructing the editor builds the texture at the default 1400 × 820 size.
    ASSERT_EQ (atDefault.getBounds(), juce::Rectangle<int> (0, 0, 1400, 820));

    editor.resized();
    // Equality here means the same shared image, so calling resized() at an unchanged size must
    // reuse the existing texture.
    EXPECT_EQ (editor.getNoiseTexture(), atDefault) << "same size: the same image";

    editor.setSize (0, 0);
    // An empty size keeps the last texture rather than leaving none.
    EXPECT_EQ (editor.getNoiseTexture(), atDefault) << "empty size: kept";

    editor.setSize (900, 525);
    EXPECT_EQ (editor.getNoiseTexture().getBounds(), juce::Rectangle<int> (0, 0, 900, 525));
}
