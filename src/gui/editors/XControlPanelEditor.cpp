/*
 * Edits the design of a control panel: library items, presets and controls dragged from elsewhere
 * become objects on its canvas. itemDropped either builds one object from a definition or preset,
 * or copies a dragged group; both routes snap positions to the grid and end in
 * XdropOrPasteComponentToContainer, which hands the object to the base editor. Where the panel is
 * not touch-capable, controls that need such a panel are turned away along the way. The widgets
 * follow the editor's online mode, and painting adds the background and, on an empty panel, a
 * hint.
 */
#include "gui/editors/XControlPanelEditor.h"
#include "gui/widgets/TextFitting.h"

#include "containers/XControlPanelContainer.h"
#include "containers/XProjectPreset.h"
#include "foundation/XGridSnapping.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/canvas/CanvasDragState.h"
#include "gui/editors/PanelControls.h"
#include "gui/views/HardwareControlBinding.h"
#include "gui/views/XGUIControlComponent.h"
#include "gui/widgets/XDragAndDropData.h"
#include "model/XConnectivityObjectDefinition.h"
#include "model/XObjectDefinition.h"
#include "panels/XControlBaseComponent.h"
#include "panels/XControlPresetButtonComponent.h"

namespace
{
    // The values are row numbers passed to XTextLookup, so they must agree with its message table
    // and cannot be renumbered freely.
    enum MessageRow
    {
        unsupportedTypeRow = 226,
        someNotAddedRow = 227,
        noRackControlsRow = 340
    };

    constexpr int rackParameterMode = 1;
    const char* const refusedItemPrefix = "\n\n    - ";

    const juce::String& message (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }

    // A null definition, or one that is not a control's, counts as not rack-only, since the cast
    // gives null for both.
    bool isRackOnly (const XObjectDefinition* definition)
    {
        auto* control = dynamic_cast<const XControlDefinition*> (definition);
        return control != nullptr && control->XisDravikOnly();
    }

    bool isBoundToRackParameter (const XBaseObject* object)
    {
        auto* control = dynamic_cast<const XControlBaseComponent*> (object);
        return control != nullptr && control->XgetParameterUpdateMode() == rackParameterMode;
    }

    juce::Point<int> snapped (juce::Point<int> at)
    {
        XUtility::XsnapPointToGrid (at.x, at.y);
        return at;
    }

    void warnUnsupported (const juce::String& definitionName)
    {
        XshowWarningOkCancelBox (message (unsupportedTypeRow) + refusedItemPrefix + definitionName);
    }
}

const char* const XControlPanelEditor::emptyPanelHint =
    "To add items to the control design. Either drag and drop components from the Component Library or drag and "
    "drop control items from device control panel. To select items on the device control panel, Ctrl-click on the "
    "control element to select it. Or you can drag your cursor to form a bounding rectangle to include multiple "
    "control elements.";

XControlPanelEditor::XControlPanelEditor (XBaseContainer* containerToEdit)
    : XBaseEditor (containerToEdit)
{
    zoomable = true;

    if (auto* panel = getPanel())
        XbackgroundChanged (panel->getBackgroundColour(), panel->getBackgroundImageName());
}

XControlPanelContainer* XControlPanelEditor::getPanel() const
{
    return dynamic_cast<XControlPanelContainer*> (getShownContainer());
}

bool XControlPanelEditor::isTouchCapable() const
{
    // Without a control panel behind the editor nothing is restricted, so null counts as capable.
    auto* panel = getPanel();
    return panel == nullptr || panel->XownerSupportsDravikControls();
}

bool XControlPanelEditor::mayDrop() const
{
    // Asked while a drag hovers and again at the drop, as the editor's state may change in
    // between.
    return isEditable() && isModifiable() && getShownContainer() != nullptr;
}

//==============================================================================
XGUIComponent* XControlPanelEditor::XaddChild (std::unique_ptr<XGUIComponent> object)
{
    auto* added = XBaseEditor::XaddChild (std::move (object));

    if (auto* widget = dynamic_cast<XGUIControlComponent*> (added))
        widget->XsetOperatingMode (onlineMode, modifiable ? 1 : 0);

    // A count of 1 means the panel has just stopped being empty, so a repaint has to remove the
    // hint.
    if (auto* shownContainer = getShownContainer(); shownContainer != nullptr && shownContainer->XgetChildCount() == 1)
        repaint();

    return added;
}

