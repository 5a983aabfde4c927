/*
 * Shows a Dante device's receive and transmit channels as rows of editable names, labels and mute
 * buttons. The rows are created once at their maximum number; setting a device decides how many
 * are visible, fills them from the physical device's tables and then subscribes to connection
 * events. User edits and clicks go out as configuration calls, with the row index as the channel
 * index. Events come back with a code and a channel index and refresh just the one field
 * concerned. The painted captions and the child components are laid out by the same column
 * arithmetic, so paint and resized must change together.
 */
#include "gui/dialogs/XDanteDeviceSetupChannelScreen.h"
#include "gui/widgets/TextFitting.h"

#include "devices/XDanteConnectionDetailDevice.h"
#include "foundation/XLog.h"
#include "gui/widgets/XLookAndFeel.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    namespace GUIRow
    {
        constexpr int label = 112, name = 114, input = 284, output = 285, receiveTitle = 286, transmitTitle = 287;
        constexpr int mute = 288, unmute = 289, muteAll = 290, unmuteAll = 291;
    }

    // The connection event codes the rows follow.
    bool isReceiveName (int code)   { return code == 0 || code == 4; }
    // The code groups do not overlap, so an event updates at most one field of a row: 12 the name,
    // 13 the label, 14 the mute caption.
    bool isTransmitName (int code)  { return code == 7 || code == 12; }
    bool isTransmitLabel (int code) { return code == 8 || code == 13; }
    bool isTransmitMute (int code)  { return code == 9 || code == 14; }

    // The row arrays hold numRows entries, so a device reporting more channels is cut off there
    // and a negative count becomes 0.
    int clampedCount (int count)    { return juce::jlimit (0, XDanteDeviceSetupChannelScreen::numRows, count); }

    int rowY (int i)                { return XDanteDeviceSetupChannelScreen::firstRowY + XDanteDeviceSetupChannelScreen::rowPitch * i; }

    // Guards the array access in the event handlers. A negative index is refused and logged as
    // well, although the message speaks of a number too large.
    bool isRow (int channelIndex, const char* handler)
    {
        if (juce::isPositiveAndBelow (channelIndex, XDanteDeviceSetupChannelScreen::numRows))
            return true;

        XUtility::XlogMessageString (XUtility::XlogError, juce::String ("XDanteDeviceSetupChannelScreen::") + handler
                                                              + ": channel number too large:" + juce::String (channelIndex));
        return false;
    }

    // Gives null for a null device, for one without a mapped physical device, and for a mapped
    // object of another type.
    XPhysicalDevice* physicalOf (XBaseDevice* device)
    {
        return device != nullptr ? dynamic_cast<XPhysicalDevice*> (device->getMappedPhysicalDevice()) : nullptr;
    }
}

XDanteDeviceSetupChannelScreen::XDanteDeviceSetupChannelScreen()
{
    // Every row is built here but stays hidden, because addChildComponent does not make a
    // component visible. Later devices only switch visibility, so the row pointers stay valid for
    // the screen's lifetime.
    for (int i = 0; i < numRows; ++i)
    {
        auto& receive = receiveBoxes[(size_t) i];
        receive = std::make_unique<XStringInputTextBox>();
        // The row number is encoded in the ID; XpropertyDataChangedHandler subtracts the base
        // again to find the channel.
        receive->XsetPropertyID (firstReceiveID + i);
        receive->XaddListener (this);
        addChildComponent (receive->XgetComponent());

        auto& transmit = transmitRows[(size_t) i];
        transmit = std::make_unique<TransmitRow>();
        transmit->labelBox.XsetPropertyID (firstTransmitID + i);
        transmit->labelBox.XaddListener (this);
        addChildComponent (transmit->labelBox.XgetComponent());

        transmit->nameLabel.setJustificationType (juce::Justification::centredRight);
        transmit->nameLabel.setFont (XLookAndFeel::fontHeightNormal);
        transmit->nameLabel.setColour (juce::Label::backgroundColourId, lockedField);
        transmit->nameLabel.setColour (juce::Label::textColourId, labelText);
        addChildComponent (transmit->nameLabel);

        transmit->muteButton.setButtonText (guiText (GUIRow::mute));
        transmit->muteButton.addListener (this);
        addChildComponent (transmit->muteButton);
    }

    muteAllButton.setButtonText (guiText (GUIRow::muteAll));
    unmuteAllButton.setButtonText (guiText (GUIRow::unmuteAll));

    for (auto* button : { &muteAllButton, &unmuteAllButton })
    {
        button->addListener (this);
        addChildComponent (*button);
    }

    // Must follow the loop: the size change calls resized(), which dereferences all numRows rows.
    setSize (480, 10);
}

