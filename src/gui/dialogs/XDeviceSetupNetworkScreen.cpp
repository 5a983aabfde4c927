/*
 * Shows a device's network and time settings, lets the user edit them, and runs its connectivity
 * tests. Attaching a device decides which sections appear and stacks them; the loaders then copy
 * the device's values into the working values and from there into locked fields. An edit runs
 * start, apply or cancel, then end: apply parses the fields back into the working values and hands
 * those to the device. The two editing flags tie this together, because a loader does nothing
 * while its section's flag is set, so the flag must be cleared before a reload.
 */
#include "gui/dialogs/XDeviceSetupNetworkScreen.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "foundation/XValueTables.h"
#include "gui/dialogs/NetworkStatisticHistogram.h"
#include "gui/widgets/XLookAndFeel.h"
#include "gui/widgets/XNetworkInterfaceSelectionDialog.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "text/XTextTables.h"

namespace
{
    using Look = XDialogScreenLook;

    namespace GUIRow
    {
        // Row numbers for guiText(). They index the GUI text table, so they have to change
        // together with it.
        constexpr int ipAddress = 22, cancel = 80, selectionTitle = 206, apply = 225, tcpTest = 226, udpTest = 227;
        constexpr int changeNetwork = 228, controlNetwork = 229, connectivity = 230, subnetMask = 231, gateway = 232;
        constexpr int dhcp = 233, timeZoneTitle = 685, dnsServer = 686, networkTime = 687, timeZone = 688;
        constexpr int customTimeZone = 689, daylightSaving = 690, changeTime = 691, totalSent = 767, failed = 768;
        constexpr int start = 770, stop = 771, statistic = 772;
    }

    namespace MessageRow
    {
        // Row numbers for messageText(), a different table from the one above: the same number
        // means another text there.
        constexpr int invalidAddress = 53, setupDone = 54, setupFailed = 55, notAvailable = 59;
        constexpr int noInterfaceSelected = 365, chooseInterface = 366;
    }

    // Looked up with XUtility::XgetHintText(), not with either of the two helpers below.
    constexpr int networkSetupHintRow = 177;
    // Tells the interface selection's result apart from those of other dialogs in
    // XmodalDialogResultCallback().
    constexpr int selectionResultId = 1;
    // Measured from the section's top. The buttons are 25 high, so they end at 145 + 25 = 170,
    // inside the frame height of 180.
    constexpr int buttonRowOffset = 145;

    juce::String guiText (int row)      { return XTextLookup::XgetInstance().XgetGUIText (row); }
    juce::String messageText (int row)  { return XTextLookup::XgetInstance().XgetMessageText (row); }

    // Changes the enabled state and the background together, so a locked box also looks locked.
    void setBoxEditable (juce::ComboBox& box, bool editable)
    {
        box.setEnabled (editable);
        box.setColour (juce::ComboBox::backgroundColourId, editable ? Look::editableField : Look::lockedField);
    }

    /** Places the section's change button, or its "Apply" and "Cancel", in the row below its fields. */
    void placeEditButtons (juce::Component& change, juce::Component& apply, juce::Component& cancel, int width, int top)
    {
        // At width 480 the change button spans x 165 to 315, "Apply" 110 to 190 and "Cancel" 290
        // to 370. They overlap, so the change button must be hidden whenever the other two are
        // visible.
        const int y = top + buttonRowOffset;
        change.setBounds ((width - 150) / 2, y, 150, 25);
        apply.setBounds (width / 2 - 130, y, 80, 25);
        cancel.setBounds (width / 2 + 50, y, 80, 25);
    }
}

