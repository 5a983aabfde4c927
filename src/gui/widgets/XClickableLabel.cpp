/*
 * Sends mouse presses and releases to the registered listeners in place of the label's own
 * handling, and builds an editor that can take several lines.
 */
#include "gui/widgets/XClickableLabel.h"

XClickableLabel::XClickableLabel()
    : multiLineEditing (false)
{
}

XClickableLabel::XClickableLabel (int)
    : multiLineEditing (true)
{
}

void XClickableLabel::XaddListener (XClickableLabelListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XClickableLabel::mouseDown (const juce::MouseEvent& event)
{
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->XclickableLabelPressed (event);
}

void XClickableLabel::mouseUp (const juce::MouseEvent& event)
{
    // The label's own click handling (which may start the editor) is left out on purpose.
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->XclickableLabelClicked (event);
}

juce::TextEditor* XClickableLabel::createEditorComponent()
{
    auto* newEditor = Label::createEditorComponent();

    if (multiLineEditing)
    {
        // Wraps long lines at words; without the Return setting below, Return would go to the
        // label and end the edit.
        newEditor->setMultiLine (true, true);
        newEditor->setReturnKeyStartsNewLine (true);
    }

    return newEditor;
}
