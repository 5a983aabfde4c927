#pragma once

#include "gui/views/DSPTileOpenButton.h"
#include "gui/views/XNVDravikDeviceGUIComponent.h"

class XDravikDSPPhysicalDevice;

/**
    The network-view tile of a rack DSP processor (410008): the compact
    tile's items with working mute items, the export of the live design, the
    "Open Device to Control" button, network firmware of type 4 ("*.zip")
    and, for a device in firmware recovery mode, only the CPU board recovery
    ("*.xfw"). Message thread only.
*/
class XNVDravikDSPDeviceGUIComponent : public XNVDravikDeviceGUIComponent,
                                       private juce::Button::Listener
{
public:
    static constexpr int typeID = 410008;

    /** The firmware-source result id of this tile. */
    static constexpr int rackFirmwareSourceChosen = 1;

    explicit XNVDravikDSPDeviceGUIComponent (XComponent* dataModel);
    ~XNVDravikDSPDeviceGUIComponent() override;

    /** In recovery mode only item 17 (online); else item 11, then the family menu. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;

    void XperformPopupAction (int itemID) override;

    /** Result id 1 is the firmware source here; the others go to the family. */
    void XmodalDialogResultCallback (int resultId, int modalResult) override;

    void XupdateAccessState() override;
    void XsetSelected (bool shouldBeSelected) override;
    void resized() override;

protected:
    CompactTileMenu::Options getMenuOptions() const override;

private:
    void buttonClicked (juce::Button*) override;
    void recoverCpuBoard (XDravikDSPPhysicalDevice& device);
    void loadRackFirmware (XHalvoranPhysicalDevice& device, int type);

    DSPTileOpenButton openButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XNVDravikDSPDeviceGUIComponent)
};