// Every child is added hidden and the fields start locked; XsetPhysicalDevice() later shows what
// the device supports.
XDeviceSetupNetworkScreen::XDeviceSetupNetworkScreen()
{
    for (auto* field : { &ipField, &maskField, &gatewayField, &networkDNSField, &timeDNSField, &customTimeZoneField })
    {
        field->setFont (XLookAndFeel::fontHeightNormal);
        field->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        setFieldEditable (*field, false);
        field->addListener (this);
        addChildComponent (field);
    }

    const auto& zones = XUtility::XgetTimeZones();

    // Item ids are the row plus one, because JUCE keeps id 0 for "nothing selected". Row 0, the
    // custom zone, gets id 1, and comboBoxChanged() subtracts the one again.
    for (size_t row = 0; row < zones.size(); ++row)
        timeZoneBox.addItem (zones[row].displayName, (int) row + 1);

    timeZoneBox.addListener (this);
    setBoxEditable (timeZoneBox, false);
    addChildComponent (timeZoneBox);

    // The daylight-saving toggle only shows the chosen zone's flag.
    daylightSavingToggle.setEnabled (false);

    for (auto* toggle : { &dhcpToggle, &networkTimeToggle, &daylightSavingToggle })
    {
        toggle->addListener (this);
        addChildComponent (toggle);
    }

    const std::pair<juce::TextButton*, int> buttons[] {
        { &changeNetworkButton, GUIRow::changeNetwork }, { &networkApplyButton, GUIRow::apply },
        { &networkCancelButton, GUIRow::cancel }, { &changeTimeButton, GUIRow::changeTime },
        { &timeApplyButton, GUIRow::apply }, { &timeCancelButton, GUIRow::cancel },
        { &tcpTestButton, GUIRow::tcpTest }, { &udpTestButton, GUIRow::udpTest },
        { &statisticButton, GUIRow::start } };

    for (const auto& [button, row] : buttons)
    {
        button->setButtonText (guiText (row));
        button->addListener (this);
        addChildComponent (button);
    }

    updateStatisticButton();
    // Without a device there are no sections, so the height ends where the first would begin. The
    // width of 480 stays, since attaching a device changes the height alone.
    setSize (480, firstSectionTop);
}

XDeviceSetupNetworkScreen::~XDeviceSetupNetworkScreen()
{
    // The selection dialog is not modal to the code and may still be open here, so its result must
    // no longer find this listener.
    XModalDialogResultListener::XremoveListener (this);
    XclearPhysicalDevice();
}

//==============================================================================
XHalvoranPhysicalDevice* XDeviceSetupNetworkScreen::compactDevice() const
{
    // Gives null both when no device is attached and when the device is of another family, so one
    // check at the caller covers both.
    return dynamic_cast<XHalvoranPhysicalDevice*> (XgetPhysicalDevice());
}

