/*
 * Gives schematic editors their shared handling of a document: its data dialog, its property rows,
 * drops from the libraries and the title block. Property edits go to the shown container, except
 * the details row, which opens the dialog. A drop is checked by kind, turned into an object from
 * its definition, snapped to the grid and handed to the container. The title block is painted from
 * the project and the document, so a dialog result or a property change repaints the editor.
 */
#include "gui/editors/XDocumentEditor.h"
#include "gui/widgets/TextFitting.h"

#include "containers/XDocumentContainer.h"
#include "containers/XProjectContainer.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XConsoleDocumentDataDialog.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XDragAndDropData.h"
#include "foundation/XGridSnapping.h"
#include "model/XConnectivityObjectDefinition.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XNamedComponent.h"
#include "model/XSizableComponent.h"
#include "model/XObjectDefinition.h"
#include "model/XObjectPropertyTable.h"

namespace
{
    constexpr int projectInformationRow = 105;
    constexpr int documentDetailsTextRow = 573;
    constexpr int titleLabelRow = 396, numberLabelRow = 397, dateLabelRow = 398, authorLabelRow = 401;

    constexpr int bandHeight = 15;
    constexpr int firstRowOffset = 120;
    constexpr int rowStep = 20;
    constexpr int rowHeight = 15;

    // Library drag kinds every schematic editor takes.
    constexpr int systemComponentDragKind = 2;
    constexpr int presetDragKind = 8;

    const juce::String& guiText (int row)   { return XTextLookup::XgetInstance().XgetGUIText (row); }
}

XDocumentEditor::XDocumentEditor (XBaseContainer* containerToEdit)
    : XBaseEditor (containerToEdit)
{
}

XDocumentEditor::~XDocumentEditor()
{
    // Leaves the result list in case the editor goes while the dialog is still open; otherwise the
    // result would be delivered to a destroyed object.
    XModalDialogResultListener::XremoveListener (this);
}

XDocumentContainer* XDocumentEditor::getDocument() const
{
    // Null when nothing is shown or the shown container is not a document, so callers must test
    // it.
    return dynamic_cast<XDocumentContainer*> (getShownContainer());
}

//==============================================================================
void XDocumentEditor::XopenDocumentDataDialog()
{
    // The dialog is a shared instance, so it is given this editor's project and document before
    // every launch.
    auto* dialog = XConsoleDocumentDataDialog::XgetInstance();
    dialog->XsetDocument (getProject(), getDocument());

    // Registered before the launch so that the result cannot be missed; the callback removes it
    // again.
    XModalDialogResultListener::XaddListener (this);
    XlaunchAsyncModalDialog (dialog, guiText (projectInformationRow), true, false, documentDataResult);
}

void XDocumentEditor::XmodalDialogResultCallback (int resultId, int)
{
    XModalDialogResultListener::XremoveListener (this);

    if (resultId == documentDataResult)
        repaint();
}

//==============================================================================
bool XDocumentEditor::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    auto* shownContainer = dynamic_cast<XBaseObject*> (getShownContainer());

    // The container fills its rows first, and the details row is added only if that succeeded, so
    // a failed fill gains no row from here.
    if (shownContainer == nullptr || ! shownContainer->XfillPropertyList (table, permission1, permission2))
        return false;

    table.XsetPropertyValue (documentDetailsRow, false, guiText (documentDetailsTextRow));
    return true;
}

bool XDocumentEditor::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    if (propertyNumber == documentDetailsRow)
    {
        // The row holds a fixed text and acts as a button. False is returned because no property
        // has been changed at this point.
        XopenDocumentDataDialog();
        return false;
    }

    auto* shownContainer = dynamic_cast<XBaseObject*> (getShownContainer());

    if (shownContainer == nullptr || ! shownContainer->XsetPropertyValue (propertyNumber, value))
        return false;

    repaint();
    return true;
}

void XDocumentEditor::XguiMoveEndHandler()
{
    // The base class finishes the move first, so the extent is taken from the editor's size
    // afterwards.
    XBaseEditor::XguiMoveEndHandler();

    if (auto* document = getDocument(); document != nullptr && getProject() != nullptr)
        document->XupdateExtent (getWidth(), getHeight());
}

//==============================================================================
XObjectDefinition* XDocumentEditor::draggedDefinition (const SourceDetails& details, int& kind)
{
    // A drag that did not come from a library gives the kind notDroppable and a null definition.
    // The cast to a definition is unchecked, so callers must test the kind before they use the
    // pointer.
    auto* data = XDragAndDropData::fromDescription (details.description);
    kind = data != nullptr ? data->XgetKind() : XDragAndDropData::notDroppable;
    return data != nullptr ? static_cast<XObjectDefinition*> (data->XgetObject()) : nullptr;
}

bool XDocumentEditor::acceptsSchematicDrop (const SourceDetails& details, int blockDragKind) const
{
    int kind = 0;
    draggedDefinition (details, kind);

    // Only the kind is examined while dragging; whether the definition has the matching type is
    // tested at the drop.
    return isEditable() && isModifiable()
        && (kind == systemComponentDragKind || kind == blockDragKind || kind == presetDragKind);
}

