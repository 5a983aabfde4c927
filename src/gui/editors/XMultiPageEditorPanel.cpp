/*
 * Shows one of several page editors at a time beside a page list, and carries out adding,
 * renaming, resizing, moving and deleting pages. The panel owns the editors in pages; the base
 * panel only borrows the one at currentPage, so an editor has to be detached before it is
 * destroyed or moved in the list. Requests open a shared dialog and return; the answer arrives
 * later in XmodalDialogResultCallback, which changes the container. After a change the page list
 * is filled again from the container and a page selected by its index in pages.
 */
#include "gui/editors/XMultiPageEditorPanel.h"

#include "containers/XBaseContainer.h"
#include "containers/XCANControllerContainer.h"
#include "containers/XControlPanelCANContainer.h"
#include "containers/XControlPanelContainer.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/widgets/XAsyncCANPanelConfigDialog.h"
#include "gui/widgets/XAsyncControlPageSizeDialog.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XAsyncUserInputDialog.h"
#include "gui/widgets/XScrollWindow.h"
#include "model/XComponent.h"
#include "model/XComponentEditingAttributes.h"
#include "model/XNamedComponent.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int emptyNameRow = 118;
    constexpr int sameNameRow = 119;
    constexpr int deletePageRow = 120;
    constexpr int nameInUseRow = 121;
    constexpr int nameTooLongRow = 457;
    constexpr int maximumCANPanelsRow = 427;

    namespace GUIRow
    {
        constexpr int renamePage = 376;
        constexpr int pageNamePrompt = 377;
        constexpr int resizeControlPage = 421;
    }

    juce::String messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    // Gives an empty name for a null object as well as for one that has no name.
    template <typename Object>
    juce::String nameOf (const Object* object)
    {
        if (auto* named = dynamic_cast<const XNamedComponent*> (object))
            return named->XgetName();

        return {};
    }

    // Containers keep their modified flag in their component part.
    template <typename Object>
    void markModified (Object* object)
    {
        if (auto* component = dynamic_cast<XComponent*> (object))
            component->XsetModified (true);
    }

    // "800 x 600" into its width and height; false for anything else.
    bool parseSizeChoice (const juce::String& choice, int& width, int& height)
    {
        // getIntValue() yields 0 for text that is no number, so "Custom" fails the final test. The
        // search ignores letter case: "800X600" gives 800 and 600 too.
        width = choice.upToFirstOccurrenceOf ("x", false, true).trim().getIntValue();
        height = choice.fromFirstOccurrenceOf ("x", false, true).trim().getIntValue();
        return width > 0 && height > 0;
    }
}

XMultiPageEditorPanel::XMultiPageEditorPanel (XBaseTitleBarPanel* parent)
    : XEditorPanel (parent)
{
    // The editors belong to pages, so the base must not delete the one it is shown.
    setOwnsEditor (false);
    pageList.setSize (pageListWidth, 200);
    pageList.XaddResizeListener (this);
    pageList.XaddPageListener (this);
    addAndMakeVisible (pageList);

    // The base has fitted a child panel into its parent already, at the size it may
    // keep when it is placed: lay the page list out now.
    if (! getLocalBounds().isEmpty())
        resized();
}

XMultiPageEditorPanel::~XMultiPageEditorPanel()
{
    // A page dialog may still be open and answer after this panel is gone.
    XModalDialogResultListener::XremoveListener (this);
    // Must happen here: pages is destroyed before the base class, which would be left with a
    // pointer to a deleted editor.
    xdetachCurrentPage();
}

// Null for an index out of range, including the -1 that currentPage holds while no page is
// attached. Callers rely on this instead of checking the index.
XBaseEditor* XMultiPageEditorPanel::XgetPageEditor (int index) const
{
    return juce::isPositiveAndBelow (index, (int) pages.size()) ? pages[(size_t) index].get() : nullptr;
}

