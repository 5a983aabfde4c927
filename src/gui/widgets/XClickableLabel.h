#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Told about presses and clicks on an XClickableLabel. Both do nothing unless overridden. */
class XClickableLabelListener
{
public:
    virtual ~XClickableLabelListener() = default;

    /** The mouse was released over the label (message thread). */
    virtual void XclickableLabelClicked (const juce::MouseEvent&) {}

    /** The mouse went down on the label (message thread). */
    virtual void XclickableLabelPressed (const juce::MouseEvent&) {}
};

/**
    A label that reports presses and clicks to its listeners instead of
    starting to edit on a click; editing starts only the other ways a label
    offers (a double click when the owner enables it). Library and property
    headers and the value texts of panel controls use it.

    Listeners are not owned and are called from the last added to the first.
    Message thread only.
*/
class XClickableLabel : public juce::Label
{
public:
    /** A label whose editor is one line. */
    XClickableLabel();

    /** A label whose editor wraps words and takes Return as a new line (the
        argument's value does not matter). */
    explicit XClickableLabel (int multiLineEditing);

    /** Adds a listener; null and one already added are ignored. */
    void XaddListener (XClickableLabelListener* listener);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    juce::Array<XClickableLabelListener*> listeners;
    const bool multiLineEditing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XClickableLabel)
};
