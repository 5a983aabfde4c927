#include "gui/views/XControlComboBox.h"

#include "gui/canvas/XGUIDragableComponent.h"

namespace
{
    constexpr int childDown = 1;
}

XControlComboBox::XControlComboBox (XGUISizableComponent* ownerToUse) : juce::ComboBox (juce::String()), owner (ownerToUse)
{
}

void XControlComboBox::mouseDown (const juce::MouseEvent& event)
{
    // Ctrl moves the widget as in design mode; the menu button opens the widget's menu, not the list.
    if (event.mods.isCtrlDown() || XGUIDragableComponent::isMenuClick (event))
    {
        if (owner != nullptr)
            owner->XhandleChildMouseEvent (childDown, event.getEventRelativeTo (owner));

        return;
    }

    juce::ComboBox::mouseDown (event);
}
