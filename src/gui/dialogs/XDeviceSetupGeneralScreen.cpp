/*
 * Builds a settings page for one attached device and turns its buttons into modal questions
 * followed by device commands. XsetPhysicalDevice() casts the device and its proxy to find which
 * actions apply, then stacks the shown sections from top to bottom. The resulting sections array
 * is what paint() and resized() read, so it must be filled before they can place anything. The
 * actions look the device up again after a modal box, since the one held before may have gone by
 * then. Name editing is a small state machine kept in editingName, the field's listener
 * registration and the button captions.
 */
#include "gui/dialogs/XDeviceSetupGeneralScreen.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "gui/widgets/XLookAndFeel.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "text/XTextTables.h"

namespace
{
    using Look = XDialogScreenLook;

    // These rows go to guiText(), while MessageRow goes to messageText() and HintRow to the hint
    // lookup. The enums convert silently to int, so the compiler does not notice a row passed to
    // the wrong table.
    enum GUIRow
    {
        cancelRow = 80,
        deviceNameTitleRow = 131,
        deviceNameLabelRow = 188,
        macLabelRow = 21,
        modelLabelRow = 23,
        firmwareLabelRow = 192,
        identityTitleRow = 196,
        resetTitleRow = 198,
        securityTitleRow = 217,
        resetButtonRow = 218,
        modifyRow = 220,
        clearPasswordRow = 222,
        changePasswordRow = 223,
        addPasswordRow = 224,
        applyRow = 225,
        diagnosticButtonRow = 786,
        diagnosticChooserRow = 787,
        backupTitleRow = 820,
        diagnosticTitleRow = 821,
        backupButtonRow = 822,
        backupChooserRow = 823
    };

    enum MessageRow
    {
        resetQuestionRow = 31,
        proceedRow = 36,
        noPasswordRow = 38,
        hasPasswordRow = 39,
        currentPasswordRow = 40,
        newPasswordRow = 41,
        confirmPasswordRow = 42,
        passwordSetRow = 43,
        passwordFailedRow = 44,
        passwordClearedRow = 45,
        passwordMismatchRow = 46,
        wrongPasswordRow = 47,
        clearQuestionRow = 48,
        renamedRow = 49,
        renameFailedRow = 50,
        blankNameRow = 51,
        nameInUseRow = 52,
        sameNameRow = 101,
        renameQuestionRow = 103,
        diagnosticQuestionRow = 354,
        backupQuestionRow = 385
    };

    enum HintRow
    {
        diagnosticHintRow = 178,
        backupHintRow = 186
    };

    // Controls sit 20 below a frame's top and are 25 high, so a 55 frame leaves 10 beneath them.
    // The taller frame holds the three identity rows drawn in paint(); a fourth row would need a
    // larger value.
    constexpr int shortFrameHeight = 55, identityFrameHeight = 105;

    const juce::String& guiText (int row)       { return XTextLookup::XgetInstance().XgetGUIText (row); }
    const juce::String& messageText (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }

    // Null when there is no device, no proxy, or a proxy of another type, so callers must test the
    // result before using it.
    XHalvoranDeviceProxy* familyProxyOf (XPhysicalDevice* device)
    {
        return device != nullptr ? dynamic_cast<XHalvoranDeviceProxy*> (device->getDeviceProxy()) : nullptr;
    }
}

XDeviceSetupGeneralScreen::XDeviceSetupGeneralScreen()
{
    nameEditor.setFont (XLookAndFeel::fontHeightNormal);
    setFieldEditable (nameEditor, false);
    // Added hidden: whether it is shown depends on the device, which XsetPhysicalDevice() finds
    // out later.
    addChildComponent (nameEditor);

    modifyButton.setButtonText (guiText (modifyRow));
    cancelButton.setButtonText (guiText (cancelRow));
    clearPasswordButton.setButtonText (guiText (clearPasswordRow));
    passwordButton.setButtonText (guiText (addPasswordRow));
    backupButton.setButtonText (guiText (backupButtonRow));
    backupButton.setTooltip (XUtility::XgetHintText (backupHintRow));
    diagnosticButton.setButtonText (guiText (diagnosticButtonRow));
    diagnosticButton.setTooltip (XUtility::XgetHintText (diagnosticHintRow));
    resetButton.setButtonText (guiText (resetButtonRow));

    for (auto* button : { &modifyButton, &cancelButton, &clearPasswordButton, &passwordButton,
                          &backupButton, &diagnosticButton, &resetButton })
    {
        button->addListener (this);
        addChildComponent (button);
    }

    // The width set here is kept by XsetPhysicalDevice(), which replaces only the height once the
    // sections are known.
    setSize (480, firstSectionTop);
}

