/*
 * Shows and edits the addresses of a device's Dante network interfaces, and shows their traffic
 * and error counts. The array held keeps one set of values per interface: XfillNetworkFields
 * copies the device's values into it and into the fields, and XreadNetworkFields copies the user's
 * entries back. While editing is true the refill is suspended, so device notifications cannot
 * overwrite what is being typed. Apply confirms, reads and checks the entries, then sends them
 * either as one configuration call or as a request per changed interface. Polling of the physical
 * device is tracked separately from the device model.
 */
#include "gui/dialogs/XDanteDeviceSetupNetworkScreen.h"
#include "gui/widgets/TextFitting.h"
#include "gui/dialogs/DialogAddressText.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XMessageBoxPresenter.h"
#include "gui/widgets/XLookAndFeel.h"
#include "proxies/XDravikDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    namespace GUIRow
    {
        constexpr int macAddress = 21, ipAddress = 22, cancel = 80, interfaceCaption = 168, title = 187;
        constexpr int apply = 225, change = 228, subnetMask = 231, gateway = 232, dhcp = 233;
        constexpr int transmitUtilisation = 355, receiveUtilisation = 356, resetErrors = 357, statistics = 358;
    }

    namespace MessageRow
    {
        // These are message numbers for messageText, a separate series from the GUIRow numbers
        // used with guiText.
        constexpr int proceed = 36, invalidAddress = 53, compactSetupFailed = 55, askSetAddress = 108;
        constexpr int setupDone = 231;
    }

    // The slot number ties a text field to its address: fieldOf and addressOf must map it the same
    // way, or an entry would land in the wrong address. Both treat a slot other than ipSlot and
    // maskSlot as the gateway.
    enum Slot { ipSlot, maskSlot, gatewaySlot, numSlots };

    juce::TextEditor& fieldOf (XDanteDeviceSetupNetworkScreen::Column& column, int slot)
    {
        return slot == ipSlot ? column.ipField : (slot == maskSlot ? column.maskField : column.gatewayField);
    }

    using Address = XDanteDeviceSetupNetworkScreen::Address;
    using InterfaceValues = XDanteDeviceSetupNetworkScreen::InterfaceValues;

    Address& addressOf (InterfaceValues& values, int slot)
    {
        return slot == ipSlot ? values.ip : (slot == maskSlot ? values.mask : values.gateway);
    }

    /** The address as the Dante requests take it: the first number in the top byte. */
    juce::uint32 addressValue (const Address& a)
    {
        return ((juce::uint32) a[0] << 24) | ((juce::uint32) a[1] << 16) | ((juce::uint32) a[2] << 8) | a[3];
    }

    // Decides in applyAsDanteRequests whether an interface has changed, so a new field in
    // InterfaceValues has to be compared here too, or a change to it alone would not be sent.
    bool operator== (const InterfaceValues& a, const InterfaceValues& b)
    {
        return a.ip == b.ip && a.mask == b.mask && a.gateway == b.gateway && a.dhcp == b.dhcp;
    }

    // An interface the device does not report goes to the compact device unset and on DHCP.
    const InterfaceValues unreportedInterface { {}, {}, {}, true };
}

XDanteDeviceSetupNetworkScreen::XDanteDeviceSetupNetworkScreen()
{
    for (auto& column : columns)
    {
        // The columns must exist before the setSize call at the end, because that call runs
        // resized, which dereferences each of them.
        column = std::make_unique<Column>();

        for (int slot = 0; slot < numSlots; ++slot)
        {
            auto& field = fieldOf (*column, slot);
            prepareField (field);
            field.addListener (this);
            addChildComponent (field);
        }

        column->dhcpToggle.addListener (this);
        // The toggle stays disabled until XsetInterfaceEditable enables it, so it cannot be
        // clicked outside editing.
        column->dhcpToggle.setEnabled (false);
        addChildComponent (column->dhcpToggle);
    }

    changeButton.setButtonText (guiText (GUIRow::change));
    applyButton.setButtonText (guiText (GUIRow::apply));
    cancelButton.setButtonText (guiText (GUIRow::cancel));
    resetButton.setButtonText (guiText (GUIRow::resetErrors));

    for (auto* button : { &changeButton, &applyButton, &cancelButton, &resetButton })
    {
        button->addListener (this);
        addChildComponent (*button);
    }

    setSize (480, 10);
}