void XMultiPageEditorPanel::XsetPages (XBaseEditor* owner, juce::OwnedArray<XBaseObject>& editors, XBaseContainer* pageContainer)
{
    // Has to come before the clear, which destroys the editor the base may still be showing.
    xdetachCurrentPage();
    pages.clear();

    while (! editors.isEmpty())
    {
        // Ownership moves out of the array step by step. An object that is no XBaseEditor is
        // deleted at the end of its turn; for an editor, release() hands it on to pages.
        std::unique_ptr<XBaseObject> object (editors.removeAndReturn (0));

        if (auto* pageEditor = dynamic_cast<XBaseEditor*> (object.get()))
        {
            object.release();
            pageEditor->XinstantiateContainerGUIComponent();
            pages.emplace_back (pageEditor);
        }
    }

    container = pageContainer;
    ownerEditor = owner;
    currentPage = 0;
    canController = dynamic_cast<XCANControllerContainer*> (container) != nullptr;
    pageList.setCANControllerForm (canController);
    pageList.XsetPageContainer (container);
    pageList.XselectPage (currentPage);
}

//==============================================================================
int XMultiPageEditorPanel::leftInset() const noexcept
{
    // The width kept free for the page list, taken from the stored state and not from the list
    // component, so that resized() can use it to set the list's bounds.
    if (! pageMode)
        return 0;

    return listCollapsed ? collapsedPageListWidth : listWidth;
}

// Changes the flag and the list's visibility only; the new inset takes effect with the next
// resized().
void XMultiPageEditorPanel::setPageMode (bool on)
{
    pageMode = on;
    pageList.setVisible (on);
}

void XMultiPageEditorPanel::resized()
{
    const int barHeight = XgetTitleBarHeight();
    const int left = leftInset();

    // The base lays out first, because the bounds it gives the scroll window are replaced just
    // below.
    XEditorPanel::resized();

    // The editor panel's content area, moved clear of the page list and the top inset.
    if (auto* scroll = getScrollWindow())
        scroll->setBounds (2 + left, barHeight + topInset, getWidth() - 4 - left, getHeight() - barHeight - topInset - 2);

    layoutEditor (false);

    // For a panel 800 by 600 with a 30 pixel title bar, no top inset and a 100 pixel list, the
    // list gets 2, 32, 100, 566 and the scroll window above 102, 30, 696, 568. Both end at 598, 2
    // pixels clear of the bottom.
    if (pageMode)
        pageList.setBounds (2, topInset + barHeight + 2, left, getHeight() - topInset - barHeight - 4);
}

void XMultiPageEditorPanel::XtopLevelPanelResized (int reason)
{
    if (reason != XPageSelectionDisplay::resizeReason)
        return;

    // Collapsing does not touch listWidth, so an expanded list returns to the width it had. The
    // state is stored before resized() is called; when that sets the list's bounds and the list
    // reports again, the values agree and the exchange ends.
    if (pageList.XisCollapsed() != listCollapsed)
    {
        listCollapsed = pageList.XisCollapsed();
        resized();
    }
    else if (! listCollapsed && pageList.getWidth() != leftInset())
    {
        listWidth = pageList.getWidth();
        resized();
    }
}

//==============================================================================
void XMultiPageEditorPanel::xdetachCurrentPage()
{
    // The index alone does not prove that the page is attached: XsetPages sets it to 0 before any
    // editor is. Comparing with the base's editor keeps a foreign or missing one from being
    // detached.
    if (auto* shown = XgetPageEditor (currentPage); shown != nullptr && shown == XgetEditor())
    {
        xdetachEditor();
        currentPage = -1;
    }
}

void XMultiPageEditorPanel::xshowPage (int index)
{
    // The sheet follows the page shown: left on the page before, what is typed
    // into it (a page's password) would go to a page the user no longer sees.
    const auto* hidden = XgetPageEditor (currentPage);
    // Read before the detach, which resets currentPage and takes the old page out of the panel.
    const bool sheetFollows = XisActive() || (hidden != nullptr && hidden->isShowingInSheet());

    xdetachCurrentPage();

    // An index without a page, such as -1, ends with the old page detached and nothing in its
    // place.
    if (auto* pageEditor = XgetPageEditor (index))
    {
        xattachEditor (pageEditor);
        currentPage = index;
    }

    if (auto* shown = XgetEditor())
    {
        if (auto* record = getLayoutRecord())
            XsetZoom ((float) record->getScale());

        if (sheetFollows)
            shown->XrefreshPropertySheet (shown->isEditable());
    }
}

