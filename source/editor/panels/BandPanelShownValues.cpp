#include "BandControlPanel.h"

#include "editor/LayerKey.h"

// What the panel's own painting shows besides its size: the knobs' value texts, the
// dynamics box's state and the selected band's colour. The controls repaint themselves.
uint64_t BandControlPanel::shownValuesKey()
{
    LayerKey key;
    key.add (selectedBand).add (readBand ("dyn") > 0.5f);

    for (auto* knob : { &frequencyKnob, &gainKnob, &qKnob, &analyserSpeedKnob, &inputTrimKnob,
                              &outputTrimKnob, &thresholdKnob, &ratioKnob, &attackKnob, &releaseKnob })
        key.add (knob->isVisible()).add (knob->getTextFromValue (knob->getValue()));

    return key.get();
}

bool BandControlPanel::repaintWhenShownValuesChange()
{
    const auto key = shownValuesKey();
    const auto changed = key != lastShownValuesKey;

    if (changed)
        repaint();

    lastShownValuesKey = key;
    return changed;
}