void XDocumentEditor::dropSchematicObject (const SourceDetails& details, int blockDragKind)
{
    auto* shownContainer = dynamic_cast<XBaseObject*> (getShownContainer());

    // The editor's state is tested again here, so the drop does not rely on an earlier
    // acceptsSchematicDrop.
    if (! isEditable() || ! isModifiable() || shownContainer == nullptr)
        return;

    int kind = 0;
    auto* definition = draggedDefinition (details, kind);
    std::unique_ptr<XBaseObject> object;

    // The kind is compared before the pointer is cast, and both must match. A module definition
    // dragged with the system component kind, for example, creates nothing.
    if (kind == blockDragKind && dynamic_cast<XDSPModuleDefinition*> (definition) != nullptr)
        object = XBaseObject::XcreateObject (definition->XgetID(), shownContainer);
    else if (kind == systemComponentDragKind && dynamic_cast<XSystemComponentDefinition*> (definition) != nullptr)
        object = XBaseObject::XcreateObject (definition->XgetID(), shownContainer);

    // An object exists only if one of the casts above succeeded, so the definition cannot be null
    // here.
    if (object != nullptr)
        placeDroppedObject (std::move (object), *definition, details.localPosition);
}

XBaseObject* XDocumentEditor::placeDroppedObject (std::unique_ptr<XBaseObject> object, const XObjectDefinition& definition,
                                                  juce::Point<int> at)
{
    XBaseObject* placed = nullptr;

    // An object that is not sizable is not placed: it is destroyed with the parameter on return,
    // and the result is null.
    if (auto* sizable = dynamic_cast<XSizableComponent*> (object.get()))
    {
        // The old selection is announced and cleared before the insertion, and auto-select is
        // switched on only for its duration.
        XnotifySelectionChanged();
        XclearSelection();
        XguiAutoSelectNewComponentRequestHandler (true);

        if (auto* named = dynamic_cast<XNamedComponent*> (sizable))
            named->XsetName (definition.XgetName());

        // The position is set before the object is handed over, so the container receives it
        // already on the grid.
        int x = at.x, y = at.y;
        XUtility::XsnapPointToGrid (x, y);
        sizable->setPosition (x, y);

        // The raw pointer is taken first because the call below receives the owning pointer itself
        // and may empty it. If the call fails, null is returned instead.
        placed = object.get();

        if (! XdropOrPasteComponentToContainer (object))
            placed = nullptr;

        // Destroys whatever the call left in the pointer, such as an object that was turned down.
        object.reset();
    }

    // Runs on every path, so auto-select is off again even if nothing was placed.
    XguiAutoSelectNewComponentRequestHandler (false);
    XrefreshPropertySheet (isEditable());
    grabKeyboardFocus();
    return placed;
}

//==============================================================================
juce::Rectangle<int> XDocumentEditor::getSheetArea() const
{
    // With a page frame the sheet is the canvas size from the origin, otherwise the whole editor;
    // the title block is placed in its bottom right corner.
    if (isPageFrameShown())
        return { getCanvasWidth(), getCanvasHeight() };

    return getLocalBounds();
}

void XDocumentEditor::paint (juce::Graphics& g)
{
    XBaseEditor::paint (g);

    if (! titleBlockShown)
        return;

    const auto sheet = getSheetArea();
    paintTitleBlock (g, { sheet.getRight() - titleBlockWidth, sheet.getBottom() - titleBlockHeight,
                          titleBlockWidth, titleBlockHeight });
}

void XDocumentEditor::paintTitleBlock (juce::Graphics& g, juce::Rectangle<int> block) const
{
    const int x0 = block.getX(), y0 = block.getY();
    const auto right = (float) block.getRight();
    const auto grey = juce::Colour (titleBlockGreyARGB);

    g.setColour (juce::Colours::white);
    g.fillRect (block);
    g.setColour (grey);
    g.fillRect (x0, y0, titleBlockWidth, bandHeight);
    g.drawRect (block.toFloat(), 5.0f);

    // The order must match the values array below, because label and value of a row share only
    // their index.
    const int labelRows[] = { titleLabelRow, numberLabelRow, authorLabelRow, dateLabelRow };
    g.setFont (11.0f);

    for (int i = 0; i < 4; ++i)
    {
        // Rows start 120 below the block's top and are 20 apart: for a block at y = 600 they lie
        // at 720, 740, 760 and 780.
        const int y = y0 + firstRowOffset + i * rowStep;
        g.drawLine ((float) x0, (float) y, right, (float) y, 2.0f);
        TextFitting::draw (g, guiText (labelRows[i]), { x0 + 5, y, 50, rowHeight }, juce::Justification::centredLeft);
    }

    auto* document = getDocument();
    auto* shownProject = getProject();

    // Without a document or project the frame, lines and labels remain as an empty form.
    if (document == nullptr || shownProject == nullptr)
        return;

    g.setColour (juce::Colours::black);

    const auto company = shownProject->XgetCompanyName();
    g.setFont (18.0f);
    // The project's name takes the place of an empty company name, so the heading is blank only if
    // both are.
    TextFitting::draw (g, company.isEmpty() ? shownProject->XgetName() : company, { x0 + 5, y0 + 20, 290, 25 }, juce::Justification::centred);

    g.setFont (15.0f);
    TextFitting::draw (g, shownProject->XgetCompanyAddress(), { x0 + 5, y0 + 50, 290, 65 }, juce::Justification::centred, 5);

    const juce::String values[] = { document->getDocumentTitle(), document->getDocumentNumber(),
                                    shownProject->XgetAuthor(), document->getDocumentDate() };

    for (int i = 0; i < 4; ++i)
        TextFitting::draw (g, values[i], { x0 + 60, y0 + firstRowOffset + i * rowStep, 230, rowHeight }, juce::Justification::centredLeft);
}

void XDocumentEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    // Needs the block to be shown and the editor to be editable; other double clicks are ignored
    // here and not passed to the base class.
    if (titleBlockShown && isEditable()
        && event.x > getWidth() - titleBlockWidth && event.y > getHeight() - titleBlockHeight)
        XopenDocumentDataDialog();
}
