/*
 * Resolves a drag description to its widgets and describes the model of the first one, ignoring
 * the others. Whatever cannot be determined keeps its default, so a null model tells the caller
 * that there is no control to bind.
 */
#include "gui/views/FirstDroppedControl.h"

#include "gui/views/XGUIControlComponent.h"
#include "panels/XControlButtonComponent.h"
#include "panels/XControlDialComponent.h"

namespace
{
    /** The toggle and momentary looks of a button. */
    bool isTogglingLook (int kind)
    {
        switch (kind)
        {
            // Kinds 7 and 9 are left out between the listed ones and count as not toggling, as
            // unknown kinds do.
            case 4: case 5: case 6: case 8: case 10: case 11: case 12: case 13:
                return true;
            default:
                return false;
        }
    }
}

FirstDroppedControl FirstDroppedControl::of (const juce::var& dragDescription)
{
    FirstDroppedControl first;
    juce::Array<XGUIControlComponent*> dragged;

    if (! XGUIControlComponent::findDraggedControls (dragDescription, dragged) || dragged.isEmpty())
        return first;

    // A model of another class gives null here; both casts below then fail too.
    first.model = dynamic_cast<XControlBaseComponent*> (dragged.getFirst()->XgetDataModel());

    if (auto* button = dynamic_cast<XControlButtonComponent*> (first.model))
    {
        first.isButton = true;
        first.toggles = isTogglingLook (button->getButtonKind());
        first.value = button->XgetValueField();
    }
    else if (auto* dial = dynamic_cast<XControlDialComponent*> (first.model))
    {
        // For a dial, value stays at -1.
        first.dialKind = dial->getDialKind();
    }

    return first;
}