void XDeviceSetupNetworkScreen::XsetPhysicalDevice (XPhysicalDevice* device)
{
    // Through this class's detach, so a statistic still running on the previous device stops.
    XclearPhysicalDevice();
    XDeviceSetupScreen::XsetPhysicalDevice (device);
    // Must be cleared before the loaders run below, or they would return early and leave the
    // previous device's values in the fields.
    editingNetwork = editingTime = false;

    auto* compact = compactDevice();
    auto* proxy = compact != nullptr ? dynamic_cast<XHalvoranDeviceProxy*> (compact->getDeviceProxy()) : nullptr;
    // Guards the capability questions below: with no proxy or no definition, the && stops before
    // the proxy is used and the section stays hidden.
    const bool modelKnown = proxy != nullptr && proxy->XgetDeviceDefinition() != nullptr;

    // Decides which section owns the DNS server, so it has to be known before the visibility of
    // the fields is set and before the loaders run.
    rackDevice = dynamic_cast<XDravikPhysicalDevice*> (compact) != nullptr;
    sections = {};
    sections[controlNetworkSection].shown = compact != nullptr;
    sections[timeZoneSection].shown = modelKnown && proxy->XcanCheckClock();
    sections[connectivitySection].shown = modelKnown && proxy->XcanTestNetwork();
    networkSetupAllowed = modelKnown && proxy->XcanSetNetwork();

    const bool online = isDeviceOnline();
    // Grows by each shown section's height, so a hidden one leaves no gap. With all three shown
    // the tops lie 0, 190 and 380 below firstSectionTop, and the screen ends 630 below it; without
    // the time section, connectivity moves up to 190.
    int nextTop = firstSectionTop;

    const bool networkShown = sections[controlNetworkSection].shown;

    for (auto* field : std::initializer_list<juce::Component*> { &ipField, &maskField, &gatewayField, &dhcpToggle,
                                                                 &changeNetworkButton })
        field->setVisible (networkShown);

    // There are two DNS fields but one is visible at most: this one on rack devices, timeDNSField
    // in the time section on the others.
    networkDNSField.setVisible (networkShown && rackDevice);
    networkApplyButton.setVisible (false);
    networkCancelButton.setVisible (false);

    if (networkShown)
    {
        sections[controlNetworkSection].top = nextTop;
        nextTop += addressSectionHeight;
        xloadNetworkSettings();
        xsetNetworkEditMode (false);
        // Needs both a device that is online and a model that permits the change. The tooltip
        // explains the second case, not the first.
        changeNetworkButton.setEnabled (online && networkSetupAllowed);
        changeNetworkButton.setTooltip (networkSetupAllowed ? juce::String()
                                                            : XUtility::XgetHintText (networkSetupHintRow));
    }

    const bool timeShown = sections[timeZoneSection].shown;

    for (auto* field : std::initializer_list<juce::Component*> { &networkTimeToggle, &timeZoneBox, &customTimeZoneField,
                                                                 &daylightSavingToggle, &changeTimeButton })
        field->setVisible (timeShown);

    timeDNSField.setVisible (timeShown && ! rackDevice);
    timeApplyButton.setVisible (false);
    timeCancelButton.setVisible (false);

    if (timeShown)
    {
        sections[timeZoneSection].top = nextTop;
        nextTop += addressSectionHeight;
        xloadTimeSettings();
        xsetTimeEditMode (false);
        xloadNetworkSettings();
        changeTimeButton.setEnabled (online);
    }

    const bool testsShown = sections[connectivitySection].shown;

    for (auto* button : { &tcpTestButton, &udpTestButton, &statisticButton })
    {
        button->setVisible (testsShown);
        button->setEnabled (testsShown && online);
    }

    statisticRunning = false;
    updateStatisticButton();

    if (testsShown)
    {
        sections[connectivitySection].top = nextTop;
        nextTop += connectivitySectionHeight;
    }

    // JUCE calls resized() from setBounds() when the size changes. The explicit call below places
    // the children by the new tops even if the height comes out the same.
    setBounds (0, 0, getWidth(), nextTop);
    resized();
    repaint();
}

void XDeviceSetupNetworkScreen::XclearPhysicalDevice()
{
    // The stop must go out before the base class detaches, while compactDevice() can still reach
    // the device. A device being deleted gets no command.
    if (statisticRunning && ! deviceGoing)
        if (auto* compact = compactDevice())
            compact->XstopNetworkTest();

    statisticRunning = false;
    updateStatisticButton();
    XDeviceSetupScreen::XclearPhysicalDevice();
}

void XDeviceSetupNetworkScreen::XphysicalDeviceDeleted (DiscoveredDevice* device)
{
    // Holds for the duration of the base class's handling, so a detach made from there sends no
    // stop. The setter restores the old value on leaving, which lets the next device be stopped
    // normally.
    const juce::ScopedValueSetter<bool> going (deviceGoing, true);
    XDeviceSetupScreen::XphysicalDeviceDeleted (device);
}

void XDeviceSetupNetworkScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Both loaders are called without a check here, since each one guards its own section against
    // an edit in progress. The repaint is for the test messages and the histogram, which paint()
    // reads straight from the device.
    xloadNetworkSettings();
    xloadTimeSettings();
    repaint();
}

//==============================================================================
std::optional<XDeviceSetupNetworkScreen::Address> XDeviceSetupNetworkScreen::deviceValue (Slot slot) const
{
    auto* compact = compactDevice();

    if (compact == nullptr)
        return {};

    // The DNS server is asked of the physical device itself, so this comes before the proxy check
    // that the other three slots depend on.
    if (slot == Slot::dns)
        return compact->XgetDNSServerIP();

    auto* proxy = compact->getDeviceProxy();

    if (proxy == nullptr)
        return {};

    switch (slot)
    {
        case Slot::ip:      return proxy->XgetDeviceIP();
        case Slot::mask:    return proxy->XgetDeviceSubnetMask();
        case Slot::gateway: return proxy->XgetDeviceGateway();
        case Slot::dns:     break;
    }

    return {};
}

