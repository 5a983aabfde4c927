#include "gui/views/XControlComboBox.h"

#include "gui/canvas/XGUISizableComponent.h"

namespace
{
    constexpr int childDown = 1;
}

XControlComboBox::XControlComboBox (XGUISizableComponent* ownerToUse) : juce::ComboBox (juce::String()), owner (ownerToUse)
{
}

void XControlComboBox::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isCtrlDown())
    {
        if (owner != nullptr)
            owner->XhandleChildMouseEvent (childDown, event.getEventRelativeTo (owner));

        return;
    }

    juce::ComboBox::mouseDown (event);
}
