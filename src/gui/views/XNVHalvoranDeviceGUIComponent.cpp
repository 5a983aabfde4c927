#include "gui/views/XNVHalvoranDeviceGUIComponent.h"

#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "gui/canvas/XCanvasDialogLauncher.h"
#include "gui/views/CompactTileActions.h"
#include "gui/views/NetworkTileTexts.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XAsyncUserSelectionDialog.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    using namespace NetworkTileTexts;
    using Item = CompactTileMenu::Item;

    const juce::String owner ("XNVHalvoranDeviceGUIComponent");

    bool isBitSet (int word, int bit) noexcept  { return (word & (1 << bit)) != 0; }
}

XNVHalvoranDeviceGUIComponent::XNVHalvoranDeviceGUIComponent (XComponent* dataModel)
    : XNVDeviceGUIComponent (dataModel)
{
}

XNVHalvoranDeviceGUIComponent::~XNVHalvoranDeviceGUIComponent()
{
    XModalDialogResultListener::XremoveListener (this);
}

//==============================================================================
bool XNVHalvoranDeviceGUIComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    CompactTileMenu::addFamilyItems (menu, getFamilyProxy(), readStatusWord(), readExtraWord(), getMenuOptions());
    return XNVDeviceGUIComponent::XbuildPopupMenu (menu);
}

CompactTileMenu::Options XNVHalvoranDeviceGUIComponent::getMenuOptions() const
{
    CompactTileMenu::Options options;
    options.actsOnMute = false;
    return options;
}

void XNVHalvoranDeviceGUIComponent::XperformPopupAction (int itemID)
{
    auto* device = getFamilyDevice();

    if (device == nullptr)
    {
        if (itemID == removeDeviceItem)
            XNVDeviceGUIComponent::XperformPopupAction (itemID);

        return;
    }

    switch (itemID)
    {
        case Item::login:               logIn (*device); break;
        case Item::logout:              logOut (*device); break;
        case Item::deviceSetup:         openDeviceSetup (*device); break;

        case Item::firmwareUpgrade:
            if (CompactTileActions::confirmFirmwareUpgrade())
                XmodalDialogResultCallback (firmwareSourceChosen, 0);   // the file system is the only source
            break;

        case Item::flashPanel:          CompactTileActions::setFlashing (*device, true); break;
        case Item::stopFlashing:        CompactTileActions::setFlashing (*device, false); break;
        case Item::exportDesign:        CompactTileActions::logItem (owner, itemID); break;
        case Item::clearUserData:       CompactTileActions::clearUserData (*device); break;

        case Item::remoteReset:
            CompactTileActions::logItem (owner, itemID);
            CompactTileActions::remoteReset (*device);
            break;

        case Item::usbRecovery:
            if (device->XgetDeviceFirmwareType() == 1)
                startUsbRecovery (*device);
            break;

        case Item::synchroniseClock:    askToSynchroniseClock (*device); break;
        case Item::resynchronise:       device->XsetDeviceOffline(); break;
        default:                        XNVDeviceGUIComponent::XperformPopupAction (itemID); break;
    }
}

//==============================================================================
void XNVHalvoranDeviceGUIComponent::logIn (XHalvoranPhysicalDevice& device)
{
    juce::String password;

    // A password box: the text is masked on screen and never logged.
    if (XshowTextInputBox (gui (223), message (40), password, true)
        && ! device.XsetLocalPassword (password, false))
        XshowWarningOkCancelBox (message (47));

    XupdateAccessState();
    repaint();
}

void XNVHalvoranDeviceGUIComponent::logOut (XHalvoranPhysicalDevice& device)
{
    if (XshowQuestionOkCancelBox (message (62)))
        device.XsetLocalPassword ({}, false);

    XupdateAccessState();
    repaint();
}

void XNVHalvoranDeviceGUIComponent::openDeviceSetup (XHalvoranPhysicalDevice& device)
{
    using Dialog = XCanvasDialogLauncher::Dialog;

    auto dialog = Dialog::deviceSetup;

    if (device.getDanteProxy() != nullptr)
        dialog = Dialog::deviceWithDanteSetup;
    else if (device.XhasDanteInterface())
        dialog = Dialog::deviceForceDanteSetup;

    XCanvasDialogLauncher::Request request (dialog, gui (216), 0);
    request.subjects.add (&device);
    request.values.set ("refreshScreen", true);
    XCanvasDialogLauncher::launch (request);
}

void XNVHalvoranDeviceGUIComponent::startUsbRecovery (XHalvoranPhysicalDevice&)
{
    if (! XshowQuestionOkCancelBox (message (244)) || ! XshowQuestionOkCancelBox (message (215)))
        return;

    const auto file = CompactTileActions::chooseFirmwareFile ("*.img");

    if (file == juce::File())
        return;

    recoveryImagePath = file.getFullPathName();

    auto* selection = XAsyncUserSelectionDialog::XgetInstance();
    selection->XsetChoices (message (245), XSerialPortList (serialDeviceTree).getAllKeys());

    XModalDialogResultListener::XaddListener (this);
    XlaunchAsyncModalDialog (selection, gui (679), false, true, serialPortChosen);
}

void XNVHalvoranDeviceGUIComponent::XmodalDialogResultCallback (int resultId, int modalResult)
{
    XModalDialogResultListener::XremoveListener (this);

    auto* device = getFamilyDevice();

    if (device == nullptr)
        return;

    if (resultId == serialPortChosen && modalResult == XAsyncUserSelectionDialog::resultOk)
        loadUsbFirmware (*device);
    else if (resultId == usbUpgradeClosed && modalResult == -1)
        device->XrequestDeviceInfoRefresh();
    else if (resultId == firmwareSourceChosen && modalResult != 1)
        loadFirmwareOfType (*device, device->XgetDeviceFirmwareType());
}

