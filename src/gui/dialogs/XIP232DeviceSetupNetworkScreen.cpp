/*
 * Shows and edits a bridge's own IP address, port, subnet mask and gateway. Values come from the
 * proxy through xloadNetworkSettings into the members and the fields, and go back from the fields
 * through xvalidateNetworkSettings into the members and then, in applyEditing, into a
 * configuration record. The editing flag guards the user's typing, because loading does nothing
 * while it is set. Any path that wants the bridge's values back must therefore clear the flag
 * before it loads.
 */
#include "gui/dialogs/XIP232DeviceSetupNetworkScreen.h"
#include "gui/dialogs/DialogAddressText.h"

#include "foundation/XAddressConversions.h"
#include "proxies/XDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    namespace GUIRow
    {
        constexpr int ipAddress = 22, change = 228, subnetMask = 231, gateway = 232, title = 604, port = 612;
    }

    // In the order of the Field enum, because paint takes the label and resized the field by the
    // same row number. Row 1, for instance, is the port in both.
    constexpr int labelRows[] = { GUIRow::ipAddress, GUIRow::port, GUIRow::subnetMask, GUIRow::gateway };
    constexpr int firstRowOffset = 20, buttonRowOffset = 120;
}

XIP232DeviceSetupNetworkScreen::XIP232DeviceSetupNetworkScreen()
    : IP232ConfigScreen (GUIRow::change)
{
    for (auto& field : fields)
    {
        prepareField (field);
        field.addListener (this);
        addChildComponent (field);
    }

    setSize (480, firstSectionTop);
}

XIP232DeviceSetupNetworkScreen::~XIP232DeviceSetupNetworkScreen()
{
    // Registered once in the constructor and kept for the screen's whole life; outside editing the
    // fields are only locked.
    for (auto& field : fields)
        field.removeListener (this);
}

//==============================================================================
void XIP232DeviceSetupNetworkScreen::XsetPhysicalDevice (XPhysicalDevice* device)
{
    IP232ConfigScreen::XsetPhysicalDevice (device);
    // Must come before the load below, which would otherwise return at once and leave the previous
    // bridge's values on show.
    editing = false;
    // Depends on getBridge, not on the device pointer, so a device that is not a bridge leaves the
    // section hidden.
    sectionShown = getBridge() != nullptr;

    for (auto& field : fields)
        field.setVisible (sectionShown);

    if (sectionShown)
    {
        xloadNetworkSettings();
        xsetEditMode (false);
    }

    showEditButtons (sectionShown);
    setSize (getWidth(), sectionShown ? shownHeight : firstSectionTop);
    repaint();
}

void XIP232DeviceSetupNetworkScreen::XclearPhysicalDevice()
{
    // Detach first: while the device is being destroyed nothing may ask it anything.
    IP232ConfigScreen::XclearPhysicalDevice();
    // The fields are locked but not reloaded here, as there is no bridge left to read from.
    leaveEditing();
}

//==============================================================================
void XIP232DeviceSetupNetworkScreen::startEditing()
{
    editing = true;
    xsetEditMode (true);
    showEditButtons();

    // Only a field on screen can take the focus.
    if (fields[ipField].isShowing())
        fields[ipField].grabKeyboardFocus();
}

void XIP232DeviceSetupNetworkScreen::applyEditing()
{
    // After a refused field nothing is sent, but editing still ends below, so the user has to
    // start it again to correct the entry.
    if (getBridge() != nullptr && xvalidateNetworkSettings())
    {
        // The lambda works on these copies, so the record gets exactly the values just checked,
        // even if the members change before it runs. It captures them by reference, so it is valid
        // only while this method runs.
        const auto ip = ipAddress, mask = subnetMask, router = gateway;
        const auto port = devicePort;

        const bool queued = sendConfiguration ([&] (XIP232DeviceID& record)
        {
            record.XsetIPAddress (ip.data());
            record.XsetSubnetMask (mask.data());
            record.XsetGateway (router.data());
            record.XsetDevicePort (port);
        });

        if (! queued)
        {
            // Nothing was queued, so the typed values must not stay on show. The flag is cleared
            // first because the load ignores calls while editing.
            editing = false;
            xloadNetworkSettings();
        }
    }

    leaveEditing();
}

void XIP232DeviceSetupNetworkScreen::cancelEditing()
{
    editing = false;
    xloadNetworkSettings();
    leaveEditing();
}

// Locks the fields without touching their text; callers that want the bridge's values back load
// them first.
void XIP232DeviceSetupNetworkScreen::leaveEditing()
{
    editing = false;
    xsetEditMode (false);
    showEditButtons (sectionShown);
}

void XIP232DeviceSetupNetworkScreen::xsetEditMode (bool on)
{
    for (auto& field : fields)
        setFieldEditable (field, on);
}