XDanteDeviceSetupNetworkScreen::~XDanteDeviceSetupNetworkScreen()
{
    // Stops polling and removes both registrations, so neither the device model nor the polled
    // device is left with a pointer to a destroyed screen.
    XclearDevice();
}

//==============================================================================
void XDanteDeviceSetupNetworkScreen::XsetDevice (XDanteConnectionDetailDevice* newDevice, bool standalone)
{
    XclearDevice();
    XDanteDeviceSetupScreen::XsetDevice (newDevice, standalone);

    shown = newDevice != nullptr;
    auto* physical = getPhysicalDevice();
    // The count indexes held and columns, so it is limited to maxInterfaces whatever the device
    // reports. Without a physical device it is 0 and the columns stay hidden.
    interfaceCount = physical != nullptr ? juce::jlimit (0, maxInterfaces, physical->XgetDanteInterfaceCount()) : 0;

    // Needs interfaceCount from above and the editing flag that XclearDevice has reset; otherwise
    // it would return without filling anything.
    XfillNetworkFields();
    unavailableText = getMonitoringUnavailableText();

    int height = 10;

    if (shown)
    {
        height = interfacesTop + interfacesAdvance;
        statisticsTop = height;
        height += statisticsAdvance;
    }

    changeButton.setVisible (shown);
    applyButton.setVisible (false);
    cancelButton.setVisible (false);
    resetButton.setVisible (shown);
    // Runs after the fill and after unavailableText is set, because it uses the text for
    // visibility and the held DHCP state to decide which fields may be edited.
    applyMonitoringState();

    setBounds (0, 0, getWidth(), height);
    // JUCE skips its own call when the size is unchanged, as when one device replaces another, so
    // the children are placed explicitly.
    resized();

    if (newDevice != nullptr)
    {
        newDevice->addDetailListener (this);
        setPolling (true);
    }
}

void XDanteDeviceSetupNetworkScreen::XclearDevice()
{
    if (auto* liveDevice = getLiveDevice())
        liveDevice->removeDetailListener (this);

    // Polling is switched off through its own stored pointer, so this works even when
    // getLiveDevice no longer returns a device.
    setPolling (false);
    editing = false;
    XDanteDeviceSetupScreen::XclearDevice();
}

void XDanteDeviceSetupNetworkScreen::XcomponentDestroyed (XComponent* component)
{
    // The pointers are dropped without going through setPolling, which would call into the object
    // that is being destroyed. Other components are passed on to the base class.
    if (component != nullptr && component == polledComponent)
    {
        // It goes before the screen could tell it to stop.
        polledDevice = nullptr;
        polledComponent = nullptr;
        return;
    }

    XDanteDeviceSetupScreen::XcomponentDestroyed (component);
}

void XDanteDeviceSetupNetworkScreen::setPolling (bool on)
{
    // Earlier polling is undone first, whatever is asked for. Switching on twice therefore leaves
    // a single registration, and a change of device switches the old one off.
    if (polledComponent != nullptr)
    {
        polledComponent->XremoveComponentDestroyedListener (this);
        polledDevice->XsetDanteProxyFlag (0);
        polledDevice = nullptr;
        polledComponent = nullptr;
    }

    if (! on)
        return;

    // Without a Dante-capable device nothing is stored, and a later switch-off then finds a null
    // pointer and does nothing.
    if (auto* physical = getDanteCapableDevice())
    {
        // Kept apart from the device model, so that polling stops even when
        // the model goes first.
        polledDevice = physical;
        polledComponent = physical;
        polledComponent->XaddComponentDestroyedListener (this);
        physical->XsetDanteProxyFlag (1);
    }
}

void XDanteDeviceSetupNetworkScreen::XdanteDetailsChanged()
{
    // Does nothing during an edit, so a notification cannot replace half-typed addresses.
    XfillNetworkFields();

    if (const auto text = getMonitoringUnavailableText(); text != unavailableText)
    {
        unavailableText = text;

        // When monitoring is lost the edit is ended first, so that applyMonitoringState below sees
        // editing as false.
        if (editing && text.isNotEmpty())
            leaveEditing();

        // Back, monitoring reports the interfaces it may not have reported before.
        if (auto* physical = getPhysicalDevice(); physical != nullptr && text.isEmpty())
        {
            interfaceCount = juce::jlimit (0, maxInterfaces, physical->XgetDanteInterfaceCount());
            // The second fill uses the new count. If it was 0 while monitoring was away, the first
            // fill returned at once, and the columns about to become visible would have held no
            // current values.
            XfillNetworkFields();
        }

        applyMonitoringState();
    }

    repaint();
}

