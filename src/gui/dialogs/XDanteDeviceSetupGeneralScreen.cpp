/*
 * Shows a Dante device's name, identity texts and reset section, and turns button and key presses
 * into rename, identify and soft reset requests. XsetDevice stacks the sections, fills the name
 * field and registers for detail changes, and XclearDevice undoes that registration. A rename runs
 * from startNameEdit through XapplyDanteName, and an edit that is not accepted ends in
 * XcancelNameEdit. The text in unavailableText is shared state: while it is empty monitoring
 * counts as reached, and applyMonitoringState and paint both decide by it. The identity texts are
 * read from the physical device at each paint, so a repaint is enough to refresh them.
 */
#include "gui/dialogs/XDanteDeviceSetupGeneralScreen.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XMessageBoxPresenter.h"
#include "gui/widgets/XLookAndFeel.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    namespace GUIRow
    {
        // These numbers go to guiText and those of MessageRow go to messageText. The two series
        // are separate, so a number from one must not be passed to the other function.
        constexpr int manufacturer = 24, cancel = 80, deviceName = 131, softwareVersion = 191, firmwareVersion = 192;
        constexpr int identity = 196, reset = 198, danteName = 199, modify = 220, apply = 225, softReset = 342;
        constexpr int productType = 343, productVersion = 344, fixedName = 345, danteModel = 353;
        constexpr int identifyButton = 628, identifyLabel = 629;
    }

    namespace MessageRow
    {
        constexpr int proceed = 36, renameQuestion = 99, renameTo = 100, sameName = 101, refusedCharacters = 102;
        constexpr int softResetQuestion = 104, softResetSent = 105, moduleRebootInGeneralTab = 109;
        constexpr int moduleRebootNotSupported = 110, identifySent = 222, identifyNote = 223;
    }

    // Bit 1 of the Dante capability mask: the Dante module can be rebooted on its own.
    constexpr juce::uint32 softResetCapability = 0x2;

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }
}

XDanteDeviceSetupGeneralScreen::XDanteDeviceSetupGeneralScreen()
{
    prepareField (nameField);

    modifyButton.setButtonText (guiText (GUIRow::modify));
    cancelButton.setButtonText (guiText (GUIRow::cancel));
    identifyButton.setButtonText (guiText (GUIRow::identifyButton));
    softResetButton.setButtonText (guiText (GUIRow::softReset));

    for (auto* button : { &modifyButton, &cancelButton, &identifyButton, &softResetButton })
    {
        button->addListener (this);
        // The buttons are added hidden; XsetDevice and the edit methods decide which of them show.
        addChildComponent (*button);
    }

    addChildComponent (nameField);
    setSize (480, 10);
}

XDanteDeviceSetupGeneralScreen::~XDanteDeviceSetupGeneralScreen()
{
    // Unregisters from the live device, which would otherwise keep a listener pointer to a
    // destroyed screen.
    XclearDevice();
}

//==============================================================================
void XDanteDeviceSetupGeneralScreen::XsetDevice (XDanteConnectionDetailDevice* newDevice, bool standalone)
{
    // The old device is released before the base class takes the new one, because XclearDevice
    // finds the device to unregister from through getLiveDevice.
    XclearDevice();
    XDanteDeviceSetupScreen::XsetDevice (newDevice, standalone);

    shown = newDevice != nullptr;
    standaloneSetup = standalone;
    // A host device's set-up (standalone false) or a null device leaves the name fixed, and Modify
    // is then hidden further down.
    nameChangeable = standalone && shown;
    editing = false;

    int height = 10;

    if (shown)
    {
        nameField.setText (currentDanteName(), juce::dontSendNotification);
        setFieldEditable (nameField, false);
        modifyButton.setButtonText (guiText (GUIRow::modify));
        height = nameTop + nameAdvance;

        // Each section's top is the running height before its advance is added. With a device
        // held, the name section ends at 10 + 65 = 75, which becomes identityTop, resetTop is 75 +
        // 240 = 315 and the final height is 315 + 65 = 380.
        identityTop = height;
        height += identityAdvance;

        resetTop = height;
        height += resetAdvance;
    }

    nameField.setVisible (shown);
    modifyButton.setVisible (nameChangeable);
    cancelButton.setVisible (false);
    identifyButton.setVisible (shown);
    // The text has to be stored before applyMonitoringState runs, since that method reads the
    // member and does not ask again.
    unavailableText = getMonitoringUnavailableText();
    applyMonitoringState();

    setBounds (0, 0, getWidth(), height);
    // JUCE calls resized by itself only when the size changes. Going from one device to another
    // keeps the height at 380, so the explicit call makes sure the children are placed by the
    // current section tops.
    resized();

    // Registration comes last, so that a notification finds the fields, the tops and the
    // monitoring state already set.
    if (newDevice != nullptr)
        newDevice->addDetailListener (this);
}