//==============================================================================
void XIP232DeviceSetupNetworkScreen::xloadNetworkSettings()
{
    auto* bridge = getBridge();

    // A change broadcast can arrive while the user types, and this test keeps it from overwriting
    // the fields.
    if (editing || bridge == nullptr)
        return;

    // Members and fields are set together, so devicePort is also the port that readPort puts back
    // after a refused entry.
    if (auto* proxy = bridge->getDeviceProxy())
    {
        ipAddress = proxy->XgetDeviceIP();
        subnetMask = proxy->XgetDeviceSubnetMask();
        gateway = proxy->XgetDeviceGateway();
        devicePort = (juce::uint16) bridge->XgetIP232DevicePort();

        fields[ipField].setText (DialogAddressText::toText (ipAddress), juce::dontSendNotification);
        fields[portField].setText (juce::String (devicePort), juce::dontSendNotification);
        fields[maskField].setText (DialogAddressText::toText (subnetMask), juce::dontSendNotification);
        fields[gatewayField].setText (DialogAddressText::toText (gateway), juce::dontSendNotification);
        return;
    }

    // Without a proxy the bridge has no values to show.
    ipAddress = subnetMask = gateway = Address {};
    devicePort = 0;

    for (auto& field : fields)
        field.setText ({}, juce::dontSendNotification);
}

bool XIP232DeviceSetupNetworkScreen::xvalidateNetworkSettings()
{
    if (getBridge() == nullptr)
        return true;

    // The fallback is fetched as an argument, before the entry is parsed, so it is already at hand
    // when a warning comes up.
    if (! readAddress (ipField, ipAddress, proxyAddress (ipField)))
        return false;

    const auto port = readPort();

    if (! port.has_value())
        return false;

    // Stored only after it has been accepted. A mask or gateway refused further on does not undo
    // this or the new IP address, so the members can hold a mix of old and new values after a
    // false result.
    devicePort = *port;

    // The && stops at the first refused field, so one Apply raises at most one warning.
    return readAddress (maskField, subnetMask, proxyAddress (maskField))
           && readAddress (gatewayField, gateway, proxyAddress (gatewayField));
}

void XIP232DeviceSetupNetworkScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (getBridge() == nullptr)
        return;

    // An accepted address is stored in its member straight away, while the result of readPort is
    // dropped and devicePort keeps its value. Nothing is sent from here in either case.
    if (&editor == &fields[ipField])
        readAddress (ipField, ipAddress, proxyAddress (ipField));
    else if (&editor == &fields[portField])
        readPort();
    else if (&editor == &fields[maskField])
        readAddress (maskField, subnetMask, proxyAddress (maskField));
    else if (&editor == &fields[gatewayField])
        readAddress (gatewayField, gateway, proxyAddress (gatewayField));
}

bool XIP232DeviceSetupNetworkScreen::readAddress (Field field, Address& target, const Address& fallback)
{
    // Parsed into a local, so a refused text cannot leave a half-written address in target.
    Address parsed {};

    if (XUtility::XparseIPAddress (fields[(size_t) field].getText(), parsed.data()))
    {
        target = parsed;
        return true;
    }

    warnInvalidInput();
    target = fallback;
    fields[(size_t) field].setText (DialogAddressText::toText (target), juce::dontSendNotification);
    return false;
}

// Leaves storing to the caller. If devicePort is 3000 and the text is refused, the field shows
// 3000 again and the result is empty.
std::optional<juce::uint16> XIP232DeviceSetupNetworkScreen::readPort()
{
    const auto port = parsePort (fields[portField].getText());

    if (! port.has_value())
    {
        warnInvalidInput();
        fields[portField].setText (juce::String (devicePort), juce::dontSendNotification);
    }

    return port;
}

XIP232DeviceSetupNetworkScreen::Address XIP232DeviceSetupNetworkScreen::proxyAddress (Field field) const
{
    auto* bridge = getBridge();
    auto* proxy = bridge != nullptr ? bridge->getDeviceProxy() : nullptr;

    // Without a proxy, as for a field that holds no address, the fallback is a default Address.
    if (proxy == nullptr)
        return {};

    switch (field)
    {
        case ipField:       return proxy->XgetDeviceIP();
        case maskField:     return proxy->XgetDeviceSubnetMask();
        case gatewayField:  return proxy->XgetDeviceGateway();
        case portField:
        case numFields:     break;
    }

    return {};
}

//==============================================================================
void XIP232DeviceSetupNetworkScreen::paint (juce::Graphics& g)
{
    g.fillAll (background);

    if (! sectionShown)
        return;

    const auto width = getWidth();
    paintSection (g, width, sectionTop, frameHeight, guiText (GUIRow::title));

    for (int row = 0; row < numFields; ++row)
        paintRowLabel (g, guiText (labelRows[row]), sectionTop + firstRowOffset + rowPitch * row);
}

void XIP232DeviceSetupNetworkScreen::resized()
{
    const auto width = getWidth();

    // Rows start at 10 + 20 = 30. The edit buttons follow at 10 + 120 = 130, still inside the
    // frame, which ends at 165; the shown height of 175 leaves 10 below it.
    for (int row = 0; row < numFields; ++row)
        fields[(size_t) row].setBounds (valueBounds (width, sectionTop + firstRowOffset + rowPitch * row));

    placeEditButtons (sectionTop + buttonRowOffset);
}