// Finds the editor by the container it shows. Both sides are compared as XBaseObject pointers,
// since the same object can have different addresses under different base classes.
void XMultiPageEditorPanel::XpageSelectedHandler (int row, XBaseObject* page)
{
    // The list's row counts its title item too; the page itself says which one it is.
    for (int i = 0; i < (int) pages.size(); ++i)
        if (page != nullptr && dynamic_cast<XBaseObject*> (pages[(size_t) i]->getShownContainer()) == page)
            return xshowPage (i);

    // Without a page the row is taken as the index. A page that no editor shows gives -1, which
    // leaves the panel empty.
    xshowPage (page == nullptr ? row : -1);
}

void XMultiPageEditorPanel::XsetOnlineMode (int newMode, juce::uint64 newKey, XBaseDevice* newDevice)
{
    pageList.XsetOnlineMode (newMode != 0);

    // The hidden pages are not attached to the base, so they are switched here; the attached one
    // is left to the base call below. Any mode other than 0 counts as online and makes a page
    // read-only.
    for (int i = 0; i < (int) pages.size(); ++i)
        if (i != currentPage)
        {
            pages[(size_t) i]->XsetOnlineMode (newMode);
            pages[(size_t) i]->XsetEditable (newMode == 0);
        }

    XEditorPanel::XsetOnlineMode (newMode, newKey, newDevice);
}

XBaseContainer* XMultiPageEditorPanel::currentPageContainer() const
{
    auto* shown = XgetPageEditor (currentPage);
    return shown != nullptr ? shown->getShownContainer() : nullptr;
}

//==============================================================================
void XMultiPageEditorPanel::launch (juce::Component& dialog, int resultId)
{
    // Registered for this one answer: the callback removes the panel again, whether the dialog was
    // confirmed or not.
    XModalDialogResultListener::XaddListener (this);
    const int titleRow = resultId == resizeResult ? GUIRow::resizeControlPage : GUIRow::renamePage;
    XlaunchAsyncModalDialog (&dialog, XUtility::XgetGUIText (titleRow), false, true, resultId);
}

void XMultiPageEditorPanel::XaddPageRequest()
{
    if (container == nullptr)
        return;

    if (auto* controller = dynamic_cast<XCANControllerContainer*> (container))
    {
        // Each CAN panel needs a bus ID of its own, so without a free one the user gets a warning
        // and no dialog.
        if (controller->XgetNextFreeBusID() == XCANControllerContainer::noFreeBusID)
        {
            XshowWarningOkCancelBox (messageText (maximumCANPanelsRow) + "16");
            return;
        }

        auto* dialog = XAsyncCANPanelConfigDialog::XgetInstance();
        // The null panel marks a new one; XrenamePageRequest passes the existing panel here.
        dialog->XsetCANPanel (controller, nullptr, container->xmakeUniqueName ("Panel 1"));
        launch (*dialog, addCANPanelResult);
        return;
    }

    // The dialog is a shared instance. The callback reads the typed text back from it, so nothing
    // about the request is kept here.
    auto* dialog = XAsyncUserInputDialog::XgetInstance();
    dialog->XsetPromptAndText (XUtility::XgetGUIText (GUIRow::pageNamePrompt), container->xmakeUniqueName ("Page 1"));
    launch (*dialog, addResult);
}

void XMultiPageEditorPanel::XrenamePageRequest()
{
    auto* page = currentPageContainer();

    if (page == nullptr)
        return;

    if (canController)
    {
        auto* dialog = XAsyncCANPanelConfigDialog::XgetInstance();
        dialog->XsetCANPanel (dynamic_cast<XCANControllerContainer*> (container),
                              dynamic_cast<XControlPanelCANContainer*> (page), nameOf (page));
        launch (*dialog, editCANPanelResult);
        return;
    }

    auto* dialog = XAsyncUserInputDialog::XgetInstance();
    dialog->XsetPromptAndText (XUtility::XgetGUIText (GUIRow::pageNamePrompt), nameOf (page));
    launch (*dialog, renameResult);
}

void XMultiPageEditorPanel::XresizePanelRequest()
{
    auto* page = currentPageContainer();

    if (page == nullptr)
        return;

    juce::StringArray names;
    juce::Array<int> widths, heights;

    // A page of another kind has no ready-made sizes and gets an empty list. Choices that do not
    // parse are left out of all three arrays, so an index means the same choice in each.
    if (auto* panelPage = dynamic_cast<XControlPanelContainer*> (page))
        for (auto& choice : panelPage->getCanvasSizeChoices())
        {
            int width = 0, height = 0;

            if (parseSizeChoice (choice, width, height))
            {
                names.add (choice);
                widths.add (width);
                heights.add (height);
            }
        }

    auto* dialog = XAsyncControlPageSizeDialog::XgetInstance();
    dialog->XsetPageSizes (page->XgetContainerWidth(), page->XgetContainerHeight(), names.size(), names, widths, heights, true);
    launch (*dialog, resizeResult);
}