XDeviceSetupNetworkScreen::Address& XDeviceSetupNetworkScreen::valueOf (Slot slot)
{
    // Returns a reference into the working values, so callers can assign through it. Both DNS
    // fields share the one dns value, which falls through to the end.
    switch (slot)
    {
        case Slot::ip:      return values.ip;
        case Slot::mask:    return values.mask;
        case Slot::gateway: return values.gateway;
        case Slot::dns:     break;
    }

    return values.dns;
}

void XDeviceSetupNetworkScreen::xloadNetworkSettings()
{
    auto* compact = compactDevice();

    // During an edit the fields hold the user's text, which a change reported by the device must
    // not overwrite.
    if (editingNetwork || compact == nullptr)
        return;

    const std::pair<juce::TextEditor*, Slot> fields[] { { &ipField, Slot::ip }, { &maskField, Slot::mask },
                                                        { &gatewayField, Slot::gateway } };

    // A device known only from the device list reports no address: the fields stay empty.
    for (const auto& [field, slot] : fields)
    {
        const auto reported = deviceValue (slot);
        // A missing address becomes all zeros in the working values while the field shows no text,
        // so the two differ in that case.
        valueOf (slot) = reported.value_or (Address {});
        field->setText (DialogAddressText::toText (reported), juce::dontSendNotification);
    }

    auto* proxy = compact->getDeviceProxy();
    values.dhcp = proxy != nullptr && proxy->XisDeviceDHCP();
    dhcpToggle.setToggleState (values.dhcp, juce::dontSendNotification);

    if (rackDevice)
    {
        // When nothing is reported, the working value and the text stay as they are.
        if (const auto dns = deviceValue (Slot::dns))
        {
            values.dns = *dns;
            networkDNSField.setText (DialogAddressText::toText (*dns), juce::dontSendNotification);
        }
    }
}

void XDeviceSetupNetworkScreen::xloadTimeSettings()
{
    auto* compact = compactDevice();

    if (editingTime || compact == nullptr)
        return;

    const auto dns = deviceValue (Slot::dns);

    // On rack devices the DNS server belongs to the network section. Writing it here would
    // overwrite the value of a network edit still under way, as this loader checks editingTime
    // alone.
    if (! rackDevice)
        values.dns = dns.value_or (Address {});

    values.networkTime = compact->XisNTPEnabled();
    values.timeZoneIndex = XUtility::XgetTimeZoneIndex (compact->XgetTimeZone());
    values.timeZone = XUtility::XgetTimeZoneString (values.timeZoneIndex);

    if (! rackDevice)
        timeDNSField.setText (DialogAddressText::toText (dns), juce::dontSendNotification);

    networkTimeToggle.setToggleState (values.networkTime, juce::dontSendNotification);
    daylightSavingToggle.setToggleState (values.daylightSaving, juce::dontSendNotification);

    // The box's own change handling then brings the daylight flag and the custom field in line.
    timeZoneBox.setSelectedId (values.timeZoneIndex + 1, juce::sendNotificationAsync);
    // Runs before the box's queued notification is delivered. For row 0, takeTimeZoneRow() reads
    // the zone from this field, so the text has to be in place by then.
    customTimeZoneField.setText (values.timeZone, juce::dontSendNotification);
}

void XDeviceSetupNetworkScreen::xsetNetworkEditMode (bool on)
{
    // With DHCP on, the address, mask and gateway stay locked even during an edit, whereas the DNS
    // field below unlocks regardless. This reads values.dhcp, so that must be up to date before
    // the call.
    for (auto* field : { &ipField, &maskField, &gatewayField })
        setFieldEditable (*field, on && ! values.dhcp);

    dhcpToggle.setEnabled (on);
    setFieldEditable (networkDNSField, on);
}