XDeviceSetupGeneralScreen::~XDeviceSetupGeneralScreen()
{
    nameEditor.removeListener (this);
}

//==============================================================================
void XDeviceSetupGeneralScreen::XsetPhysicalDevice (XPhysicalDevice* device)
{
    XDeviceSetupScreen::XsetPhysicalDevice (device);
    // Continues with the device the base class now holds rather than with the argument. It may be
    // null; the casts below then give null too, and no section is shown.
    device = XgetPhysicalDevice();

    auto* compact = dynamic_cast<XHalvoranPhysicalDevice*> (device);
    auto* proxy = familyProxyOf (device);
    auto* rackDSP = dynamic_cast<XDravikDSPPhysicalDevice*> (device);
    auto* rackDSPProxy = rackDSP != nullptr ? dynamic_cast<XDravikDSPDeviceProxy*> (device->getDeviceProxy()) : nullptr;
    // False also for a device that is not an XHalvoranPhysicalDevice, which therefore gets no
    // backup or reset section and a disabled Modify button.
    const bool accepted = compact != nullptr && compact->XisPasswordAccepted();

    // Clears what the previous device left behind. A section that stays hidden keeps top 0, so
    // resized() places its controls at y = 20, where they remain invisible.
    sections = {};
    hasPassword = false;
    sections[nameSection].shown = sections[identitySection].shown = device != nullptr;
    sections[securitySection].shown = compact != nullptr && proxy != nullptr && proxy->XcanSetPassword();
    // The backup needs an accepted password, while the diagnostic report below depends only on
    // what the proxy offers.
    sections[backupSection].shown = rackDSPProxy != nullptr && rackDSPProxy->XhasProjectBackup() && accepted;
    sections[diagnosticSection].shown = rackDSPProxy != nullptr && rackDSPProxy->XhasDeviceReport();
    sections[resetSection].shown = compact != nullptr && proxy != nullptr && proxy->XcanRemoteReset() && accepted;

    const bool online = isDeviceOnline();
    // Running top of the next shown section; hidden ones take no space. With only name and
    // identity shown it ends at firstSectionTop + 55 + 105 + 2 * sectionGap, which becomes the
    // height of the page.
    int nextTop = firstSectionTop;

    if (sections[nameSection].shown)
    {
        sections[nameSection].top = nextTop;
        nameEditor.setText (getProxyName(), juce::dontSendNotification);
        setFieldEditable (nameEditor, false);
        nameEditor.setVisible (true);
        modifyButton.setVisible (true);
        modifyButton.setEnabled (online && accepted);
        cancelButton.setVisible (false);
        nextTop += shortFrameHeight + sectionGap;
    }
    else
    {
        setFieldEditable (nameEditor, false);
        nameEditor.setVisible (false);
        modifyButton.setVisible (false);
        cancelButton.setVisible (false);
    }

    if (sections[identitySection].shown)
    {
        sections[identitySection].top = nextTop;
        nextTop += identityFrameHeight + sectionGap;
    }

    if (sections[securitySection].shown)
    {
        // The proxy cannot be null here, because the section is shown only when it exists. The
        // flag read here later selects the text in paint() and decides whether
        // confirmCurrentPassword() asks.
        hasPassword = proxy->XisPasswordProtected();
        passwordButton.setButtonText (guiText (hasPassword ? changePasswordRow : addPasswordRow));
        passwordButton.setEnabled (online);
        clearPasswordButton.setEnabled (online && hasPassword);
        passwordButton.setVisible (true);
        clearPasswordButton.setVisible (true);
        sections[securitySection].top = nextTop;
        nextTop += shortFrameHeight + sectionGap;
    }
    else
    {
        passwordButton.setVisible (false);
        clearPasswordButton.setVisible (false);
    }

    // These calls advance nextTop by reference, so their order is the order of the sections on the
    // page.
    showSectionButton (backupButton, sections[backupSection], nextTop, online);
    showSectionButton (diagnosticButton, sections[diagnosticSection], nextTop, online);
    showSectionButton (resetButton, sections[resetSection], nextTop, online);

    setBounds (0, 0, getWidth(), nextTop);
    // JUCE calls resized() from setBounds() only when the size changes. Two devices can need the
    // same height with different sections, for example security on one and diagnostic on the
    // other, so the layout is redone explicitly.
    resized();
    repaint();
}

