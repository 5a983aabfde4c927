/*
 * Shows the primary Dante interface's address, mask, gateway and DHCP setting, and lets the user
 * edit and write them through the device. The fields follow the device's reports until "Change"
 * sets the editing flag; from then on reports are ignored and the typed text stands. Apply asks,
 * checks the fields into the stored values and sends them, while cancel reloads from the device.
 * Both end in endEditing, which locks the fields again. Attaching registers a Dante detail
 * listener that XclearPhysicalDevice must remove.
 */
#include "gui/dialogs/XDeviceSetupForceDanteNetworkScreen.h"
#include "gui/widgets/TextFitting.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/XLookAndFeel.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    namespace GUIRow
    {
        constexpr int ipAddress = 22, cancel = 80, interfaceCaption = 168, title = 187, apply = 225;
        constexpr int change = 228, subnetMask = 231, gateway = 232, dhcp = 233, explanation = 654;
    }

    namespace MessageRow
    {
        constexpr int proceed = 36, invalidAddress = 53, setupFailed = 55, askSetAddress = 108, setupDone = 231;
    }

    // Interfaces are counted from 0 in the device calls, while the caption in paint() shows this
    // one as 1.
    constexpr int primaryInterface = 0;
    constexpr int attachedSectionTop = 80;
    constexpr int frameHeight = 180;

    juce::String guiText (int row)      { return XTextLookup::XgetInstance().XgetGUIText (row); }
    juce::String messageText (int row)  { return XTextLookup::XgetInstance().XgetMessageText (row); }
}

XDeviceSetupForceDanteNetworkScreen::XDeviceSetupForceDanteNetworkScreen()
{
    for (auto* field : { &ipField, &maskField, &gatewayField })
    {
        field->setFont (XLookAndFeel::fontHeightNormal);
        field->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        setFieldEditable (*field, false);
        field->addListener (this);
        addChildComponent (field);
    }

    dhcpToggle.setEnabled (false);
    dhcpToggle.addListener (this);
    addChildComponent (dhcpToggle);

    const std::pair<juce::TextButton*, int> buttons[] { { &changeButton, GUIRow::change },
                                                        { &applyButton, GUIRow::apply },
                                                        { &cancelButton, GUIRow::cancel } };

    for (const auto& [button, row] : buttons)
    {
        button->setButtonText (guiText (row));
        button->addListener (this);
        addChildComponent (button);
    }

    setSize (480, detachedHeight);
}

XDeviceSetupForceDanteNetworkScreen::~XDeviceSetupForceDanteNetworkScreen()
{
    // Removes this screen from the device's listeners, which would otherwise keep a pointer to a
    // destroyed object.
    XclearPhysicalDevice();
}

//==============================================================================
void XDeviceSetupForceDanteNetworkScreen::XsetPhysicalDevice (XPhysicalDevice* device)
{
    // Clearing first takes the listener off the previous device and ends any editing; with editing
    // still set, XreloadFromDevice below would return early and leave the old device's values on
    // show.
    XclearPhysicalDevice();
    XDeviceSetupScreen::XsetPhysicalDevice (device);

    auto* attached = XgetPhysicalDevice();
    sectionShown = attached != nullptr;

    if (attached != nullptr)
    {
        // The registered device is remembered here so that XclearPhysicalDevice removes the
        // listener from the same object.
        notifyingDevice = attached;
        notifyingDevice->XaddDanteDetailListener (this);
    }

    XreloadFromDevice();
    XupdateEditState (false);

    for (auto* field : std::initializer_list<juce::Component*> { &ipField, &maskField, &gatewayField, &dhcpToggle })
        field->setVisible (sectionShown);

    changeButton.setVisible (sectionShown);
    // Editing is offered only for a device that is online at this moment; the offline case still
    // shows its values.
    changeButton.setEnabled (sectionShown && attached->XisDeviceOnline());
    applyButton.setVisible (false);
    cancelButton.setVisible (false);

    if (sectionShown)
        sectionTop = attachedSectionTop;

    setBounds (0, 0, getWidth(), sectionShown ? attachedHeight : detachedHeight);
    // Needed even when the bounds stay the same, because sectionTop may have changed and
    // setBounds() then places nothing.
    resized();
    repaint();
}

void XDeviceSetupForceDanteNetworkScreen::XclearPhysicalDevice()
{
    editing = false;

    if (notifyingDevice != nullptr)
    {
        notifyingDevice->XremoveDanteDetailListener (this);
        notifyingDevice = nullptr;
    }

    XDeviceSetupScreen::XclearPhysicalDevice();
}

void XDeviceSetupForceDanteNetworkScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    XreloadFromDevice();
}

void XDeviceSetupForceDanteNetworkScreen::XdanteDeviceDetailsChanged()
{
    XreloadFromDevice();
    repaint();
}

//==============================================================================
std::optional<XDeviceSetupForceDanteNetworkScreen::Address> XDeviceSetupForceDanteNetworkScreen::deviceValue (Slot slot) const
{
    auto* device = XgetPhysicalDevice();

    if (device == nullptr)
        return {};

    // Empty results are passed on as such, so callers can tell an address that is not reported
    // from one that is.
    switch (slot)
    {
        case Slot::ip:      return device->XgetDanteDeviceIp (primaryInterface);
        case Slot::mask:    return device->XgetDanteDeviceSubnetMask (primaryInterface);
        case Slot::gateway: return device->XgetDanteDeviceGateway (primaryInterface);
    }

    return {};
}

XDeviceSetupForceDanteNetworkScreen::Address& XDeviceSetupForceDanteNetworkScreen::valueOf (Slot slot)
{
    switch (slot)
    {
        case Slot::ip:      return values.ip;
        case Slot::mask:    return values.mask;
        // Gateway leaves the switch for the shared return below, so the method returns a valid
        // reference on every path.
        case Slot::gateway: break;
    }

    return values.gateway;
}

void XDeviceSetupForceDanteNetworkScreen::XreloadFromDevice()
{
    auto* device = XgetPhysicalDevice();

    // Device reports can arrive at any time, and this test keeps them from overwriting what the
    // user is typing. To force a reload, editing must be cleared first.
    if (editing || device == nullptr)
        return;

    const std::pair<juce::TextEditor*, Slot> fields[] { { &ipField, Slot::ip }, { &maskField, Slot::mask },
                                                        { &gatewayField, Slot::gateway } };

    for (const auto& [field, slot] : fields)
    {
        const auto reported = deviceValue (slot);
        // With nothing reported, a default Address is stored, while the text is made from the
        // empty result itself.
        valueOf (slot) = reported.value_or (Address {});
        field->setText (DialogAddressText::toText (reported), juce::dontSendNotification);
    }

    values.dhcp = device->XgetDanteDeviceDHCP (primaryInterface);
    dhcpToggle.setToggleState (values.dhcp, juce::dontSendNotification);
}

void XDeviceSetupForceDanteNetworkScreen::XupdateEditState (bool enable)
{
    dhcpToggle.setEnabled (enable);

    // The toggle follows the edit mode alone, but the address fields also need DHCP off. In edit
    // mode with DHCP on, only the toggle can be used, and turning it off unlocks the fields.
    for (auto* field : { &ipField, &maskField, &gatewayField })
        setFieldEditable (*field, enable && ! values.dhcp);
}

bool XDeviceSetupForceDanteNetworkScreen::readField (juce::TextEditor& field, Slot slot)
{
    Address parsed;

    // Parsing goes into a local, so the stored value is replaced only by a complete address.
    // Otherwise the user is warned, the typed text gives way to the device's value, and the caller
    // is told with false.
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

void XDeviceSetupForceDanteNetworkScreen::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    if (&field == &ipField)
        readField (field, Slot::ip);
    else if (&field == &maskField)
        readField (field, Slot::mask);
    else if (&field == &gatewayField)
        readField (field, Slot::gateway);
}

bool XDeviceSetupForceDanteNetworkScreen::XvalidateAddresses()
{
    // Evaluation stops at the first bad field, so the user gets one warning at a time. Fields
    // before it have already been stored. The addresses are checked even with DHCP on.
    if (! (readField (ipField, Slot::ip) && readField (maskField, Slot::mask) && readField (gatewayField, Slot::gateway)))
        return false;

    values.dhcp = dhcpToggle.getToggleState();
    return true;
}

