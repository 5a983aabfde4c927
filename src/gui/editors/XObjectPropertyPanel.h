#pragma once

#include "gui/editors/XObjectPropertyDisplay.h"
#include "gui/editors/XTopLevelPanelResizeListener.h"
#include "gui/widgets/XClickableLabel.h"
#include "gui/widgets/XRotatableLabel.h"
#include "gui/widgets/XScrollWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The property column on the right of the main window: the title "Object
    Property", the property sheet in a scroll window below it (laid out at
    least 200 pixels wide), a 3-pixel border on its left edge that resizes
    it (100 to 350 pixels, wholly inside its parent), and arrow buttons that
    collapse it to a strip with the title turned on its side (a click on the
    strip expands it again). While a project is online the expanded column
    shows a notice over the sheet.

    Every layout and every collapse or expansion tells the resize listeners
    (reason 1), last registered first; the main window then gives the column
    its width.

    One instance per process, made by the first XgetInstance and deleted by
    XdeleteInstance at shutdown. Listeners are not owned. Message thread only.
*/
class XObjectPropertyPanel : public juce::Component,
                             private XClickableLabelListener,
                             private juce::Button::Listener
{
public:
    static constexpr int resizeReason = 1;
    static constexpr int minimumWidth = 100;
    static constexpr int maximumWidth = 350;
    static constexpr int minimumSheetWidth = 200;

    /** The panel, made on the first call. */
    static XObjectPropertyPanel& XgetInstance();

    /** Deletes the panel; nothing when there is none. */
    static void XdeleteInstance();

    ~XObjectPropertyPanel() override;

    /** Adds a listener; null and one already added are ignored. */
    void XaddResizeListener (XTopLevelPanelResizeListener* listener);

    bool XisCollapsed() const noexcept  { return collapsed; }
    void XsetCollapsed (bool shouldBeCollapsed);

    /** 0 design, 1 online; other values only change the notice's visibility. */
    void XsetOnlineMode (int mode);

    /** The sheet the editors show their selections in. */
    XObjectPropertyDisplay& getSheet() noexcept  { return sheet; }

    //==============================================================================
    // What tests and the screenshots read.
    juce::Component& getOnlineNotice() noexcept       { return onlineNotice; }
    juce::Component& getExpandButton() noexcept       { return expandButton; }
    juce::Component& getCollapseButton() noexcept     { return collapseButton; }
    juce::Component& getRotatedTitle() noexcept       { return rotatedTitle; }
    juce::Component& getCollapsedStrip() noexcept     { return collapsedStrip; }

    void resized() override;

private:
    XObjectPropertyPanel();

    void buttonClicked (juce::Button*) override;
    void XclickableLabelClicked (const juce::MouseEvent&) override;
    void xnotifyResized();

    static std::unique_ptr<XObjectPropertyPanel>& instance();

    XScrollWindow scrollWindow;
    XObjectPropertyDisplay sheet;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableBorderComponent border { this, &constrainer };
    juce::Label title;
    XRotatableLabel rotatedTitle;
    XClickableLabel collapsedStrip;
    juce::ImageButton collapseButton, expandButton;
    juce::Label onlineNotice;
    bool collapsed = false;
    int onlineMode = 0;
    juce::Array<XTopLevelPanelResizeListener*> resizeListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XObjectPropertyPanel)
};
