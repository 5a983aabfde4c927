#pragma once

#include "devices/XDanteConnectionDetailDevice.h"
#include "gui/dialogs/XDanteDeviceSetupScreen.h"

#include <array>

/**
    The "Dante Network Setup" tab: for Dante interfaces 1 and 2 the MAC,
    address, mask, gateway and DHCP flag, and the live interface statistics.

    While it holds a device it has the device poll its interface statistics
    (each answer arrives as a detail change and repaints). Addresses are
    changed in an edit mode: "Apply" asks, checks every address, then sends
    the changed interfaces as Dante requests, or, for a compact device that
    carries a Dante interface, as that device's own network configuration.
    While editing, notifications leave the typed text alone.

    Two columns at most: a device reporting more interfaces shows and sends
    only the first two. An address that does not parse shows message 53 and
    gets the device's value back; nothing is sent for it.

    Addresses and statistics come only from Dante monitoring: without it
    the monitoring status stands in their place and neither "Change" nor
    the error reset can be used until it is back.

    Message thread only.
*/
class XDanteDeviceSetupNetworkScreen final : public XDanteDeviceSetupScreen,
                                             public XDanteDetailListener,
                                             public juce::TextEditor::Listener
{
public:
    static constexpr int maxInterfaces = 2;

    using Address = std::array<juce::uint8, 4>;

    /** The held values of one interface; the first number of the text is byte 0. */
    struct InterfaceValues
    {
        Address ip {}, mask {}, gateway {};
        bool dhcp = false;
    };

    struct Column
    {
        juce::TextEditor ipField, maskField, gatewayField;
        juce::ToggleButton dhcpToggle;
    };

    XDanteDeviceSetupNetworkScreen();
    ~XDanteDeviceSetupNetworkScreen() override;

    void XsetDevice (XDanteConnectionDetailDevice* device, bool standalone) override;
    void XclearDevice() override;

    /** Also watches the physical device it polls, which may go first. */
    void XcomponentDestroyed (XComponent* component) override;

    void XdanteDetailsChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& field) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    bool isEditing() const noexcept                         { return editing; }

    /** The interfaces the screen shows: the device's count, at most two. */
    int getShownInterfaceCount() const noexcept             { return interfaceCount; }

    const InterfaceValues& getHeldValues (int i) const      { return held[(size_t) i]; }
    Column& getColumn (int i)                               { return *columns[(size_t) i]; }
    juce::TextButton& getChangeButton() noexcept            { return changeButton; }
    juce::TextButton& getApplyButton() noexcept             { return applyButton; }
    juce::TextButton& getCancelButton() noexcept            { return cancelButton; }
    juce::TextButton& getResetButton() noexcept             { return resetButton; }

    /** A statistics line: the rate ("512Kbps", "1Mbps" from 1000 on), then
        "  Error: " (transmit) or "  Error : " (receive) and the count. */
    static juce::String formatStatisticLine (juce::uint32 kilobitsPerSecond, juce::uint32 errors, bool receive);

    static constexpr int interfacesTop = 10, interfacesBoxHeight = 205, interfacesAdvance = 215;
    static constexpr int statisticsBoxHeight = 105, statisticsAdvance = 115;

private:
    /** Shows the device's values, unless editing. */
    void XfillNetworkFields();

    void XsetInterfaceEditable (int i, bool editable);

    /** Parses every shown field into the held values; at the first that
        fails, message 53 and the device's value back; false then. */
    bool XreadNetworkFields();

    void startEditing();
    void leaveEditing();
    void cancelEditing();
    void apply();
    bool checkSubnets();
    void applyAsCompactDevice (XPhysicalDevice& compact);
    void applyAsDanteRequests (XPhysicalDevice* physical);

    /** The physical device when it takes Dante requests. */
    XPhysicalDevice* getDanteCapableDevice() const;

    /** The device's current values of interface i (zeros where it reports none). */
    InterfaceValues readDeviceValues (int i) const;

    /** Parses one address field into its held value; on failure message 53,
        and the held value and the text go back to the device's. */
    bool readField (int i, int slot);

    /** Stops polling the device it polls; with on, polls the held one when it takes Dante requests. */
    void setPolling (bool on);

    /** Shows or hides, enables or disables what only Dante monitoring reports and carries out. */
    void applyMonitoringState();

    int columnWidth() const noexcept                         { return (getWidth() - 265) / 2; }
    int columnX (int i) const noexcept                       { return valueX + i * columnWidth(); }

    bool shown = false;
    bool editing = false;
    int interfaceCount = 0;
    juce::String unavailableText;
    int statisticsTop = 0;

    XPhysicalDevice* polledDevice = nullptr;
    XComponent* polledComponent = nullptr;

    std::array<InterfaceValues, maxInterfaces> held;
    std::array<std::unique_ptr<Column>, maxInterfaces> columns;
    juce::TextButton changeButton, applyButton, cancelButton, resetButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteDeviceSetupNetworkScreen)
};
