#include <gtest/gtest.h>

#include "editor/look/BrelkLookAndFeel.h"
#include "editor/look/ControlShapes.h"
#include "editor/look/EditorFonts.h"
#include "editor/look/LabelText.h"
#include "editor/topbar/TopBarLayout.h"

namespace
{
    const juce::Colour amber { 0xffffc857 };

    // A component drawn with the editor's look, released before the look goes.
    template <typename ComponentType>
    struct Styled
    {
        template <typename... Args>
        explicit Styled (int width, int height, Args&&... args) : component (std::forward<Args> (args)...)
        {
            component.setLookAndFeel (&lookAndFeel);
            component.setBounds (0, 0, width, height);
        }

        ~Styled() { component.setLookAndFeel (nullptr); }

        juce::Image snapshot() { return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f); }

        BrelkLookAndFeel lookAndFeel;
        ComponentType component;
    };
}

TEST (ControlLook, OnlyAToggleTextButtonHasTheLed)
{
    struct Case { bool toggles; bool on; };
    const Case cases[] = { { false, false }, { false, true }, { true, false }, { true, true } };

    juce::Colour ledPixel[2][2];
    for (const auto& c : cases)
    {
        Styled<juce::TextButton> button (120, 30, "A");
        button.component.setClickingTogglesState (c.toggles);
        button.component.setToggleState (c.on, juce::dontSendNotification);

        const auto led = getButtonLedBounds (30, c.on).getCentre();
        ledPixel[c.toggles][c.on] = button.snapshot().getPixelAt ((int) led.x, (int) led.y);
    }

    EXPECT_EQ (ledPixel[1][1], amber) << "a lit LED";
    EXPECT_NE (ledPixel[0][1], amber) << "no LED on a plain button";
    EXPECT_GT (ledPixel[1][0].getBrightness(), ledPixel[0][0].getBrightness() + 0.1f) << "an unlit LED";
}

TEST (ControlLook, LitLedSitsAboveTheBar)
{
    EXPECT_EQ (getButtonLedBounds (30, false), juce::Rectangle<float> (8.0f, 12.0f, 6.0f, 6.0f));
    EXPECT_EQ (getButtonLedBounds (30, true), juce::Rectangle<float> (8.0f, 10.8f, 6.0f, 6.0f));
}

TEST (ControlLook, OverLongTextEndsInAnEllipsis)
{
    const auto font = makeFont (13.0f);
    const juce::String longText ("Loudness Ready Streaming Master With A Very Long Name");

    const auto fitted = fitTextWithEllipsis (font, longText, 80.0f);
    EXPECT_TRUE (fitted.endsWith ("...")) << fitted;
    EXPECT_TRUE (longText.startsWith (fitted.dropLastCharacters (3).trimEnd())) << fitted;
    EXPECT_LE (font.getStringWidthFloat (fitted), 80.0f);

    EXPECT_EQ (fitTextWithEllipsis (font, "Bell", 80.0f), "Bell");
}

TEST (ControlLook, ButtonTextStaysClearOfTheLed)
{
    struct Case { int width; bool led; float textWidth; juce::Rectangle<int> area; };
    const Case cases[] = {
        { 120, true,  40.0f, { 0, 0, 120, 24 } },    // wide: centred on the whole button
        { 68,  true,  44.0f, { 18, 0, 48, 24 } },    // narrow: right of the LED
        { 68,  false, 44.0f, { 0, 0, 68, 24 } },     // no LED, nothing to avoid
        { 56,  true,  48.0f, { 0, 0, 56, 24 } },     // no room beside the LED: the text wins
    };

    for (const auto& c : cases)
        EXPECT_EQ (getButtonTextArea (c.width, 24, c.led, c.textWidth), c.area) << c.width << " " << c.led;
}

// CHECK in the top bar (56 wide) and the like: the text gets smaller, not lower than 11,
// so that it fits right of the LED instead of running over it.
TEST (ControlLook, NarrowLedButtonTextShrinksToFitBesideTheLed)
{
    const auto bold = makeFont (13.0f, juce::Font::bold);

    const auto check = getButtonTextFont (bold, "CHECK", 56, true);
    EXPECT_LT (check.getHeight(), 13.0f);
    EXPECT_GE (check.getHeight(), 11.0f);
    EXPECT_EQ (getButtonTextArea (56, 32, true, check.getStringWidthFloat ("CHECK")), juce::Rectangle<int> (18, 0, 36, 32));

    EXPECT_EQ (getButtonTextFont (bold, "CHECK", 120, true).getHeight(), 13.0f);   // clear of the LED when centred
    EXPECT_EQ (getButtonTextFont (bold, "CHECK", 56, false).getHeight(), 13.0f);   // no LED
    EXPECT_EQ (getButtonTextFont (bold, "GHOST", 74, true).getHeight(), 13.0f);    // fits beside it as it is
    EXPECT_EQ (getButtonTextFont (bold, "A LONG LABEL", 56, true).getHeight(), 13.0f);   // never fits: left to the ellipsis
}

