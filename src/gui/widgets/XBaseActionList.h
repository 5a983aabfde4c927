#pragma once

#include "gui/widgets/XPropertyInputBox.h"

/**
    A property input box listing up to 32 items (the elements of a list
    value, shown as text), each in a grey row with a pink "Delete" button at
    its right; a click on the button of item i reports i (an int). The box
    is itself the component it shows; its owner gives it the height
    35 x items + 18. With the keep-last-item lock on, a list of one item
    cannot lose it: its button is disabled.

    The list value is not owned and must outlive the box's use of it; the
    box never changes it. Message thread only.
*/
class XBaseActionList final : public XPropertyInputBox,
                              public juce::Component,
                              private juce::Button::Listener
{
public:
    /** At most this many items are shown. */
    static constexpr int maxItems = 32;

    XBaseActionList();
    ~XBaseActionList() override;

    void XsetEnabled (bool shouldBeEnabled) override;
    juce::Component* XgetComponent() override;

    /** Forgets the items and shows none. */
    void XshowUndetermined() override;

    /** Shows the items of the list (none for null). */
    void XsetItems (const juce::Array<juce::var>* items);

    /** Keeps the last item: with one item, its button is disabled. */
    void XsetKeepLastItem() noexcept   { keepLastItem = true; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void colourButtons (bool enabled);
    bool isLastItemKept() const noexcept   { return itemCount == 1 && keepLastItem; }

    std::array<juce::TextButton, maxItems> deleteButtons;
    const juce::Array<juce::var>* items = nullptr;
    int itemCount = 0;
    bool keepLastItem = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBaseActionList)
};