void XDeviceSetupNetworkScreen::xsetTimeEditMode (bool on)
{
    setFieldEditable (timeDNSField, on);
    networkTimeToggle.setEnabled (on);
    setBoxEditable (timeZoneBox, on);
    // Free text makes sense for row 0 alone; for the other rows the field mirrors the table's
    // string.
    setFieldEditable (customTimeZoneField, on && values.timeZoneIndex == 0);
}

void XDeviceSetupNetworkScreen::takeTimeZoneRow (int index)
{
    values.timeZoneIndex = index;

    // Row 0 is the custom zone: its string is what the user typed, and there is no table flag for
    // daylight saving, so that is off.
    if (index == 0)
    {
        values.timeZone = customTimeZoneField.getText();
        values.daylightSaving = false;
    }
    else
    {
        values.timeZone = XUtility::XgetTimeZoneString (index);
        values.daylightSaving = XUtility::XisTimeZoneDaylightSaving (index);
    }
}

void XDeviceSetupNetworkScreen::comboBoxChanged (juce::ComboBox*)
{
    takeTimeZoneRow (timeZoneBox.getSelectedId() - 1);

    // For row 0 the field is the source of the string, so it is left alone.
    if (values.timeZoneIndex != 0)
        customTimeZoneField.setText (values.timeZone, juce::dontSendNotification);

    daylightSavingToggle.setToggleState (values.daylightSaving, juce::dontSendNotification);
    // Locks or unlocks the custom field for the row just taken. Passing editingTime keeps
    // everything locked when the change came from a load and not from the user.
    xsetTimeEditMode (editingTime);
}

//==============================================================================
bool XDeviceSetupNetworkScreen::readAddressField (juce::TextEditor& field, Slot slot)
{
    // Parsed into a local first, so a failed parse leaves no half-read address in the working
    // values.
    Address parsed;

    if (XUtility::XparseIPAddress (field.getText(), parsed.data()))
    {
        valueOf (slot) = parsed;
        return true;
    }

    XshowWarningOkCancelBox (messageText (MessageRow::invalidAddress));

    const auto reported = deviceValue (slot);
    valueOf (slot) = reported.value_or (Address {});
    field.setText (DialogAddressText::toText (reported), juce::dontSendNotification);
    return false;
}

// Takes over one field early, so a typing error shows at once; nothing is sent until "Apply". The
// custom zone field is missing from the list, so Return does nothing there.
void XDeviceSetupNetworkScreen::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    if (compactDevice() == nullptr)
        return;

    const std::pair<juce::TextEditor*, Slot> fields[] { { &ipField, Slot::ip }, { &maskField, Slot::mask },
                                                        { &gatewayField, Slot::gateway }, { &networkDNSField, Slot::dns },
                                                        { &timeDNSField, Slot::dns } };

    for (const auto& [candidate, slot] : fields)
        if (candidate == &field)
            readAddressField (field, slot);
}

bool XDeviceSetupNetworkScreen::xvalidateNetworkSettings()
{
    // The && chain stops at the first field that does not parse, so the user gets one warning and
    // not three. Without a device the fields are not read.
    if (compactDevice() != nullptr
        && ! (readAddressField (ipField, Slot::ip)
              && readAddressField (maskField, Slot::mask)
              && readAddressField (gatewayField, Slot::gateway)))
        return false;

    values.dhcp = dhcpToggle.getToggleState();

    // On other devices the left side is already true, so the hidden DNS field is not parsed and
    // cannot fail the validation.
    return ! (rackDevice && compactDevice() != nullptr) || readAddressField (networkDNSField, Slot::dns);
}

bool XDeviceSetupNetworkScreen::xvalidateTimeSettings()
{
    if (! rackDevice && compactDevice() != nullptr && ! readAddressField (timeDNSField, Slot::dns))
        return false;

    values.networkTime = networkTimeToggle.getToggleState();
    // Taken again because typing in the custom field does not update values.timeZone by itself;
    // this picks up text entered after row 0 was chosen.
    takeTimeZoneRow (timeZoneBox.getSelectedId() - 1);
    return true;
}

