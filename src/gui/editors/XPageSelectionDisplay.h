#pragma once

#include "gui/editors/XPageSelectionDisplayListener.h"
#include "gui/editors/XTopLevelPanelResizeListener.h"
#include "gui/widgets/XRotatableLabel.h"
#include "gui/widgets/XTreeBranchItem.h"
#include "gui/widgets/XTreeItemListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XBaseContainer;

/**
    The page list on the left of a multi-page panel: the pages of a
    multi-page container as a tree (one entry per named child, in display
    order), the buttons "Add", "Rename", "Delete" and "Resize Panel", a
    3-pixel border on the right that resizes the list (100 to 250 pixels
    wide), and arrow buttons that collapse it to a strip with a vertical
    title.

    It changes nothing itself: selections, button clicks and pages dropped at
    a new place go to the page listeners (the hosting panel); while online the
    buttons are disabled and send nothing. Every layout and every collapse or
    expansion tells the top-level resize listeners (reason 2), so the host
    tiles its panels again.

    The list of a CAN controller's panels has a form of its own: it does not
    collapse, has no "Resize Panel" (a CAN panel's size comes from its
    layout), and its page buttons read "New Panel", "Delete" and "Settings".

    The container and the listeners are not owned. Message thread only.
*/
class XPageSelectionDisplay : public juce::Component,
                              public juce::DragAndDropContainer,
                              private XTreeItemListener,
                              private juce::Button::Listener
{
public:
    static constexpr int resizeReason = 2;
    static constexpr int minimumWidth = 100;
    static constexpr int maximumWidth = 250;

    XPageSelectionDisplay();
    ~XPageSelectionDisplay() override;

    /** Lists the named children of the container in display order (0, 1, 2,
        ... up to the first order no child has); null lists nothing. The
        buttons that act on a page are enabled only when a page was listed
        and the list is not online. */
    void XsetPageContainer (XBaseContainer* container);

    /** Switches to the form of a CAN controller's list, or back: "Add" and
        "Rename" become "New Panel" and "Settings" (still asking for a new
        page and a rename), "Resize Panel" and the collapse arrow are hidden
        and the three page buttons fill the 40 pixels above the tree. A
        collapsed list is expanded first. */
    void setCANControllerForm (bool isCANController);

    /** While online "Add", "Rename", "Delete" and "Resize Panel" are disabled. */
    void XsetOnlineMode (bool online);

    /** Selects the page at the row, which reports it to the page listeners;
        a row past the list does nothing. */
    void XselectPage (int index);

    bool XisCollapsed() const noexcept  { return collapsed; }

    /** Adds a listener; null and one already added are ignored. */
    void XaddPageListener (XPageSelectionDisplayListener* listener);
    void XaddResizeListener (XTopLevelPanelResizeListener* listener);

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    /** A text button whose text keeps the size of the 20-pixel rows, also
        where the CAN form makes it twice as tall. */
    class PageButton : public juce::TextButton
    {
    public:
        void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    };

    void XtreeItemSelected (int row, void* object) override;
    void XtreeItemDropped (int insertIndex, void* object) override;
    void buttonClicked (juce::Button*) override;

    void xsetCollapsed (bool shouldBeCollapsed);
    void setPageButtonTexts();
    void xupdateButtons();
    void xnotifyResized();
    XBaseObject* xfindListedPage (void* object) const;

    template <typename Call>
    void xcallPageListeners (Call&& call);

    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableBorderComponent border { this, &constrainer };
    juce::TreeView tree;
    XTreeBranchItem root;
    XBaseContainer* container = nullptr;
    bool online = false;
    juce::ImageButton collapseButton, expandButton;
    XRotatableLabel title;
    PageButton addButton, renameButton, deleteButton, resizeButton;
    bool collapsed = false;
    bool collapsible = true;
    int pageCount = 0;
    juce::Array<XTopLevelPanelResizeListener*> resizeListeners;
    juce::Array<XPageSelectionDisplayListener*> pageListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XPageSelectionDisplay)
};