void XDanteDeviceSetupNetworkScreen::applyMonitoringState()
{
    // Addresses and statistics are monitoring's: without it they are neither
    // shown (what is held would be stale) nor changed, nor are errors cleared.
    const bool monitored = unavailableText.isEmpty();

    for (int i = 0; i < maxInterfaces; ++i)
    {
        const bool visible = shown && monitored && i < interfaceCount;

        for (int slot = 0; slot < numSlots; ++slot)
            fieldOf (*columns[(size_t) i], slot).setVisible (visible);

        columns[(size_t) i]->dhcpToggle.setVisible (visible);

        // Hidden columns are skipped. For visible ones the editable state is set again from the
        // current edit and DHCP state.
        if (visible)
            XsetInterfaceEditable (i, editing);
    }

    changeButton.setEnabled (monitored);
    resetButton.setEnabled (monitored);
}

void XDanteDeviceSetupNetworkScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Refreshes held and the fields together; during an edit the call has no effect.
    XfillNetworkFields();
}

//==============================================================================
XPhysicalDevice* XDanteDeviceSetupNetworkScreen::getDanteCapableDevice() const
{
    auto* physical = getPhysicalDevice();
    return physical != nullptr && physical->isDanteCapable() ? physical : nullptr;
}

XDanteDeviceSetupNetworkScreen::InterfaceValues XDanteDeviceSetupNetworkScreen::readDeviceValues (int i) const
{
    // An address the device does not report becomes an empty Address instead of an error. The same
    // reading serves the fields, the reset of a bad entry and the comparison before sending, so
    // those three agree on what a missing address looks like.
    InterfaceValues values;

    if (auto* liveDevice = getLiveDevice())
    {
        values.ip = liveDevice->XgetDanteDeviceIp (i).value_or (Address {});
        values.mask = liveDevice->XgetDanteDeviceSubnetMask (i).value_or (Address {});
        values.gateway = liveDevice->XgetDanteDeviceGateway (i).value_or (Address {});
        values.dhcp = liveDevice->XgetDanteDeviceDHCP (i);
    }

    return values;
}

void XDanteDeviceSetupNetworkScreen::XfillNetworkFields()
{
    // Leaving early keeps held and the fields in step with each other, since neither is touched.
    if (editing || getLiveDevice() == nullptr || interfaceCount < 1)
        return;

    for (int i = 0; i < interfaceCount; ++i)
    {
        auto& values = held[(size_t) i];
        auto& column = *columns[(size_t) i];
        values = readDeviceValues (i);

        for (int slot = 0; slot < numSlots; ++slot)
            fieldOf (column, slot).setText (DialogAddressText::toText (addressOf (values, slot)), juce::dontSendNotification);

        // No notification is sent, because a click message would reach buttonClicked, which makes
        // the interface editable even outside an edit.
        column.dhcpToggle.setToggleState (values.dhcp, juce::dontSendNotification);
    }
}

void XDanteDeviceSetupNetworkScreen::XsetInterfaceEditable (int i, bool editable)
{
    auto& column = *columns[(size_t) i];
    column.dhcpToggle.setEnabled (editable);

    // Under DHCP the three address fields are locked while the toggle stays usable, so that the
    // user can switch back to fixed addresses. The held state decides, not the toggle, so held has
    // to be updated before this is called.
    for (int slot = 0; slot < numSlots; ++slot)
        setFieldEditable (fieldOf (column, slot), editable && ! held[(size_t) i].dhcp);
}

bool XDanteDeviceSetupNetworkScreen::readField (int i, int slot)
{
    auto& field = fieldOf (*columns[(size_t) i], slot);
    // Parsing goes into a local value, so a text that fails halfway leaves the held address
    // untouched until it is deliberately replaced below.
    Address parsed;

    if (XUtility::XparseIPAddress (field.getText(), parsed.data()))
    {
        addressOf (held[(size_t) i], slot) = parsed;
        return true;
    }

    XshowWarningOkCancelBox (messageText (MessageRow::invalidAddress));

    // A bad entry is replaced by the device's own address in both held and the field, so the two
    // do not drift apart. For an unreadable mask, the address and gateway entries of that
    // interface are kept.
    auto deviceValues = readDeviceValues (i);
    addressOf (held[(size_t) i], slot) = addressOf (deviceValues, slot);
    field.setText (DialogAddressText::toText (addressOf (deviceValues, slot)), juce::dontSendNotification);
    return false;
}