//==============================================================================
void XDeviceSetupForceDanteNetworkScreen::buttonClicked (juce::Button* button)
{
    if (button == &dhcpToggle)
    {
        // The stored flag must be updated first, because XupdateEditState decides from it whether
        // the fields open.
        values.dhcp = dhcpToggle.getToggleState();
        XupdateEditState (true);
    }
    else if (button == &changeButton)
    {
        // Set before anything is unlocked, so that no device report can replace the text from here
        // on.
        editing = true;
        XupdateEditState (true);
        changeButton.setVisible (false);
        applyButton.setVisible (true);
        cancelButton.setVisible (true);
    }
    else if (button == &applyButton)
    {
        // Edit mode ends whatever the outcome, including a declined question or an address that
        // did not parse.
        apply();
        endEditing();
    }
    else if (button == &cancelButton)
    {
        // The order matters: with editing still true the reload would do nothing and the discarded
        // text would stay.
        editing = false;
        XreloadFromDevice();
        endEditing();
    }

    repaint();
}

void XDeviceSetupForceDanteNetworkScreen::apply()
{
    auto* device = XgetPhysicalDevice();
    const auto danteName = device != nullptr ? device->XgetDanteDeviceName() : juce::String();

    // The question comes first, so declining it leaves the fields unread and brings no address
    // warning.
    if (! XshowQuestionOkCancelBox (messageText (MessageRow::askSetAddress) + danteName + messageText (MessageRow::proceed))
        || ! XvalidateAddresses())
        return;

    // The device may have gone while the question was open.
    auto* compact = dynamic_cast<XHalvoranPhysicalDevice*> (XgetPhysicalDevice());

    if (compact == nullptr)
        return;

    // The secondary interface is left to DHCP, with no address of its own.
    if (compact->XsetHalvoranNetworkConfig (values.ip, values.mask, values.gateway, values.dhcp, {}, {}, {}, true))
    {
        XshowInformationBox (messageText (MessageRow::setupDone));
        compact->XcleanupAndDisconnectDevice();
    }
    else
    {
        XshowInformationBox (messageText (MessageRow::setupFailed));
    }
}

void XDeviceSetupForceDanteNetworkScreen::endEditing()
{
    editing = false;
    XupdateEditState (false);
    // Goes by sectionShown, so the button does not appear on a screen that was set up without a
    // device.
    changeButton.setVisible (sectionShown);
    applyButton.setVisible (false);
    cancelButton.setVisible (false);
}

//==============================================================================
void XDeviceSetupForceDanteNetworkScreen::paint (juce::Graphics& g)
{
    g.fillAll (background);

    const int width = getWidth();
    const int y = sectionTop;

    if (sectionShown)
        paintSection (g, width, y, frameHeight, guiText (GUIRow::title));

    g.setColour (warningText);
    g.setFont (XLookAndFeel::fontHeightNormal);
    // Drawn with or without a device. It ends at 70, just above an attached section's top at 80.
    TextFitting::draw (g, guiText (GUIRow::explanation), { sectionX, 20, width - 2 * sectionX, 50 }, juce::Justification::centred, 10);

    if (! sectionShown)
        return;

    // Must equal the width used in resized(); at a screen width of 480 it comes to 102.
    const int columnWidth = (width - 265) / 2 - 5;
    paintText (g, guiText (GUIRow::interfaceCaption) + "1", { valueX, y + 20, columnWidth, rowHeight });

    // The order has to match the field positions in resized(), where the offsets 45, 70, 95 and
    // 120 belong to address, mask, gateway and DHCP.
    const int rows[] { GUIRow::ipAddress, GUIRow::subnetMask, GUIRow::gateway, GUIRow::dhcp };

    for (int row = 0; row < 4; ++row)
        paintFittedRowLabel (g, guiText (rows[row]), y + 45 + row * rowPitch);
}

void XDeviceSetupForceDanteNetworkScreen::resized()
{
    const int width = getWidth();
    const int y = sectionTop;
    const int columnWidth = (width - 265) / 2 - 5;

    ipField.setBounds (valueX, y + 45, columnWidth, rowHeight);
    maskField.setBounds (valueX, y + 70, columnWidth, rowHeight);
    gatewayField.setBounds (valueX, y + 95, columnWidth, rowHeight);
    dhcpToggle.setBounds (valueX, y + 120, columnWidth, rowHeight);

    // The three buttons share one row because "Change" is never visible together with the other
    // two. At a width of 480 it spans 165 to 315, overlapping Apply at 110 to 190 and Cancel at
    // 290 to 370.
    changeButton.setBounds ((width - 150) / 2, y + 145, 150, 25);
    applyButton.setBounds (width / 2 - 130, y + 145, 80, 25);
    cancelButton.setBounds (width / 2 + 50, y + 145, 80, 25);
}
