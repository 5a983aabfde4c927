#pragma once

#include "gui/dialogs/DialogAddressText.h"
#include "gui/dialogs/XDeviceSetupScreen.h"
#include "gui/widgets/XModalDialogResultListener.h"
#include "gui/widgets/XTextEditor.h"

#include <array>

class XHalvoranPhysicalDevice;

/**
    The "Network" tab of the device set-up dialogs: for one compact- or
    rack-family device, in up to three sections,
    - the control network: address, mask, gateway, DHCP and, on rack
      devices, the DNS server ("Change Network Configuration", then "Apply"
      or "Cancel"; the model may forbid changing it from here, "SET_NET");
    - the DNS server (other devices) and the time zone, when the model
      checks its clock ("CHECK_CLOCK");
    - the connectivity tests, when the model offers them ("NET_TEST"): a TCP
      and a UDP test, and a continuous UDP statistic with a histogram of
      response times, run from one of the PC's network interfaces.

    Values are shown locked; an edit cycle unlocks a section, and while it
    runs the section's fields no longer follow the device. Every change
    leaves as a remote command the physical device queues on its proxy; the
    messages tell whether it was queued. A malformed address shows message
    53 and the device's value again, and nothing is sent.

    The statistic stops when the screen is detached, except when the device
    itself is going. The screen listens for the interface selection's result
    only while that dialog is open.

    Message thread only; the boxes are modal, the selection is not.
*/
class XDeviceSetupNetworkScreen : public XDeviceSetupScreen,
                                  public XModalDialogResultListener,
                                  private juce::TextEditor::Listener,
                                  private juce::ComboBox::Listener
{
public:
    using Address = DialogAddressText::Address;

    XDeviceSetupNetworkScreen();
    ~XDeviceSetupNetworkScreen() override;

    /** Attaches, decides the sections from the device's family and model, fills and lays them out. */
    void XsetPhysicalDevice (XPhysicalDevice* device) override;

    /** Stops a running statistic (unless the device is going), then detaches. */
    void XclearPhysicalDevice() override;

    /** Sends nothing to a device that is going. */
    void XphysicalDeviceDeleted (DiscoveredDevice* device) override;

    /** The device changed: the sections not being edited show its values again. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button* button) override;

    /** The interface selection's result (identifier 1) starts the statistic. */
    void XmodalDialogResultCallback (int resultId, int modalResult) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    enum SectionIndex { controlNetworkSection, timeZoneSection, connectivitySection, numSections };

    struct Section
    {
        bool shown = false;
        int top = 0;
    };

    /** The working values the fields are read into and the sends take. */
    struct Values
    {
        Address ip {}, mask {}, gateway {}, dns {};
        bool dhcp = false, networkTime = false, daylightSaving = false;
        int timeZoneIndex = 0;
        juce::String timeZone;
    };

    const Section& XgetSection (SectionIndex index) const noexcept  { return sections[(size_t) index]; }
    const Values& XgetValues() const noexcept                       { return values; }
    bool XisEditingNetwork() const noexcept                         { return editingNetwork; }
    bool XisEditingTime() const noexcept                            { return editingTime; }
    bool XisStatisticRunning() const noexcept                       { return statisticRunning; }
    bool XisRackDevice() const noexcept                             { return rackDevice; }

    juce::TextEditor& XgetIPField() noexcept                        { return ipField; }
    juce::TextEditor& XgetMaskField() noexcept                      { return maskField; }
    juce::TextEditor& XgetGatewayField() noexcept                   { return gatewayField; }
    juce::TextEditor& XgetNetworkDNSField() noexcept                { return networkDNSField; }
    juce::ToggleButton& XgetDHCPToggle() noexcept                   { return dhcpToggle; }
    juce::TextButton& XgetChangeNetworkButton() noexcept            { return changeNetworkButton; }
    juce::TextButton& XgetNetworkApplyButton() noexcept             { return networkApplyButton; }
    juce::TextButton& XgetNetworkCancelButton() noexcept            { return networkCancelButton; }

    juce::TextEditor& XgetTimeDNSField() noexcept                   { return timeDNSField; }
    juce::ToggleButton& XgetNetworkTimeToggle() noexcept            { return networkTimeToggle; }
    juce::ToggleButton& XgetDaylightSavingToggle() noexcept         { return daylightSavingToggle; }
    juce::ComboBox& XgetTimeZoneBox() noexcept                      { return timeZoneBox; }
    juce::TextEditor& XgetCustomTimeZoneField() noexcept            { return customTimeZoneField; }
    juce::TextButton& XgetChangeTimeButton() noexcept               { return changeTimeButton; }
    juce::TextButton& XgetTimeApplyButton() noexcept                { return timeApplyButton; }
    juce::TextButton& XgetTimeCancelButton() noexcept               { return timeCancelButton; }

    juce::TextButton& XgetTcpTestButton() noexcept                  { return tcpTestButton; }
    juce::TextButton& XgetUdpTestButton() noexcept                  { return udpTestButton; }
    juce::TextButton& XgetStatisticButton() noexcept                { return statisticButton; }

    /** Return pressed in one of the address fields. */
    void textEditorReturnKeyPressed (juce::TextEditor& field) override;

    static constexpr int addressFrameHeight = 180, addressSectionHeight = 190;
    static constexpr int connectivityFrameHeight = 240, connectivitySectionHeight = 250;

private:
    enum class Slot { ip, mask, gateway, dns };

    void comboBoxChanged (juce::ComboBox*) override;

    void xloadNetworkSettings();
    void xloadTimeSettings();
    bool xvalidateNetworkSettings();
    bool xvalidateTimeSettings();
    void xsetNetworkEditMode (bool on);
    void xsetTimeEditMode (bool on);

    void startNetworkEdit();
    void applyNetwork();
    void endNetworkEdit();
    void startTimeEdit();
    void applyTime();
    void endTimeEdit();
    void toggleStatistic();
    void startStatistic (const juce::String& interfaceName);
    void updateStatisticButton();
    void setTestButtonsEnabled (bool enabled);

    /** The table's string and daylight flag of a time-zone row; the custom text for row 0. */
    void takeTimeZoneRow (int index);

    /** Parses the field into its working value; on failure message 53, and
        the value and the field go back to the device's. */
    bool readAddressField (juce::TextEditor& field, Slot slot);

    /** The device's own value of a slot; nothing without a proxy to report it. */
    std::optional<Address> deviceValue (Slot slot) const;
    Address& valueOf (Slot slot);

    XHalvoranPhysicalDevice* compactDevice() const;
    void paintConnectivity (juce::Graphics& g, int top);

    std::array<Section, numSections> sections;
    Values values;
    bool rackDevice = false;
    bool networkSetupAllowed = false;
    bool editingNetwork = false;
    bool editingTime = false;
    bool statisticRunning = false;
    bool deviceGoing = false;
    juce::StringArray interfaceNames;

    XTextEditor ipField, maskField, gatewayField, networkDNSField;
    juce::ToggleButton dhcpToggle;
    juce::TextButton changeNetworkButton, networkApplyButton, networkCancelButton;

    XTextEditor timeDNSField, customTimeZoneField;
    juce::ToggleButton networkTimeToggle, daylightSavingToggle;
    juce::ComboBox timeZoneBox;
    juce::TextButton changeTimeButton, timeApplyButton, timeCancelButton;

    juce::TextButton tcpTestButton, udpTestButton, statisticButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceSetupNetworkScreen)
};