bool XDanteDeviceSetupNetworkScreen::XreadNetworkFields()
{
    // The DHCP states are taken over for the reported interfaces before any text is parsed, so
    // they are current in held even if an address then fails.
    for (int i = 0; i < interfaceCount; ++i)
        held[(size_t) i].dhcp = columns[(size_t) i]->dhcpToggle.getToggleState();

    for (int i = 0; i < interfaceCount; ++i)
        for (int slot = 0; slot < numSlots; ++slot)
            if (! readField (i, slot))
                return false;

    return true;
}

void XDanteDeviceSetupNetworkScreen::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    for (int i = 0; i < maxInterfaces; ++i)
        for (int slot = 0; slot < numSlots; ++slot)
            if (&fieldOf (*columns[(size_t) i], slot) == &field)
            {
                // Return checks this one field and stores it in held. Nothing is sent to the
                // device until Apply.
                readField (i, slot);
                return;
            }
}

//==============================================================================
void XDanteDeviceSetupNetworkScreen::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < maxInterfaces; ++i)
    {
        if (button == &columns[(size_t) i]->dhcpToggle)
        {
            // The new state goes into held first, because XsetInterfaceEditable reads it there to
            // lock or unlock the address fields. Passing true is right here, as the toggle is
            // enabled only during an edit.
            held[(size_t) i].dhcp = button->getToggleState();
            XsetInterfaceEditable (i, true);
        }
    }

    if (button == &changeButton)
        startEditing();
    else if (button == &cancelButton)
        cancelEditing();
    else if (button == &resetButton)
    {
        // The device is looked up at each click, and without a Dante-capable one the click has no
        // effect.
        if (auto* physical = getDanteCapableDevice())
            physical->XsendDeviceIfstatClearError();
    }
    else if (button == &applyButton)
        apply();

    repaint();
}

void XDanteDeviceSetupNetworkScreen::startEditing()
{
    // From here until editing is cleared, device notifications leave held and the fields alone.
    editing = true;

    for (int i = 0; i < interfaceCount; ++i)
        XsetInterfaceEditable (i, true);

    // JUCE expects a component to be on screen before it grabs the keyboard focus.
    if (interfaceCount > 0 && columns[0]->ipField.isShowing())
        columns[0]->ipField.grabKeyboardFocus();

    changeButton.setVisible (false);
    applyButton.setVisible (true);
    cancelButton.setVisible (true);
}

void XDanteDeviceSetupNetworkScreen::leaveEditing()
{
    // Ends the edit without touching held or the texts. To bring the device's values back, the
    // fields have to be refilled as well, as cancelEditing does.
    editing = false;

    for (int i = 0; i < maxInterfaces; ++i)
        XsetInterfaceEditable (i, false);

    changeButton.setVisible (true);
    applyButton.setVisible (false);
    cancelButton.setVisible (false);
}

void XDanteDeviceSetupNetworkScreen::cancelEditing()
{
    // The flag must be cleared before the refill, which returns at once while editing is true. The
    // refill in turn comes before leaveEditing, so held is the device's again when the fields are
    // locked.
    editing = false;
    XfillNetworkFields();
    leaveEditing();
}

void XDanteDeviceSetupNetworkScreen::apply()
{
    auto* physical = getPhysicalDevice();
    const auto danteName = physical != nullptr ? physical->XgetDanteDeviceName() : juce::String();

    if (! XshowQuestionOkCancelBox (messageText (MessageRow::askSetAddress) + danteName + messageText (MessageRow::proceed)))
    {
        leaveEditing();
        return;
    }

    setPolling (false);

    // The order matters: checkSubnets looks at held, which XreadNetworkFields has just updated
    // from the fields. If either fails, the edit stays open so that the entries can be corrected.
    if (! XreadNetworkFields() || ! checkSubnets())
        return;

    auto* compact = dynamic_cast<XHalvoranPhysicalDevice*> (physical);

    // The single configuration call is used for an XHalvoranPhysicalDevice that has a Dante proxy
    // and whose device proxy is not an XDravikDeviceProxy. Everything else, including a null
    // device, takes the per-interface path.
    if (compact != nullptr && compact->getDanteProxy() != nullptr
        && dynamic_cast<XDravikDeviceProxy*> (compact->getDeviceProxy()) == nullptr)
        applyAsCompactDevice (*compact);
    else
        applyAsDanteRequests (physical);

    leaveEditing();
}