TEST (ControlLook, ComboArrowSitsNearTheRightEdge)
{
    for (const auto& size : { juce::Point<int> (150, 24), juce::Point<int> (60, 18), juce::Point<int> (300, 40) })
    {
        const auto bounds = makeComboArrow (size.x, size.y).getBounds();
        EXPECT_FLOAT_EQ (bounds.getRight(), (float) size.x - 12.0f);
        EXPECT_FLOAT_EQ (bounds.getX(), (float) size.x - 20.0f);
        EXPECT_NEAR (bounds.getCentreY(), (float) size.y * 0.5f, 1.0f);
    }

    // Drawn, whatever button area the combo box passes in.
    Styled<juce::ComboBox> combo (150, 24);
    const auto image = combo.snapshot();
    EXPECT_EQ (image.getPixelAt (134, 11), amber);
    EXPECT_NE (image.getPixelAt (125, 11), amber);
}

TEST (ControlLook, LabelsAndComboTextUse13Plain)
{
    BrelkLookAndFeel lookAndFeel;
    juce::Label label;
    label.setFont (makeFont (20.0f, juce::Font::bold));
    juce::ComboBox combo;
    combo.setSize (150, 24);

    for (const auto& font : { lookAndFeel.getLabelFont (label), lookAndFeel.getComboBoxFont (combo) })
    {
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
        EXPECT_FALSE (font.isBold());
    }

    // The top bar's title opts out and keeps its heading font.
    label.getProperties().set (labelKeepsOwnFont, true);
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (label).getHeight(), 20.0f);
    EXPECT_TRUE (lookAndFeel.getLabelFont (label).isBold());

    juce::Label comboText;
    lookAndFeel.positionComboBoxText (combo, comboText);
    EXPECT_EQ (comboText.getBounds(), juce::Rectangle<int> (8, 0, 122, 24));
    EXPECT_EQ (comboText.getJustificationType(), juce::Justification::centredLeft);
}

// Label texts are never squeezed: they wrap at blanks when the height holds the lines,
// otherwise they end in an ellipsis that keeps the unsaved-changes dot.
TEST (ControlLook, LabelTextWrapsOrShortensButIsNeverSqueezed)
{
    const auto font = makeFont (13.0f);
    const juce::String dot (juce::CharPointer_UTF8 (" \xe2\x80\xa2"));

    EXPECT_EQ (layOutLabelText (font, "0 ms", 96, 36), juce::StringArray ("0 ms"));

    const auto status = layOutLabelText (font, "LIN 47.9 ms  8x CPU!", 96, 36);
    EXPECT_EQ (status, juce::StringArray ("LIN 47.9 ms", "8x CPU!"));

    const auto name = layOutLabelText (font, "Remove Boxiness (400-600Hz)" + dot, 142, 14);
    ASSERT_EQ (name.size(), 1);
    EXPECT_TRUE (name[0].endsWith (dot)) << name[0];
    EXPECT_LE (font.getStringWidthFloat (name[0]), 142.0f);

    for (const auto& line : layOutLabelText (font, "Remove Boxiness (400-600Hz)" + dot, 142, 32))
        EXPECT_LE (font.getStringWidthFloat (line), 142.0f) << line;
}

// The preset box shows a long or changed preset's name on one line, shortened with an
// ellipsis that keeps the unsaved-changes dot, at each editor size (900, 1400 and 2390
// wide); it never wraps the name or the dot onto a second line.
TEST (ControlLook, AComboBoxKeepsItsTextOnOneLine)
{
    const juce::String dot (juce::CharPointer_UTF8 (" \xe2\x80\xa2"));
    const auto box = computeTopBarLayout (1200, 56).presetBox;

    for (const auto& text : { "Vocal Sibilance Control" + dot, juce::String ("Remove Boxiness (400-600Hz)"),
                              "Remove Boxiness (400-600Hz)" + dot })
    {
        Styled<juce::ComboBox> combo (box.getWidth(), box.getHeight());
        combo.component.setText (text, juce::dontSendNotification);

        for (const auto scale : { 0.75f, 1400.0f / 1200.0f, 2390.0f / 1200.0f })
        {
            const auto image = combo.component.createComponentSnapshot (combo.component.getLocalBounds(), true, scale);
            // The rows the light text covers, inside the outline and left of the arrow.
            int top = image.getHeight(), bottom = -1;

            for (int y = (int) (3 * scale); y < image.getHeight() - (int) (3 * scale); ++y)
                for (int x = (int) (3 * scale); x < (int) ((float) (box.getWidth() - 22) * scale); ++x)
                    if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                    {
                        top = std::min (top, y);
                        bottom = std::max (bottom, y);
                    }

            ASSERT_GE (bottom, top) << text << " at " << scale << ": no text drawn";
            EXPECT_LE ((float) (bottom - top + 1), 1.3f * 13.0f * scale) << text << " at " << scale << ": more than one line";
        }
    }
}

// One row, one text size: the narrow CHECK beside its LED sets it for the rest.
TEST (ControlLook, ButtonsOfARowShareTheirTextSize)
{
    const auto bold = makeFont (13.0f, juce::Font::bold);
    const auto row = std::vector<ButtonTextFit> { { "SAVE", 52, false }, { "BYPASS", 70, true }, { "CHECK", 56, true } };

    const auto shared = getSharedButtonTextHeight (bold, row);
    EXPECT_EQ (shared, getButtonTextFont (bold, "CHECK", 56, true).getHeight());
    EXPECT_LT (shared, 13.0f);
    EXPECT_EQ (getSharedButtonTextHeight (bold, { { "SAVE", 52, false } }), 13.0f);
}
