#pragma once

#include "gui/editors/XEditorPanel.h"
#include "gui/editors/XPageSelectionDisplay.h"
#include "gui/editors/XPageSelectionDisplayListener.h"
#include "gui/editors/XTopLevelPanelResizeListener.h"
#include "gui/widgets/XModalDialogResultListener.h"

#include <vector>

/**
    The editor panel of a multi-page container (the control pages of a touch
    panel, a PC panel or a CAN controller, the web pages of a site manager):
    a page list on the left and one page editor shown at a time.

    The page list's requests (add, rename, resize, delete, move) are carried
    out on the container; names and sizes are asked for in dialogs whose
    results come back through the modal-dialog result registry. Refused
    names are answered with a message box and change nothing. The page
    editors are owned by the panel, the container is not. Message thread only.
*/
class XMultiPageEditorPanel : public XEditorPanel,
                              public XPageSelectionDisplayListener,
                              public XTopLevelPanelResizeListener,
                              public XModalDialogResultListener
{
public:
    /** The result identifiers of the page dialogs. */
    enum PageResult { renameResult = 100, resizeResult = 101, addResult = 102,
                      addCANPanelResult = 103, editCANPanelResult = 104 };

    static constexpr int pageListWidth = 140;
    static constexpr int collapsedPageListWidth = 20;

    explicit XMultiPageEditorPanel (XBaseTitleBarPanel* parent);

    /** Leaves the result registry, then deletes the page editors. */
    ~XMultiPageEditorPanel() override;

    /** Replaces the pages by the editors in the list (taken over from it),
        builds their canvases and shows the first page. The page list of a
        CAN controller takes its CAN form ("New Panel", "Delete", "Settings"),
        whose requests open the CAN panel dialog. */
    void XsetPages (XBaseEditor* ownerEditor, juce::OwnedArray<XBaseObject>& editors, XBaseContainer* container);

    int XgetCurrentPage() const noexcept                    { return currentPage; }
    int XgetPageCount() const noexcept                      { return (int) pages.size(); }
    XBaseEditor* XgetPageEditor (int index) const;
    XPageSelectionDisplay& getPageList() noexcept           { return pageList; }

    /** The page list and every page but the shown one take the mode; the shown one as in the base. */
    void XsetOnlineMode (int mode, juce::uint64 deviceKey, XBaseDevice* protocolDevice) override;

    //==============================================================================
    void XpageSelectedHandler (int index, XBaseObject* page) override;
    void XaddPageRequest() override;
    void XrenamePageRequest() override;
    void XdeletePageRequest() override;
    void XresizePanelRequest() override;
    void XpageMovedHandler (int insertIndex, XBaseObject* page) override;

    /** The page list changed its width or collapsed (reason 2). */
    void XtopLevelPanelResized (int reason) override;

    void XmodalDialogResultCallback (int resultId, int modalResult) override;

    void resized() override;

protected:
    /** Whether the page list takes part in the layout; off leaves no room for it. */
    void setPageMode (bool on);
    bool isPageMode() const noexcept                        { return pageMode; }

    /** The content below this many pixels under the title bar (the site manager's tabs). */
    void setTopInset (int inset) noexcept                   { topInset = inset; }
    int getTopInset() const noexcept                        { return topInset; }

    void xshowPage (int index);
    void xdetachCurrentPage();

private:
    int leftInset() const noexcept;
    XBaseContainer* currentPageContainer() const;
    void launch (juce::Component& dialog, int resultId);
    bool acceptName (const juce::String& name, juce::String& accepted) const;
    void renamePage (const juce::String& name);
    void resizePages (int width, int height);
    void appendPage (XBaseObject* page, const juce::String& name);
    void editCANPanel (const juce::String& name, juce::uint8 busID);
    void refreshList (int select);

    XPageSelectionDisplay pageList;
    std::vector<std::unique_ptr<XBaseEditor>> pages;
    int currentPage = -1;
    XBaseContainer* container = nullptr;
    XBaseEditor* ownerEditor = nullptr;
    bool pageMode = true;
    int listWidth = pageListWidth;
    bool listCollapsed = false;
    bool canController = false;
    int topInset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XMultiPageEditorPanel)
};
