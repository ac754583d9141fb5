/*
 * Gives the editor's JUCE widgets their own drawing. The constructor starts decoding the knob
 * strips and fills JUCE's colour scheme and colour ids from the palette; the overrides paint
 * buttons, toggles, combo boxes, labels, alert boxes and rotary knobs. Control text uses one font
 * and is shortened with an ellipsis where it does not fit. Alerts created here use this look and
 * feel, so drawAlertBox paints them. A knob is painted from whichever strip is decoded, and asks
 * to be repainted when the other is ready.
 */
#include "BrelkLookAndFeel.h"

#include "AlertIcon.h"
#include "ControlShapes.h"
#include "EditorFonts.h"
#include "KnobFilmStrip.h"
#include "KnobPainter.h"
#include "LabelText.h"
#include "LookColours.h"
#include "MenuOpeningPress.h"

using namespace LookColours;

namespace
{
    constexpr float controlTextHeight = 13.0f;

    juce::Font controlFont (bool bold = false)
    {
        return makeFont (controlTextHeight, bold ? juce::Font::bold : juce::Font::plain);
    }

    // Fits to the graphics context's current font, so callers set the font first.
    void drawTextFitted (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                         juce::Justification justification)
    {
        // JUCE's own ellipsis is off, since the text is already fitted to the width.
        g.drawText (fitTextWithEllipsis (g.getCurrentFont(), text, (float) area.getWidth()),
                    area, justification, false);
    }
}

BrelkLookAndFeel::BrelkLookAndFeel()
{
    // Decoding the strips takes about a second: start now, so that the first paint
    // with a knob does not wait for it.
    startDecodingKnobStrips();

    // What JUCE draws itself (dialogs, file lists, text boxes, scroll bars) in this palette.
    setColourScheme ({ darkPanel, face, darkPanel, bronze, lightText, mutedText, lightText, bronze, lightText });
    // Set after the scheme, so these ids take these colours whatever the scheme gave them.
    setColour (juce::AlertWindow::backgroundColourId, darkPanel);
    setColour (juce::AlertWindow::textColourId, lightText);
    setColour (juce::AlertWindow::outlineColourId, bronze);

    setColour (juce::ResizableWindow::backgroundColourId, windowBackground);
    setColour (juce::Slider::textBoxTextColourId, lightText);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::backgroundColourId, face);
    setColour (juce::ComboBox::textColourId, lightText);
    setColour (juce::ComboBox::outlineColourId, bronze);
    setColour (juce::ComboBox::arrowColourId, amber);
    setColour (juce::PopupMenu::backgroundColourId, darkPanel);
    setColour (juce::PopupMenu::textColourId, lightText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, bronze);
    setColour (juce::PopupMenu::highlightedTextColourId, lightText);
    setColour (juce::Label::textColourId, lightText);
    setColour (juce::TextButton::buttonColourId, face);
    setColour (juce::TextButton::textColourOffId, mutedText);
    setColour (juce::TextButton::textColourOnId, amber);
}

//==============================================================================
void BrelkLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool isHighlighted, bool isDown)
{
    const auto on = button.getToggleState();
    // Drawn one pixel inside every edge; a button under 2 px in a dimension gets a zero size
    // instead of a negative one.
    const auto w = juce::jmax ((float) button.getWidth() - 2.0f, 0.0f);
    const auto h = juce::jmax ((float) button.getHeight() - 2.0f, 0.0f);
    juce::Rectangle<float> r (1.0f, 1.0f, w, h);

    const auto top = on ? face.brighter (0.05f) : darkPanel;
    const auto bottom = isDown ? deepShadow : darkPanel.darker (0.2f);
    // A vertical gradient down the button's centre line.
    g.setGradientFill (juce::ColourGradient (top, w * 0.5f + 1.0f, 1.0f, bottom, w * 0.5f + 1.0f, h + 1.0f, false));
    g.fillRoundedRectangle (r, 4.0f);

    if (on)
    {
        g.setColour (amber.withAlpha ((juce::uint8) 0x47));
        g.fillRoundedRectangle (r, 4.0f);

        // Three glow outlines, the outer ones more opaque: n = 3 lies 1.2 px out at alpha 0.18, n
        // = 1 lies 0.4 px out at 0.06.
        for (int n = 3; n >= 1; --n)
        {
            g.setColour (amber.withAlpha (0.06f * (float) n));
            g.drawRoundedRectangle (r.expanded (0.4f * (float) n), 4.0f + 0.3f * (float) n, 1.2f);
        }
    }
    else if (isHighlighted)
    {
        g.setColour (cream.withAlpha ((juce::uint8) 0x1a));
        g.fillRoundedRectangle (r, 4.0f);
    }

    if (on)
        g.setColour (amber.withAlpha ((juce::uint8) 0xcc));
    else
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));

    g.drawRoundedRectangle (r, 4.0f, on ? 1.2f : 0.8f);

    g.setColour (cream.withAlpha (on ? 0.18f : 0.06f));
    // An inner highlight one pixel inside the outline, brighter when on.
    g.drawRoundedRectangle ({ 2.0f, 2.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) }, 3.0f, 0.6f);

    if (on)
    {
        // A bar along the bottom, at most 2.4 px tall, shortened by 18% of the width at each end.
        const auto bar = r.removeFromBottom (juce::jmin (h, 2.4f)).reduced (0.18f * w, 0.4f);
        g.setColour (amber);
        g.fillRoundedRectangle (bar, 1.0f);
    }

    // Only buttons that toggle on click carry the LED; drawButtonText leaves room for it through
    // the same hasLed test.
    if (button.getClickingTogglesState())
    {
        const auto led = getButtonLedBounds (button.getHeight(), on);

        if (on)
        {
            g.setColour (amber.withAlpha ((juce::uint8) 0x66));
            g.fillEllipse (led.expanded (2.5f));
            g.setColour (amber);
        }
        else
        {
            g.setColour (mutedText.withAlpha ((juce::uint8) 0x66));
        }

        g.fillEllipse (led);
    }
}

void BrelkLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto on = button.getToggleState();
    g.setColour (on ? amber : lightText);
    const auto text = button.getButtonText();
    const auto hasLed = button.getClickingTogglesState();
    // A buttonTextHeight property lets several buttons share one text height; without it the font
    // is chosen per button from its text and width.
    const auto& shared = button.getProperties()[buttonTextHeight];
    const auto font = shared.isVoid() ? getButtonTextFont (controlFont (on), text, button.getWidth(), hasLed)
                                      : controlFont (on).withHeight ((float) shared);
    g.setFont (font);
    // The text area depends on the LED and on the text's measured width in the chosen font.
    const auto area = getButtonTextArea (button.getWidth(), button.getHeight(), hasLed, font.getStringWidthFloat (text));
    drawTextFitted (g, text, area, juce::Justification::centred);
}

void BrelkLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool)
{
    const auto on = button.getToggleState();
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto s = juce::jmin (w, h);
    // The box is min(w, h) - 6 wide and h - 6 tall, both kept at 0 or more.
    const juce::Rectangle<float> box (3.0f, 3.0f, (float) juce::jmax (s - 6, 0), (float) juce::jmax (h - 6, 0));

    g.setColour (on ? bronze : face);
    g.fillRoundedRectangle (box, 4.0f);

    g.setColour (on ? amber : (isHighlighted ? mutedText : bronze));
    g.drawRoundedRectangle (box, 4.0f, 1.2f);

    if (on)
    {
        g.setColour (amber);
        // The dot is 44% of the box's width across: 28% is removed on each side.
        g.fillEllipse (box.reduced (0.28f * box.getWidth()));
    }

    g.setColour (on ? lightText : mutedText);
    g.setFont (controlFont());
    // The text starts at s + 6, 9 px right of the box's right edge at s - 3.
    drawTextFitted (g, button.getButtonText(), { s + 6, 0, juce::jmax (w - s - 6, 0), h },
                    juce::Justification::centredLeft);
}

//==============================================================================
void BrelkLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                     juce::ComboBox&)
{
    const auto w = juce::jmax ((float) width - 1.0f, 0.0f);
    const auto h = juce::jmax ((float) height - 1.0f, 0.0f);
    const juce::Rectangle<float> r (0.5f, 0.5f, w, h);

    g.setGradientFill (juce::ColourGradient (face, w * 0.5f + 0.5f, 0.5f, deepShadow, w * 0.5f + 0.5f, h + 0.5f, false));
    g.fillRoundedRectangle (r, 5.0f);

    g.setColour (cream.withAlpha ((juce::uint8) 0x1a));
    g.drawRoundedRectangle ({ 1.7f, 1.7f, juce::jmax (w - 2.4f, 0.0f), juce::jmax (h - 2.4f, 0.0f) }, 4.0f, 0.8f);

    g.setColour (bronze);
    g.drawRoundedRectangle (r, 5.0f, 1.0f);

    g.setColour (amber);
    // The arrow is built from the full width and height, not from r.
    g.fillPath (makeComboArrow (width, height));
}

juce::Font BrelkLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return controlFont();
}

void BrelkLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // An 8 px inset on the left and 28 px less width leave 20 px free on the right.
    label.setBounds (8, 0, box.getWidth() - 28, box.getHeight());

    // Setting an equal font or justification would still repaint the label.
    const auto font = controlFont();
    if (label.getFont() != font)
        label.setFont (font);

    if (label.getJustificationType() != juce::Justification::centredLeft)
        label.setJustificationType (juce::Justification::centredLeft);
}

juce::Font BrelkLookAndFeel::getLabelFont (juce::Label& label)
{
    // A few labels (the top bar's title) are set in a font of their own on purpose.
    if (label.getProperties().getWithDefault (labelKeepsOwnFont, false))
        return label.getFont();

    // Every other label uses the control font, whatever font was set on it.
    return controlFont();
}

