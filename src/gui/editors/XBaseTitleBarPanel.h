#pragma once

#include "gui/editors/XSelectableDisplayListener.h"
#include "gui/widgets/XTitleBarListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class XBaseDevice;
class XComponentEditingAttributes;
class XPanelListener;
class XScrollWindow;
class XTitleBar;

/**
    The window-like frame in which editors, control panels and the network
    view are shown inside the main window: a title bar on top (plain, the
    project's, or none), a scrolling content area below it and, for the child
    of another panel, a 3-pixel resizable border.

    A child panel stays wholly inside its parent's area. It is dragged by its
    title bar on a 10-pixel grid, minimised (hidden), maximised to fill the
    parent's area, restored, and tiled 2, 3 or 4 to a row by its parent.
    Maximised and tiled exclude each other; minimising a maximised panel
    restores it first, so it comes back with its normal bounds.

    A panel may be bound to the layout record of the object it shows (not
    owned): in design mode (mode 0) moves, sizes and zoom are written into it,
    in online mode (1) never.

    Online mode and the device context (the mapped device key, and the device
    whose generic protocol the controls speak) travel down from the parent;
    the title is 0xffd06060 online and 0xff606060 in design.

    Save, close, activation and preset changes go to the XPanelListeners (not
    owned, last added first). A panel may be deleted through any of its bases.
    Refusals are logged at level 1 and change nothing. Message thread only.
*/
class XBaseTitleBarPanel : public XTitleBarListener,
                           public XSelectableDisplayListener,
                           public juce::Component,
                           public juce::ChangeListener
{
public:
    /** The kinds of title bar: plain (15 pixels), the project's (30), none. */
    enum TitleBarKind { plainTitleBar = 0, projectTitleBar = 1, noTitleBar = 2 };

    static constexpr juce::uint32 designTitleColour = 0xff606060;
    static constexpr juce::uint32 onlineTitleColour = 0xffd06060;
    static constexpr int minimumWidth = 120;
    static constexpr int minimumHeight = 50;
    static constexpr int gridStep = 10;

    /** The title-bar height of a kind: 15, 30, or 0 for any other kind. */
    static int titleBarHeightOf (int titleBarKind) noexcept;

    /** A top-level panel when parent is null; otherwise a child kept inside the parent's area. */
    XBaseTitleBarPanel (XBaseTitleBarPanel* parent, int titleBarKind = plainTitleBar);
    ~XBaseTitleBarPanel() override;

    //==============================================================================
    // Title-bar notifications.
    void XtitleBarDragStarted() override;
    void XtitleBarDragEnded() override;
    void XtitleBarDragged (int dx, int dy) override;
    void XtitleBarClicked() override                        { XsetActive (true); }

    /** 0 Close and 1 Save go to the panel listeners, 8 maximises, 10 restores;
        any other index is logged. */
    void XtitleButtonActionHandler (int buttonIndex) override;
    void XtitleComboBoxActionHandler (int) override         {}
    void XtitleBarZoomChanged (double zoom) override        { XsetZoom ((float) zoom); }

    //==============================================================================
    /** Un-minimises (and activates) a minimised panel. */
    virtual void XshowPanel();

    /** Hides the panel; a maximised one is restored first. */
    virtual void XminimisePanel();

    /** Stores the flag; an active panel comes to the front. The title bar shows it. */
    virtual void XsetActive (bool shouldBeActive);

    /** Activates this panel when it is the one named, else deactivates it. */
    virtual void XactivatePanel (XBaseTitleBarPanel* panel)     { XsetActive (panel == this); }

    /** The preset whose members the shown canvas marks; nothing here. */
    virtual void XsetPresetIndex (int)                          {}
    virtual void XrefreshThirdPartyMarks()                      {}

    /** Stores the mode (0 design, 1 online) and device context; recolours the title. */
    virtual void XsetOnlineMode (int mode, juce::uint64 deviceKey, XBaseDevice* protocolDevice);

    /** Asks the shown controls for fresh device values; nothing here. */
    virtual void XrequestDeviceValues()                         {}

    /** The layout record changed; nothing here. */
    virtual void XlayoutChanged()                               {}

    /** Sets the title bar's zoom and, in design mode, the record's (when it differs by 0.01 or more). */
    virtual void XsetZoom (float zoom);

    //==============================================================================
    void XaddPanelListener (XPanelListener* listener);
    void XremovePanelListener (XPanelListener* listener);

    /** Binds the layout record (not owned; null unbinds). */
    void XsetLayoutRecord (XComponentEditingAttributes* record) noexcept    { layoutRecord = record; }
    XComponentEditingAttributes* getLayoutRecord() const noexcept          { return layoutRecord; }

    /** Places the panel, kept inside the parent's area and at least 120 x 50;
        in design mode the record follows. */
    void XsetPanelBounds (int x, int y, int width, int height);

    /** Tiles the panel as position (1-based) of count (2, 3 or 4) in the parent's area. */
    void XtilePanel (int count, int position);
    void XuntilePanel();
    void XmaximisePanel();
    void XrestorePanel();

    /** Pulls the normal bounds back inside the parent's area and applies them. */
    void xconstrainToParent();

    /** Places a tiled panel at its tile; nothing when not tiled. */
    void xplaceTile();

    /** The size the panel takes: the parent's area when maximised, the tile when tiled, else the normal size. */
    void XgetCurrentSize (int& width, int& height) const;
    void XgetNormalPosition (int& x, int& y) const;
    juce::Rectangle<int> getNormalBounds() const noexcept     { return normalBounds; }

    /** False when this panel or any panel above it is minimised. */
    bool XisShownInHierarchy() const;

    /** The title bar's zoom, or 1.0 without a title bar. */
    double XgetZoomValue() const;

    bool XisMaximised() const noexcept                  { return maximised; }
    bool XisTiled() const noexcept                      { return tiled; }
    bool XisMinimised() const noexcept                  { return minimised; }
    bool XisActive() const noexcept                     { return active; }
    bool XisDragging() const noexcept                   { return dragging; }
    int XgetTitleBarHeight() const noexcept             { return titleBarHeightOf (titleBarKind); }
    int getTileCount() const noexcept                   { return tileCount; }
    int getTilePosition() const noexcept                { return tilePosition; }

    int getMode() const noexcept                        { return mode; }
    juce::uint64 getDeviceKey() const noexcept          { return deviceKey; }
    XBaseDevice* getProtocolDevice() const noexcept     { return protocolDevice; }

    XBaseTitleBarPanel* getParentPanel() const noexcept { return parentPanel; }
    XTitleBar* getTitleBar() const noexcept             { return titleBar.get(); }
    XScrollWindow* getScrollWindow() const noexcept     { return scrollWindow.get(); }
    juce::Component& getContentComponent() noexcept     { return content; }
    juce::ResizableBorderComponent* getResizableBorder() const noexcept   { return border.get(); }

    //==============================================================================
    // Display notifications: selection asks for activation, presets climb, zoom steps.
    void XdisplaySelectionChangedHandler (XSelectableDisplay*) override;
    void XdisplayPresetChangedHandler (int presetIndex) override;
    void XdisplaySwipeHandler (int) override                    {}
    void XdisplayZoomRequestHandler (float step) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override   {}

    void resized() override;
    void paint (juce::Graphics&) override;

protected:
    /** Calls every panel listener, the last added first, re-reading the list after each call. */
    template <typename Call>
    void callPanelListeners (Call&& call)
    {
        for (int i = panelListeners.size(); --i >= 0;)
            if (i < panelListeners.size())
                call (*panelListeners.getUnchecked (i));
    }

    /** Stores the mode and context and recolours the title bar. */
    void storeOnlineMode (int newMode, juce::uint64 newKey, XBaseDevice* newDevice);

    /** Whether moves and zoom may reach the layout record (bound, and not online). */
    bool writesLayoutRecord() const noexcept            { return layoutRecord != nullptr && mode != 1; }

private:
    int parentTitleBarHeight() const noexcept;
    void updateAvailableSize (int& parentBarHeight);
    void setTitleButtonsForMaximised (bool isMaximised);

    int titleBarKind;
    XBaseTitleBarPanel* parentPanel;
    std::unique_ptr<XScrollWindow> scrollWindow;
    juce::Component content;
    std::unique_ptr<XTitleBar> titleBar;
    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    std::unique_ptr<juce::ResizableBorderComponent> border;

    int mode = 0;
    juce::uint64 deviceKey = 0;
    XBaseDevice* protocolDevice = nullptr;
    bool minimised = false, active = false, maximised = false, tiled = false;
    juce::Array<XPanelListener*> panelListeners;
    XComponentEditingAttributes* layoutRecord = nullptr;

    juce::Rectangle<int> normalBounds { 0, 0, 400, 400 };
    int availableWidth = 400, availableHeight = 400;
    int tileWidth = 0, tileHeight = 0, tileCount = 0, tilePosition = 0;
    bool dragging = false;
    juce::Point<int> dragStart;
    bool placing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBaseTitleBarPanel)
};
