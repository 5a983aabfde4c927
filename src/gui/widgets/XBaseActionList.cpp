#include "gui/widgets/XBaseActionList.h"

#include "foundation/XTextLookup.h"
#include "gui/widgets/XLookAndFeel.h"

namespace
{
    const juce::Colour deleteColour { 0xffffc0cb };
    const juce::Colour rowColour { 0xff9a9a9a };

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
    colourButtons (shouldBeEnabled && ! isLastItemKept());
}

juce::Component* XBaseActionList::XgetComponent()
{
    return this;
}

void XBaseActionList::XshowUndetermined()
{
    items = nullptr;
    itemCount = 0;
    repaint();
}

void XBaseActionList::XsetItems (const juce::Array<juce::var>* newItems)
{
    items = newItems;
    itemCount = items != nullptr ? items->size() : 0;

    for (int i = 0; i < maxItems; ++i)
    {
        auto& button = deleteButtons[(size_t) i];

        if (i < itemCount && button.getParentComponent() != this)
            addAndMakeVisible (button);
        else if (i >= itemCount && button.getParentComponent() == this)
            removeChildComponent (&button);
    }

    if (isLastItemKept())
    {
        deleteButtons[0].setEnabled (false);
        deleteButtons[0].setColour (juce::TextButton::buttonColourId, rowColour);
    }
    else
    {
        colourButtons (true);
    }

    resized();
    repaint();
}

void XBaseActionList::paint (juce::Graphics& g)
{
    if (items == nullptr)
        return;

    g.setFont (XLookAndFeel::fontHeightSmall);
    const auto rows = juce::jmin (itemCount, items->size(), maxItems);

    for (int i = 0; i < rows; ++i)
    {
        const auto y = firstRowY + rowPitch * i;
        const auto width = getWidth() - rowRightInset;

        g.setColour (rowColour);
        g.fillRect (2, y, width, rowHeight);
        g.setColour (juce::Colours::black);
        g.drawFittedText (items->getReference (i).toString(), 2, y, width, textHeight, juce::Justification::centredLeft, 2);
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

void XBaseActionList::colourButtons (bool enabled)
{
    for (auto& button : deleteButtons)
    {
        button.setEnabled (enabled);
        button.setColour (juce::TextButton::buttonColourId, enabled ? deleteColour : rowColour);
    }
}
