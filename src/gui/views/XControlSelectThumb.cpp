/*
 * Lays a coloured rectangle over a widget and decides who gets the mouse. hitTest settles whether
 * the overlay takes an event at all; the mouse methods then send it through passToOwner, which
 * drops it for the blocking kind. Drag and drop runs beside this: the interest query turns the
 * highlight on, and a drop or an exit turns it off. The fill colour follows from the kind and the
 * highlight.
 */
#include "gui/views/XControlSelectThumb.h"

#include "gui/views/XGUIControlComponent.h"

namespace
{
    // These numbers are the event kinds the owner's XhandleChildMouseEvent receives, so they must
    // not be renumbered here alone.
    enum ChildMouseEvent { childUp = 0, childDown = 1, childDoubleClick = 2, childDrag = 3 };

    constexpr int operatingModeValue = 1;

    const juce::Colour blockingColour = juce::Colours::white.withAlpha (0.7f);
    const juce::Colour selectionColour = juce::Colour (0xFFFFA500).withAlpha (0.3f);
    const juce::Colour dropColour = juce::Colour (0xFF008000).withAlpha (0.7f);
}

XControlSelectThumb::XControlSelectThumb (int kindToUse, XGUIDragableComponent& ownerToUse)
    : kind (kindToUse), owner (ownerToUse)
{
    setFill (getOverlayColour());
    // JUCE drawables let clicks through by default; the overlay has to catch them itself.
    setInterceptsMouseClicks (true, false);
}

void XControlSelectThumb::XsetOverlaySize (int newWidth, int newHeight)
{
    if (newWidth == width && newHeight == height)
        return;

    width = newWidth;
    height = newHeight;
    setRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height));
}

bool XControlSelectThumb::hitTest (int, int)
{
    // A selection does not stop an operating control: the menu button selects it, and a
    // left press after that must still move its thumb or switch it.
    if (kind == selection && owner.XgetOperatingMode() == operatingModeValue)
        return juce::ModifierKeys::currentModifiers.isCtrlDown();

    return true;
}

//==============================================================================
void XControlSelectThumb::mouseDown (const juce::MouseEvent& event)          { passToOwner (childDown, event); }
void XControlSelectThumb::mouseDrag (const juce::MouseEvent& event)          { passToOwner (childDrag, event); }
void XControlSelectThumb::mouseUp (const juce::MouseEvent& event)            { passToOwner (childUp, event); }
void XControlSelectThumb::mouseDoubleClick (const juce::MouseEvent& event)   { passToOwner (childDoubleClick, event); }

// The blocking veil keeps every gesture from the widget.
void XControlSelectThumb::passToOwner (int childEventKind, const juce::MouseEvent& event)
{
    // The position is converted to the owner's coordinates, as the owner handles the event as its
    // own gesture.
    if (kind != blocking)
        owner.XhandleChildMouseEvent (childEventKind, event.getEventRelativeTo (&owner));
}

//==============================================================================
bool XControlSelectThumb::isInterestedInDragSource (const SourceDetails& details)
{
    // Null when the owner is not a control widget, which refuses the drag.
    auto* control = dynamic_cast<XGUIControlComponent*> (&owner);

    if (kind != design || control == nullptr || ! control->XisInterestedInControlDrop (details.description))
        return false;

    // The query has a side effect: it shows the green. A refusal does not clear it; itemDropped
    // and itemDragExit do.
    setDropHighlight (true);
    return true;
}

void XControlSelectThumb::itemDropped (const SourceDetails& details)
{
    if (auto* control = dynamic_cast<XGUIControlComponent*> (&owner))
    {
        juce::Array<XGUIControlComponent*> dragged;

        // The order matters: the drop is carried out only if the control still accepts it, and the
        // dragged widgets are deselected only after it succeeded.
        if (control->XisInterestedInControlDrop (details.description) && control->XcontrolItemDropped (details.description)
            && XGUIControlComponent::findDraggedControls (details.description, dragged))
        {
            for (auto* widget : dragged)
                widget->XtriggerDeSelectRequest();
        }
    }

    setDropHighlight (false);
}

void XControlSelectThumb::itemDragExit (const SourceDetails&)
{
    setDropHighlight (false);
}

void XControlSelectThumb::setDropHighlight (bool shouldHighlight)
{
    // The query can come repeatedly during one drag; an unchanged state costs no new fill or
    // repaint.
    if (dropHighlight == shouldHighlight)
        return;

    dropHighlight = shouldHighlight;
    setFill (getOverlayColour());
    repaint();
}

juce::Colour XControlSelectThumb::getOverlayColour() const
{
    switch (kind)
    {
        case blocking:  return blockingColour;
        case selection: return selectionColour;
        default:        return dropHighlight ? dropColour : juce::Colours::transparentBlack;
    }
}