void XDeviceSetupGeneralScreen::showSectionButton (juce::Button& button, Section& section, int& nextTop, bool online)
{
    button.setVisible (section.shown);
    button.setEnabled (section.shown && online);

    if (section.shown)
    {
        section.top = nextTop;
        nextTop += shortFrameHeight + sectionGap;
    }
}

void XDeviceSetupGeneralScreen::XclearPhysicalDevice()
{
    // Must come before the detach: cancelling puts the device's name back in the field, and
    // getProxyName() can read it only while the device is attached.
    xcancelNameEdit();
    XDeviceSetupScreen::XclearPhysicalDevice();
}

juce::String XDeviceSetupGeneralScreen::getProxyName() const
{
    auto* device = XgetPhysicalDevice();
    return device != nullptr ? device->getName() : juce::String();
}

//==============================================================================
void XDeviceSetupGeneralScreen::buttonClicked (juce::Button* button)
{
    if (button == &modifyButton)
    {
        // The same button starts the edit and applies it, and editingName tells the two apart. A
        // false result needs xcancelNameEdit() to finish the clean-up, here as in the Return key
        // handler.
        if (! editingName)
            startNameEdit();
        else if (! xapplyDeviceName())
            xcancelNameEdit();
    }
    else if (button == &cancelButton)
    {
        xcancelNameEdit();
    }
    else if (button == &clearPasswordButton)
    {
        clearPassword();
    }
    else if (button == &passwordButton)
    {
        changePassword();
    }
    else if (button == &backupButton)
    {
        downloadFile (backupQuestionRow, backupChooserRow, "*.pjxml", true);
    }
    else if (button == &diagnosticButton)
    {
        downloadFile (diagnosticQuestionRow, diagnosticChooserRow, "*", false);
    }
    else if (button == &resetButton)
    {
        resetDevice();
    }
}

void XDeviceSetupGeneralScreen::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (! xapplyDeviceName())
        xcancelNameEdit();
}

void XDeviceSetupGeneralScreen::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    xcancelNameEdit();
}

//==============================================================================
void XDeviceSetupGeneralScreen::startNameEdit()
{
    editingName = true;
    modifyButton.setButtonText (guiText (applyRow));
    setFieldEditable (nameEditor, true);

    // Only a field on screen can take the focus.
    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();

    // Registered only for the duration of an edit, so Return and Escape have no effect here at
    // other times.
    nameEditor.addListener (this);
    cancelButton.setVisible (true);
}

// Tests run from unchanged, to blank, to already in use, and only then is the user asked. True
// means XsetDeviceName() accepted the name; after false the caller must run xcancelNameEdit().
bool XDeviceSetupGeneralScreen::xapplyDeviceName()
{
    editingName = false;
    // Done before any box opens, so that a further Return in the field cannot start a second
    // apply.
    nameEditor.removeListener (this);

    auto* compact = dynamic_cast<XHalvoranPhysicalDevice*> (XgetPhysicalDevice());

    // Leaves with the field still editable and the captions unchanged; the caller's
    // xcancelNameEdit() resets them.
    if (compact == nullptr)
        return false;

    const auto currentName = getProxyName();
    const auto newName = nameEditor.getText();
    bool result = false;

    // The comparison is exact: "amp 1" counts as a change from "Amp 1". Trimming is used only for
    // the blank test below, so the name is checked and sent as typed.
    if (newName == currentName)
    {
        XshowWarningOkCancelBox (messageText (sameNameRow));
    }
    else if (newName.trim().isEmpty())
    {
        XshowWarningOkCancelBox (messageText (blankNameRow));
        nameEditor.setText (getProxyName(), juce::dontSendNotification);
    }
    else if (auto* registry = XPhysicalDeviceManager::getInstanceIfExists();
             registry != nullptr && ! registry->XisDeviceNameUnique (newName))
    {
        // Reached only when a device manager exists and reports the name as taken. Without a
        // manager the name goes straight on to the question.
        XshowWarningOkCancelBox (messageText (nameInUseRow));
        nameEditor.setText (getProxyName(), juce::dontSendNotification);
    }
    else if (XshowQuestionYesNoBox (messageText (renameQuestionRow) + "\"" + newName + "\"" + messageText (proceedRow)))
    {
        // The device may have gone while the question was open.
        compact = dynamic_cast<XHalvoranPhysicalDevice*> (XgetPhysicalDevice());
        result = compact != nullptr && compact->XsetDeviceName (newName);

        if (result)
        {
            XshowInformationBox (messageText (renamedRow));
        }
        else
        {
            // Also shown when the device went away during the question; the field is then emptied,
            // as there is no name to restore.
            XshowInformationBox (messageText (renameFailedRow));
            nameEditor.setText (getProxyName(), juce::dontSendNotification);
        }
    }

    // Runs for a refused question too, in which case the typed text is still in the field until
    // the caller restores it.
    endNameEdit();
    return result;
}