void XDanteDeviceSetupGeneralScreen::XclearDevice()
{
    // The listener is removed while the device can still be reached, before the base class clears.
    if (auto* liveDevice = getLiveDevice())
        liveDevice->removeDetailListener (this);

    editing = false;
    nameField.removeListener (this);
    XDanteDeviceSetupScreen::XclearDevice();
}

void XDanteDeviceSetupGeneralScreen::XdanteDetailsChanged()
{
    // Buttons are switched only when the monitoring status text has changed. The repaint below
    // runs regardless, because new identity texts can arrive under an unchanged status.
    if (const auto text = getMonitoringUnavailableText(); text != unavailableText)
    {
        unavailableText = text;
        applyMonitoringState();
    }

    repaint();
}

void XDanteDeviceSetupGeneralScreen::applyMonitoringState()
{
    // Identify and the soft reset go through Dante monitoring, and whether the
    // reset is possible is its report too.
    const bool monitored = unavailableText.isEmpty();
    // A missing physical device gives a capability mask of 0. With one, a mask of 0x6 passes (0x6
    // & 0x2 is 0x2) while 0x4 does not.
    resetSupported = standaloneSetup && monitored && getPhysicalDevice() != nullptr && (capabilityMask() & softResetCapability) != 0;
    identifyButton.setEnabled (monitored);
    softResetButton.setVisible (shown && resetSupported);
}

void XDanteDeviceSetupGeneralScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

//==============================================================================
void XDanteDeviceSetupGeneralScreen::buttonClicked (juce::Button* button)
{
    // This button is both Modify and Apply, told apart by the editing flag. A false result from
    // XapplyDanteName means the edit was refused or not confirmed, and the caller then has to
    // restore the screen.
    if (button == &modifyButton)
    {
        if (! editing)
            startNameEdit();
        else if (! XapplyDanteName())
            XcancelNameEdit();
    }
    else if (button == &cancelButton)
    {
        XcancelNameEdit();
    }
    else if (button == &identifyButton)
    {
        identifyDevice();
    }
    else if (button == &softResetButton)
    {
        softResetDevice();
    }
}

void XDanteDeviceSetupGeneralScreen::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (editing && ! XapplyDanteName())
        XcancelNameEdit();
}

void XDanteDeviceSetupGeneralScreen::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (editing)
        XcancelNameEdit();
}

void XDanteDeviceSetupGeneralScreen::startNameEdit()
{
    editing = true;
    modifyButton.setButtonText (guiText (GUIRow::apply));
    setFieldEditable (nameField, true);
    nameField.addListener (this);
    cancelButton.setVisible (true);

    // JUCE expects a component to be on screen when it is asked to take the keyboard focus.
    if (nameField.isShowing())
        nameField.grabKeyboardFocus();
}

void XDanteDeviceSetupGeneralScreen::leaveNameEdit()
{
    editing = false;
    nameField.removeListener (this);
    setFieldEditable (nameField, false);
    modifyButton.setButtonText (guiText (GUIRow::modify));
    cancelButton.setVisible (false);
}

