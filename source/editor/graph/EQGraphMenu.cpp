/*
 * Builds the right-click popup for one band, shows it without blocking, and applies the chosen
 * item as a single undo step. Fixed actions use ids 1 to 6, while each submenu item's id is its
 * base (100, 200 or 300) plus its index, so that one number carries both the submenu and the
 * chosen value. showBandMenu reads the band's record and its solo and external-sidechain
 * parameters and passes them to buildBandMenu. The menu's callback then calls
 * handleBandMenuResult, which opens an undo step named by undoNameFor and writes the band
 * parameters.
 */
#include "EQGraphComponent.h"

#include "editor/UndoSteps.h"

namespace
{
    enum MenuIds
    {
        // The bases are 100 apart, so an index below 100 never reaches the next range; undoNameFor
        // tests the highest base first, so id 203 fails the 300 test and is named "Change Band
        // Slope".
        resetId = 1, dynamicId = 2, bypassId = 3, deleteId = 4, soloId = 5, triggerId = 6,
        typeBase = 100, slopeBase = 200, channelBase = 300
    };

    // An item's index in these arrays is the value written to the parameter, so their order must
    // match the parameters' value order; the loops below hard-code the counts 8, 7 and 5.
    const char* const typeNames[] { "Bell", "Low Shelf", "High Shelf", "Low Cut", "High Cut", "Notch", "Band Pass", "Tilt Shelf" };
    const char* const slopeTexts[] { "6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct", "48 dB/oct", "96 dB/oct", "Brickwall (120 dB/oct)" };
    const char* const channelNames[] { "Stereo", "Left", "Right", "Mid", "Side" };

    juce::String undoNameFor (int id)
    {
        if (id >= channelBase) return "Change Band Channel";
        if (id >= slopeBase)   return "Change Band Slope";
        if (id >= typeBase)    return "Change Band Type";

        switch (id)
        {
            case resetId:   return "Reset Band";
            case dynamicId: return "Toggle Dynamic";
            case bypassId:  return "Bypass Band";
            case deleteId:  return "Delete Band";
            case soloId:    return "Solo Band";
            case triggerId: return "Change Trigger";
            default:        return "Band Menu";
        }
    }
}

juce::PopupMenu EQGraphComponent::buildBandMenu (const BandDesign& band, bool soloOn, bool externalSidechainOn)
{
    juce::PopupMenu types, slopes, channels;

    for (int t = 0; t < 8; ++t)
        types.addItem (typeBase + t, typeNames[t], true, t == band.type);

    for (int s = 0; s < 7; ++s)
        slopes.addItem (slopeBase + s, slopeTexts[s], true, slopeDbPerOctTable[s] == band.slopeDbPerOct);

    for (int c = 0; c < 5; ++c)
        channels.addItem (channelBase + c, channelNames[c], true, c == band.channelRouting);

    juce::PopupMenu menu;
    menu.addSubMenu ("Type", types);
    // The Slope submenu is enabled only for cut types.
    menu.addSubMenu ("Slope", slopes, isCutType (band.type));
    menu.addSubMenu ("Channel", channels);
    menu.addSeparator();
    menu.addItem (resetId, "Reset band");
    menu.addItem (dynamicId, band.dynamicEnabled ? "Disable dynamic" : "Enable dynamic");
    // Each label names the state the item switches to; Trigger is enabled only while dynamic is
    // on.
    menu.addItem (triggerId, externalSidechainOn ? "Trigger: Internal (main signal)" : "Trigger: External sidechain input",
                  band.dynamicEnabled);
    menu.addItem (bypassId, band.enabled ? "Bypass band" : "Re-enable band");
    menu.addItem (soloId, soloOn ? "Un-solo (band audition)" : "Solo: audition this band's effect");
    menu.addSeparator();
    menu.addItem (deleteId, "Delete (disable)");
    return menu;
}

void EQGraphComponent::showBandMenu (int band, juce::Point<float> position)
{
    // Solo and trigger come from the parameters, read as on above 0.5, and not from the band
    // record.
    auto menu = buildBandMenu (bandView.band (band),
                               parameterValue (band, bpSolo) > 0.5f,
                               parameterValue (band, bpExtsc) > 0.5f);

    const auto screen = localPointToGlobal (position).roundToInt();
    // The menu is asynchronous, so the editor may be gone before the choice arrives; the
    // SafePointer turns into null and the callback does nothing.
    juce::Component::SafePointer<EQGraphComponent> safeThis (this);

    // A menu of its own window takes JUCE's stock look unless given the editor's.
    menu.setLookAndFeel (&getLookAndFeel());
    // A 1×1 screen-space target opens the menu at the click point.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screen.x, screen.y, 1, 1 }),
                        [safeThis, band] (int id)
                        {
                            if (safeThis != nullptr)
                                safeThis->handleBandMenuResult (band, id);
                        });
}

void EQGraphComponent::handleBandMenuResult (int band, int id)
{
    // Id 0 means the menu was dismissed without a choice.
    if (id <= 0 || band < 0 || band >= numBands)
        return;

    endWheelRun();
    // The view is refreshed before the record is read, so each toggle below flips the current
    // value.
    refreshBandView();
    beginUndoStep (processor, undoNameFor (id));
    const auto& record = bandView.band (band);

    if (id >= channelBase && id < channelBase + 5)
        setBandParameter (band, "chan", (float) (id - channelBase), true);
    else if (id >= slopeBase && id < slopeBase + 7)
        setBandParameter (band, "slope", (float) (id - slopeBase), true);
    else if (id >= typeBase && id < typeBase + 8)
        setBandParameter (band, "type", (float) (id - typeBase), true);
    else
    {
        switch (id)
        {
            case resetId:   resetBand (band); break;
            // Dynamic and bypass flip the record's values, while solo and trigger flip the live
            // parameter values.
            case dynamicId: setBandParameter (band, "dyn", record.dynamicEnabled ? 0.0f : 1.0f, false); break;
            case bypassId:  setBandParameter (band, "on", record.enabled ? 0.0f : 1.0f, false); break;
            // Delete only switches the band off, the same write as bypassing an enabled band.
            case deleteId:  setBandParameter (band, "on", 0.0f, false); break;
            case soloId:    setBandParameter (band, "solo", parameterValue (band, bpSolo) > 0.5f ? 0.0f : 1.0f, false); break;
            case triggerId: setBandParameter (band, "extsc", parameterValue (band, bpExtsc) > 0.5f ? 0.0f : 1.0f, false); break;
            default:        return;
        }
    }

    // Refreshed again so the graph paints the values just written.
    refreshBandView();
    repaint();
}
