/*
 * Paints the rows of a borrowed list and lays one button of a fixed set over each. XsetItems
 * drives it all: it stores the pointer and the count, attaches as many buttons as there are rows,
 * up to maxItems, then refreshes their state, their bounds and the painting. A click is turned
 * back into a row index by comparing button addresses and is then reported, with the list left as
 * it is.
 */
#include "gui/widgets/XBaseActionList.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XTextLookup.h"
#include "gui/widgets/XLookAndFeel.h"

namespace
{
    const juce::Colour deleteColour { 0xffffc0cb };
    const juce::Colour rowColour { 0xff9a9a9a };

    // Row i starts at 18 + 35 * i: row 2 starts at y 88 and its fill ends at 116, which leaves 7
    // pixels before row 3 at 123.
    constexpr int firstRowY = 18;
    constexpr int rowPitch = 35;
    constexpr int rowHeight = 28;
    constexpr int rowRightInset = 36;   // leaves room for the button
    constexpr int textHeight = 18;
    constexpr int buttonInset = 32;
    constexpr int buttonWidth = 30;
    constexpr int buttonHeight = 18;
    constexpr int deleteTextRow = 89;
}

XBaseActionList::XBaseActionList()
{
    const auto& deleteText = XTextLookup::XgetInstance().XgetGUIText (deleteTextRow);

    for (auto& button : deleteButtons)
    {
        button.setButtonText (deleteText);
        button.setColour (juce::TextButton::buttonColourId, deleteColour);
        button.addListener (this);
    }
}

XBaseActionList::~XBaseActionList()
{
    for (auto& button : deleteButtons)
        button.removeListener (this);
}

void XBaseActionList::XsetEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
    updateButtons();
}

juce::Component* XBaseActionList::XgetComponent()
{
    return this;
}

void XBaseActionList::XshowUndetermined()
{
    // Without its rows a "Delete" button would delete nothing.
    XsetItems (nullptr);
}

void XBaseActionList::XsetItems (const juce::Array<juce::var>* newItems)
{
    items = newItems;
    itemCount = items != nullptr ? items->size() : 0;

    // The parent checks let this run repeatedly: going from 5 items to 3 detaches buttons 3 and 4
    // and leaves the others alone. The loop ends at maxItems, so a longer list cannot index past
    // the button array.
    for (int i = 0; i < maxItems; ++i)
    {
        auto& button = deleteButtons[(size_t) i];

        if (i < itemCount && button.getParentComponent() != this)
            addAndMakeVisible (button);
        else if (i >= itemCount && button.getParentComponent() == this)
            removeChildComponent (&button);
    }

    // New items of a disabled (read-only) list must not become deletable.
    updateButtons();

    // Called directly because newly attached buttons need bounds even when the box keeps its size.
    resized();
    repaint();
}

void XBaseActionList::paint (juce::Graphics& g)
{
    if (items == nullptr)
        return;

    g.setFont (XLookAndFeel::fontHeightSmall);
    // The size is read again because the list belongs to someone else: one that shrank since
    // XsetItems is not read past its end, and one that grew shows no row without a button.
    const auto rows = juce::jmin (itemCount, items->size(), maxItems);

    for (int i = 0; i < rows; ++i)
    {
        const auto y = firstRowY + rowPitch * i;
        // The fill starts at x 2, so it ends 34 pixels short of the right edge, 2 before the
        // button begins.
        const auto width = getWidth() - rowRightInset;

        g.setColour (rowColour);
        g.fillRect (2, y, width, rowHeight);
        g.setColour (juce::Colours::black);
        TextFitting::draw (g, items->getReference (i).toString(), { 2, y, width, textHeight }, juce::Justification::centredLeft, 2);
    }
}

void XBaseActionList::resized()
{
    for (int i = 0; i < juce::jmin (itemCount, maxItems); ++i)
        deleteButtons[(size_t) i].setBounds (getWidth() - buttonInset, firstRowY + rowPitch * i, buttonWidth, buttonHeight);
}

void XBaseActionList::buttonClicked (juce::Button* clicked)
{
    for (int i = 0; i < juce::jmin (itemCount, maxItems); ++i)
    {
        if (clicked == &deleteButtons[(size_t) i])
        {
            XnotifyPropertyDataChanged (i);
            return;
        }
    }
}

void XBaseActionList::DeleteButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    auto& look = getLookAndFeel();
    look.drawButtonBackground (g, *this, findColour (buttonColourId), isHighlighted, isDown);

    g.setFont (look.getTextButtonFont (*this, getHeight()));
    g.setColour (findColour (textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    TextFitting::draw (g, getButtonText(), getLocalBounds().reduced (1, 0), juce::Justification::centred, 1);
}

void XBaseActionList::updateButtons()
{
    // The keep-last-item lock is read only here, so it takes effect at the next XsetItems or
    // XsetEnabled. With it on, one item gives false and two give true.
    const bool deletable = enabled && ! (itemCount == 1 && keepLastItem);

    for (auto& button : deleteButtons)
    {
        button.setEnabled (deletable);
        button.setColour (juce::TextButton::buttonColourId, deletable ? deleteColour : rowColour);
    }
}