// On false this leaves the field editable and the Apply and Cancel buttons as they were, so each
// caller follows up with XcancelNameEdit. The checks run from cheapest to most intrusive: same
// name, refused characters, then the question to the user.
bool XDanteDeviceSetupGeneralScreen::XapplyDanteName()
{
    // Editing ends before a message box can open, so that a further Return or Escape in the field
    // cannot start a second apply or a cancel while the box is waiting.
    editing = false;
    nameField.removeListener (this);

    const auto oldName = currentDanteName();
    const auto newName = nameField.getText();

    if (newName == oldName)
    {
        XshowWarningOkCancelBox (messageText (MessageRow::sameName));
        return false;
    }

    // Filled by the character check and appended to the warning, so that the user sees what was
    // refused.
    juce::String refused;

    if (! XUtility::XcheckNameCharacters (newName, refused))
    {
        XshowWarningOkCancelBox (messageText (MessageRow::refusedCharacters) + refused);
        return false;
    }

    const auto question = messageText (MessageRow::renameQuestion) + quoted (oldName) + messageText (MessageRow::renameTo)
                          + quoted (newName) + messageText (MessageRow::proceed);

    if (! XshowQuestionYesNoBox (question))
        return false;

    // The field keeps the new name here; unlike XcancelNameEdit, this path does not read the name
    // back from the device.
    leaveNameEdit();

    // The live device is looked up after the question has been answered, as it may have gone while
    // the box was open.
    if (auto* liveDevice = getLiveDevice())
        liveDevice->XconfigSetDeviceName (newName);

    return true;
}

void XDanteDeviceSetupGeneralScreen::XcancelNameEdit()
{
    leaveNameEdit();
    // The name is read again at this point, so a change that reached the device during the edit is
    // shown rather than the name the edit began with.
    nameField.setText (currentDanteName(), juce::dontSendNotification);
}

void XDanteDeviceSetupGeneralScreen::identifyDevice()
{
    auto* liveDevice = getLiveDevice();

    if (liveDevice == nullptr)
        return;

    liveDevice->XsendDeviceIdentify();
    XshowInformationBox (messageText (MessageRow::identifySent));
}

void XDanteDeviceSetupGeneralScreen::softResetDevice()
{
    auto* liveDevice = getLiveDevice();

    if (liveDevice == nullptr)
        return;

    if (! XshowQuestionYesNoBox (messageText (MessageRow::softResetQuestion) + quoted (currentDanteName())))
        return;

    liveDevice->XsendDeviceSoftReset();
    XshowInformationBox (messageText (MessageRow::softResetSent));
}

//==============================================================================
juce::String XDanteDeviceSetupGeneralScreen::currentDanteName() const
{
    auto* physical = getPhysicalDevice();
    return physical != nullptr ? physical->XgetDanteDeviceName() : juce::String();
}

juce::uint32 XDanteDeviceSetupGeneralScreen::capabilityMask() const
{
    auto* physical = getPhysicalDevice();
    return physical != nullptr ? physical->XgetDanteCapabilityMask() : 0;
}

juce::String XDanteDeviceSetupGeneralScreen::getResetNotSupportedText() const
{
    // A device with the capability bit can still end up here, for example in a host device's
    // set-up, and then gets message 109. A mask of 0, as without a physical device, gives 110.
    return messageText ((capabilityMask() & softResetCapability) != 0 ? MessageRow::moduleRebootInGeneralTab
                                                                        : MessageRow::moduleRebootNotSupported);
}

