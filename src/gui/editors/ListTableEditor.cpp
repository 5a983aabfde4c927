/*
 * Sizes an editor around a list table and takes entries dropped or pasted into it. Heights come
 * from two sides: XupdateEditorSize computes one from the child count, and the table reports its
 * own through XeditorListResized; both end in sizeCanvasAndTable. For a drop, a subclass is
 * expected to check acceptedDrop and place the entries between beginDrop and endDrop.
 */
#include "gui/editors/ListTableEditor.h"

#include "containers/XBaseContainer.h"
#include "foundation/XLog.h"
#include "gui/editors/ControlPublishing.h"
#include "gui/widgets/XDragAndDropData.h"
#include "model/XDragableComponent.h"

ListTableEditor::ListTableEditor (XBaseContainer* containerToEdit, std::unique_ptr<ListTableScreen> tableToShow,
                                  int dragKind, const char* className)
    : XBaseEditor (containerToEdit),
      table (std::move (tableToShow)),
      acceptedDragKind (dragKind),
      editorClassName (className)
{
    setBackgroundColour (juce::Colour (backgroundARGB));
    setMayModify (false);
}

ListTableEditor::~ListTableEditor()
{
    // The table outlives this body and may hold a raw pointer to the editor. Without an earlier
    // showTable there is nothing to remove.
    table->XremoveListResizedListener (this);
}

void ListTableEditor::showTable()
{
    addAndMakeVisible (*table);
    table->XaddListResizedListener (this);
}

//==============================================================================
void ListTableEditor::XupdateEditorSize()
{
    auto* shownContainer = getShownContainer();

    if (shownContainer == nullptr || ! isListContainer())
        return;

    // Three entries give 110 + 22 * 3 = 176: the table gets 176, the canvas the minimum, 400 by
    // default. From 14 entries on (418) the canvas follows the table.
    const int height = ListTableScreen::emptyHeight + ListTableScreen::rowHeight * shownContainer->XgetChildCount();
    sizeCanvasAndTable (table->getScreenWidth(), height);
}

void ListTableEditor::XeditorListResized (int width, int height)
{
    if (getShownContainer() != nullptr && isListContainer())
        sizeCanvasAndTable (width, height);
}

void ListTableEditor::sizeCanvasAndTable (int width, int height)
{
    // Callers must have checked that a container is shown, as both do.
    getShownContainer()->XsetContainerSize (width, juce::jmax (height, minimumHeight));
    table->setBounds (0, 0, width, height);
}

void ListTableEditor::XsetMinimumHeight (int height)
{
    minimumHeight = height;
    XupdateEditorSize();
}

void ListTableEditor::XsetEditable (bool shouldBeEditable)
{
    XBaseEditor::XsetEditable (shouldBeEditable);
    // Comes after the base call, so that false is the value that stays whatever the base class
    // sets.
    setMayModify (false);
}

void ListTableEditor::XsetModifiable (bool shouldBeModifiable)
{
    XBaseEditor::XsetModifiable (shouldBeModifiable);
    setMayModify (false);
}

//==============================================================================
bool ListTableEditor::XdropOrPasteComponentToContainer (std::unique_ptr<XBaseObject>& object)
{
    auto* shownContainer = getShownContainer();

    if (object == nullptr || shownContainer == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     editorClassName + "::XdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    // This refusal comes before the move, so the caller keeps the object.
    if (isListContainer())
        if (auto* dragable = dynamic_cast<XDragableComponent*> (object.get()))
            if (ControlPublishing::isUnpublishable (*dragable))
                return false;

    shownContainer->XaddChild (std::move (object));
    XupdateEditorSize();
    refreshTable();
    return true;
}

//==============================================================================
bool ListTableEditor::isInterestedInDragSource (const SourceDetails& details)
{
    const auto* data = XDragAndDropData::fromDescription (details.description);
    return isEditable() && isModifiable() && data != nullptr && data->XgetKind() == acceptedDragKind;
}

// Stricter than isInterestedInDragSource: the container must also be of the listed kind and a
// project must exist. A drag the editor showed interest in can therefore still give null here.
const XDragAndDropData* ListTableEditor::acceptedDrop (const SourceDetails& details) const
{
    const auto* data = XDragAndDropData::fromDescription (details.description);

    if (! isEditable() || ! isModifiable() || ! isListContainer() || getProject() == nullptr
        || data == nullptr || data->XgetKind() != acceptedDragKind)
        return nullptr;

    return data;
}

void ListTableEditor::beginDrop()
{
    XnotifySelectionChanged();
    XguiAutoSelectNewComponentRequestHandler (true);
    XclearSelection();
}

// Has to follow each beginDrop, or auto-select stays on.
void ListTableEditor::endDrop()
{
    XguiAutoSelectNewComponentRequestHandler (false);
    XrefreshPropertySheet (isEditable());

    // JUCE expects a component to be showing before it takes the keyboard focus.
    if (isShowing())
        grabKeyboardFocus();
}