//==============================================================================
void XDeviceSetupNetworkScreen::buttonClicked (juce::Button* button)
{
    if (button == &dhcpToggle)
    {
        // The value goes first, since the edit mode decides the field locks from it: ticking DHCP
        // locks the three address fields at once. The toggle is disabled outside an edit, so
        // passing true is right here.
        values.dhcp = dhcpToggle.getToggleState();
        xsetNetworkEditMode (true);
    }
    else if (button == &changeNetworkButton)
    {
        startNetworkEdit();
    }
    else if (button == &networkApplyButton)
    {
        applyNetwork();
    }
    else if (button == &networkCancelButton)
    {
        // Cleared before the reload, or the loader would return early and the cancelled text would
        // stay in the fields.
        editingNetwork = false;
        xloadNetworkSettings();
        endNetworkEdit();
    }
    else if (button == &changeTimeButton)
    {
        startTimeEdit();
    }
    else if (button == &timeApplyButton)
    {
        applyTime();
    }
    else if (button == &timeCancelButton)
    {
        editingTime = false;
        xloadTimeSettings();
        endTimeEdit();
    }
    else if (button == &tcpTestButton)
    {
        if (auto* compact = compactDevice())
            compact->XperformTcpTest();
    }
    else if (button == &udpTestButton)
    {
        if (auto* compact = compactDevice())
            compact->XperformUdpTest();
    }
    else if (button == &statisticButton)
    {
        toggleStatistic();
    }

    repaint();
}

void XDeviceSetupNetworkScreen::setTestButtonsEnabled (bool enabled)
{
    // Tests are held back while settings are being edited; the end of the edit enables them again
    // if the device is online.
    for (auto* button : { &tcpTestButton, &udpTestButton, &statisticButton })
        button->setEnabled (enabled);
}

void XDeviceSetupNetworkScreen::startNetworkEdit()
{
    // From here on, changes reported by the device no longer reach this section's fields.
    editingNetwork = true;
    xsetNetworkEditMode (true);

    // Only a field on screen can take the focus.
    if (ipField.isShowing())
        ipField.grabKeyboardFocus();

    changeNetworkButton.setVisible (false);
    networkApplyButton.setVisible (true);
    networkCancelButton.setVisible (true);
    setTestButtonsEnabled (false);
}

void XDeviceSetupNetworkScreen::applyNetwork()
{
    auto* compact = compactDevice();

    // A malformed address sends nothing but still ends the edit, after readAddressField() has
    // shown its warning. A failed subnet check returns early instead and leaves the edit open.
    if (compact != nullptr && xvalidateNetworkSettings())
    {
        juce::String error;

        // A bad combination keeps the user editing, to fix it.
        if (! XUtility::XisSameSubnet (values.ip.data(), values.gateway.data(), values.mask.data(), values.dhcp, error))
        {
            XshowWarningOkCancelBox (error);
            return;
        }

        if (compact->XsetDeviceNetworkAndDanteConfig (values.ip, values.mask, values.gateway, values.dhcp, values.dns))
        {
            XshowInformationBox (messageText (MessageRow::setupDone));
        }
        else
        {
            XshowInformationBox (messageText (MessageRow::setupFailed));
            // The command was not accepted, so the fields go back to the device's values. The flag
            // has to be cleared first for the loader to run.
            editingNetwork = false;
            xloadNetworkSettings();
        }
    }

    editingNetwork = false;
    endNetworkEdit();
}

void XDeviceSetupNetworkScreen::endNetworkEdit()
{
    // Does not touch editingNetwork: callers clear it beforehand.
    xsetNetworkEditMode (false);
    changeNetworkButton.setVisible (sections[controlNetworkSection].shown);
    networkApplyButton.setVisible (false);
    networkCancelButton.setVisible (false);
    setTestButtonsEnabled (isDeviceOnline());
}

void XDeviceSetupNetworkScreen::startTimeEdit()
{
    editingTime = true;
    xsetTimeEditMode (true);

    // On rack devices the DNS field of this section is hidden, so there is nothing to focus.
    if (! rackDevice && timeDNSField.isShowing())
        timeDNSField.grabKeyboardFocus();

    changeTimeButton.setVisible (false);
    timeApplyButton.setVisible (true);
    timeCancelButton.setVisible (true);
    setTestButtonsEnabled (false);
}