//==============================================================================
void XDanteDeviceSetupGeneralScreen::paint (juce::Graphics& g)
{
    g.fillAll (background);

    if (! shown)
        return;

    const int width = getWidth();

    paintSection (g, nameTop, nameBoxHeight, guiText (GUIRow::deviceName));
    paintRowLabel (g, guiText (GUIRow::danteName), nameTop + 20);

    // The note starts at the x position of the Modify button, which is hidden whenever the name is
    // fixed.
    if (! nameChangeable)
    {
        // Squeezed rather than cut: the box is narrower than the text in most languages.
        g.setColour (secondaryText);
        g.setFont (XLookAndFeel::fontHeightSmall);
        TextFitting::draw (g, guiText (GUIRow::fixedName), { width - 170, nameTop + 20, 100, rowHeight }, juce::Justification::centredLeft, 1);
    }

    paintSection (g, identityTop, identityBoxHeight, guiText (GUIRow::identity));

    auto* physical = getPhysicalDevice();
    const std::pair<int, juce::String> rows[] = {
        { GUIRow::manufacturer,    physical != nullptr ? physical->XgetDanteVendorName() : juce::String() },
        { GUIRow::productType,     physical != nullptr ? physical->XgetDanteProductType() : juce::String() },
        { GUIRow::productVersion,  physical != nullptr ? physical->XgetDanteProductVersion() : juce::String() },
        { GUIRow::danteModel,      physical != nullptr ? physical->XgetDanteModelName() : juce::String() },
        { GUIRow::softwareVersion, physical != nullptr ? physical->XgetDanteSoftwareVersion() : juce::String() },
        { GUIRow::firmwareVersion, physical != nullptr ? physical->XgetDanteFirmwareVersion() : juce::String() },
    };

    // The six rows are 25 apart, at offsets 20 to 145 from identityTop. The next step, 170, is
    // where the identify label and its button sit, so another row here means moving those and
    // enlarging the box.
    int y = identityTop + 20;

    for (const auto& [labelRow, value] : rows)
    {
        paintRowLabel (g, guiText (labelRow), y);

        // Without monitoring the labels stay and the values are left out, which leaves room for
        // the status text painted after the loop.
        if (unavailableText.isEmpty())
            TextFitting::draw (g, value, { valueX, y, width - 265, rowHeight }, juce::Justification::centredLeft);

        y += 25;
    }

    // The identity texts are monitoring's reports: its status stands in their place.
    if (unavailableText.isNotEmpty())
        paintMonitoringUnavailable (g, { valueX, identityTop + 20, width - 265, 6 * rowPitch - 5 }, unavailableText);

    paintRowLabel (g, guiText (GUIRow::identifyLabel), identityTop + 170);
    TextFitting::draw (g, messageText (MessageRow::identifyNote), { valueX, identityTop + 195, width - 265, 40 }, juce::Justification::topLeft, 2);

    paintSection (g, resetTop, resetBoxHeight, guiText (GUIRow::reset));

    if (! resetSupported)
    {
        // The status text takes the secondary colour and the reason for a withheld reset takes the
        // label colour. Monitoring is considered first, because without it the capability mask is
        // no basis for a reason.
        g.setColour (unavailableText.isEmpty() ? labelText : secondaryText);
        g.setFont (XLookAndFeel::fontHeightNormal);
        TextFitting::draw (g, unavailableText.isEmpty() ? getResetNotSupportedText() : unavailableText,
                           { sectionX, resetTop + 20, width - 100, 25 }, juce::Justification::centred, 2);
    }
}

void XDanteDeviceSetupGeneralScreen::resized()
{
    const int width = getWidth();

    // The offsets must match those in paint, which draws the labels beside these controls. At a
    // width of 480 the field is 110 wide, Modify starts at 310 and Cancel at 360, directly after
    // it.
    nameField.setBounds (valueX, nameTop + 20, width - 370, rowHeight);
    modifyButton.setBounds (width - 170, nameTop + 20, 50, 25);
    cancelButton.setBounds (width - 120, nameTop + 20, 50, 25);
    identifyButton.setBounds (valueX, identityTop + 170, 200, 25);
    softResetButton.setBounds ((width - 150) / 2, resetTop + 20, 150, 25);
}
