#pragma once

#include "gui/editors/XBaseTitleBarPanel.h"
#include "gui/editors/XControlPanelPageChangeListener.h"
#include "gui/editors/XTopLevelPanelResizeListener.h"

class XBaseObject;
class XSelectableDisplay;

/**
    The title-bar panel in which the parameters of one object are operated:
    a DSP module's, a control-logic block's or a mic/line pre's panel, or a
    DSP device's resource panel. It shows one control display, which it owns
    unless told otherwise, and is opened and owned by an editor panel.

    The display is live (its controls subscribe to device values) only while
    the panel is visible up the hierarchy and online (mode 1) with a device
    key; online, the controls of a control display talk to the panel's device,
    otherwise to their design modules. The display marks the controls that
    hold a value in the panel's preset.
    In design mode zoom and moves reach the bound layout record; a layout
    change marks the modules the panel is bound to modified, so that it is
    saved with the project. Message thread only.
*/
class XControlPanel : public XBaseTitleBarPanel
{
public:
    explicit XControlPanel (XBaseTitleBarPanel* parent);

    /** Deletes the display when owned. */
    ~XControlPanel() override;

    /** Shows the display: an owned one builds its canvas; in design mode it
        takes the layout record's zoom. The previous display is detached (and,
        when owned, emptied from its container and deleted). Null only detaches. */
    virtual void XsetEditor (XSelectableDisplay* display);

    XSelectableDisplay* getDisplay() const noexcept     { return display; }
    void setOwnsDisplay (bool shouldOwn) noexcept       { ownsDisplay = shouldOwn; }

    /** Whether the display is live now. */
    bool isLive() const noexcept                        { return live; }

    /** Recomputes live: not minimised, the parent shown, online. */
    void XupdateLiveState();

    //==============================================================================
    void XshowPanel() override;
    void XminimisePanel() override;
    void XactivatePanel (XBaseTitleBarPanel* panel) override;

    /** The control display highlights the controls kept in the preset (200: none). */
    void XsetPresetIndex (int presetIndex) override;

    /** Online with a key the controls go online for the device; otherwise offline. */
    void XsetOnlineMode (int mode, juce::uint64 deviceKey, XBaseDevice* protocolDevice) override;

    /** Marks the objects the expandable layout is bound to modified. */
    void XlayoutChanged() override;
    void XsetZoom (float zoom) override;

protected:
    /** The controls of a control display go online for the key (offline for 0). */
    static void setControlsOnline (XSelectableDisplay& page, juce::uint64 deviceKey, XBaseDevice* protocolDevice);

private:
    void detachDisplay();
    void setLive (bool shouldBeLive);

    XSelectableDisplay* display = nullptr;
    bool ownsDisplay = true;
    bool live = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlPanel)
};

//==============================================================================
/**
    The control pages of a device: one of several control displays, all owned
    by the panel, with a page switch by number or by page name (letter case
    ignored). Every page follows the panel's online mode and zoom.
    An invalid page number is logged and changes nothing. Message thread only.
*/
class XMultiPageControlPanel : public XControlPanel,
                               public XControlPanelPageChangeListener,
                               public XTopLevelPanelResizeListener
{
public:
    explicit XMultiPageControlPanel (XBaseTitleBarPanel* parent);
    ~XMultiPageControlPanel() override;

    /** Replaces the pages by the displays (those that are no displays are
        dropped) and their names, and shows the first page. */
    void XsetPages (juce::Component* ownerEditor, juce::OwnedArray<XBaseObject>& displays, const juce::StringArray& names);

    /** Shows the page; an index outside the pages is logged. */
    void xchangePage (int page);

    /** Shows the page of the name, compared without regard to case; an unknown name changes nothing. */
    void XshowPageNamed (const juce::String& pageName);

    int getCurrentPage() const noexcept                 { return currentPage; }
    int getNumPages() const noexcept                    { return pages.size(); }
    XSelectableDisplay* getPage (int page) const noexcept  { return pages[page]; }
    juce::Component* getOwnerEditor() const noexcept    { return ownerEditor; }

    //==============================================================================
    void XactivatePanel (XBaseTitleBarPanel* panel) override;

    /** The control panel's behaviour, then every page's controls follow. */
    void XsetOnlineMode (int mode, juce::uint64 deviceKey, XBaseDevice* protocolDevice) override;

    /** A page button asks for the page of its name. */
    void XcontrolPanelPageChangeRequest (const juce::String& pageName) override   { XshowPageNamed (pageName); }

    /** Every page whose container is a control panel asks its protocol controls for a read. */
    void XrequestDeviceValues() override;
    void XsetZoom (float zoom) override;
    void XtopLevelPanelResized (int) override           { resized(); }
    void resized() override;

private:
    void sizePage (XSelectableDisplay& page, int x, int y);

    int currentPage = -1;
    juce::Component* ownerEditor = nullptr;
    juce::OwnedArray<XSelectableDisplay> pages;
    juce::StringArray pageNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XMultiPageControlPanel)
};
