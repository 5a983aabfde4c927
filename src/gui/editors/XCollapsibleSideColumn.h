#pragma once

#include "gui/editors/XTopLevelPanelResizeListener.h"
#include "gui/widgets/XClickableLabel.h"
#include "gui/widgets/XRotatableLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the two side columns of the main window share: a title with a hint,
    a 3-pixel border on the edge that faces the canvas which resizes the
    column (100 to 350 pixels, wholly inside its parent), and arrow buttons
    that collapse it to a strip with the title turned on its side (a click on
    the strip expands it again). While a project is online the expanded
    column shows a notice over its content.

    Every layout and every collapse or expansion tells the resize listeners,
    last registered first, with the column's reason; the main window then
    gives the column its width. Listeners are not owned. Message thread only.
*/
class XCollapsibleSideColumn : public juce::Component,
                               private XClickableLabelListener,
                               private juce::Button::Listener
{
public:
    static constexpr int minimumWidth = 100;
    static constexpr int maximumWidth = 350;

    ~XCollapsibleSideColumn() override;

    /** Adds a listener; null and one already added are ignored. */
    void XaddResizeListener (XTopLevelPanelResizeListener* listener);

    bool XisCollapsed() const noexcept  { return collapsed; }
    void XsetCollapsed (bool shouldBeCollapsed);

    /** 0 design, 1 online; other values only change the notice's visibility. */
    virtual void XsetOnlineMode (int mode);

    //==============================================================================
    // What tests and the screenshots read.
    juce::Component& getOnlineNotice() noexcept       { return onlineNotice; }
    juce::Component& getExpandButton() noexcept       { return expandButton; }
    juce::Component& getCollapseButton() noexcept     { return collapseButton; }
    juce::Component& getRotatedTitle() noexcept       { return rotatedTitle; }
    juce::Component& getCollapsedStrip() noexcept     { return collapsedStrip; }

    void resized() override;

protected:
    /** Which side of the window the column stands on. */
    enum class Side { left, right };

    struct Look
    {
        Side side;
        int titleRow;
        int titleHintRow;
        int resizeReason;
        float rotatedTitleFontHeight;
    };

    explicit XCollapsibleSideColumn (const Look& look);

    /** Places the column's content in the area below the title. */
    virtual void layOutContent (juce::Rectangle<int> area) = 0;

private:
    void buttonClicked (juce::Button*) override;
    void XclickableLabelClicked (const juce::MouseEvent&) override;
    void xnotifyResized();

    const Look look;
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCollapsibleSideColumn)
};