XDanteDeviceSetupChannelScreen::~XDanteDeviceSetupChannelScreen()
{
    XclearDevice();

    for (int i = 0; i < numRows; ++i)
    {
        receiveBoxes[(size_t) i]->XremoveListener (this);
        transmitRows[(size_t) i]->labelBox.XremoveListener (this);
    }
}

//==============================================================================
void XDanteDeviceSetupChannelScreen::XsetDevice (XDanteConnectionDetailDevice* newDevice, bool standalone)
{
    // Unsubscribes from the previous device before the base class takes the new one; afterwards
    // getLiveDevice() could no longer lead to the old one.
    XclearDevice();
    XDanteDeviceSetupScreen::XsetDevice (newDevice, standalone);

    if (newDevice == nullptr)
        return;

    auto* physical = getPhysicalDevice();
    // Without a physical device both counts are 0 and the rows are hidden.
    const int receiveCount = physical != nullptr ? clampedCount (physical->XgetDanteInputCount()) : 0;
    const int transmitCount = physical != nullptr ? clampedCount (physical->XgetDanteOutputCount()) : 0;

    if (receiveCount != shownReceiveCount)
        showReceiveRows (receiveCount);

    if (transmitCount != shownTransmitCount)
        showTransmitRows (transmitCount);

    muteAllButton.setVisible (shownTransmitCount >= 1);
    unmuteAllButton.setVisible (true);

    if (physical != nullptr)
        fillRows (*physical);

    // The longer of the two lists sets the height; with 4 receive and 8 transmit channels it is 8
    // * rowPitch + 115.
    setBounds (0, 0, getWidth(), rowPitch * juce::jmax (receiveCount, transmitCount) + 115);
    // setBounds() calls resized() only when the size changes, so the layout is run here in any
    // case.
    resized();
    // Comes last, when the rows already hold the new device's values. XclearDevice() is the
    // counterpart that removes the listener.
    newDevice->addConnectionListener (this);
}

void XDanteDeviceSetupChannelScreen::XclearDevice()
{
    // Has to run before the base class clears, since the device pointer is needed to remove the
    // listener. When the device is no longer live there is nothing to unsubscribe from.
    if (auto* liveDevice = getLiveDevice())
        liveDevice->removeConnectionListener (this);

    XDanteDeviceSetupScreen::XclearDevice();
}

void XDanteDeviceSetupChannelScreen::showReceiveRows (int count)
{
    for (int i = 0; i < numRows; ++i)
        receiveBoxes[(size_t) i]->XsetVisible (i < count);

    // The count is kept because fillRows() and paint() limit their loops by it, and XsetDevice()
    // compares against it to skip needless visibility changes.
    shownReceiveCount = count;
}

void XDanteDeviceSetupChannelScreen::showTransmitRows (int count)
{
    for (int i = 0; i < numRows; ++i)
    {
        auto& row = *transmitRows[(size_t) i];
        row.labelBox.XsetVisible (i < count);
        row.nameLabel.setVisible (i < count);
        row.muteButton.setVisible (i < count);
    }

    shownTransmitCount = count;
}

// Copies the tables into the visible rows. The receive side is filled on its own, so a missing
// transmit table does not keep the receive names from showing.
void XDanteDeviceSetupChannelScreen::fillRows (XPhysicalDevice& physical)
{
    if (auto* names = physical.XgetDanteReceiveChannelNameTable())
        for (int i = 0; i < juce::jmin (shownReceiveCount, (int) names->size()); ++i)
            receiveBoxes[(size_t) i]->XsetText ((*names)[(size_t) i]);

    auto* names = physical.XgetDanteTransmitChannelNameTable();
    auto* labels = physical.XgetDanteTransmitChannelLabelTable();
    auto* mutes = physical.XgetDanteTransmitChannelMuteTable();

    if (names == nullptr || labels == nullptr || mutes == nullptr)
        return;

    // The shortest table limits the loop: with 8 rows shown and only 6 labels, rows 0 to 5 are
    // filled and the other two keep their earlier text.
    const int count = juce::jmin (shownTransmitCount, (int) names->size(), (int) labels->size(), (int) mutes->size());

    for (int i = 0; i < count; ++i)
    {
        auto& row = *transmitRows[(size_t) i];
        row.labelBox.XsetText ((*labels)[(size_t) i]);
        row.nameLabel.setText ((*names)[(size_t) i], juce::dontSendNotification);
        setMuteCaption (i, (*mutes)[(size_t) i]);
    }
}