void XDeviceSetupNetworkScreen::applyTime()
{
    auto* compact = compactDevice();

    if (compact != nullptr && xvalidateTimeSettings())
    {
        // Up to two commands, DNS server first. If that one is refused the time zone is not sent,
        // and either refusal counts as a failure; rack devices skip the first, as their DNS server
        // goes out with the network settings.
        const bool sent = (rackDevice || compact->XsetDNSServerIP (values.dns.data()))
                          && compact->XsetTimeZone (values.networkTime, values.timeZone);

        if (sent)
        {
            XshowInformationBox (messageText (MessageRow::setupDone));
        }
        else
        {
            XshowInformationBox (messageText (MessageRow::setupFailed));
            editingTime = false;
            xloadTimeSettings();
        }
    }

    editingTime = false;
    endTimeEdit();
}

void XDeviceSetupNetworkScreen::endTimeEdit()
{
    xsetTimeEditMode (false);
    changeTimeButton.setVisible (sections[timeZoneSection].shown);
    timeApplyButton.setVisible (false);
    timeCancelButton.setVisible (false);
    setTestButtonsEnabled (isDeviceOnline());
}

//==============================================================================
void XDeviceSetupNetworkScreen::toggleStatistic()
{
    if (statisticRunning)
    {
        statisticRunning = false;

        if (auto* compact = compactDevice())
            compact->XstopNetworkTest();

        updateStatisticButton();
        return;
    }

    // Read anew at each start, since the PC's interfaces can change. The list is kept in a member
    // because the dialog's result is an index into it.
    interfaceNames = XSystemSettings::XgetSystemSettings().localAddresses;

    if (interfaceNames.isEmpty())
        return;

    // With a single interface there is nothing to choose, so the dialog is skipped.
    if (interfaceNames.size() == 1)
    {
        startStatistic (interfaceNames[0]);
        return;
    }

    auto* selection = XNetworkInterfaceSelectionDialog::XgetInstance();
    selection->XsetInterfaceList (messageText (MessageRow::chooseInterface), interfaceNames);
    // Registered before the launch, which returns at once; the statistic starts later, from
    // XmodalDialogResultCallback(). Until then the button still offers to start.
    XModalDialogResultListener::XaddListener (this);
    XlaunchAsyncModalDialog (selection, guiText (GUIRow::selectionTitle), true, false, selectionResultId);
    updateStatisticButton();
}

void XDeviceSetupNetworkScreen::startStatistic (const juce::String& interfaceName)
{
    // The device may have been detached while the selection was open. The flag then stays false
    // and the button keeps its start text.
    if (auto* compact = compactDevice())
    {
        statisticRunning = true;
        compact->XperformUdpTestOnInterface (interfaceName);
    }

    updateStatisticButton();
}

void XDeviceSetupNetworkScreen::updateStatisticButton()
{
    statisticButton.setButtonText (guiText (statisticRunning ? GUIRow::stop : GUIRow::start) + guiText (GUIRow::statistic));
}

void XDeviceSetupNetworkScreen::XmodalDialogResultCallback (int resultId, int modalResult)
{
    // Every launched dialog's result comes here: only the selection's is ours,
    // and the screen keeps listening until that one arrives.
    if (resultId != selectionResultId)
        return;

    XModalDialogResultListener::XremoveListener (this);

    // Results count from 1: with three interfaces, 1 to 3 pick entries 0 to 2, while 0 or 4 leads
    // to the message instead.
    if (modalResult >= 1 && modalResult <= interfaceNames.size())
        startStatistic (interfaceNames[modalResult - 1]);
    else
        XshowQuestionOkCancelBox (messageText (MessageRow::noInterfaceSelected));

    repaint();
}