bool XDanteDeviceSetupNetworkScreen::checkSubnets()
{
    for (int i = 0; i < interfaceCount; ++i)
    {
        auto& values = held[(size_t) i];
        juce::String errorText;

        // The DHCP state is passed along with the addresses, and the check supplies the warning
        // text itself. The first interface that fails ends the loop, so the ones after it are not
        // checked in that attempt.
        if (! XUtility::XisSameSubnet (values.ip.data(), values.gateway.data(), values.mask.data(), values.dhcp, errorText))
        {
            XshowWarningOkCancelBox (errorText);
            return false;
        }
    }

    return true;
}

void XDanteDeviceSetupNetworkScreen::applyAsCompactDevice (XPhysicalDevice& physical)
{
    // The static cast relies on the caller, where apply has already established the type with a
    // dynamic cast.
    auto& compact = static_cast<XHalvoranPhysicalDevice&> (physical);
    // The call takes exactly two interfaces. With a count of 1 the second is sent as
    // unreportedInterface, and with 0 both are.
    const auto& first = interfaceCount > 0 ? held[0] : unreportedInterface;
    const auto& second = interfaceCount > 1 ? held[1] : unreportedInterface;

    if (compact.XsetHalvoranNetworkConfig (first.ip, first.mask, first.gateway, first.dhcp,
                                           second.ip, second.mask, second.gateway, second.dhcp))
    {
        XshowInformationBox (messageText (MessageRow::setupDone));
        // Disconnects only after the configuration call has succeeded; on failure the device stays
        // connected.
        compact.XcleanupAndDisconnectDevice();
    }
    else
    {
        XshowInformationBox (messageText (MessageRow::compactSetupFailed));
    }
}

void XDanteDeviceSetupNetworkScreen::applyAsDanteRequests (XPhysicalDevice* physical)
{
    auto* capable = physical != nullptr && physical->isDanteCapable() ? physical : nullptr;
    bool changed = false;

    for (int i = 0; i < interfaceCount; ++i)
    {
        const auto& values = held[(size_t) i];

        // Compares with what the device reports now, so an untouched interface gets no request. If
        // just the gateway differs on a fixed interface, the address and mask are sent again along
        // with it.
        if (values == readDeviceValues (i))
            continue;

        changed = true;

        if (capable == nullptr)
            continue;

        // With DHCP on, the typed addresses are not sent; the request carries just the interface
        // number.
        if (values.dhcp)
            capable->XconfigDeviceInterfaceDynamic (i);
        else
            capable->XconfigDeviceInterfaceStatic (i, addressValue (values.ip), addressValue (values.mask), 0,
                                                   addressValue (values.gateway));
    }

    if (changed)
        XshowInformationBox (messageText (MessageRow::setupDone));
}

//==============================================================================
juce::String XDanteDeviceSetupNetworkScreen::formatStatisticLine (juce::uint32 kilobitsPerSecond, juce::uint32 errors,
                                                                  bool receive)
{
    // The division drops the remainder: 999 gives "999Kbps", while 1000 and 1999 both give
    // "1Mbps". With 1500 and 3 errors the transmit line reads "1Mbps  Error: 3".
    const auto rate = kilobitsPerSecond < 1000 ? juce::String (kilobitsPerSecond) + "Kbps"
                                               : juce::String (kilobitsPerSecond / 1000) + "Mbps";
    return rate + (receive ? "  Error : " : "  Error: ") + juce::String (errors);
}