// The caption names what a click will do, not the current state: a muted channel offers unmute.
void XDanteDeviceSetupChannelScreen::setMuteCaption (int i, bool muted)
{
    transmitRows[(size_t) i]->muteButton.setButtonText (guiText (muted ? GUIRow::unmute : GUIRow::mute));
}

//==============================================================================
void XDanteDeviceSetupChannelScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Only repaints: paint() checks for a live device again and draws nothing once it is gone. The
    // row contents are not reloaded.
    repaint();
}

// Finds the channel by subtracting the base of each ID range; firstTransmitID + 3 is transmit
// channel 3. An ID below a base gives a negative difference, which isPositiveAndBelow rejects. A
// valid ID without a live device is dropped silently, while an unknown ID is logged.
void XDanteDeviceSetupChannelScreen::XpropertyDataChangedHandler (int propertyID, const juce::var& value)
{
    auto* liveDevice = getLiveDevice();

    if (juce::isPositiveAndBelow (propertyID - firstReceiveID, numRows))
    {
        if (liveDevice != nullptr)
            liveDevice->XconfigSetDeviceReceiveChannelName (propertyID - firstReceiveID, value.toString());
    }
    else if (juce::isPositiveAndBelow (propertyID - firstTransmitID, numRows))
    {
        if (liveDevice != nullptr)
            liveDevice->XconfigSetDeviceTransmitChannelLabel (propertyID - firstTransmitID, value.toString());
    }
    else
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XDanteDeviceSetupChannelScreen::XpropertyDataChangedHandler: Invalid Property ID:"
                                         + juce::String (propertyID));
    }
}

void XDanteDeviceSetupChannelScreen::buttonClicked (juce::Button* button)
{
    // toggleMute() relies on this check, as it uses the live device without testing it again.
    if (getLiveDevice() == nullptr)
        return;

    if (button == &muteAllButton)
    {
        muteAll (true);
        return;
    }

    if (button == &unmuteAllButton)
    {
        muteAll (false);
        return;
    }

    for (int i = 0; i < shownTransmitCount; ++i)
        if (button == &transmitRows[(size_t) i]->muteButton)
            toggleMute (i);
}

// Sends one call per visible transmit row straight to the physical device. The captions are not
// touched here; they change in fillRows() or when a mute event arrives.
void XDanteDeviceSetupChannelScreen::muteAll (bool mute)
{
    auto* physical = getPhysicalDevice();

    if (physical == nullptr || ! physical->isDanteCapable())
        return;

    for (int i = 0; i < shownTransmitCount; ++i)
        physical->XconfigSetDeviceTransmitChannelMute (i, mute);
}

void XDanteDeviceSetupChannelScreen::toggleMute (int i)
{
    auto* physical = getPhysicalDevice();
    auto* mutes = physical != nullptr ? physical->XgetDanteTransmitChannelMuteTable() : nullptr;

    // The mute table may be shorter than the rows shown, so the index is tested against the table
    // itself.
    if (mutes == nullptr || ! juce::isPositiveAndBelow (i, (int) mutes->size()))
        return;

    // The new state is the opposite of the table entry, not of the caption. The caption stays
    // until an event updates it.
    getLiveDevice()->XconfigSetDeviceTransmitChannelMute (i, ! (*mutes)[(size_t) i]);
}

//==============================================================================
void XDanteDeviceSetupChannelScreen::XdanteConnectionInputModifiedHandler (int eventCode, XBaseDevice* changedDevice,
                                                                           int channelIndex)
{
    // The index is tested before the code, so a bad index is logged even for events this side
    // ignores.
    if (! isRow (channelIndex, "XdanteConnectionInputModifiedHandler") || ! isReceiveName (eventCode))
        return;

    auto* physical = physicalOf (changedDevice);
    // When no physical device is mapped, the box is emptied rather than left with an old name.
    receiveBoxes[(size_t) channelIndex]->XsetText (physical != nullptr ? physical->XgetDanteReceiveChannelName (channelIndex)
                                                                       : juce::String());
}

