/*
 * Two slots hold separate copies of the whole parameter state for A/B comparison. Switching stores
 * the live state in the shown slot, then recalls the other one. An empty slot recalls nothing, so
 * the first switch to B starts B from A's settings.
 */
#include "TopBar.h"

#include "editor/UndoSteps.h"

void TopBar::storeStateInSlot (bool slotB)
{
    abSlots[slotB ? 1 : 0] = processor.apvts.copyState().createCopy();
}

void TopBar::recallSlot (bool slotB)
{
    const auto& slot = abSlots[slotB ? 1 : 0];

    // replaceState also clears the undo history: the other slot's past is not this one's.
    if (slot.isValid())
    {
        const ReconfigurationBatch batch (processor);
        processor.apvts.replaceState (slot.createCopy());
    }
}

void TopBar::toggleAB()
{
    beginUndoStep (processor, "A/B Switch");
    storeStateInSlot (showingSlotB);
    showingSlotB = ! showingSlotB;
    abButton.setButtonText (showingSlotB ? "B" : "A");
    recallSlot (showingSlotB);
}

void TopBar::copyToOtherSlot()
{
    beginUndoStep (processor, "A/B Copy");
    storeStateInSlot (showingSlotB);
    // Both slots now hold the same settings.
    abSlots[showingSlotB ? 0 : 1] = processor.apvts.copyState().createCopy();
}
