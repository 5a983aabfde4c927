/*
 * Shows a bridge's name and identity, and runs an edit cycle on the name field. XsetPhysicalDevice
 * places the two sections and resets the cycle, startNameEdit opens it, and xcancelNameEdit closes
 * it on every path, a finished xapplyDeviceName included. The handlers share the editing flag, the
 * field's listener registration, the caption of the modify button and the visibility of the cancel
 * button; xcancelNameEdit puts all four back whatever state it finds. The device is fetched
 * through XgetPhysicalDevice at each use rather than kept here, so one that goes away during a box
 * is not used afterwards.
 */
#include "gui/dialogs/XIP232DeviceSetupGeneralScreen.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/XLookAndFeel.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XPhysicalDeviceManager.h"

namespace
{
    namespace GUIRow
    {
        constexpr int macLabel = 21, modelLabel = 23, cancel = 80, nameTitle = 131, nameLabel = 188;
        constexpr int firmwareLabel = 192, identityTitle = 196, apply = 225, modify = 220;
    }

    namespace MessageRow
    {
        constexpr int proceed = 36, blankName = 51, nameInUse = 52, sameName = 101, renameQuestion = 103;
    }

    constexpr int firstRowOffset = 20, smallButtonWidth = 50, smallButtonHeight = 25;

    const juce::String& guiText (int row)       { return XTextLookup::XgetInstance().XgetGUIText (row); }
    const juce::String& messageText (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }

    /** Blank, tab, line feed, vertical tab, form feed and carriage return only (or nothing). */
    bool isBlank (const juce::String& text)
    {
        return text.containsOnly (" \t\n\v\f\r");
    }
}

XIP232DeviceSetupGeneralScreen::XIP232DeviceSetupGeneralScreen()
{
    nameField.setFont (XLookAndFeel::fontHeightNormal);
    nameField.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    setFieldEditable (nameField, false);
    // addChildComponent adds without showing, so the field and both buttons stay hidden until a
    // device is set or editing starts.
    addChildComponent (nameField);

    modifyButton.setButtonText (guiText (GUIRow::modify));
    cancelButton.setButtonText (guiText (GUIRow::cancel));

    for (auto* button : { &modifyButton, &cancelButton })
    {
        button->addListener (this);
        addChildComponent (*button);
    }

    setSize (480, firstSectionTop);
}

XIP232DeviceSetupGeneralScreen::~XIP232DeviceSetupGeneralScreen()
{
    // The screen can be destroyed in the middle of an edit, while it is still registered with the
    // field. Removing a listener that is not registered does nothing, so no test of editing is
    // needed.
    nameField.removeListener (this);
}

//==============================================================================
void XIP232DeviceSetupGeneralScreen::XsetPhysicalDevice (XPhysicalDevice* device)
{
    XDeviceSetupScreen::XsetPhysicalDevice (device);
    // Read back from the base class, so this line and those below must follow the base call.
    sectionsShown = XgetPhysicalDevice() != nullptr;

    nameTop = firstSectionTop;
    // Without a device the identity section moves up to the first section's place, which only
    // affects the height set below, as paint then draws no section.
    identityTop = sectionsShown ? nameTop + nameFrameHeight + sectionGap : firstSectionTop;

    xcancelNameEdit();
    nameField.setVisible (sectionsShown);
    modifyButton.setVisible (sectionsShown);
    modifyButton.setEnabled (isDeviceOnline());

    setSize (getWidth(), identityTop + identityFrameHeight + sectionGap);
    // setSize calls resized only when the size really changes, so a second device with the same
    // layout needs this call.
    resized();
    repaint();
}

void XIP232DeviceSetupGeneralScreen::XclearPhysicalDevice()
{
    // Detach first: while the device is being destroyed nothing may ask it anything.
    XDeviceSetupScreen::XclearPhysicalDevice();
    // With no device left, getProxyName gives an empty string, so this also empties the field.
    xcancelNameEdit();
}

juce::String XIP232DeviceSetupGeneralScreen::getProxyName() const
{
    auto* device = XgetPhysicalDevice();
    return device != nullptr ? device->getName() : juce::String();
}

//==============================================================================
void XIP232DeviceSetupGeneralScreen::buttonClicked (juce::Button* button)
{
    if (button == &modifyButton)
    {
        // One button serves both steps, and the editing flag, not the caption, decides which one a
        // click means.
        if (editing)
            xapplyDeviceName();
        else
            startNameEdit();
    }
    else if (button == &cancelButton)
    {
        xcancelNameEdit();
    }
}

