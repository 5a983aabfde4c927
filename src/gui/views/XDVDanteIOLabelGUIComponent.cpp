/*
 * Shows a device's name and its channel names beside its pins in the routing matrix. The base
 * class makes, fills and deletes the two labels, while each subclass supplies its rows through
 * fillChannelList and its geometry through resized. A refresh makes the labels, reading the model
 * sets their texts and ends with a layout, and hiding the thumbs deletes them again. The label
 * pointers can therefore be null between these steps, and reading and layout test for that.
 */
#include "gui/views/XDVDanteIOLabelGUIComponent.h"

#include "gui/canvas/ConnectivityPinLayout.h"
#include "gui/widgets/XRotatableLabel.h"

namespace
{
    constexpr int titleHeight = 30;
    constexpr float titleFontHeight = 12.0f;
    constexpr int listOffset = 30;
    constexpr int listStart = 10;
    // What the list leaves free of the header's length: a header 200 long gets a list 147 wide.
    constexpr int listEndRoom = 53;

    const juce::Colour titleBackground { 0xFF606060 };
    const juce::Colour listBackground { 0xFF999999 };
    const juce::Colour labelText { 0xFFFFFFFF };

    /** The first count texts (at most as many as there are) for the list. */
    void setRows (XRotatableLabelList& list, const juce::StringArray& texts, int count, const juce::StringArray& alternates)
    {
        // Limits the channel count to the names there are: with 8 names a count of 12 gives 8
        // rows, a count of 4 gives 4, and a negative count gives none.
        const int rows = juce::jlimit (0, texts.size(), count);
        list.XsetTexts (texts.begin(), rows);

        // Alternates of another count than the rows are dropped by the list.
        list.XsetAlternateTexts (alternates.begin(), juce::jmin (rows, alternates.size()));
    }

    void setHeaderLimits (int& minimumWidth, int& maximumWidth, int& minimumHeight, int& maximumHeight)
    {
        minimumWidth = minimumHeight = 50;
        maximumWidth = maximumHeight = 600;
    }
}

XDVDanteIOLabelGUIComponent::XDVDanteIOLabelGUIComponent (XComponent* dataModel, Orientation headerOrientation)
    : XDanteConnectionDetailDeviceGUIComponent (dataModel), orientation (headerOrientation)
{
    setBaseMinimumSize (50, 50);
    setHeaderLimits (minimumWidth, maximumWidth, minimumHeight, maximumHeight);
    setInterceptsMouseClicks (false, true);
}

XDVDanteIOLabelGUIComponent::~XDVDanteIOLabelGUIComponent()
{
    deleteLabels();
}

void XDVDanteIOLabelGUIComponent::XrefreshFromDataModel()
{
    // The title stands for both labels, which are made and deleted together. They must exist
    // before XobtainDataFromModel can fill them, as it skips null labels.
    if (titleLabel == nullptr && hasDetailModel())
        makeLabels();

    XDanteConnectionDetailDeviceGUIComponent::XrefreshFromDataModel();
}

void XDVDanteIOLabelGUIComponent::makeLabels()
{
    titleLabel = std::make_unique<XRotatableLabel> (titleBackground, labelText);
    titleLabel->XsetRowHeight (titleHeight);
    titleLabel->XsetFontHeight (titleFontHeight);
    titleLabel->XsetOrientation (orientation.titleRotation, orientation.titleAlignment);
    titleLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*titleLabel);

    channelList = std::make_unique<XRotatableLabelList> (listBackground, labelText);
    channelList->XsetRowHeight (rowHeight);
    channelList->XsetOrientation (orientation.listRotation, orientation.listAlignment);
    channelList->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*channelList);
}

// Detaches each label from the header before freeing it. A second run, as when the destructor
// follows XhideThumbs, finds null pointers and does nothing.
void XDVDanteIOLabelGUIComponent::deleteLabels()
{
    if (titleLabel != nullptr)
        removeChildComponent (titleLabel.get());

    if (channelList != nullptr)
        removeChildComponent (channelList.get());

    titleLabel.reset();
    channelList.reset();
}

void XDVDanteIOLabelGUIComponent::XhideThumbs()
{
    deleteLabels();
    XDanteConnectionDetailDeviceGUIComponent::XhideThumbs();
}

// The closing resized is virtual and so runs the subclass's layout. It is needed even when the
// header keeps its size: going from 8 to 16 channels makes the list grow from 104 to 208 pixels.
void XDVDanteIOLabelGUIComponent::XobtainDataFromModel()
{
    if (titleLabel != nullptr)
    {
        titleLabel->XsetText (getDanteBoxName());
        titleLabel->repaint();
    }

    if (channelList != nullptr)
    {
        fillChannelList (*channelList);
        channelList->repaint();
    }

    XDanteConnectionDetailDeviceGUIComponent::XobtainDataFromModel();

    // The channel counts size the list.
    resized();
}

void XDVDanteIOLabelGUIComponent::paint (juce::Graphics& g)
{
    if (getBorderColour().isTransparent())
        return;

    g.setColour (getBorderColour());
    g.drawRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f, 5.0f, 1.0f);
}

//==============================================================================
XDVDanteHorTransmitterGUIComponent::XDVDanteHorTransmitterGUIComponent (XComponent* dataModel)
    : XDVDanteIOLabelGUIComponent (dataModel, { 0, 0, 1, 1 })
{
    setNamePlacement (top);
    setPinSides (ConnectivityPinLayout::none, ConnectivityPinLayout::bottom);
    // The 10 equals listStart, so that pins and channel columns begin at the same distance along
    // the header; change the two together.
    setMargins (10, 3);
    setPinStyle (1);
}

void XDVDanteHorTransmitterGUIComponent::fillChannelList (XRotatableLabelList& list) const
{
    setRows (list, getTransmitChannelNames(), getTransmitChannelCount(), getTransmitChannelLabels());
}

void XDVDanteHorTransmitterGUIComponent::resized()
{
    XDVDanteIOLabelGUIComponent::resized();

    if (titleLabel != nullptr)
        titleLabel->setBounds (1, 1, getWidth() - 2, titleHeight - 1);

    // The list is turned a quarter: its width runs down the header.
    if (channelList != nullptr)
        channelList->setBounds (-listOffset, listStart, getHeight() - listEndRoom, rowHeight * getTransmitChannelCount());
}

//==============================================================================
XDVDanteVerReceiverGUIComponent::XDVDanteVerReceiverGUIComponent (XComponent* dataModel)
    : XDVDanteIOLabelGUIComponent (dataModel, { 1, 0, 0, 2 })
{
    setNamePlacement (leftEdge);
    setPinSides (ConnectivityPinLayout::right, ConnectivityPinLayout::none);
    // The margins of the transmit header swapped: here the 10 matches listStart down the header's
    // side.
    setMargins (3, 10);
    setPinStyle (2);
}

void XDVDanteVerReceiverGUIComponent::fillChannelList (XRotatableLabelList& list) const
{
    // The empty array makes setRows pass an alternate count of 0.
    setRows (list, getReceiveChannelNames(), getReceiveChannelCount(), {});
}

void XDVDanteVerReceiverGUIComponent::resized()
{
    XDVDanteIOLabelGUIComponent::resized();

    // The title is turned a quarter: its width runs up the left edge.
    if (titleLabel != nullptr)
        titleLabel->setBounds (-1, 1, getHeight() - 2, titleHeight - 1);

    // A header 200 wide with 16 channels gets a list 147 wide and 208 high.
    if (channelList != nullptr)
        channelList->setBounds (listOffset, listStart, getWidth() - listEndRoom, rowHeight * getReceiveChannelCount());
}
