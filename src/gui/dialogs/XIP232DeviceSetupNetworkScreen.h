#pragma once

#include "gui/dialogs/IP232ConfigScreen.h"
#include "gui/widgets/XTextEditor.h"

/**
    The "Network" tab of the serial-bridge set-up dialog: the bridge's own
    address, Ethernet port, subnet mask and gateway, in one section.

    Out of editing the fields follow the bridge (its proxy's record, on every
    change broadcast). "Change Network Configuration" starts editing; "Apply"
    checks the four fields and sends the record copy with them replaced (the
    broadcast address recomputed), then leaves editing whatever the outcome.
    A field that does not parse shows message 53 and gets its last good value
    back; nothing is sent then. Return in a field checks that field alone.

    Message thread only.
*/
class XIP232DeviceSetupNetworkScreen final : public IP232ConfigScreen,
                                             private juce::TextEditor::Listener
{
public:
    enum Field { ipField, portField, maskField, gatewayField, numFields };

    static constexpr int sectionTop = 10, frameHeight = 155, shownHeight = 175;

    XIP232DeviceSetupNetworkScreen();
    ~XIP232DeviceSetupNetworkScreen() override;

    /** Attaches, leaves any editing, shows the bridge's values and the change button. */
    void XsetPhysicalDevice (XPhysicalDevice* device) override;

    /** Leaves any editing, then detaches. */
    void XclearPhysicalDevice() override;

    /** The bridge changed: shows its values again, unless editing. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override     { xloadNetworkSettings(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    bool isSectionShown() const noexcept                    { return sectionShown; }
    juce::TextEditor& getField (Field field)                { return fields[(size_t) field]; }

private:
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    void startEditing() override;
    void applyEditing() override;
    void cancelEditing() override;

    /** Reads the four fields in order; the first refused one gets its last
        good value back after message 53, and the result is false. */
    bool xvalidateNetworkSettings();

    /** Shows the bridge's values; nothing while editing or without a bridge. */
    void xloadNetworkSettings();

    /** Unlocks or locks the four fields. */
    void xsetEditMode (bool on);

    void leaveEditing();

    /** Parses an address field into target; on failure message 53 and the fallback is taken and shown. */
    bool readAddress (Field field, Address& target, const Address& fallback);

    /** Parses the port field; on failure message 53 and the last accepted port is shown. */
    std::optional<juce::uint16> readPort();

    Address proxyAddress (Field field) const;

    bool sectionShown = false;
    juce::uint16 devicePort = 0;
    Address ipAddress {}, subnetMask {}, gateway {};

    std::array<XTextEditor, numFields> fields;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XIP232DeviceSetupNetworkScreen)
};