//==============================================================================
void XDeviceSetupNetworkScreen::paint (juce::Graphics& g)
{
    g.fillAll (background);

    const int width = getWidth();

    if (const auto& section = sections[controlNetworkSection]; section.shown)
    {
        paintSection (g, width, section.top, addressFrameHeight, guiText (GUIRow::controlNetwork));
        const int rows[] { GUIRow::ipAddress, GUIRow::subnetMask, GUIRow::gateway, GUIRow::dhcp, GUIRow::dnsServer };

        // The DNS server is the last row, so other devices simply stop one row earlier.
        for (int row = 0; row < (rackDevice ? 5 : 4); ++row)
            paintFittedRowLabel (g, guiText (rows[row]), section.top + 20 + row * rowPitch);
    }

    if (const auto& section = sections[timeZoneSection]; section.shown)
    {
        paintSection (g, width, section.top, addressFrameHeight, guiText (GUIRow::timeZoneTitle));
        const int rows[] { GUIRow::dnsServer, GUIRow::networkTime, GUIRow::timeZone, GUIRow::customTimeZone,
                           GUIRow::daylightSaving };

        // Starting at row 1 on rack devices leaves the DNS row's place empty. The other labels
        // keep their positions and stay level with the fields, which resized() places by the same
        // formula.
        for (int row = rackDevice ? 1 : 0; row < 5; ++row)
            paintFittedRowLabel (g, guiText (rows[row]), section.top + 20 + row * rowPitch);
    }

    if (const auto& section = sections[connectivitySection]; section.shown && XgetPhysicalDevice() != nullptr)
        paintConnectivity (g, section.top);
}

void XDeviceSetupNetworkScreen::paintConnectivity (juce::Graphics& g, int top)
{
    const int width = getWidth();
    paintSection (g, width, top, connectivityFrameHeight, guiText (GUIRow::connectivity));

    auto* compact = compactDevice();
    // The device reports each test's state as a row of the message table, not as text.
    const int tcpRow = compact != nullptr ? compact->XgetTcpTestMessageRow() : MessageRow::notAvailable;
    const int udpRow = compact != nullptr ? compact->XgetUdpTestMessageRow() : MessageRow::notAvailable;
    paintText (g, messageText (tcpRow), valueBounds (width, top + 20));
    paintText (g, messageText (udpRow), valueBounds (width, top + 45));

    std::optional<NetworkStatisticHistogram::Bins> bins;
    int sent = 0, failed = 0;

    if (statisticRunning && compact != nullptr)
    {
        // Fills in sent and failed as well, so it has to come before the line of text and the
        // histogram that use them.
        bins = compact->XgetUdpTestHistogram (sent, failed);
        paintText (g, guiText (GUIRow::totalSent) + juce::String (sent) + "      " + guiText (GUIRow::failed) + " : "
                          + juce::String (failed),
                   valueBounds (width, top + 70));
    }

    // Painted in either case: while no statistic is running, the bins are empty and the count is
    // 0.
    NetworkStatisticHistogram::paint (g, width, top, bins, sent);
}

void XDeviceSetupNetworkScreen::resized()
{
    const int width = getWidth();

    // A hidden section has top 0, so its children are placed near the upper edge, where they stay
    // invisible.
    const int networkTop = sections[controlNetworkSection].top;
    juce::Component* networkRows[] { &ipField, &maskField, &gatewayField, &dhcpToggle, &networkDNSField };

    for (int row = 0; row < 5; ++row)
        networkRows[row]->setBounds (valueBounds (width, networkTop + 20 + row * rowPitch));

    placeEditButtons (changeNetworkButton, networkApplyButton, networkCancelButton, width, networkTop);

    const int timeTop = sections[timeZoneSection].top;
    juce::Component* timeRows[] { &timeDNSField, &networkTimeToggle, &timeZoneBox, &customTimeZoneField,
                                  &daylightSavingToggle };

    for (int row = 0; row < 5; ++row)
        timeRows[row]->setBounds (valueBounds (width, timeTop + 20 + row * rowPitch));

    placeEditButtons (changeTimeButton, timeApplyButton, timeCancelButton, width, timeTop);

    const int testTop = sections[connectivitySection].top;
    // The offsets 20, 45 and 70 match those in paintConnectivity(), which puts each button level
    // with its result.
    tcpTestButton.setBounds (labelX, testTop + 20, 100, 20);
    udpTestButton.setBounds (labelX, testTop + 45, 100, 20);
    statisticButton.setBounds (labelX, testTop + 70, 100, 20);
}