void XDanteDeviceSetupChannelScreen::XdanteConnectionOutputModifiedHandler (int eventCode, XBaseDevice* changedDevice,
                                                                            int channelIndex)
{
    if (! isRow (channelIndex, "XdanteConnectionOutputModifiedHandler") || changedDevice == nullptr)
        return;

    // The index was checked against numRows, not the visible count, so a hidden row can be updated
    // too.
    auto& row = *transmitRows[(size_t) channelIndex];

    if (isTransmitName (eventCode))
        row.nameLabel.setText (changedDevice->XgetDanteTransmitChannelName (channelIndex), juce::dontSendNotification);
    else if (isTransmitLabel (eventCode))
        row.labelBox.XsetText (changedDevice->XgetDanteTransmitChannelLabel (channelIndex));
    else if (isTransmitMute (eventCode))
        setMuteCaption (channelIndex, changedDevice->XgetDanteTransmitChannelMuteState (channelIndex));
}

//==============================================================================
void XDanteDeviceSetupChannelScreen::paint (juce::Graphics& g)
{
    if (getLiveDevice() == nullptr)
        return;

    const int width = getWidth(), height = getHeight();
    // The left section takes 40 percent of the width, the right one 60. At width 480 that is 192
    // and 288, and the name and label columns get (288 - 160) / 2 = 64 each.
    const int left = (int) (width * 0.4), right = (int) (width * 0.6), column = (right - 160) / 2;

    g.setColour (sectionFrame);
    g.drawRoundedRectangle (juce::Rectangle<int> (10, 10, left - 20, height - 20).toFloat(), 5.0f, 1.0f);
    g.drawRoundedRectangle (juce::Rectangle<int> (left + 10, 10, right - 20, height - 20).toFloat(), 5.0f, 1.0f);

    g.setColour (secondaryText);
    g.setFont (XLookAndFeel::fontHeightNormal);
    TextFitting::draw (g, guiText (GUIRow::receiveTitle), { 20, 10, left - 40, 20 }, juce::Justification::centred);
    TextFitting::draw (g, guiText (GUIRow::transmitTitle), { left + 20, 10, right - 40, 20 }, juce::Justification::centred);

    TextFitting::draw (g, guiText (GUIRow::name), { 80, 75, left - 120, 20 }, juce::Justification::centred);
    TextFitting::draw (g, guiText (GUIRow::name), { left + 80, 75, column, 20 }, juce::Justification::centred);
    TextFitting::draw (g, guiText (GUIRow::label), { left + column + 100, 75, column, 20 }, juce::Justification::centred);

    // Channels are indexed from 0 but numbered from 1 on screen.
    for (int i = 0; i < shownReceiveCount; ++i)
        TextFitting::draw (g, guiText (GUIRow::input) + juce::String (i + 1), { 20, rowY (i), 60, 20 }, juce::Justification::centredRight);

    for (int i = 0; i < shownTransmitCount; ++i)
        TextFitting::draw (g, guiText (GUIRow::output) + juce::String (i + 1), { left + 20, rowY (i), 60, 20 }, juce::Justification::centredRight);
}

void XDanteDeviceSetupChannelScreen::resized()
{
    const int width = getWidth();
    const int left = (int) (width * 0.4), right = (int) (width * 0.6), column = (right - 160) / 2;

    // Hidden rows are placed too, so a row made visible later is already in position.
    for (int i = 0; i < numRows; ++i)
    {
        const int y = rowY (i);
        receiveBoxes[(size_t) i]->XsetBounds (90, y, left - 120, 20);

        auto& row = *transmitRows[(size_t) i];
        row.nameLabel.setBounds (left + 90, y, column, 20);
        // At width 480 the label box runs from 356 to 420, which is where the mute button begins.
        row.labelBox.XsetBounds (left + column + 100, y, column, 20);
        row.muteButton.setBounds (width - 60, y, 40, 20);
    }

    // The two buttons are stacked from 30 to 70, just above the column captions that paint() draws
    // at 75.
    muteAllButton.setBounds (width - 120, 30, 100, 20);
    unmuteAllButton.setBounds (width - 120, 50, 100, 20);
}
