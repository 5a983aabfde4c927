#pragma once

#include "gui/editors/XCollapsibleSideColumn.h"
#include "gui/editors/XComponentSelectionDisplay.h"

/**
    The component library column on the left of the project view: the title
    "Component Library" over the library display, the border on its right
    edge, collapsing towards the left. While a project is online the display
    also hides its tree. Resize listeners are told with reason 0.

    One instance per process, made by the first XgetInstance and deleted by
    XdeleteInstance at shutdown. Message thread only.
*/
class XComponentSelectionPanel : public XCollapsibleSideColumn
{
public:
    static constexpr int resizeReason = 0;

    /** The panel, made (with its trees) on the first call. */
    static XComponentSelectionPanel& XgetInstance();

    /** Stores the trees' open states in the settings record and deletes the
        panel; nothing when there is none. */
    static void XdeleteInstance();

    ~XComponentSelectionPanel() override;

    void Xexpand()                      { XsetCollapsed (false); }

    /** Also tells the display, which hides its tree online. */
    void XsetOnlineMode (int mode) override;

    void XsetLibraryContext (int context)                        { display.XsetLibraryContext (context); }
    void XsetPresetContainer (XProjectPresetContainer* container) { display.XsetPresetContainer (container); }

    XComponentSelectionDisplay& getDisplay() noexcept  { return display; }

private:
    XComponentSelectionPanel();

    void layOutContent (juce::Rectangle<int> area) override;

    static std::unique_ptr<XComponentSelectionPanel>& instance();

    XComponentSelectionDisplay display;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XComponentSelectionPanel)
};