// Can run with no edit under way, as happens when XclearPhysicalDevice() calls it or after
// xapplyDeviceName() has already ended the edit.
void XDeviceSetupGeneralScreen::xcancelNameEdit()
{
    editingName = false;
    nameEditor.removeListener (this);
    nameEditor.setText (getProxyName(), juce::dontSendNotification);
    endNameEdit();
}

// Resets only the controls. The callers clear editingName and remove the listener first.
void XDeviceSetupGeneralScreen::endNameEdit()
{
    setFieldEditable (nameEditor, false);
    modifyButton.setButtonText (guiText (modifyRow));
    cancelButton.setVisible (false);
}

//==============================================================================
bool XDeviceSetupGeneralScreen::confirmCurrentPassword()
{
    if (! hasPassword)
        return true;

    juce::String entry;

    if (! XshowTextInputBox (guiText (changePasswordRow), messageText (currentPasswordRow), entry, true))
        return false;

    // Looked up after the box has closed, because the device may have been let go of while it was
    // open.
    auto* compact = dynamic_cast<XHalvoranPhysicalDevice*> (XgetPhysicalDevice());

    if (compact == nullptr)
        return false;

    // Only the entry is converted: typing "abc1" is compared as "ABC1" with the password the
    // device holds.
    if (entry.toUpperCase() != compact->XgetDevicePassword())
    {
        XshowWarningOkCancelBox (messageText (wrongPasswordRow));
        return false;
    }

    return true;
}

void XDeviceSetupGeneralScreen::clearPassword()
{
    // Evaluated left to right, so the clear question appears only after the current password has
    // been confirmed.
    if (dynamic_cast<XHalvoranPhysicalDevice*> (XgetPhysicalDevice()) == nullptr
        || ! confirmCurrentPassword()
        || ! XshowQuestionYesNoBox (messageText (clearQuestionRow)))
        return;

    sendPassword ({}, passwordClearedRow);
}

void XDeviceSetupGeneralScreen::changePassword()
{
    if (dynamic_cast<XHalvoranPhysicalDevice*> (XgetPhysicalDevice()) == nullptr || ! confirmCurrentPassword())
        return;

    juce::String newPassword, confirmation;

    // Cancelling either box ends the action with nothing sent.
    if (! XshowTextInputBox (guiText (changePasswordRow), messageText (newPasswordRow), newPassword, true)
        || ! XshowTextInputBox (guiText (changePasswordRow), messageText (confirmPasswordRow), confirmation, true))
        return;

    // Case is ignored, as in the check of the current password: "Abc" and "aBC" match, and "ABC"
    // is sent.
    if (newPassword.toUpperCase() != confirmation.toUpperCase())
    {
        XshowInformationBox (messageText (passwordMismatchRow));
        return;
    }

    sendPassword (newPassword.toUpperCase(), passwordSetRow);
}

void XDeviceSetupGeneralScreen::sendPassword (const juce::String& password, int successMessageRow)
{
    auto* compact = dynamic_cast<XHalvoranPhysicalDevice*> (XgetPhysicalDevice());
    // The order matters: the local copy is stored only after the device command was accepted, so a
    // refused command leaves it unchanged. A missing device or a failure of either step gives the
    // failure message.
    const bool sent = compact != nullptr
                      && compact->XsetDevicePassword (password)
                      && compact->XsetLocalPassword (password, true);

    XshowInformationBox (messageText (sent ? successMessageRow : passwordFailedRow));
}

void XDeviceSetupGeneralScreen::downloadFile (int questionRow, int titleRow, const juce::String& pattern,
                                              bool projectBackup)
{
    if (dynamic_cast<XDravikDSPPhysicalDevice*> (XgetPhysicalDevice()) == nullptr
        || ! XshowQuestionOkCancelBox (messageText (questionRow)))
        return;

    const auto file = chooseFileToSave (guiText (titleRow),
                                        juce::File::getSpecialLocation (juce::File::userHomeDirectory), pattern);
    const auto path = file.getFullPathName();
    // Two modal steps have passed since the first check, so the device is fetched again. If it is
    // gone or the path is empty, nothing is requested.
    auto* rackDSP = dynamic_cast<XDravikDSPPhysicalDevice*> (XgetPhysicalDevice());

    if (path.isEmpty() || rackDSP == nullptr)
        return;

    if (projectBackup)
        rackDSP->XreadDravikProjectBackup (path);
    else
        rackDSP->XreadDravikDeviceReport (path);
}