void XControlPanelEditor::XremoveChild (XGUIComponent* object)
{
    XBaseEditor::XremoveChild (object);

    // The count is read after the base removal; at 0 the hint must come back.
    if (auto* shownContainer = getShownContainer(); shownContainer != nullptr && shownContainer->XgetChildCount() == 0)
        repaint();
}

void XControlPanelEditor::XsetOnlineMode (int mode)
{
    XBaseEditor::XsetOnlineMode (mode);
    PanelControls::applyOnlineMode (getCanvasChildren(), mode);
}

void XControlPanelEditor::XsetEditable (bool shouldBeEditable)
{
    XBaseEditor::XsetEditable (shouldBeEditable);
    // Editing sets mode 0 and leaving it sets mode 1, replacing whatever mode was set before.
    XsetOnlineMode (shouldBeEditable ? 0 : 1);
}

void XControlPanelEditor::XapplyDSPSubscription()
{
    PanelControls::applyDSPSubscription (getCanvasChildren(), active);
}

//==============================================================================
bool XControlPanelEditor::XdropOrPasteComponentToContainer (std::unique_ptr<XBaseObject>& object)
{
    // The object comes by reference, so on a refusal here it stays with the caller, whose pointer
    // then destroys it or keeps it.
    if (object == nullptr || getShownContainer() == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XControlPanelEditor::XdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    // The last gate for every route through this method. It refuses silently, as the drop methods
    // give their own warnings earlier. Both tests are needed: a control whose definition is not
    // rack-only may still be bound to a rack parameter.
    if (! isTouchCapable())
    {
        auto* dragable = dynamic_cast<XDragableComponent*> (object.get());

        if ((dragable != nullptr && isRackOnly (dragable->XgetDefinition())) || isBoundToRackParameter (object.get()))
            return false;
    }

    // Fitted while the object is still in hand, because the base call may take it over.
    if (auto* sizable = dynamic_cast<XSizableComponent*> (object.get()))
        placeWithinCanvas (*sizable);

    return XBaseEditor::XdropOrPasteComponentToContainer (object);
}

//==============================================================================
bool XControlPanelEditor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = XDragAndDropData::fromDescription (details.description);

    if (data == nullptr || ! mayDrop())
        return false;

    // Keep this list in step with itemDropped and createLibraryObject: a kind accepted only here
    // would yield an empty object, and the drop would do nothing.
    switch (data->XgetKind())
    {
        case controlKind: case componentsKind: case thirdPartyKind: case genericKind: case presetKind:
            return true;
        default:
            return false;
    }
}

void XControlPanelEditor::itemDropped (const SourceDetails& details)
{
    auto* data = XDragAndDropData::fromDescription (details.description);

    if (data == nullptr || ! mayDrop())
        return;

    if (data->XgetKind() == componentsKind)
    {
        if (auto* dragged = CanvasDragState::findDraggedComponents (details.description))
            dropComponents (*dragged, details.localPosition);
    }
    else
    {
        // Clears the old selection and turns the auto-select request on just for this placement.
        // The call after both branches turns it off again, so later additions are not affected.
        XnotifySelectionChanged();
        XclearSelection();
        XguiAutoSelectNewComponentRequestHandler (true);
        placeLibraryObject (createLibraryObject (data->XgetKind(), data->XgetObject()), details.localPosition);
    }

    XguiAutoSelectNewComponentRequestHandler (false);
    XrefreshPropertySheet (isEditable());

    // JUCE expects a component to be showing when it grabs the keyboard focus.
    if (isShowing())
        grabKeyboardFocus();
}

std::unique_ptr<XBaseObject> XControlPanelEditor::createLibraryObject (int kind, void* item)
{
    if (item == nullptr)
        return {};

    // The kind alone tells what the untyped pointer refers to, and a static_cast cannot check it,
    // so this test must come before the cast to a definition.
    if (kind == presetKind)
        return createPresetButton (*static_cast<XProjectPreset*> (item));

    // The pointer first becomes the general definition type; only from there can dynamic_cast
    // check for a dragable one and give null otherwise.
    auto* definition = dynamic_cast<XDragableDefinition*> (static_cast<XObjectDefinition*> (item));

    if (definition == nullptr || (kind != controlKind && kind != thirdPartyKind && kind != genericKind))
        return {};

    // Library controls of 3rd-party and generic devices run on touch-capable panels only.
    if (! isTouchCapable() && (kind != controlKind || isRackOnly (definition)))
    {
        warnUnsupported (definition->XgetName());
        return {};
    }

    return createControl (kind, *definition);
}

