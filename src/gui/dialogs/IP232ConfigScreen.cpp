/*
 * Holds the common part of editing a serial bridge's configuration. Attaching copies the bridge's
 * identity record; sendConfiguration duplicates that copy, lets the caller change the duplicate
 * and queues it. Button presses go to the three handlers of the derived screen. The editing flag
 * is only read here, so those handlers must set it and then call showEditButtons to swap the
 * buttons.
 */
#include "gui/dialogs/IP232ConfigScreen.h"

#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/XLookAndFeel.h"
#include "proxies/XDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    namespace GUIRow
    {
        constexpr int cancel = 80, apply = 225;
    }

    namespace MessageRow
    {
        constexpr int invalidAddress = 53, setupDone = 54, setupFailed = 55;
    }

    constexpr int singleButtonWidth = 150, pairButtonWidth = 80, editButtonHeight = 25;
}

IP232ConfigScreen::IP232ConfigScreen (int changeTextRow)
{
    changeButton.setButtonText (guiText (changeTextRow));
    applyButton.setButtonText (guiText (GUIRow::apply));
    cancelButton.setButtonText (guiText (GUIRow::cancel));

    for (auto* button : { &changeButton, &applyButton, &cancelButton })
    {
        button->addListener (this);
        // The buttons start hidden; showEditButtons makes them visible.
        addChildComponent (*button);
    }
}

//==============================================================================
void IP232ConfigScreen::XsetPhysicalDevice (XPhysicalDevice* device)
{
    XDeviceSetupScreen::XsetPhysicalDevice (device);
    // Dropped before the early return below, so a device without a proxy does not leave the
    // previous bridge's record in place.
    identityCopy = nullptr;

    auto* attached = XgetPhysicalDevice();
    auto* proxy = attached != nullptr ? attached->getDeviceProxy() : nullptr;

    if (proxy == nullptr)
        return;

    // The proxy's service threads update the record under this lock.
    const juce::ScopedLock sl (proxy->getIdentityLock());

    // An identity of another kind, or none, leaves the copy null, which keeps the change button
    // disabled and makes sendConfiguration report failure.
    if (auto* record = dynamic_cast<const XIP232DeviceID*> (proxy->getDeviceIdentity()))
    {
        identityCopy = new XIP232DeviceID();
        identityCopy->XcopyFrom (*record, false);
    }
}

void IP232ConfigScreen::XclearPhysicalDevice()
{
    identityCopy = nullptr;
    XDeviceSetupScreen::XclearPhysicalDevice();
}

XIP232PhysicalDevice* IP232ConfigScreen::getBridge() const
{
    return dynamic_cast<XIP232PhysicalDevice*> (XgetPhysicalDevice());
}

//==============================================================================
void IP232ConfigScreen::buttonClicked (juce::Button* button)
{
    if (button == &changeButton)
        startEditing();
    else if (button == &applyButton)
        applyEditing();
    else if (button == &cancelButton)
        cancelEditing();
}

void IP232ConfigScreen::showEditButtons (bool shown)
{
    changeButton.setVisible (shown && ! editing);
    changeButton.setEnabled (isDeviceOnline() && identityCopy != nullptr);
    applyButton.setVisible (shown && editing);
    cancelButton.setVisible (shown && editing);
}

void IP232ConfigScreen::placeEditButtons (int y)
{
    const auto width = getWidth();
    // At a width of 600 the change button spans 225 to 375, Apply 170 to 250 and Cancel 350 to
    // 430, so the pair leaves 50 pixels free on each side of the middle.
    changeButton.setBounds ((width - singleButtonWidth) / 2, y, singleButtonWidth, editButtonHeight);
    applyButton.setBounds (width / 2 - 130, y, pairButtonWidth, editButtonHeight);
    cancelButton.setBounds (width / 2 + 50, y, pairButtonWidth, editButtonHeight);
}

bool IP232ConfigScreen::sendConfiguration (const std::function<void (XIP232DeviceID&)>& change)
{
    auto* bridge = getBridge();
    bool queued = false;

    if (bridge != nullptr && identityCopy != nullptr)
    {
        XIP232DeviceID::Ptr configuration (new XIP232DeviceID());
        // Starting from the full copy keeps the fields that change does not touch as they were at
        // attach.
        configuration->XcopyFrom (*identityCopy, false);
        change (*configuration);
        // Stays false without a bridge or a copy, so the failure message covers those cases as
        // well as a refused send.
        queued = bridge->XsendIP232Config (configuration);
    }

    XshowInformationBox (XTextLookup::XgetInstance().XgetMessageText (queued ? MessageRow::setupDone
                                                                               : MessageRow::setupFailed));
    return queued;
}

void IP232ConfigScreen::warnInvalidInput()
{
    XshowWarningOkCancelBox (XTextLookup::XgetInstance().XgetMessageText (MessageRow::invalidAddress));
}

void IP232ConfigScreen::prepareField (juce::TextEditor& field)
{
    field.setFont (XLookAndFeel::fontHeightNormal);
    field.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    setFieldEditable (field, false);
}

juce::String IP232ConfigScreen::guiText (int row)
{
    return XTextLookup::XgetInstance().XgetGUIText (row);
}

//==============================================================================
std::optional<juce::uint16> IP232ConfigScreen::parsePort (const juce::String& text)
{
    // Signs, spaces and dots are refused too, so "+80" gives nothing.
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return {};

    int value = 0;

    for (auto character : text)
    {
        value = value * 10 + (int) (character - '0');

        // Checking after each digit keeps value far below the int limit however long the text is;
        // "65536" is refused at its last digit.
        if (value > 65535)
            return {};
    }

    // Catches "0" and "000"; leading zeros are otherwise accepted, so "0080" is 80.
    if (value < 1)
        return {};

    return (juce::uint16) value;
}
