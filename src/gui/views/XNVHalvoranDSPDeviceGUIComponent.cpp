#include "gui/views/XNVHalvoranDSPDeviceGUIComponent.h"

#include "gui/views/CompactTileActions.h"
#include "gui/views/NetworkTileTexts.h"
#include "proxies/XPhysicalDevice.h"

XNVHalvoranDSPDeviceGUIComponent::XNVHalvoranDSPDeviceGUIComponent (XComponent* dataModel)
    : XNVHalvoranDeviceGUIComponent (dataModel)
{
    openButton.addListener (this);
    addAndMakeVisible (openButton);
    minimumHeight = juce::jmax (minimumHeight, getDetailsBottom() + DSPTileOpenButton::roomBelowDetails);
    XupdateAccessState();
}

XNVHalvoranDSPDeviceGUIComponent::~XNVHalvoranDSPDeviceGUIComponent()
{
    openButton.removeListener (this);
}

bool XNVHalvoranDSPDeviceGUIComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    menu.addItem (CompactTileMenu::exportDesign, NetworkTileTexts::gui (250),
                  XisDeviceOnline() && getDataState() == dataReady);
    menu.addSeparator();
    return XNVHalvoranDeviceGUIComponent::XbuildPopupMenu (menu);
}

CompactTileMenu::Options XNVHalvoranDSPDeviceGUIComponent::getMenuOptions() const
{
    return {};
}

void XNVHalvoranDSPDeviceGUIComponent::XperformPopupAction (int itemID)
{
    auto* device = dynamic_cast<XHalvoranDSPPhysicalDevice*> (getPhysicalDevice());

    if (device != nullptr && (itemID == CompactTileMenu::mute || itemID == CompactTileMenu::unmute))
        CompactTileActions::setMuted (*device, itemID == CompactTileMenu::mute);
    else if (device != nullptr && itemID == CompactTileMenu::exportDesign)
        CompactTileActions::exportDesign ([device] (const juce::String& file)
                                          { return device->XexportDeviceSchamaticAndPresetToFile (file); });
    else
        XNVHalvoranDeviceGUIComponent::XperformPopupAction (itemID);
}

void XNVHalvoranDSPDeviceGUIComponent::XupdateAccessState()
{
    XNVHalvoranDeviceGUIComponent::XupdateAccessState();
    openButton.update ({ XisDeviceOnline(), getDataState(), (getExtraFlags() & (1 << firmwareIncompatibleBit)) == 0,
                         isLoggedIn() });
}

void XNVHalvoranDSPDeviceGUIComponent::XsetSelected (bool shouldBeSelected)
{
    XNVHalvoranDeviceGUIComponent::XsetSelected (shouldBeSelected);
    XupdateAccessState();
}

void XNVHalvoranDSPDeviceGUIComponent::resized()
{
    XNVHalvoranDeviceGUIComponent::resized();
    openButton.place (getWidth(), getHeight());
}

void XNVHalvoranDSPDeviceGUIComponent::buttonClicked (juce::Button*)
{
    if (auto* device = dynamic_cast<XHalvoranDSPPhysicalDevice*> (getPhysicalDevice()))
        xnotifyListenersAtPosition (device, XgetComponentX(), XgetComponentY());
}
