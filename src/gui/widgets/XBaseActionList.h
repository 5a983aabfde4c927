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

    /** Disables and greys the "Delete" buttons, also for items set later. */
    void XsetEnabled (bool shouldBeEnabled) override;
    juce::Component* XgetComponent() override;

    /** Forgets the items and shows none, with no "Delete" button. */
    void XshowUndetermined() override;

    /** Shows the items of the list (none for null). */
    void XsetItems (const juce::Array<juce::var>* items);

    /** Keeps the last item: with one item, its button is disabled. */
    void XsetKeepLastItem() noexcept   { keepLastItem = true; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** A button narrower than "Delete" at the usual text indent: its text
        may take the whole width. */
    class DeleteButton final : public juce::TextButton
    {
    public:
        void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    };

    void buttonClicked (juce::Button*) override;
    /** Pink and enabled while the box is enabled and may lose an item; grey and disabled otherwise. */
    void updateButtons();

    std::array<DeleteButton, maxItems> deleteButtons;
    const juce::Array<juce::var>* items = nullptr;
    int itemCount = 0;
    bool keepLastItem = false;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBaseActionList)
};
