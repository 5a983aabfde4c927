#pragma once

#include "gui/views/DSPTileOpenButton.h"
#include "gui/views/XNVHalvoranDeviceGUIComponent.h"

/**
    The network-view tile of a compact DSP processor (410002): the compact
    tile with working mute items, the export of the device's live design and
    an "Open Device to Control" button, which asks the display to open the
    device. Message thread only.
*/
class XNVHalvoranDSPDeviceGUIComponent : public XNVHalvoranDeviceGUIComponent,
                                         private juce::Button::Listener
{
public:
    static constexpr int typeID = 410002;

    explicit XNVHalvoranDSPDeviceGUIComponent (XComponent* dataModel);
    ~XNVHalvoranDSPDeviceGUIComponent() override;

    /** "Export Device Design to File ..." (online and ready), then the family menu. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;

    /** Mute, unmute and the design export; other ids go to the family. */
    void XperformPopupAction (int itemID) override;

    /** The family tooltip, then the open button's state. */
    void XupdateAccessState() override;

    void XsetSelected (bool shouldBeSelected) override;
    void resized() override;

protected:
    CompactTileMenu::Options getMenuOptions() const override;

private:
    void buttonClicked (juce::Button*) override;

    DSPTileOpenButton openButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XNVHalvoranDSPDeviceGUIComponent)
};
