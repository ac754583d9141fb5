#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look: dark warm faces, amber for what is on, gold for knobs, and knobs
// drawn from the film strips compiled into the program. Sliders may carry two
// properties: "bandColour" (an ARGB int, the colour of the knob's arcs) and "ledRing"
// (bool, draw the LED ring around the knob).
// Labels are drawn in the 13-point control font, unless the label's properties hold
// labelKeepsOwnFont = true; then in the font set on the label.
inline const juce::Identifier labelKeepsOwnFont { "keepsOwnFont" };
// A text button whose properties hold buttonTextHeight (a float) draws its text at that
// height: the height its row shares (getSharedButtonTextHeight).
inline const juce::Identifier buttonTextHeight { "buttonTextHeight" };

class BrelkLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BrelkLookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;
    // Label texts keep their width: wrapped or cut with an ellipsis when they do not fit, never squeezed;
    // a combo box's text is never wrapped.
    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosition,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // Every menu in this look (combo boxes, the band menu) ignores the release of the
    // click that opened it: one click only opens a menu, never chooses from it.
    void preparePopupMenuWindow (juce::Component& menuWindow) override;

    // Alerts and dialogs in the same look: dark faces, light text in the editor's fonts,
    // its buttons, and a small icon drawn whole (JUCE's own is large and cut off). An
    // alert that JUCE makes for a component in this look takes this look too.
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2, const juce::String& button3,
                                          juce::MessageBoxIconType iconType, int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::AttributedString createFileChooserHeaderText (const juce::String& title, const juce::String& instructions) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrelkLookAndFeel)
};