void XDeviceSetupGeneralScreen::resetDevice()
{
    if (dynamic_cast<XHalvoranPhysicalDevice*> (XgetPhysicalDevice()) == nullptr
        || ! XshowQuestionOkCancelBox (messageText (resetQuestionRow) + getProxyName() + messageText (proceedRow)))
        return;

    // Fetched again after the question; if the device has gone, the reset is dropped without a
    // message.
    if (auto* compact = dynamic_cast<XHalvoranPhysicalDevice*> (XgetPhysicalDevice()))
        compact->XremoteResetDevice();
}

//==============================================================================
void XDeviceSetupGeneralScreen::paint (juce::Graphics& g)
{
    g.fillAll (Look::background);

    auto* device = XgetPhysicalDevice();
    const auto width = getWidth();

    if (const auto& section = sections[nameSection]; section.shown)
    {
        Look::paintSection (g, width, section.top, shortFrameHeight, guiText (deviceNameTitleRow));
        Look::paintRowLabel (g, guiText (deviceNameLabelRow), section.top + 20);
    }

    // The device is tested as well as the flag, because XclearPhysicalDevice() does not itself
    // reset the sections and a repaint may follow it.
    if (const auto& section = sections[identitySection]; section.shown && device != nullptr)
    {
        Look::paintSection (g, width, section.top, identityFrameHeight, guiText (identityTitleRow));
        const auto mac = device->XgetProxyMac();
        // The values and the labels below are matched by index, so both must keep the same order.
        // A device without a MAC address still gets its label, with a blank value.
        const juce::String values[] { mac.has_value() ? XUtility::XmacToString (mac->data()) : juce::String(),
                                      device->getModelName(), device->XgetFullVersionText() };
        const int labels[] { macLabelRow, modelLabelRow, firmwareLabelRow };

        for (int row = 0; row < 3; ++row)
        {
            const auto y = section.top + 20 + Look::rowPitch * row;
            Look::paintRowLabel (g, guiText (labels[row]), y);
            Look::paintText (g, values[row], Look::valueBounds (width, y));
        }
    }

    if (const auto& section = sections[securitySection]; section.shown)
    {
        Look::paintSection (g, width, section.top, shortFrameHeight, guiText (securityTitleRow));
        // At the initial width of 480 the text is 155 wide, and the first password button starts
        // at x = 230.
        Look::paintText (g, messageText (hasPassword ? hasPasswordRow : noPasswordRow),
                         { Look::labelX, section.top + 20, width - 325, Look::rowHeight });
    }

    // Only frames and titles are drawn here; the buttons are child components that paint
    // themselves at the positions set in resized().
    const std::pair<SectionIndex, int> buttonSections[] { { backupSection, backupTitleRow },
                                                          { diagnosticSection, diagnosticTitleRow },
                                                          { resetSection, resetTitleRow } };

    for (const auto& [index, titleRow] : buttonSections)
        if (const auto& section = sections[(size_t) index]; section.shown)
            Look::paintSection (g, width, section.top, shortFrameHeight, guiText (titleRow));
}

void XDeviceSetupGeneralScreen::resized()
{
    const auto width = getWidth();
    const auto nameRow = sections[nameSection].top + 20;
    // At width 480 the field is 110 wide, Modify covers x = 310 to 360 and Cancel follows directly
    // from 360 to 410.
    nameEditor.setBounds (Look::valueX, nameRow, width - 370, Look::rowHeight);
    modifyButton.setBounds (width - 170, nameRow, 50, 25);
    cancelButton.setBounds (width - 120, nameRow, 50, 25);

    const auto securityRow = sections[securitySection].top + 20;
    clearPasswordButton.setBounds (width - 250, securityRow, 90, 25);
    passwordButton.setBounds (width - 160, securityRow, 90, 25);

    // Centred in the page: at width 480 the 200 wide buttons start at x = 140 and the 150 wide
    // reset button at 165.
    backupButton.setBounds ((width - 200) / 2, sections[backupSection].top + 20, 200, 25);
    diagnosticButton.setBounds ((width - 200) / 2, sections[diagnosticSection].top + 20, 200, 25);
    resetButton.setBounds ((width - 150) / 2, sections[resetSection].top + 20, 150, 25);
}
