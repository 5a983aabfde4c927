#pragma once

#include "containers/XPhysicalDanteDeviceStatusListener.h"
#include "gui/dialogs/DialogAddressText.h"
#include "gui/dialogs/XDeviceSetupScreen.h"
#include "gui/widgets/XTextEditor.h"

/**
    The "Dante Network Setup" tab of the forced Dante set-up: for a device
    whose Dante interface was not found on the network (typically because it
    sits in another network), it shows the primary Dante interface's address,
    mask, gateway and DHCP flag as the device reports them, and writes new
    ones through the device's own proxy, not the Dante layer.

    A red note explains this, even without a device. The values change in an
    edit cycle ("Change Network Configuration", then "Apply" or "Cancel"),
    started only while the device is online. "Apply" asks first, checks
    every field (a malformed one shows message 53 and gets the device's
    value back; nothing is sent), sends the configuration, and, once it is
    queued, asks the Dante layer to let go of the device, whose address is
    changing. While editing, the fields no longer follow the device.

    Message thread only; the boxes are modal.
*/
class XDeviceSetupForceDanteNetworkScreen : public XDeviceSetupScreen,
                                            public XPhysicalDanteDeviceStatusListener,
                                            private juce::TextEditor::Listener
{
public:
    using Address = DialogAddressText::Address;

    XDeviceSetupForceDanteNetworkScreen();
    ~XDeviceSetupForceDanteNetworkScreen() override;

    /** Attaches, joins the device's Dante detail notifications and shows its values. */
    void XsetPhysicalDevice (XPhysicalDevice* device) override;

    /** Leaves editing and the device's notifications, then detaches. */
    void XclearPhysicalDevice() override;

    /** The device changed: its values, unless editing. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The Dante details changed: its values, unless editing, and a repaint. */
    void XdanteDeviceDetailsChanged() override;

    void buttonClicked (juce::Button* button) override;

    /** Return in a field checks that field alone. */
    void textEditorReturnKeyPressed (juce::TextEditor& field) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    /** The working values the fields are read into and "Apply" sends. */
    struct Values
    {
        Address ip {}, mask {}, gateway {};
        bool dhcp = false;
    };

    bool XisSectionShown() const noexcept                       { return sectionShown; }
    bool XisEditing() const noexcept                            { return editing; }
    int XgetSectionTop() const noexcept                         { return sectionTop; }
    const Values& XgetValues() const noexcept                   { return values; }

    juce::TextEditor& XgetIPField() noexcept                    { return ipField; }
    juce::TextEditor& XgetMaskField() noexcept                  { return maskField; }
    juce::TextEditor& XgetGatewayField() noexcept               { return gatewayField; }
    juce::ToggleButton& XgetDHCPToggle() noexcept               { return dhcpToggle; }
    juce::TextButton& XgetChangeButton() noexcept               { return changeButton; }
    juce::TextButton& XgetApplyButton() noexcept                { return applyButton; }
    juce::TextButton& XgetCancelButton() noexcept               { return cancelButton; }

    static constexpr int detachedHeight = 80, attachedHeight = 270;

private:
    enum class Slot { ip, mask, gateway };

    /** Shows the primary Dante interface's values, unless editing or detached. */
    void XreloadFromDevice();

    /** The toggle follows enable; the fields too, unless DHCP is on. */
    void XupdateEditState (bool enable);

    /** Checks the three fields in order; false at the first malformed one. */
    bool XvalidateAddresses();

    bool readField (juce::TextEditor& field, Slot slot);
    std::optional<Address> deviceValue (Slot slot) const;
    Address& valueOf (Slot slot);

    void apply();
    void endEditing();

    bool sectionShown = false;
    int sectionTop = 70;
    bool editing = false;
    Values values;
    XPhysicalDevice* notifyingDevice = nullptr;

    XTextEditor ipField, maskField, gatewayField;
    juce::ToggleButton dhcpToggle;
    juce::TextButton changeButton, applyButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceSetupForceDanteNetworkScreen)
};