//==============================================================================
void XDanteDeviceSetupNetworkScreen::paint (juce::Graphics& g)
{
    g.fillAll (background);

    if (! shown)
        return;

    // The same width as resized gives the fields, so painted values line up with the columns of
    // controls.
    const int width = columnWidth() - 5;
    auto* liveDevice = getLiveDevice();
    auto* physical = getPhysicalDevice();

    paintSection (g, interfacesTop, interfacesBoxHeight, guiText (GUIRow::title));
    g.setColour (labelText);
    g.setFont (XLookAndFeel::fontHeightNormal);

    for (int i = 0; i < interfaceCount && unavailableText.isEmpty(); ++i)
        TextFitting::draw (g, guiText (GUIRow::interfaceCaption) + juce::String (i + 1), { columnX (i), 20, width, rowHeight },
                           juce::Justification::centred);

    // From ipAddress on, these offsets must match the ones in resized. The row at 40 has no
    // control, as the MAC address is painted as text.
    const std::pair<int, int> labels[] = { { GUIRow::macAddress, 40 }, { GUIRow::ipAddress, 65 }, { GUIRow::subnetMask, 90 },
                                           { GUIRow::gateway, 115 }, { GUIRow::dhcp, 140 } };

    for (const auto& [row, offset] : labels)
        paintRowLabel (g, guiText (row), interfacesTop + offset);

    // Labels and section frames are still painted, with the status in place of the values.
    // Returning here keeps addresses and statistics from being drawn over it.
    if (unavailableText.isNotEmpty())
    {
        const int valueWidth = getWidth() - 265;
        paintMonitoringUnavailable (g, { valueX, interfacesTop + 40, valueWidth, 2 * rowPitch - 5 }, unavailableText);
        paintSection (g, statisticsTop, statisticsBoxHeight, guiText (GUIRow::statistics));
        paintRowLabel (g, guiText (GUIRow::transmitUtilisation), statisticsTop + 20);
        paintRowLabel (g, guiText (GUIRow::receiveUtilisation), statisticsTop + 45);
        paintMonitoringUnavailable (g, { valueX, statisticsTop + 20, valueWidth, 2 * rowPitch - 5 }, unavailableText);
        return;
    }

    for (int i = 0; i < interfaceCount && liveDevice != nullptr; ++i)
    {
        const auto mac = liveDevice->XgetDanteDeviceMac (i);
        TextFitting::draw (g, mac.has_value() ? XUtility::XmacToString (mac->data()) : juce::String(), { columnX (i), interfacesTop + 40, width, rowHeight }, juce::Justification::centredLeft);
    }

    paintSection (g, statisticsTop, statisticsBoxHeight, guiText (GUIRow::statistics));
    paintRowLabel (g, guiText (GUIRow::transmitUtilisation), statisticsTop + 20);
    paintRowLabel (g, guiText (GUIRow::receiveUtilisation), statisticsTop + 45);

    for (int i = 0; i < interfaceCount; ++i)
    {
        // Read from the physical device at each paint, so the numbers change on screen only after
        // a repaint. Without a device the line shows zeros.
        const auto transmit = physical != nullptr ? formatStatisticLine (physical->XgetDanteInterfaceTxUtil (i),
                                                                         physical->XgetDanteInterfaceTxError (i), false)
                                                  : formatStatisticLine (0, 0, false);
        const auto receive = physical != nullptr ? formatStatisticLine (physical->XgetDanteInterfaceRxUtil (i),
                                                                        physical->XgetDanteInterfaceRxError (i), true)
                                                 : formatStatisticLine (0, 0, true);

        TextFitting::draw (g, transmit, { columnX (i), statisticsTop + 20, width, rowHeight }, juce::Justification::centredLeft);
        TextFitting::draw (g, receive, { columnX (i), statisticsTop + 45, width, rowHeight }, juce::Justification::centredLeft);
    }
}

void XDanteDeviceSetupNetworkScreen::resized()
{
    const int width = getWidth();
    const int fieldWidth = columnWidth() - 5;

    for (int i = 0; i < maxInterfaces; ++i)
    {
        // Covers all columns, shown or not, so that one appearing later, when monitoring returns
        // with more interfaces, is already in place.
        auto& column = *columns[(size_t) i];
        column.ipField.setBounds (columnX (i), interfacesTop + 65, fieldWidth, rowHeight);
        column.maskField.setBounds (columnX (i), interfacesTop + 90, fieldWidth, rowHeight);
        column.gatewayField.setBounds (columnX (i), interfacesTop + 115, fieldWidth, rowHeight);
        column.dhcpToggle.setBounds (columnX (i), interfacesTop + 140, 24, rowHeight);
    }

    // Change shares its row with Apply and Cancel, which take turns with it. At a width of 480
    // Change spans 165 to 315, Apply 110 to 190 and Cancel 290 to 370, so they would overlap if
    // shown together.
    changeButton.setBounds ((width - 150) / 2, interfacesTop + 165, 150, 25);
    applyButton.setBounds (width / 2 - 130, interfacesTop + 165, 80, 25);
    cancelButton.setBounds (width / 2 + 50, interfacesTop + 165, 80, 25);
    resetButton.setBounds ((width - 150) / 2, statisticsTop + 70, 150, 20);
}
