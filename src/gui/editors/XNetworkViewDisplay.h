#pragma once

#include "gui/canvas/XGUIComponentListener.h"
#include "gui/views/XNVDeviceGUIComponentListener.h"
#include "proxies/XPhysicalDeviceManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class XBaseObject;
class XNetworkViewDisplayListener;
class XNVDeviceGUIComponent;

/**
    The canvas of the network view: one tile per device of the physical-device
    registry, in the order the devices came, laid out in rows like words on a
    page (tiles 15 apart, rows 10 apart, from (20, 35)), under a title naming
    the network interfaces the devices were looked for on.

    The user selects tiles (a click selects one, Ctrl-click toggles, a click
    on the empty canvas clears), removes offline devices from the registry,
    one or all, and asks every device to take the computer's clock. The
    selection and open-for-control requests go to the
    XNetworkViewDisplayListeners (not owned).

    It joins the registry's two listener lists when it is made (making the
    registry when there is none) and leaves them when it goes; devices the
    registry held before get tiles with the next XphysicalDeviceAdded. It owns
    its tiles. Message thread only.
*/
class XNetworkViewDisplay : public juce::Component,
                            public XPhysicalDeviceListener,
                            public XNVDeviceGUIComponentListener,
                            public XGUIComponentListener,
                            private juce::Timer
{
public:
    static constexpr int tileWidth = 320;
    static constexpr int tileHeight = 160;
    static constexpr juce::uint32 titleColour = 0xff808080;

    XNetworkViewDisplay();
    ~XNetworkViewDisplay() override;

    //==============================================================================
    /** Null and listeners already listed are ignored. */
    void XaddListener (XNetworkViewDisplayListener* listener);
    void XremoveListener (XNetworkViewDisplayListener* listener);

    /** The viewport's size, which the layout fills; lays the tiles out again. */
    void XsetViewSize (int width, int height);

    /** Keeps the title clear of this many pixels at the right of its row,
        where the view's panel puts its buttons over the canvas. */
    void setTitleReserve (int pixelsAtTheRight);

    /** Places the tiles in rows and sizes the canvas: to the view, less 5,
        or, when the rows reach below it, to their bottom and narrower by the
        scroll bar's room. */
    virtual void XarrangeComponents();

    //==============================================================================
    bool XhasSelection() const noexcept                     { return ! selection.empty(); }
    void XclearSelection();

    /** The device keys of the selected tiles in selection order; 0 for a tile without device. */
    void XgetSelectedDeviceKeys (juce::Array<juce::uint64>& keys) const;

    /** After a question, asks the registry to forget every offline device;
        a device it cannot forget is named in a warning and the rest go on. */
    void XremoveAllOfflineDevices();

    /** After a question, lets every tile, in order, offer to set its device's clock. */
    void XsyncClockOfAllDevices();

    //==============================================================================
    /** Takes a network-view tile (anything else is dropped) and shows it. */
    void XaddChild (std::unique_ptr<XBaseObject> child);

    /** Takes a tile off the canvas and out of the selection and deletes it. */
    void XremoveChild (XBaseObject* child);

    int getNumTiles() const noexcept                        { return (int) tiles.size(); }
    XNVDeviceGUIComponent* getTile (int index) const;
    const juce::Label& getTitleLabel() const noexcept      { return titleLabel; }

    //==============================================================================
    /** A tile of 320 x 160 for a physical device. */
    void XphysicalDeviceAdded (XPhysicalDevice* device) override;
    /** Every tile of the device goes. */
    void XphysicalDeviceRemoved (XPhysicalDevice* device) override;
    /** A Dante part was attached: the tiles are laid out again shortly, from the message loop. */
    void XphysicalDeviceUpdated (XPhysicalDevice* device) override;

    /** Removes an offline device (or a tile without one) from the registry; a
        failure is named in a warning. */
    void XnvDeviceRemoveRequestHandler (XNVDeviceGUIComponent* tile) override;
    /** Passes the request to the display listeners. */
    void XnvDeviceOpenRequestHandler (XPhysicalDevice* device, int x, int y) override;

    //==============================================================================
    // Selection requests of the tiles; each is announced to the display listeners.
    void XguiComponentDeSelectRequestHandler (XGUIComponent* object) override;
    void XguiComponentSelectRequestHandler (XGUIComponent* object) override;
    void XguiComponentToggleSelectRequestHandler (XGUIComponent* object) override;
    void XguiComponentRemovedHandler (XGUIComponent*) override;
    void XguiComponentDanteLocateIOObjectRequestHandler (XGUIComponent*, int, int, XGUIComponent*& counterpart) override;
    void XguiRepaintRequestHandler() override                               { repaint(); }

    // The tiles ask nothing else of the canvas.
    void XguiAutoSelectNewComponentRequestHandler (bool) override           {}
    void XguiMultiObjectUndoRequestHandler (bool) override                  {}
    void XguiSelectionChangeBeginHandler() override                         {}
    void XguiSelectionChangeEndHandler() override                           {}
    void XguiComponentMultipleSelectRequestHandler (XGUIComponent*) override {}
    void XguiIODeSelectRequestHandler (XGUIComponent*) override             {}
    void XguiIOSelectRequestHandler (XGUIComponent*) override               {}
    void XguiIOMultipleSelectRequestHandler (XGUIComponent*) override       {}
    void XguiIOToggleSelectRequestHandler (XGUIComponent*) override         {}
    void XguiLinkDeSelectRequestHandler (XGUIComponent*) override           {}
    void XguiLinkSelectRequestHandler (XGUIComponent*) override             {}
    void XguiLinkMultipleSelectRequestHandler (XGUIComponent*) override     {}
    void XguiLinkToggleSelectRequestHandler (XGUIComponent*) override       {}
    void XguiLinkStartEndSelectRequestHandler (XGUIComponent*) override     {}
    void XguiLinkStartEndDeSelectRequestHandler (XGUIComponent*) override   {}
    void XguiComponentOpenRequestHandler (XGUIComponent*) override          {}
    void XguiComponentPageRequestHandler (XGUIComponent*, int) override     {}
    void XguiComponentEditRequestHandler (XGUIComponent*) override          {}
    void XguiIORemovedHandler (XGUIComponent*) override                     {}
    void XguiLinkRemovedHandler (XGUIComponent*) override                   {}
    void XguiComponentDanteConnectionRequestHandler (XGUIComponent*, int, int) override {}
    void XguiCollectSelectedComponentsHandler (juce::Array<XGUIComponent*>&) override   {}
    void XguiOperateModePressHandler (XGUIComponent*) override              {}
    void XguiMoveBeginHandler() override                                    {}
    void XguiMoveEndHandler() override                                      {}
    void XguiMoveByHandler (int, int, int, int) override                    {}
    void XguiDeleteSelectionRequestHandler() override                       {}
    void XguiCopySelectionRequestHandler() override                         {}
    void XguiPasteRequestHandler() override                                 {}
    void XguiBringToFrontRequestHandler() override                          {}
    void XguiSendToBackRequestHandler() override                            {}
    void XguiCopyValueToPresetRequestHandler (int) override                 {}
    void XguiRemovePresetRequestHandler (int) override                      {}

    //==============================================================================
    /** The title at (20, 2), as wide as the row leaves it beside the panel's
        buttons (at least up to width - 120), two lines high above the tiles. */
    void resized() override;
    /** A left click on the empty canvas clears the selection. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** "Network View: Devices detected on all network interfaces: " and each
        interface as "  [address]", or "No interface detected!" without any. */
    static juce::String titleText (const juce::StringArray& interfaces);

private:
    void timerCallback() override;
    void announceSelection();
    void removeFromSelection (XNVDeviceGUIComponent* tile);

    /** Asks the registry to forget the tile's device; warns, naming the tile, when it cannot. */
    void removeOfflineDevice (XNVDeviceGUIComponent& tile);

    juce::Label titleLabel;
    juce::Array<XNetworkViewDisplayListener*> listeners;
    std::vector<std::unique_ptr<XNVDeviceGUIComponent>> tiles;
    std::vector<XNVDeviceGUIComponent*> selection;
    int viewWidth = 0, viewHeight = 0;
    int titleReserve = 100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XNetworkViewDisplay)
};
