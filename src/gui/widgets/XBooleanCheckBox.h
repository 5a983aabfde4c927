#pragma once

#include "gui/widgets/XPropertyInputBox.h"

/**
    An on/off property input box: a toggle button that reports its new state
    (a bool) as soon as it is clicked and reads "ON" or "OFF". It shows no
    text until its first value, and a definite state even when several
    objects differ; only XshowUndetermined itself writes "<-->".

    Message thread only.
*/
class XBooleanCheckBox final : public XPropertyInputBox,
                               private juce::Button::Listener
{
public:
    XBooleanCheckBox();
    ~XBooleanCheckBox() override;

    void XsetEnabled (bool shouldBeEnabled) override;
    juce::Component* XgetComponent() override;
    void XshowUndetermined() override;

    /** Shows the state; undetermined, it is still shown (as the given state). */
    void XsetValue (bool value);

protected:
    /** Takes the state of the clicked button. */
    virtual void XcommitToggle (juce::Button& clicked);

private:
    void buttonClicked (juce::Button*) override;
    void showState();
    static juce::String stateText (bool state);

    juce::ToggleButton button;
    bool value = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBooleanCheckBox)
};