std::unique_ptr<XBaseObject> XControlPanelEditor::createControl (int kind, const XDragableDefinition& definition)
{
    auto object = XBaseObject::XcreateObject (definition.XgetID(), dynamic_cast<XBaseObject*> (getShownContainer()));

    if (auto* control = dynamic_cast<XControlBaseComponent*> (object.get()))
    {
        control->takeKindFromDefinition();

        // A plain library control gets no parameter ID here; only the two device kinds do.
        if (kind == thirdPartyKind)
            control->XaddThirdPartyParameterID();
        else if (kind == genericKind)
            control->XaddGenericParameterID();
    }

    return object;
}

std::unique_ptr<XBaseObject> XControlPanelEditor::createPresetButton (const XProjectPreset& preset)
{
    auto object = XBaseObject::XcreateObject (presetButtonTypeID, dynamic_cast<XBaseObject*> (getShownContainer()));
    auto* button = dynamic_cast<XControlPresetButtonComponent*> (object.get());

    // An object of another type is destroyed here, and the empty result makes placeLibraryObject
    // do nothing.
    if (button == nullptr)
        return {};

    button->setPresetNumber (preset.XgetPresetID());
    button->setPresetName (preset.XgetName());
    HardwareControlBinding::bindCPUAction (*button);
    return object;
}

void XControlPanelEditor::placeLibraryObject (std::unique_ptr<XBaseObject> object, juce::Point<int> at)
{
    auto* sizable = dynamic_cast<XSizableComponent*> (object.get());

    if (sizable == nullptr)
        return;

    // The snapped drop point becomes the object's top left corner.
    const auto position = snapped (at);
    sizable->setPosition (position.x, position.y);

    // A refused object goes with the pointer.
    XdropOrPasteComponentToContainer (object);
}

