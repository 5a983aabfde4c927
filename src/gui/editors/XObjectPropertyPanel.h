#pragma once

#include "gui/editors/XCollapsibleSideColumn.h"
#include "gui/editors/XObjectPropertyDisplay.h"
#include "gui/widgets/XScrollWindow.h"

/**
    The property column on the right of the main window: the title "Object
    Property" over the property sheet in a scroll window (laid out at least
    200 pixels wide), the border on its left edge, collapsing towards the
    right. Resize listeners are told with reason 1.

    One instance per process, made by the first XgetInstance and deleted by
    XdeleteInstance at shutdown. Message thread only.
*/
class XObjectPropertyPanel : public XCollapsibleSideColumn
{
public:
    static constexpr int resizeReason = 1;
    static constexpr int minimumSheetWidth = 200;

    /** The panel, made on the first call. */
    static XObjectPropertyPanel& XgetInstance();

    /** Deletes the panel; nothing when there is none. */
    static void XdeleteInstance();

    /** The panel, or null when none has been made; makes none. */
    static XObjectPropertyPanel* findInstance()       { return instance().get(); }

    ~XObjectPropertyPanel() override;

    /** The sheet the editors show their selections in. */
    XObjectPropertyDisplay& getSheet() noexcept  { return sheet; }

private:
    XObjectPropertyPanel();

    void layOutContent (juce::Rectangle<int> area) override;

    static std::unique_ptr<XObjectPropertyPanel>& instance();

    XScrollWindow scrollWindow;
    XObjectPropertyDisplay sheet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XObjectPropertyPanel)
};
