/*
 * Checks that alert windows and preset file dialogs made for the editor carry BrelkLookAndFeel.
 * The alert test snapshots the window, counts pixels by colour ranges and then looks up its button
 * by text. The file dialog test searches the desktop for the dialog box it opens, then checks its
 * buttons and that it is gone once the dialog object is destroyed. Both tests skip when Desktop
 * lists no displays, and the second also skips where a platform file dialog exists.
 */
#include <gtest/gtest.h>

#include "editor/EditorFileDialog.h"
#include "editor/look/BrelkLookAndFeel.h"
#include "editor/look/LookColours.h"

#include <memory>

// The editor's alerts and dialogs are windows of their own, which JUCE would draw in its
// stock grey-and-teal look with a large icon cut off at the left edge.
namespace
{
    bool needsDisplay()
    {
        // True when Desktop lists no displays; both tests then skip.
        return juce::Desktop::getInstance().getDisplays().displays.isEmpty();
    }

    // Returns the first top-level desktop component of the given type, or null if there is none.
    template <typename Type>
    Type* findOnDesktop()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* found = dynamic_cast<Type*> (desktop.getComponent (i)))
                return found;
        return nullptr;
    }

    // Depth-first search of the whole child tree for a TextButton whose text matches exactly;
    // returns the first match in child order.
    juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;
            if (auto* inner = findButton (*child, text))
                return inner;
        }
        return nullptr;
    }
}

// An alert made in the editor's look keeps it, is painted in its palette and draws its
// icon whole, inside the window.
TEST (DialogLook, AlertsTakeTheEditorsLookAndDrawTheirIconWhole)
{
    if (needsDisplay())
        GTEST_SKIP() << "needs a display";

    BrelkLookAndFeel look;
    // The empty third button and the count of 2 make a two-button alert with no associated
    // component.
    std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow ("Replace preset?", "A preset named \"Warm\" already exists.",
                                                                      "Replace", "Cancel", {}, juce::MessageBoxIconType::QuestionIcon,
                                                                      2, nullptr));
    EXPECT_EQ (&alert->getLookAndFeel(), &look);

    const auto image = alert->createComponentSnapshot (alert->getLocalBounds(), true, 1.0f);
    int amber = 0, teal = 0, amberAtTheLeftEdge = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Amber means a high red, a medium green and a low blue; the icon's disc is expected
            // to pass this test.
            const bool isAmber = c.getRed() > 230 && c.getGreen() > 170 && c.getGreen() < 220 && c.getBlue() < 120;
            amber += isAmber ? 1 : 0;
            // Amber in the two leftmost columns, below the top four rows, would be an icon clipped
            // at the window edge.
            amberAtTheLeftEdge += isAmber && x < 2 && y > 4 ? 1 : 0;
            // Low red with high green and blue counts as teal.
            teal += c.getRed() < 80 && c.getGreen() > 120 && c.getBlue() > 120 ? 1 : 0;
        }

    EXPECT_GT (amber, 500) << "the icon's disc";
    EXPECT_EQ (amberAtTheLeftEdge, 0) << "the icon is cut off at the left edge";
    EXPECT_EQ (teal, 0) << "JUCE's stock icon colour";
    // Samples the bottom centre, four pixels above the edge.
    EXPECT_LT (image.getPixelAt (image.getWidth() / 2, image.getHeight() - 4).getBrightness(), 0.1f) << "a dark face";

    auto* replace = findButton (*alert, "Replace");
    ASSERT_NE (replace, nullptr);
    EXPECT_EQ (&replace->getLookAndFeel(), &look);
}

// Without a file dialog of the system's, the preset dialogs are JUCE's own in the
// editor's look, their button named for what it does.
TEST (DialogLook, FileDialogsTakeTheEditorsLookAndNameTheirButton)
{
    if (needsDisplay())
        GTEST_SKIP() << "needs a display";
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file dialog is used here";

    juce::Component owner;
    owner.setBounds (0, 0, 900, 527);
    // Gives the owner a desktop window with no style flags before any dialog is made for it.
    owner.addToDesktop (0);

    for (const auto& [purpose, verb] : { std::pair { EditorFileDialog::Purpose::load, "Load" },
                                         std::pair { EditorFileDialog::Purpose::save, "Save" } })
    {
        auto dialog = std::make_unique<EditorFileDialog> (owner, "Preset", juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                          "*.json", purpose, [] (const juce::File&) {});
        auto* box = findOnDesktop<juce::FileChooserDialogBox>();
        ASSERT_NE (box, nullptr);
        EXPECT_NE (dynamic_cast<BrelkLookAndFeel*> (&box->getLookAndFeel()), nullptr);
        EXPECT_NE (findButton (*box, verb), nullptr) << verb;
        EXPECT_EQ (findButton (*box, "Open"), nullptr);

        dialog.reset();
        // Destroying the EditorFileDialog must take its dialog box off the desktop, or the next
        // pass would find the old box.
        EXPECT_EQ (findOnDesktop<juce::FileChooserDialogBox>(), nullptr) << "gone with its owner";
    }
}
