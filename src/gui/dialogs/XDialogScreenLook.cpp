/*
 * Supplies the drawing helpers and widget styles that give the dialog screens a common geometry.
 * The functions keep no state: callers pass the screen width and the y position, and the fixed x
 * positions come from the struct's constants.
 */
#include "gui/dialogs/XDialogScreenLook.h"
#include "gui/widgets/TextFitting.h"
#include "gui/widgets/XLookAndFeel.h"

namespace
{
    constexpr float cornerSize = 5.0f;
}

void XDialogScreenLook::paintSection (juce::Graphics& g, int screenWidth, int top, int height, const juce::String& title)
{
    g.setColour (sectionFrame);
    // The margin is taken off both sides: a screen 480 wide gets a frame 380 wide, from x 50 to
    // 430.
    g.drawRoundedRectangle (juce::Rectangle<int> (sectionX, top, screenWidth - 2 * sectionX, height).toFloat(),
                            cornerSize, 1.0f);

    g.setColour (sectionTitle);
    g.setFont (XLookAndFeel::fontHeightSmall);
    TextFitting::draw (g, title, { sectionX + 5, top + 2, 400, 15 }, juce::Justification::centredLeft);
}

void XDialogScreenLook::paintRowLabel (juce::Graphics& g, const juce::String& text, int y, juce::Colour colour)
{
    paintText (g, text, { labelX, y, labelWidth, rowHeight }, colour);
}

void XDialogScreenLook::paintFittedRowLabel (juce::Graphics& g, const juce::String& text, int y)
{
    g.setColour (labelText);
    g.setFont (XLookAndFeel::fontHeightNormal);
    // Differs from paintRowLabel in the last argument, which asks for the squeezed fit.
    TextFitting::draw (g, text, { labelX, y, labelWidth, rowHeight }, juce::Justification::centredLeft, 1);
}

void XDialogScreenLook::paintText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box,
                                   juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (XLookAndFeel::fontHeightNormal);
    TextFitting::draw (g, text, box, juce::Justification::centredLeft);
}

juce::Rectangle<int> XDialogScreenLook::valueBounds (int screenWidth, int y)
{
    // 265 is valueX plus 70, so a value ends 20 pixels inside the frame's right edge. At width 480
    // it is 215 wide and runs from 195 to 410, with the frame ending at 430.
    return { valueX, y, screenWidth - 265, rowHeight };
}

void XDialogScreenLook::setFieldEditable (juce::TextEditor& field, bool editable)
{
    // Both flags are set because a field that is merely read-only still lets its text be selected.
    field.setEnabled (editable);
    field.setReadOnly (! editable);
    field.setColour (juce::TextEditor::backgroundColourId, editable ? editableField : lockedField);
}

void XDialogScreenLook::styleDescription (juce::Label& label, const juce::String& text)
{
    label.setFont (XLookAndFeel::fontHeightNormal);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    label.setJustificationType (juce::Justification::centredTop);
    // Set without notification, so styling a label does not call its listeners.
    label.setText (text, juce::dontSendNotification);
}