void XNVHalvoranDeviceGUIComponent::loadUsbFirmware (XHalvoranPhysicalDevice& device)
{
    const auto ports = XSerialPortList (serialDeviceTree).getAllKeys();
    const int index = XAsyncUserSelectionDialog::XgetInstance()->XgetSelection();
    const auto port = juce::isPositiveAndBelow (index, ports.size()) ? ports[index] : juce::String();
    const juce::File image (recoveryImagePath);

    if (recoveryImagePath.isEmpty() || ! image.existsAsFile())
    {
        XUtility::XlogMessageString (XUtility::XlogDebug, owner + "->XmodalDialogResultCallback Cannot locate firmware file: "
                                                              + recoveryImagePath);
        return;
    }

    juce::String errorText;

    if (! device.XloadDeviceUSBFirmware (0, port, image.getFullPathName(), errorText))
    {
        XshowWarningOkCancelBox (errorText);
        return;
    }

    XCanvasDialogLauncher::Request request (XCanvasDialogLauncher::Dialog::deviceUSBUpgrade, gui (681), usbUpgradeClosed);
    request.subjects.add (&device);

    // Registered for the dialog's closing, which asks the device to report itself anew.
    XModalDialogResultListener::XaddListener (this);

    if (! XCanvasDialogLauncher::launch (request))
        XModalDialogResultListener::XremoveListener (this);
}

void XNVHalvoranDeviceGUIComponent::loadFirmwareOfType (XHalvoranPhysicalDevice& device, int type)
{
    const juce::String operation ("XmodalDialogResultCallback");

    if (type == 0)
        XUtility::XlogMessageString (XUtility::XlogDebug, owner + "->" + operation + " FW Type NONE. Skip operation");
    else if (type == 4)
        XUtility::XlogMessageString (XUtility::XlogDebug, owner + "->" + operation + " Invalid firmware type. Skip operation");
    else if (type < 0 || type > 4)
        XUtility::XlogMessageString (XUtility::XlogDebug, owner + "->" + operation + " Unknow fw type : " + juce::String (type));
    else
        CompactTileActions::loadFirmware (device, type, type == 1 ? "*.img" : "*.zip", owner, operation);
}

//==============================================================================
void XNVHalvoranDeviceGUIComponent::XobtainDataFromModel()
{
    const auto* proxy = getFamilyProxy();
    upgradeRunning = proxy != nullptr && proxy->XisFirmwareUpgrading();
    XNVDeviceGUIComponent::XobtainDataFromModel();
    XupdateAccessState();
}

void XNVHalvoranDeviceGUIComponent::XupdateExtraFlags (int word)
{
    if (word == getExtraFlags())
        return;

    XNVDeviceGUIComponent::XupdateExtraFlags (word);

    const auto* proxy = getFamilyProxy();

    if (proxy != nullptr && proxy->XcanCheckClock())
    {
        const bool warning = isBitSet (word, clockNotSynchronisedBit);
        showIcon (clockWarningIcon, XGUIStyle::SharedImage::clockWarningIcon, 31, warning);
        showIcon (clockOkIcon, XGUIStyle::SharedImage::clockOkIcon, 30, ! warning);
    }

    showIcon (firmwareWarningIcon, XGUIStyle::SharedImage::warningIcon, 24, isBitSet (word, firmwareOutdatedBit));
    showIcon (firmwareErrorIcon, XGUIStyle::SharedImage::errorIcon, 25, isBitSet (word, firmwareIncompatibleBit));
    resized();
}

bool XNVHalvoranDeviceGUIComponent::isLoginSupported() const
{
    const auto* proxy = getFamilyProxy();
    return proxy != nullptr && proxy->XisPasswordProtected();
}

bool XNVHalvoranDeviceGUIComponent::isLoggedIn() const
{
    const auto* proxy = getFamilyProxy();
    return proxy != nullptr && proxy->XisPasswordAccepted();
}

void XNVHalvoranDeviceGUIComponent::XupdateAccessState()
{
    if (isLoginSupported())
        setTooltip (hint (isLoggedIn() ? 32 : 26));
    else
        setTooltip ({});
}

void XNVHalvoranDeviceGUIComponent::paint (juce::Graphics& g)
{
    XNVDeviceGUIComponent::paint (g);

    if (isLoginSupported())
    {
        const auto& lock = XGUIStyle::getImage (isLoggedIn() ? XGUIStyle::SharedImage::unlockIcon
                                                             : XGUIStyle::SharedImage::lockIcon);

        if (lock.isValid())
            g.drawImageAt (lock, getWidth() - lock.getWidth() - 5, getHeight() - lock.getHeight() - 5);
    }

    if (upgradeRunning)
        paintUpgradeOverlay (g);
}

void XNVHalvoranDeviceGUIComponent::XphysicalDeviceOnlineStatusChanged (DiscoveredDevice* device, juce::uint8 online)
{
    XNVDeviceGUIComponent::XphysicalDeviceOnlineStatusChanged (device, online);
    XupdateAccessState();
}

void XNVHalvoranDeviceGUIComponent::XphysicalDeviceLoadStateChanged (DiscoveredDevice* device, int dataState)
{
    XNVDeviceGUIComponent::XphysicalDeviceLoadStateChanged (device, dataState);
    XupdateAccessState();
}
