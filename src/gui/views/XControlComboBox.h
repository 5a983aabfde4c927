#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XGUISizableComponent;

/**
    The option box of a dial widget: a plain combo box, made with an empty
    name, that the dial fills and listens to. A press with Ctrl held, or of
    the menu button, goes to the owner's design gestures
    (XhandleChildMouseEvent, a press: a move, or the owner's menu) instead of
    opening the list.

    A child of its owner, which deletes it. Message thread only.
*/
class XControlComboBox final : public juce::ComboBox
{
public:
    explicit XControlComboBox (XGUISizableComponent* owner);

    void mouseDown (const juce::MouseEvent& event) override;

private:
    juce::Component::SafePointer<XGUISizableComponent> owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlComboBox)
};
