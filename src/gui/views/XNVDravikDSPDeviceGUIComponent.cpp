#include "gui/views/XNVDravikDSPDeviceGUIComponent.h"

#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "gui/views/CompactTileActions.h"
#include "gui/views/NetworkTileTexts.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    using namespace NetworkTileTexts;

    const juce::String owner ("XNVDravikDSPDeviceGUIComponent");
    constexpr int rackFirmwareType = 4;
}

XNVDravikDSPDeviceGUIComponent::XNVDravikDSPDeviceGUIComponent (XComponent* dataModel)
    : XNVDravikDeviceGUIComponent (dataModel)
{
    openButton.addListener (this);
    addAndMakeVisible (openButton);
    minimumHeight = juce::jmax (minimumHeight, getDetailsBottom() + DSPTileOpenButton::roomBelowDetails);
    XupdateAccessState();
}

XNVDravikDSPDeviceGUIComponent::~XNVDravikDSPDeviceGUIComponent()
{
    openButton.removeListener (this);
}

bool XNVDravikDSPDeviceGUIComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    if ((readStatusWord() & (1 << recoveryModeBit)) != 0)
    {
        menu.addItem (CompactTileMenu::cpuBoardRecovery, gui (753), XisDeviceOnline());
        return true;
    }

    menu.addItem (CompactTileMenu::exportDesign, gui (250), XisDeviceOnline() && getDataState() == dataReady);
    menu.addSeparator();
    return XNVDravikDeviceGUIComponent::XbuildPopupMenu (menu);
}

CompactTileMenu::Options XNVDravikDSPDeviceGUIComponent::getMenuOptions() const
{
    return {};
}

void XNVDravikDSPDeviceGUIComponent::XperformPopupAction (int itemID)
{
    auto* device = dynamic_cast<XDravikDSPPhysicalDevice*> (getPhysicalDevice());

    if (device == nullptr)
    {
        XNVDravikDeviceGUIComponent::XperformPopupAction (itemID);
        return;
    }

    switch (itemID)
    {
        case CompactTileMenu::firmwareUpgrade:
            if (CompactTileActions::confirmFirmwareUpgrade())
                XmodalDialogResultCallback (rackFirmwareSourceChosen, 0);
            break;

        case CompactTileMenu::mute:
        case CompactTileMenu::unmute:
            CompactTileActions::setMuted (*device, itemID == CompactTileMenu::mute);
            break;

        case CompactTileMenu::exportDesign:
            CompactTileActions::exportDesign ([device] (const juce::String& file)
                                              { return device->XexportDeviceSchamaticAndPresetToFile (file); });
            break;

        case CompactTileMenu::cpuBoardRecovery:
            recoverCpuBoard (*device);
            break;

        default:
            XNVDravikDeviceGUIComponent::XperformPopupAction (itemID);
            break;
    }
}

void XNVDravikDSPDeviceGUIComponent::recoverCpuBoard (XDravikDSPPhysicalDevice& device)
{
    if (! XshowQuestionOkCancelBox (message (328)))
        return;

    const auto file = CompactTileActions::chooseFirmwareFile ("*.xfw");

    if (file == juce::File())
        return;

    if (! file.existsAsFile())
    {
        XUtility::XlogMessageString (XUtility::XlogDebug, owner + "->XperformPopupAction Cannot locate firmware recovery file: "
                                                              + file.getFullPathName());
        return;
    }

    juce::String errorText;

    if (! device.XloadDeviceRecoveryFirmware (rackFirmwareType, file.getFullPathName(), errorText))
        XshowWarningOkCancelBox (errorText);
}

void XNVDravikDSPDeviceGUIComponent::XmodalDialogResultCallback (int resultId, int modalResult)
{
    if (resultId != rackFirmwareSourceChosen)
    {
        XNVDravikDeviceGUIComponent::XmodalDialogResultCallback (resultId, modalResult);
        return;
    }

    XModalDialogResultListener::XremoveListener (this);

    if (auto* device = getFamilyDevice(); device != nullptr && modalResult != 1)
        loadRackFirmware (*device, device->XgetDeviceFirmwareType());
}

void XNVDravikDSPDeviceGUIComponent::loadRackFirmware (XHalvoranPhysicalDevice& device, int type)
{
    const juce::String operation ("XmodalDialogResultCallback");

    if (type >= 0 && type < rackFirmwareType)
        XUtility::XlogMessageString (XUtility::XlogDebug, owner + "->" + operation + " FW Type NONE. Skip operation");
    else if (type != rackFirmwareType)
        XUtility::XlogMessageString (XUtility::XlogDebug, owner + "->" + operation + " Unknow fw type : " + juce::String (type));
    else
        CompactTileActions::loadFirmware (device, type, "*.zip", owner, operation);
}

void XNVDravikDSPDeviceGUIComponent::XupdateAccessState()
{
    XNVDravikDeviceGUIComponent::XupdateAccessState();
    openButton.update ({ XisDeviceOnline(), getDataState(), (getExtraFlags() & (1 << firmwareIncompatibleBit)) == 0,
                         isLoggedIn() });
}

void XNVDravikDSPDeviceGUIComponent::XsetSelected (bool shouldBeSelected)
{
    XNVDravikDeviceGUIComponent::XsetSelected (shouldBeSelected);
    XupdateAccessState();
}

void XNVDravikDSPDeviceGUIComponent::resized()
{
    XNVDravikDeviceGUIComponent::resized();
    openButton.place (getWidth(), getHeight());
}

void XNVDravikDSPDeviceGUIComponent::buttonClicked (juce::Button*)
{
    if (auto* device = dynamic_cast<XDravikDSPPhysicalDevice*> (getPhysicalDevice()))
        xnotifyListenersAtPosition (device, XgetComponentX(), XgetComponentY());
}