void XIP232DeviceSetupGeneralScreen::textEditorReturnKeyPressed (juce::TextEditor&)
{
    xapplyDeviceName();
}

void XIP232DeviceSetupGeneralScreen::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    xcancelNameEdit();
}

void XIP232DeviceSetupGeneralScreen::startNameEdit()
{
    editing = true;
    modifyButton.setButtonText (guiText (GUIRow::apply));
    setFieldEditable (nameField, true);

    // Only a field on screen can take the focus.
    if (nameField.isShowing())
        nameField.grabKeyboardFocus();

    // Return and Escape reach this screen only between this line and the matching removeListener,
    // so they do nothing in a locked field.
    nameField.addListener (this);
    cancelButton.setVisible (true);
}

void XIP232DeviceSetupGeneralScreen::xapplyDeviceName()
{
    // The cycle is closed before a box opens, so Return or Escape in the field cannot start a
    // second apply while the first one waits for its answer.
    editing = false;
    nameField.removeListener (this);

    if (dynamic_cast<XIP232PhysicalDevice*> (XgetPhysicalDevice()) != nullptr)
    {
        // Both names are copies taken before a box opens, so the texts do not depend on the device
        // still being there.
        const auto currentName = getProxyName();
        const auto newName = nameField.getText();

        // The first test that matches decides which box appears. An unchanged name is caught
        // before the uniqueness check, and an empty field on a bridge with an empty name counts as
        // unchanged, not blank. Without a registry the uniqueness check is skipped.
        if (newName == currentName)
            XshowWarningOkCancelBox (messageText (MessageRow::sameName));
        else if (isBlank (newName))
            XshowWarningOkCancelBox (messageText (MessageRow::blankName));
        else if (auto* registry = XPhysicalDeviceManager::getInstanceIfExists();
                 registry != nullptr && ! registry->XisDeviceNameUnique (newName))
            XshowWarningOkCancelBox (messageText (MessageRow::nameInUse));
        else
            XshowQuestionYesNoBox (messageText (MessageRow::renameQuestion) + "\"" + newName + "\""
                                   + messageText (MessageRow::proceed));
    }

    // A bridge takes no name, so whatever the answer the field shows the bridge's own again.
    xcancelNameEdit();
}

void XIP232DeviceSetupGeneralScreen::xcancelNameEdit()
{
    editing = false;
    nameField.removeListener (this);
    setFieldEditable (nameField, false);
    // The text is set without notification, so restoring the name is not taken for typing.
    nameField.setText (getProxyName(), juce::dontSendNotification);
    modifyButton.setButtonText (guiText (GUIRow::modify));
    cancelButton.setVisible (false);
}

//==============================================================================
void XIP232DeviceSetupGeneralScreen::paint (juce::Graphics& g)
{
    g.fillAll (background);

    if (! sectionsShown)
        return;

    const auto width = getWidth();
    paintSection (g, width, nameTop, nameFrameHeight, guiText (GUIRow::nameTitle));
    paintRowLabel (g, guiText (GUIRow::nameLabel), nameTop + firstRowOffset);
    paintSection (g, width, identityTop, identityFrameHeight, guiText (GUIRow::identityTitle));

    // Labels and values are matched by index, so a new row needs an entry in both arrays and a
    // higher loop limit.
    const int labels[] = { GUIRow::macLabel, GUIRow::modelLabel, GUIRow::firmwareLabel };
    juce::String values[3];

    if (auto* device = XgetPhysicalDevice())
    {
        const auto mac = device->XgetProxyMac();
        values[0] = mac.has_value() ? XUtility::XmacToString (mac->data()) : juce::String();
        values[1] = device->getModelName();
        values[2] = device->XgetFullVersionText();
    }

    for (int row = 0; row < 3; ++row)
    {
        const auto y = identityTop + firstRowOffset + rowPitch * row;
        paintRowLabel (g, guiText (labels[row]), y);
        paintText (g, values[row], valueBounds (width, y));
    }
}

void XIP232DeviceSetupGeneralScreen::resized()
{
    const auto width = getWidth();
    const auto nameRow = nameTop + firstRowOffset;
    // At the initial width of 480 the field is 110 wide, the modify button spans 310 to 360 and
    // the cancel button 360 to 410, so the buttons touch without overlapping. A width of 370 or
    // less would leave the field no room.
    nameField.setBounds (valueX, nameRow, width - 370, rowHeight);
    modifyButton.setBounds (width - 170, nameRow, smallButtonWidth, smallButtonHeight);
    cancelButton.setBounds (width - 120, nameRow, smallButtonWidth, smallButtonHeight);
}