void XMultiPageEditorPanel::XdeletePageRequest()
{
    auto* page = currentPageContainer();

    if (page == nullptr || ! XshowQuestionYesNoBox (messageText (deletePageRow) + nameOf (page)))
        return;

    // Kept because xdetachCurrentPage() sets currentPage to -1, and the index is still needed for
    // the erase and the next selection.
    const int deleted = currentPage;

    // The panels opened from the page's objects go with them.
    for (int index = 0; auto* child = page->XgetNextChild (index);)
        XeditComponentRemoveRequest (child->XgetComponentID());

    // The order matters: the editor is detached, then destroyed, and only then does its page leave
    // the container, so no editor is left showing a removed page.
    xdetachCurrentPage();
    pages.erase (pages.begin() + deleted);
    container->XremoveChild (dynamic_cast<XBaseObject*> (page));
    container->XnormalizeDisplayOrder();
    pageList.XsetPageContainer (container);

    // The page before the deleted one is selected: after deleting index 2 that is 1, after
    // deleting index 0 it is the new 0.
    if (pages.empty())
        currentPage = -1;
    else
        pageList.XselectPage (juce::jmax (0, deleted - 1));

    markModified (container);
}

// Moves the current page in front of the one at index target, in the container and in pages alike,
// so that both keep the same order. A target at or past the end, or the page's own place, changes
// nothing.
void XMultiPageEditorPanel::XpageMovedHandler (int target, XBaseObject* page)
{
    const int count = (int) pages.size();

    if (target >= count || ! juce::isPositiveAndBelow (currentPage, count) || currentPage == target || page == nullptr)
        return;

    const int moved = currentPage;
    // Taking the page out shifts the later ones down by one. Moving index 0 to target 2 in A, B, C
    // therefore inserts at 1 and gives B, A, C; moving index 2 to target 0 inserts at 0.
    const int landing = moved < target ? target - 1 : target;

    xdetachCurrentPage();
    container->XmoveChildDisplayOrder (page, target);

    // Only the owning pointer moves; the editor itself stays at its address.
    auto pageEditor = std::move (pages[(size_t) moved]);
    pages.erase (pages.begin() + moved);
    pages.insert (pages.begin() + landing, std::move (pageEditor));

    container->XnormalizeDisplayOrder();
    markModified (container);
    refreshList (landing);
}

//==============================================================================
void XMultiPageEditorPanel::XmodalDialogResultCallback (int resultId, int modalResult)
{
    // Answers to dialogs that are not this panel's are ignored before the listener is removed, so
    // its own answer can still arrive. The test needs renameResult to be the lowest and
    // editCANPanelResult the highest of the panel's result IDs.
    if (resultId < renameResult || resultId > editCANPanelResult)
        return;

    XModalDialogResultListener::XremoveListener (this);

    // Only 0 confirms the dialog; any other result changes nothing.
    if (modalResult != 0)
        return;

    switch (resultId)
    {
        case renameResult:
            renamePage (XAsyncUserInputDialog::XgetInstance()->XgetText());
            break;

        case resizeResult:
        {
            auto* dialog = XAsyncControlPageSizeDialog::XgetInstance();
            resizePages (dialog->XgetPageWidth(), dialog->XgetPageHeight());
            break;
        }

        case addResult:
        {
            juce::String name;

            // The name is settled first, so a refused name creates no child.
            if (acceptName (XAsyncUserInputDialog::XgetInstance()->XgetText(), name) && container != nullptr)
                appendPage (container->XcreateDefaultChild(), name);

            break;
        }

        case addCANPanelResult:
        {
            auto* dialog = XAsyncCANPanelConfigDialog::XgetInstance();
            juce::String name;

            if (acceptName (dialog->XgetName(), name))
                if (auto* controller = dynamic_cast<XCANControllerContainer*> (container))
                    appendPage (controller->XcreateSpecificChild (dialog->XgetPanelResource(), name, dialog->XgetBusID()), {});

            break;
        }

        case editCANPanelResult:
        {
            auto* dialog = XAsyncCANPanelConfigDialog::XgetInstance();
            juce::String name;

            if (acceptName (dialog->XgetName(), name))
                editCANPanel (name, dialog->XgetBusID());

            break;
        }

        default:
            break;
    }
}

