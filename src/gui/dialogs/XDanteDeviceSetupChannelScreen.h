#pragma once

#include "containers/XDanteConnectionListener.h"
#include "gui/dialogs/XDanteDeviceSetupScreen.h"
#include "gui/widgets/XStringInputTextBox.h"

#include <array>

/**
    The "Dante Channel Setup" tab: the device's receive channels with an
    editable name each, its transmit channels with the fixed name, an
    editable label and a mute button each, and mute-all and unmute-all.

    A committed name or label is sent at once, unchecked, through the device
    model; the rows follow the device's connection events, so changes made
    elsewhere show while the screen holds the device. The visible rows follow
    the counts reported when the device is attached, at most 128 each way: a
    device reporting more shows and fills 128, and an event for a channel
    past the rows is logged and touches none. A mute button sends the
    inverse of the reported flag; its caption turns only when the device
    reports the change.

    Message thread only.
*/
class XDanteDeviceSetupChannelScreen final : public XDanteDeviceSetupScreen,
                                             public XDanteConnectionListener,
                                             public XPropertyInputBoxListener
{
public:
    static constexpr int numRows = 128;
    static constexpr int firstReceiveID = 1001, firstTransmitID = 2001;
    static constexpr int firstRowY = 95, rowPitch = 23;

    struct TransmitRow
    {
        XStringInputTextBox labelBox;
        juce::Label nameLabel;
        juce::TextButton muteButton;
    };

    XDanteDeviceSetupChannelScreen();
    ~XDanteDeviceSetupChannelScreen() override;

    void XsetDevice (XDanteConnectionDetailDevice* device, bool standalone) override;
    void XclearDevice() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button* button) override;
    void XpropertyDataChangedHandler (int propertyID, const juce::var& value) override;
    void XdanteConnectionInputModifiedHandler (int eventCode, XBaseDevice* changedDevice, int channelIndex) override;
    void XdanteConnectionOutputModifiedHandler (int eventCode, XBaseDevice* changedDevice, int channelIndex) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    int getShownReceiveCount() const noexcept           { return shownReceiveCount; }
    int getShownTransmitCount() const noexcept          { return shownTransmitCount; }
    XStringInputTextBox& getReceiveBox (int i)          { return *receiveBoxes[(size_t) i]; }
    TransmitRow& getTransmitRow (int i)                 { return *transmitRows[(size_t) i]; }
    juce::TextButton& getMuteAllButton() noexcept       { return muteAllButton; }
    juce::TextButton& getUnmuteAllButton() noexcept     { return unmuteAllButton; }

private:
    void showReceiveRows (int count);
    void showTransmitRows (int count);
    void fillRows (XPhysicalDevice& physical);
    void setMuteCaption (int i, bool muted);
    void muteAll (bool mute);
    void toggleMute (int i);

    int shownReceiveCount = 0, shownTransmitCount = 0;

    std::array<std::unique_ptr<XStringInputTextBox>, numRows> receiveBoxes;
    std::array<std::unique_ptr<TransmitRow>, numRows> transmitRows;
    juce::TextButton muteAllButton, unmuteAllButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteDeviceSetupChannelScreen)
};
