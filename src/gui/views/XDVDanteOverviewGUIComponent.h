#pragma once

#include "devices/XDanteConnectionDetailDevice.h"
#include "gui/views/XDanteConnectionDetailDeviceGUIComponent.h"

/**
    A Dante device's tile in the overview of the Dante connection view: the
    name on a dark plate, per network interface ("Primary", "Secondary") its
    link (with the speed in Mbps while up), IP address and clock, then the
    clock line with a lamp: "SYNC" and lime while an interface is
    synchronised (or the device's clock is locked), the device's clock text
    and yellow otherwise, and "Preferred Master" when it is one.

    Its popup offers "Dante Device Setup". Tiles are reordered by dragging
    one onto another: a red bar shows whether it goes before or after the
    tile under the pointer, and the drop moves it to that display position
    in the view, which numbers its tiles again from 0.

    Made by the factory (GUI type 420000) with a Dante connection-detail
    device as its model, whose detail changes repaint it; a model of another
    kind shows only the background. Message thread only.
*/
class XDVDanteOverviewGUIComponent final : public XDanteConnectionDetailDeviceGUIComponent,
                                           public XDanteDetailListener,
                                           public juce::DragAndDropTarget,
                                           public juce::DragAndDropContainer
{
public:
    static constexpr int typeID = 420000;

    /** The drag kind of a tile being moved. */
    static constexpr int tileDragKind = 9;

    enum { danteSetupItem = 30 };

    explicit XDVDanteOverviewGUIComponent (XComponent* dataModel);
    ~XDVDanteOverviewGUIComponent() override;

    /** The Dante block's initialisation, then the tile's blue fill. */
    void XobjectInitialize() override;

    /** "Dante Device Setup" (30) only. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;

    /** 30 opens the Dante set-up dialog on the device; nothing else. */
    void XperformPopupAction (int itemID) override;

    void XdanteDetailsChanged() override;

    /** Fills the indicator green while marked, black otherwise. */
    void XsetMarkedState (bool shouldBeMarked);
    bool isMarkedState() const noexcept     { return marked; }

    /** Where a tile dragged over this one would go. */
    bool isDropAbove() const noexcept       { return dropAbove; }
    bool isDropBelow() const noexcept       { return dropBelow; }

    //==============================================================================
    void paint (juce::Graphics& g) override;

    /** A left-button drag carries the tile. */
    void mouseDrag (const juce::MouseEvent& event) override;

    /** Only another tile; marks the half the pointer is in. */
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    //==============================================================================
    /** What the tile shows of one network interface. */
    struct InterfaceState
    {
        juce::String title, speed, address, clock;
        bool linkUp = false;
    };

    /** The interfaces as painted (one column each). */
    juce::Array<InterfaceState> getInterfaceStates() const;

    /** The clock line's text and whether its lamp is lime. */
    juce::String getClockText() const;
    bool isClockLampLime() const;

    /** Where the lamp is painted, for a paint that starts at the top. */
    static juce::Rectangle<int> clockLampArea();

private:
    XDanteConnectionDetailDevice* getDetailModel() const;
    void paintBackground (juce::Graphics& g);
    void paintDetails (juce::Graphics& g, DiscoveredDevice* box);
    void clearDropMarkers();

    bool marked = false;
    bool dropAbove = false;
    bool dropBelow = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDVDanteOverviewGUIComponent)
};