void XControlPanelEditor::dropComponents (const juce::Array<XGUIComponent*>& dragged, juce::Point<int> at)
{
    const bool capable = isTouchCapable();
    juce::Array<XSizableComponent*> models;

    // The first pass only collects and checks. One control bound to a rack parameter cancels the
    // whole drop, so nothing may be created yet; rack-only definitions are skipped singly in the
    // second pass.
    for (auto* item : dragged)
    {
        auto* model = item != nullptr ? dynamic_cast<XSizableComponent*> (item->XgetDataModel()) : nullptr;

        if (model == nullptr)
            continue;

        if (! capable && isBoundToRackParameter (model))
        {
            XshowWarningOkCancelBox (message (noRackControlsRow));
            return;
        }

        models.add (model);
    }

    juce::Rectangle<int> box;

    // Finds the rectangle around the group: controls of 40 by 20 at (100, 50) and (200, 80) give a
    // box at (100, 50), 140 wide and 50 high.
    for (int i = 0; i < models.size(); ++i)
    {
        const juce::Rectangle<int> bounds (models[i]->getX(), models[i]->getY(), models[i]->getWidth(), models[i]->getHeight());
        box = i == 0 ? bounds : box.getUnion (bounds);
    }

    // The group keeps its arrangement and moves left (up) to fit, but not past the edge.
    auto origin = snapped (at);

    // With a canvas 500 wide and that box dropped at x 450, the right edge would be 590, so the
    // origin moves to 360. A box as wide as the canvas or wider leaves the origin alone, and the
    // controls are then limited one by one.
    if (origin.x + box.getWidth() > getCanvasWidth() && getCanvasWidth() - box.getWidth() >= 1)
        origin.x = getCanvasWidth() - box.getWidth();

    if (origin.y + box.getHeight() > getCanvasHeight() && getCanvasHeight() - box.getHeight() >= 1)
        origin.y = getCanvasHeight() - box.getHeight();

    auto* shownContainer = dynamic_cast<XBaseObject*> (getShownContainer());
    juce::String refused;

    for (auto* item : dragged)
    {
        auto* model = item != nullptr ? dynamic_cast<XSizableComponent*> (item->XgetDataModel()) : nullptr;

        if (model == nullptr)
            continue;

        // Keeps each control's offset within the box: the one at 200 lands at 200 - 100 + 360 =
        // 460 and ends exactly at 500.
        auto x = juce::jmax (0, model->getX() - box.getX() + origin.x);
        auto y = juce::jmax (0, model->getY() - box.getY() + origin.y);

        // Takes effect when the group as a whole did not fit. A control wider than the canvas ends
        // at 0, never at a negative position.
        if (x + model->getWidth() > getCanvasWidth())
            x = juce::jmax (0, getCanvasWidth() - model->getWidth());

        if (y + model->getHeight() > getCanvasHeight())
            y = juce::jmax (0, getCanvasHeight() - model->getHeight());

        if (capable || ! isRackOnly (model->XgetDefinition()))
        {
            if (auto created = XBaseObject::XcreateObject (model->XgetObjectTypeID(), shownContainer))
            {
                model->XobjectClone (*created, true);
                // Reset after cloning, so that the copy keeps neither the source's display order
                // nor its component ID, whatever the clone took over.
                created->XsetDisplayOrder (-1);
                created->XsetComponentID (0);

                if (auto* sizable = dynamic_cast<XSizableComponent*> (created.get()))
                {
                    // Snapping can move a control that was just set against the edge;
                    // XdropOrPasteComponentToContainer runs placeWithinCanvas on it afterwards.
                    const auto position = snapped ({ x, y });
                    sizable->setPosition (position.x, position.y);
                }

                XdropOrPasteComponentToContainer (created);
            }
        }
        else
        {
            // The heading is added only before the first refused name; the names then follow one
            // per line.
            refused << (refused.isEmpty() ? message (unsupportedTypeRow) : juce::String())
                    << refusedItemPrefix << model->XgetDefinitionName();
        }

        // The dragged source item is deselected whether it was copied or refused.
        item->XtriggerDeSelectRequest();
    }

    // Shown after the loop, so one box names all refused controls while the others are already in
    // place.
    if (refused.isNotEmpty())
        XshowWarningOkCancelBox (message (someNotAddedRow) + "\n" + refused);
}

//==============================================================================
void XControlPanelEditor::XbackgroundChanged (const juce::String& colourText, const juce::String& imageText)
{
    // No canvas size is passed here, unlike in XControlDisplay; paint scales the picture to the
    // editor's bounds.
    appearance.apply (getPanel(), colourText, imageText);

    if (appearance.hasFill())
        setBackgroundColour (appearance.getFill());
    else
        clearBackgroundColour();

    setTransparentGrid (appearance.wantsTransparentGrid());
    repaint();
}

void XControlPanelEditor::paint (juce::Graphics& g)
{
    // A picture takes precedence over the fill. The fill is painted here only in mode 0 with no
    // page frame shown.
    if (appearance.hasImage())
    {
        g.drawImage (appearance.getImage(), getLocalBounds().toFloat());
    }
    else if (appearance.hasFill() && onlineMode == 0 && ! isPageFrameShown())
    {
        g.setColour (appearance.getFill());
        g.fillAll();
    }

    XBaseEditor::paint (g);

    // Comes after the base painting, so the hint lies on top of the canvas.
    if (auto* shownContainer = getShownContainer(); shownContainer != nullptr && shownContainer->XgetChildCount() == 0)
    {
        g.setColour (juce::Colours::black);
        g.setFont (18.0f);
        // Inside the part of the editor its panel shows, with a margin on every
        // side: a design larger than its panel still tells the hint whole.
        TextFitting::draw (g, emptyPanelHint, getShownArea().reduced (10), juce::Justification::topLeft, 10);
    }
}

juce::Rectangle<int> XControlPanelEditor::getShownArea() const
{
    auto shown = getLocalBounds();

    // Cuts the bounds down by each ancestor in turn, converted to this editor's coordinates. An
    // editor 2000 wide in a parent 600 wide keeps 600 at zoom 1, but 1200 at zoom 0.5, since the
    // conversion includes the transform. Scrolled fully out of view, the area is empty.
    for (auto* ancestor = getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
        shown = shown.getIntersection (getLocalArea (ancestor, ancestor->getLocalBounds()));

    return shown;
}