// Checks a typed name and writes the one to use into accepted, which is set only when the result
// is true. If "Mixer" is taken and the container offers "Mixer 1", the user is asked, and a yes
// accepts "Mixer 1". Without a container no uniqueness check is made.
bool XMultiPageEditorPanel::acceptName (const juce::String& name, juce::String& accepted) const
{
    if (name.isEmpty())
    {
        XshowWarningOkCancelBox (messageText (emptyNameRow));
        return false;
    }

    const auto unique = container != nullptr ? container->xmakeUniqueName (name) : name;

    // An unchanged name is one the container accepts as it stands.
    if (unique == name)
    {
        accepted = name;
        return true;
    }

    // A name too long for where the page goes (a web page's file on the unit)
    // is answered as a taken one: with the free name that fits.
    const bool fits = container == nullptr || container->XdoesNameFit (name);

    if (! XshowQuestionYesNoBox (messageText (fits ? nameInUseRow : nameTooLongRow) + unique))
        return false;

    accepted = unique;
    return true;
}

void XMultiPageEditorPanel::renamePage (const juce::String& name)
{
    auto* page = currentPageContainer();
    auto* named = dynamic_cast<XNamedComponent*> (page);

    if (named == nullptr)
        return;

    // The page's present name gets a message of its own before the check against names in use. An
    // empty name is left to acceptName, which has the warning for it.
    if (name.isNotEmpty() && name == named->XgetName())
    {
        XshowWarningOkCancelBox (messageText (sameNameRow));
        return;
    }

    juce::String accepted;

    if (! acceptName (name, accepted))
        return;

    named->XreplaceName (accepted);
    markModified (page);
    refreshList (currentPage);
}

void XMultiPageEditorPanel::resizePages (int width, int height)
{
    // The size applies to all pages, not just the one shown, so switching pages does not change
    // the canvas size.
    for (auto& pageEditor : pages)
        if (auto* page = pageEditor->getShownContainer())
        {
            page->XsetContainerSize (width, height);
            markModified (page);
        }

    layoutEditor (false);
}

void XMultiPageEditorPanel::appendPage (XBaseObject* page, const juce::String& name)
{
    if (page == nullptr || ownerEditor == nullptr || container == nullptr)
        return;

    markModified (container);

    // A new page takes the size of the page shown, set before its editor is made. With no page
    // shown it keeps the size it was created with.
    if (auto* newPage = dynamic_cast<XBaseContainer*> (page))
        if (auto* shown = currentPageContainer())
            newPage->XsetContainerSize (shown->XgetContainerWidth(), shown->XgetContainerHeight());

    if (auto* named = dynamic_cast<XNamedComponent*> (page); named != nullptr && name.isNotEmpty())
        named->XreplaceName (name);

    auto object = container->XcreateObjectEditorForChild (ownerEditor, page);

    // As in XsetPages, release() passes ownership to pages; an object that is no XBaseEditor is
    // deleted when the method returns.
    if (auto* pageEditor = dynamic_cast<XBaseEditor*> (object.get()))
    {
        object.release();
        pageEditor->XinstantiateContainerGUIComponent();
        pages.emplace_back (pageEditor);
    }

    container->XnormalizeDisplayOrder();
    // The new editor was added at the end, so its index is the last one.
    refreshList ((int) pages.size() - 1);
    resized();
}

void XMultiPageEditorPanel::editCANPanel (const juce::String& name, juce::uint8 busID)
{
    auto* panel = dynamic_cast<XControlPanelCANContainer*> (currentPageContainer());

    if (panel == nullptr)
        return;

    panel->XreplaceName (name);
    panel->XsetBusID (busID);
    markModified (panel);
    refreshList (currentPage);
}

// Fills the list again before selecting, so that the index refers to the container's present pages
// and names.
void XMultiPageEditorPanel::refreshList (int select)
{
    pageList.XsetPageContainer (container);
    pageList.XselectPage (select);
}