//==============================================================================
void BrelkLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    // A disabled label draws its text and outline at half their colours' alpha.
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;

    if (! label.isBeingEdited())
    {
        // A combo box shows its choice on one line, shortened when it is long.
        const auto mayWrap = dynamic_cast<juce::ComboBox*> (label.getParentComponent()) == nullptr;
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        // The text is laid out inside the label's border size, not its full bounds.
        drawLabelText (g, getLabelFont (label), label.getText(),
                       getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()), label.getJustificationType(), mayWrap);
        // This colour is for the rectangle drawn below, after the text.
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    // The rectangle is drawn in every case, in whichever colour the branches above set.
    g.drawRect (label.getLocalBounds());
}

//==============================================================================
void BrelkLookAndFeel::preparePopupMenuWindow (juce::Component& menuWindow)
{
    LookAndFeel_V4::preparePopupMenuWindow (menuWindow);
    // Runs after JUCE has prepared the menu window.
    letTheOpeningPressEndFirst (menuWindow);
}

//==============================================================================
juce::AlertWindow* BrelkLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                        const juce::String& button1, const juce::String& button2,
                                                        const juce::String& button3, juce::MessageBoxIconType iconType,
                                                        int numButtons, juce::Component* associatedComponent)
{
    auto* alert = LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons, associatedComponent);
    // Set on the alert itself, so its paint uses this object's drawAlertBox and alert fonts.
    alert->setLookAndFeel (this);
    return alert;
}

void BrelkLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                     juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (face, 0.0f, 0.0f, deepShadow, 0.0f, bounds.getHeight(), false));
    g.fillRect (bounds);
    g.setColour (cream.withAlpha ((juce::uint8) 0x0f));
    // A faint highlight over the top 40% of the box, then a 2 px amber line along its top edge.
    g.fillRect (bounds.withHeight (bounds.getHeight() * 0.4f));
    g.setColour (amber);
    g.fillRect (bounds.withHeight (2.0f));
    g.setColour (bronze);
    g.drawRect (bounds, 1.0f);

    // Without an icon the text starts where JUCE's text area does; with one it moves right of the
    // drawn icon.
    auto textLeft = (float) textArea.getX();

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        drawAlertIcon (g, alert.getAlertType(), alertIconBounds (textArea), amber, deepShadow);
        textLeft = alertTextLeft (textArea);
    }

    // The text starts 26 px down, level with the icon's top, and ends 40 px plus one button height
    // above the bottom.
    textLayout.draw (g, { textLeft, 26.0f, (float) textArea.getRight() - textLeft,
                          (float) (alert.getHeight() - getAlertWindowButtonHeight() - 40) });
}

// This height also sets where drawAlertBox ends the message text.
int BrelkLookAndFeel::getAlertWindowButtonHeight()   { return 28; }
juce::Font BrelkLookAndFeel::getAlertWindowTitleFont()   { return makeFont (16.0f, juce::Font::bold); }
juce::Font BrelkLookAndFeel::getAlertWindowMessageFont() { return makeFont (14.0f); }
juce::Font BrelkLookAndFeel::getAlertWindowFont()        { return controlFont(); }

juce::AttributedString BrelkLookAndFeel::createFileChooserHeaderText (const juce::String& title, const juce::String& instructions)
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.append (title, makeFont (16.0f, juce::Font::bold), lightText);

    // The instructions come two lines below the title in a smaller, muted font; empty instructions
    // add nothing.
    if (instructions.isNotEmpty())
        text.append ("\n\n" + instructions, makeFont (14.0f), mutedText);

    return text;
}

//==============================================================================
void BrelkLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosition,
                                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto& properties = slider.getProperties();
    // A slider without a bandColour property is drawn in gold.
    const auto bandColour = properties.contains ("bandColour")
                                ? juce::Colour ((juce::uint32) (int) properties["bandColour"])
                                : gold;
    const auto ledRing = (bool) properties.getWithDefault ("ledRing", false);
    // Hover also covers dragging and a held mouse button, not only the pointer being over the
    // knob.
    const auto hover = slider.isMouseOverOrDragging() || slider.isMouseButtonDown();

    const auto knob = computeKnobGeometry ({ (float) x, (float) y, (float) width, (float) height }, sliderPosition,
                                           rotaryStartAngle, rotaryEndAngle, ledRing, hover, slider.isEnabled());

    auto& strip = getKnobStrip (knob.largeStrip);
    const auto* frame = strip.findFrame (knob.frameIndex);

    // The other strip is used only while the chosen one is still decoding; a decoded strip without
    // this frame passes the empty image.
    if (frame == nullptr && ! strip.isDecoded())
    {
        // Until this strip is decoded, the other one holds the same art at another
        // resolution (or, before either is ready, the plain circle is drawn).
        auto& other = getKnobStrip (! knob.largeStrip);
        frame = other.findFrame (knob.frameIndex);
        // Registered so the slider is painted again once the preferred strip is ready.
        strip.repaintWhenDecoded (slider);

        if (! other.isDecoded())
            other.repaintWhenDecoded (slider);
    }

    // A null image, passed to paintKnob when no strip has the frame yet.
    static const juce::Image noFrame;
    paintKnob (g, knob, rotaryStartAngle, rotaryEndAngle, bandColour, frame != nullptr ? *frame : noFrame);
}
