#include "gui/views/XNVDravikControlDeviceGUIComponent.h"

#include "foundation/XLog.h"
#include "gui/canvas/XCanvasDialogLauncher.h"
#include "gui/views/CompactTileActions.h"
#include "gui/views/NetworkTileTexts.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    const juce::String owner ("XNVDravikControlDeviceGUIComponent");
}

XNVDravikControlDeviceGUIComponent::XNVDravikControlDeviceGUIComponent (XComponent* dataModel)
    : XNVDeviceGUIComponent (dataModel)
{
}

XNVDravikControlDeviceGUIComponent::~XNVDravikControlDeviceGUIComponent()
{
    XModalDialogResultListener::XremoveListener (this);
}

bool XNVDravikControlDeviceGUIComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    CompactTileMenu::Options options;
    options.actsOnLogin = false;
    options.actsOnMute = false;
    options.offersClockItem = false;
    options.offersUsbRecovery = false;
    options.offersResynchronise = false;

    CompactTileMenu::addFamilyItems (menu, getFamilyProxy(), readStatusWord(), readExtraWord(), options);
    return XNVDeviceGUIComponent::XbuildPopupMenu (menu);
}

void XNVDravikControlDeviceGUIComponent::XperformPopupAction (int itemID)
{
    auto* device = getFamilyDevice();

    if (device == nullptr)
        return;

    switch (itemID)
    {
        case CompactTileMenu::login:
        case CompactTileMenu::logout:
            CompactTileActions::logItem (owner, itemID);
            break;

        case CompactTileMenu::deviceSetup:
        {
            XCanvasDialogLauncher::Request request (XCanvasDialogLauncher::Dialog::deviceSetup, NetworkTileTexts::gui (216), 0);
            request.subjects.add (device);
            request.values.set ("refreshScreen", true);
            XCanvasDialogLauncher::launch (request);
            break;
        }

        case CompactTileMenu::firmwareUpgrade:
            if (CompactTileActions::confirmFirmwareUpgrade())
                XmodalDialogResultCallback (firmwareSourceChosen, 0);
            break;

        case CompactTileMenu::flashPanel:     CompactTileActions::setFlashing (*device, true); break;
        case CompactTileMenu::stopFlashing:   CompactTileActions::setFlashing (*device, false); break;
        case CompactTileMenu::clearUserData:  CompactTileActions::clearUserData (*device); break;

        case CompactTileMenu::remoteReset:
            CompactTileActions::logItem (owner, itemID);
            CompactTileActions::remoteReset (*device);
            break;

        default:
            XNVDeviceGUIComponent::XperformPopupAction (itemID);
            break;
    }
}

void XNVDravikControlDeviceGUIComponent::XmodalDialogResultCallback (int resultId, int modalResult)
{
    XModalDialogResultListener::XremoveListener (this);

    if (auto* device = getFamilyDevice(); device != nullptr && resultId == firmwareSourceChosen && modalResult != 1)
        loadFirmwareOfType (*device, device->XgetDeviceFirmwareType());
}

void XNVDravikControlDeviceGUIComponent::loadFirmwareOfType (XHalvoranPhysicalDevice& device, int type)
{
    const juce::String operation ("XmodalDialogResultCallback");

    if (type == 0)
        XUtility::XlogMessageString (XUtility::XlogDebug, owner + "->" + operation + " FW Type NONE. Skip operation");
    else if (type < 0 || type > 4)
        XUtility::XlogMessageString (XUtility::XlogDebug, owner + "->" + operation + " Unknow fw type : " + juce::String (type));
    else
        CompactTileActions::loadFirmware (device, type, type == 1 ? "*.img" : "*.zip", owner, operation);
}

//==============================================================================
void XNVPelmaDeviceGUIComponent::XobtainDataFromModel()
{
    const auto* proxy = getFamilyProxy();
    upgradeRunning = proxy != nullptr && proxy->XisFirmwareUpgrading();
    XNVDravikControlDeviceGUIComponent::XobtainDataFromModel();
}

void XNVPelmaDeviceGUIComponent::paint (juce::Graphics& g)
{
    XNVDravikControlDeviceGUIComponent::paint (g);

    if (upgradeRunning)
        paintUpgradeOverlay (g);
}
