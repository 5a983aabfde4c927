#pragma once

#include "gui/widgets/XPropertyInputBox.h"

/**
    A property input box that is a button: a click reports the button's text
    (a string), also when it is empty. Undetermined, it is disabled and keeps
    its text.

    Message thread only.
*/
class XBaseActionButton final : public XPropertyInputBox,
                                private juce::Button::Listener
{
public:
    XBaseActionButton();
    ~XBaseActionButton() override;

    /** Greys the button while disabled. */
    void XsetEnabled (bool shouldBeEnabled) override;
    juce::Component* XgetComponent() override;
    void XshowUndetermined() override;

    /** Shows a text on the button; a click reports it. */
    void XsetText (const juce::String& text);

private:
    void buttonClicked (juce::Button*) override;

    juce::TextButton button;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBaseActionButton)
};
