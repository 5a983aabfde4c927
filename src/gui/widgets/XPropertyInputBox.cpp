/*
 * Keeps a box's bounds and applies them to the widget a kind supplies, and passes new values to
 * the listeners; size and position changes both go through the virtual XsetBounds, so a kind that
 * overrides it sees those too.
 */
#include "gui/widgets/XPropertyInputBox.h"

void XPropertyInputBox::XsetVisible (bool shouldBeVisible)
{
    visible = shouldBeVisible;
    XgetComponent()->setVisible (visible);
}

void XPropertyInputBox::XsetBounds (int x, int y, int width, int height)
{
    bounds = { x, y, width, height };
    XgetComponent()->setBounds (bounds);
}

void XPropertyInputBox::XsetSize (int width, int height)
{
    XsetBounds (bounds.getX(), bounds.getY(), width, height);
}

void XPropertyInputBox::XsetPosition (int x, int y)
{
    XsetBounds (x, y, bounds.getWidth(), bounds.getHeight());
}

void XPropertyInputBox::XsetMultiSelection (bool editsSeveral, bool valuesIdentical) noexcept
{
    several = editsSeveral;
    identical = valuesIdentical;
}

void XPropertyInputBox::XaddListener (XPropertyInputBoxListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XPropertyInputBox::XremoveListener (XPropertyInputBoxListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void XPropertyInputBox::XnotifyPropertyDataChanged (const juce::var& value)
{
    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->XpropertyDataChangedHandler (propertyID, value);
        // Clamping to the size, not the last index, suits the decrement that follows: when the
        // last of three listeners removes itself, i stays 2 and index 1 is told next.
        i = juce::jmin (i, listeners.size());
    }
}
