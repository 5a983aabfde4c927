/*
 * Hosts one editor in a scrolled, zoomable content component and opens further panels over it for
 * the components being edited. An editor's request arrives as a listener call, is turned into a
 * key and a position, and ends in a child panel that is created or reused, then shown and
 * activated. Online mode, device context and preset index flow down from a panel to its children,
 * while activation and preset changes go up through the panel listeners. Closing a child from its
 * title bar merely minimises it. It is destroyed when its component is closed or removed, or when
 * its key is needed for another container.
 */
#include "gui/editors/XEditorPanel.h"

#include "compile/XSchematicContainer.h"
#include "containers/XBaseDevice.h"
#include "containers/XDSPBaseDevice.h"
#include "containers/XExpandableControlPanelContainer.h"
#include "containers/XNamedContainer.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XProjectScheduleContainer.h"
#include "controllogic/XControlSchematicContainer.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "gui/canvas/XGUISizableComponent.h"
#include "gui/editors/PanelContentScaling.h"
#include "gui/editors/PanelDeviceContext.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/editors/XControlPanel.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/editors/XMultiPageEditorPanel.h"
#include "gui/editors/XSchematicEditor.h"
#include "gui/editors/XSiteManagerEditorPanel.h"
#include "gui/widgets/XScrollWindow.h"
#include "gui/widgets/XTitleBar.h"
#include "model/XComponentEditingAttributes.h"
#include "schematic/XCompilableComponent.h"

namespace
{
    // Upper limit for the width and height of a child panel that has no stored layout yet.
    constexpr int defaultChildSize = 400;
    constexpr int requestOffset = 30;
    constexpr int autoScrollStep = 20;
    // Given as a preset index, this value clears the marks instead of setting them.
    constexpr int noPresetMarks = 1000;
    constexpr int presetSlots = 200;
    constexpr int multiPagePanel = 1;

    // Reading order: by normal y, then normal x.
    bool readsBefore (const XBaseTitleBarPanel* a, const XBaseTitleBarPanel* b)
    {
        const auto pa = a->getNormalBounds().getPosition(), pb = b->getNormalBounds().getPosition();
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    }
}

XEditorPanel::XEditorPanel (XBaseTitleBarPanel* parent, int barKind)
    : XBaseTitleBarPanel (parent, barKind)
{
}

XEditorPanel::~XEditorPanel()
{
    // An editor this panel does not own can outlive it, so the panel must leave both listener
    // lists or it would be called after its destruction.
    if (editor != nullptr)
    {
        editor->XremoveEditorListener (this);
        editor->XremoveDisplayListener (this);
    }

    // Panels first: a control panel's display still shows its container.
    childEditorPanels.clear();
    controlPanels.clear();
    controlPanelContainers.clear();
    deviceControlPanels.clear();
    getContentComponent().removeAllChildren();
    ownedEditor.reset();
}

//==============================================================================
void XEditorPanel::XsetEditor (XBaseEditor* newEditor)
{
    if (newEditor == nullptr)
        return;

    getContentComponent().removeAllChildren();
    newEditor->XinstantiateContainerGUIComponent();
    xattachEditor (newEditor);
}

// Swaps the shown editor; attaching the one already shown does nothing.
void XEditorPanel::xattachEditor (XBaseEditor* newEditor)
{
    if (newEditor == editor)
        return;

    std::unique_ptr<XBaseEditor> previous;

    if (editor != nullptr)
    {
        xdetachEditor();
        // The old editor lives until this method returns, so it is destroyed only after the new
        // one is attached and laid out. Moving it out also leaves ownedEditor empty, so the reset
        // below deletes nothing.
        previous = std::move (ownedEditor);
    }

    editor = newEditor;

    if (ownsEditor)
        ownedEditor.reset (newEditor);

    editor->XaddEditorListener (this);
    editor->XaddDisplayListener (this);

    if (auto* bar = getTitleBar())
    {
        if (editor->isZoomable())
            bar->XshowZoomSlider();
        else
            bar->XhideZoomSlider();

        bar->XupdateLayout();
    }

    getContentComponent().addAndMakeVisible (*editor);
    layoutEditor (false);
    updateEditorLive();
}

// Takes the editor off this panel without deleting it; an owned one stays in ownedEditor for the
// caller to deal with. The editor must not be null, which xattachEditor checks before calling.
void XEditorPanel::xdetachEditor()
{
    if (editor->getParentComponent() == &getContentComponent())
        getContentComponent().removeChildComponent (editor);

    // The same pair of calls as in updateEditorLive, flag first and subscription second, so that a
    // detached editor is not left marked as active.
    if (auto* panelEditor = dynamic_cast<XControlPanelEditor*> (editor); panelEditor != nullptr && panelEditor->isActive())
    {
        panelEditor->setActive (false);
        panelEditor->XapplyDSPSubscription();
    }

    // The selection goes before the listeners do, so this panel is still registered while it is
    // being cleared.
    editor->XclearSelection();
    editor->XremoveEditorListener (this);
    editor->XremoveDisplayListener (this);
    editor = nullptr;
}

void XEditorPanel::layoutEditor (bool applyZoom)
{
    if (editor != nullptr && getScrollWindow() != nullptr)
        scaleDisplayInContent (*getScrollWindow(), getContentComponent(), *editor, (float) XgetZoomValue(), applyZoom);
}

//==============================================================================
void XEditorPanel::resized()
{
    XBaseTitleBarPanel::resized();
    layoutEditor (false);

    // Each child is first brought back inside the parent's new size, then placed as a tile, so the
    // tile position has the last word.
    forEachChild ([] (XBaseTitleBarPanel& child)
    {
        child.xconstrainToParent();
        child.xplaceTile();
    });
}

void XEditorPanel::XsetZoom (float zoom)
{
    // Uses the zoom passed in rather than XgetZoomValue, because the base class is told of the new
    // value only afterwards.
    if (editor != nullptr && getScrollWindow() != nullptr)
        scaleDisplayInContent (*getScrollWindow(), getContentComponent(), *editor, zoom, true);

    XBaseTitleBarPanel::XsetZoom (zoom);
}

void XEditorPanel::XlayoutChanged()
{
    // Panel layout counts as a change to the shown container, which is marked modified if it is an
    // XNamedContainer.
    if (editor != nullptr)
        if (auto* named = dynamic_cast<XNamedContainer*> (editor->getShownContainer()))
            named->XsetModified (true);
}

//==============================================================================
void XEditorPanel::forEachChild (const std::function<void (XBaseTitleBarPanel&)>& call) const
{
    // Visits child editor panels, then control panels, then device control panels. The callback
    // must not add or remove panels, as the maps are being iterated while it runs.
    for (auto& entry : childEditorPanels)
        call (*entry.second);

    for (auto& entry : controlPanels)
        call (*entry.second);

    for (auto& entry : deviceControlPanels)
        call (*entry.second);
}

void XEditorPanel::XshowPanel()
{
    XBaseTitleBarPanel::XshowPanel();
    updateEditorLive();
    xupdateLiveChildren();
}

void XEditorPanel::XminimisePanel()
{
    XBaseTitleBarPanel::XminimisePanel();
    updateEditorLive();
    xupdateLiveChildren();
}

void XEditorPanel::updateEditorLive()
{
    auto* panelEditor = dynamic_cast<XControlPanelEditor*> (editor);

    if (panelEditor == nullptr)
        return;

    auto* parent = getParentPanel();
    // Live needs all three conditions: this panel is not minimised, its parent, if it has one, is
    // shown, and the mode is 1. Showing, minimising, attaching an editor and changing the mode can
    // each alter the answer, so each of them calls this method.
    const bool live = ! XisMinimised() && (parent == nullptr || parent->XisShownInHierarchy()) && getMode() == 1;

    // Acting only on a change keeps repeated calls from applying the same subscription again.
    if (live != panelEditor->isActive())
    {
        panelEditor->setActive (live);
        panelEditor->XapplyDSPSubscription();
    }
}

void XEditorPanel::xupdateLiveChildren()
{
    for (auto& entry : childEditorPanels)
        entry.second->xupdateLiveChildren();

    for (auto& entry : controlPanels)
        entry.second->XupdateLiveState();
}

void XEditorPanel::XsetActive (bool shouldBeActive)
{
    XBaseTitleBarPanel::XsetActive (shouldBeActive);

    // The property sheet follows the active panel, and its rows can be edited only if the editor
    // can.
    if (shouldBeActive && editor != nullptr)
        editor->XrefreshPropertySheet (editor->isEditable());
}

// Sends one target through the panel tree: the panel that matches becomes active, the others
// inactive. Editors of panels that do not match lose their selection, so no selection lingers
// behind the active panel.
void XEditorPanel::XactivatePanel (XBaseTitleBarPanel* panel)
{
    XsetActive (panel == this);
    forEachChild ([panel] (XBaseTitleBarPanel& child) { child.XactivatePanel (panel); });

    if (panel != this && editor != nullptr)
        editor->XclearSelection();
}

void XEditorPanel::XsetPresetIndex (int presetIndex)
{
    markPresetMembers (presetIndex);

    for (auto& entry : childEditorPanels)
        entry.second->XsetPresetIndex (presetIndex);

    for (auto& entry : controlPanels)
        entry.second->XsetPresetIndex (presetIndex);
}

void XEditorPanel::markPresetMembers (int presetIndex)
{
    if (editor == nullptr)
        return;

    // Index 5 marks the modules that have preset 5. Index 1000 clears the marks. An index from 200
    // up clears a module's mark without calling XhasPreset, as the range test comes first. Objects
    // that are neither modules nor DSP devices keep the mark they have.
    const bool marking = presetIndex != noPresetMarks;

    for (auto* object : editor->getCanvasChildren())
    {
        auto* model = object->XgetDataModel();

        if (auto* module = dynamic_cast<XCompilableComponent*> (model))
            object->XsetMarked (marking && presetIndex < presetSlots && module->XhasPreset (presetIndex));
        else if (auto* dspDevice = dynamic_cast<XDSPBaseDevice*> (model))   // rack, compact and console DSP devices
            object->XsetMarked (marking && dspDevice->XhasModulePreset (presetIndex));
    }
}

void XEditorPanel::XrefreshThirdPartyMarks()
{
    for (auto& entry : childEditorPanels)
        entry.second->XrefreshThirdPartyMarks();

    for (auto& entry : controlPanels)
        entry.second->XrefreshThirdPartyMarks();
}

void XEditorPanel::XrequestDeviceValues()
{
    forEachChild ([] (XBaseTitleBarPanel& child) { child.XrequestDeviceValues(); });
}

void XEditorPanel::XsetOnlineMode (int newMode, juce::uint64 newKey, XBaseDevice* newDevice)
{
    // Stored before anything else, because updateEditorLive below reads the mode back through
    // getMode.
    storeOnlineMode (newMode, newKey, newDevice);

    // Only a schematic editor gets the resource button, and only while the mode is not 0. The bar
    // is laid out again because its set of buttons may have changed.
    if (dynamic_cast<XSchematicEditor*> (editor) != nullptr)
        if (auto* bar = getTitleBar())
        {
            if (newMode != 0)
                bar->XshowButton (XTitleBar::deviceResourceButton);
            else
                bar->XhideButton (XTitleBar::deviceResourceButton);

            bar->XupdateLayout();
        }

    if (editor != nullptr)
    {
        editor->XsetOnlineMode (newMode);
        // Mode 0 is the only one in which the editor may be edited.
        editor->XsetEditable (newMode == 0);
    }

    updateEditorLive();

    for (auto& entry : childEditorPanels)
    {
        // A child's device context is worked out from its own container and this editor, not from
        // the key and device passed in. The two maps are filled and emptied together, so the
        // lookup by operator[] finds an entry and does not add a null one.
        const auto context = PanelDeviceContext::forModeChange (childContainers[entry.first], editor);
        entry.second->XsetOnlineMode (newMode, context.deviceKey, context.device);
    }

    // Control panels belong to the same device as this panel, so they take its key and device
    // unchanged.
    for (auto& entry : controlPanels)
        entry.second->XsetOnlineMode (newMode, newKey, newDevice);

    for (auto& entry : deviceControlPanels)
    {
        // A device control panel takes its key from the device recorded under the same identifier.
        // If that is no XBaseDevice, the panel gets key 0 and a null device.
        auto* device = dynamic_cast<XBaseDevice*> (deviceControlDevices[entry.first]);
        entry.second->XsetOnlineMode (newMode, device != nullptr ? device->getMappedDeviceKey() : 0, device);
    }
}

// Brings a newly opened child up to date, since it missed the preset changes made before it
// existed. Mode 1 uses the last online preset, every other mode the last offline one. Without a
// project or a preset container the child's index is left as it is.
void XEditorPanel::applyPresetOfProject (XBaseTitleBarPanel& child)
{
    auto* project = editor != nullptr ? editor->getProject() : nullptr;

    if (auto* presets = project != nullptr ? project->XgetPresetContainer() : nullptr)
        child.XsetPresetIndex (getMode() == 1 ? presets->XgetLastOnlinePreset() : presets->XgetLastOfflinePreset());

    child.XrefreshThirdPartyMarks();
}

//==============================================================================
void XEditorPanel::XtitleButtonActionHandler (int buttonIndex)
{
    switch (buttonIndex)
    {
        // The flag is cleared after the base class has handled the button, so a modification
        // flagged during that handling is cleared too.
        case XTitleBar::saveButton:
            XBaseTitleBarPanel::XtitleButtonActionHandler (buttonIndex);

            if (editor != nullptr)
                if (auto* container = dynamic_cast<XComponent*> (editor->getShownContainer()))
                    container->xsetModifiedFlag (false);
            break;

        // A nested panel is not expected to get these buttons and logs an error; a panel without a
        // parent ignores them.
        case XTitleBar::muteButton:
        case XTitleBar::unmuteButton:
            if (getParentPanel() != nullptr)
                XUtility::XlogMessageString (XUtility::XlogError,
                                             "XEditorPanel::XtitleButtonActionHandler: Unexpected title bar button ID:"
                                                 + juce::String (buttonIndex));
            break;

        case XTitleBar::deviceResourceButton:
            requestDeviceResourcePanel();
            break;

        default:
            XBaseTitleBarPanel::XtitleButtonActionHandler (buttonIndex);
            break;
    }
}

//==============================================================================
void XEditorPanel::XpanelCloseHandler (juce::Component* panel)
{
    if (auto* child = dynamic_cast<XBaseTitleBarPanel*> (panel))
    {
        // The panel stays in its map, so the next request for the same component shows it again
        // with its editor intact.
        child->XminimisePanel();
        openChildCount = juce::jmax (0, openChildCount - 1);

        // Nothing of the closed editor may stay in the side panels.
        XpanelActivateRequestHandler (this);
    }
}

// Passes on the panel it was given, not itself, so a listener further up learns which panel asked
// however deep it sits.
void XEditorPanel::XpanelActivateRequestHandler (juce::Component* panel)
{
    callPanelListeners ([panel] (XPanelListener& l) { l.XpanelActivateRequestHandler (panel); });
}

void XEditorPanel::XpanelPresetChangedHandler (juce::uint16 presetIndex)
{
    callPanelListeners ([presetIndex] (XPanelListener& l) { l.XpanelPresetChangedHandler (presetIndex); });
}

//==============================================================================
juce::Point<int> XEditorPanel::childPosition (int x, int y) const
{
    // The title bar is not zoomed, so its height is taken off before scaling and added back after.
    // With zoom 0.5 and a bar of 20, the point (100, 120) becomes (50, 70).
    const double zoom = XgetZoomValue();
    const int barHeight = XgetTitleBarHeight();
    return { (int) (x * zoom), barHeight + (int) ((y - barHeight) * zoom) };
}

juce::Point<int> XEditorPanel::requestPosition (const XBaseObject* object, juce::Point<int> otherwise) const
{
    // The result is relative to the visible part of the canvas and offset by 30 both ways: an
    // object at (500, 300) with the view at (450, 250) gives (80, 80). An object without a
    // position gets the fallback. The scroll window must exist.
    const auto view = getScrollWindow()->getViewPosition();

    if (auto* sizable = dynamic_cast<const XSizableComponent*> (object))
        return { sizable->getX() - view.x + requestOffset, sizable->getY() - view.y + requestOffset };

    return otherwise;
}

// Asks the container for its editors, wraps them in the kind of panel it names, and registers the
// result under the key. It returns null, with the maps untouched, when the container offers no
// usable editor or an unknown panel type.
XEditorPanel* XEditorPanel::XcreateChildEditorPanel (juce::uint32 key, int x, int y, XBaseContainer* container)
{
    if (editor == nullptr || container == nullptr)
        return nullptr;

    int panelType = -1;
    // Owns the editors the container makes, so those not handed on are deleted on every early
    // return.
    juce::OwnedArray<XBaseObject> editors;

    // A multi-page container without pages still opens: its page list adds the first.
    if (! container->XcreateObjectEditor (editor, panelType, editors)
        || (panelType != multiPagePanel && (editors.isEmpty() || editors[0] == nullptr)))
        return nullptr;

    // Types 1 and 2 have panel classes of their own; 0, 3 and 4 share the plain panel, which shows
    // the first editor only.
    if (panelType < 0 || panelType > 4)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XEditorPanel::XcreateChildEditorPanel: Invalid panelType");
        return nullptr;
    }

    std::unique_ptr<XEditorPanel> child;
    XBaseEditor* childEditor = nullptr;

    if (panelType == multiPagePanel)
    {
        auto pagesPanel = std::make_unique<XMultiPageEditorPanel> (this);
        pagesPanel->XsetPages (editor, editors, container);
        child = std::move (pagesPanel);
    }
    else if (panelType == 2)
    {
        auto siteManagerPanel = std::make_unique<XSiteManagerEditorPanel> (this);
        siteManagerPanel->XsetSiteManagerEditors (editor, editors, container);
        child = std::move (siteManagerPanel);
    }
    else
    {
        // Taken out of the array but still owned here until the cast succeeds, so an object that
        // is no editor is deleted on return. The release comes just before the new panel receives
        // it.
        std::unique_ptr<XBaseObject> first (editors.removeAndReturn (0));
        childEditor = dynamic_cast<XBaseEditor*> (first.get());

        if (childEditor == nullptr)
            return nullptr;

        first.release();
        child = std::make_unique<XEditorPanel> (this);
        child->XsetEditor (childEditor);
    }

    const auto at = childPosition (x, y);
    // Default size when no layout is stored: a container 300 wide gives a panel of 320, one 500
    // wide is held at 400.
    juce::Rectangle<int> bounds { at.x, at.y, juce::jmin (container->XgetContainerWidth() + 20, defaultChildSize),
                                  juce::jmin (container->XgetContainerHeight(), defaultChildSize) };
    double zoom = 1.0;
    auto* record = container->XgetEditingAttributesObject();

    // An existing record overrides the default bounds and zoom. Otherwise the container is asked
    // for a record through the second getter, and the defaults are written into it. If that gives
    // null too, the panel opens with the defaults and no record.
    if (record != nullptr)
    {
        bounds = { record->getX(), record->getY(), record->getWidth(), record->getHeight() };
        zoom = record->getScale();
    }
    else if ((record = container->XgetEditingAttributes()) != nullptr)
    {
        record->XsetPosition (bounds.getX(), bounds.getY());
        record->XsetSize (bounds.getWidth(), bounds.getHeight());
        record->XsetScale (zoom);
    }

    // Only the schematic of a device comes here. A device of fixed architecture can be modified
    // only with the superUser setting on.
    if (panelType == 0)
        if (auto* schematicEditor = dynamic_cast<XSchematicEditor*> (childEditor))
            if (auto* device = dynamic_cast<XBaseDevice*> (container))
            {
                schematicEditor->XsetDeviceModelTexts (device->XgetPhysicalModel(), device->XgetProcessorName());
                schematicEditor->XsetModifiable (! (device->XisFixedArchitecture()
                                                    && ! XSystemSettings::XgetSystemSettings().superUser));
            }

    // An older panel under this key goes only now that the new one is complete, so a failure
    // further up leaves the old one open.
    XremoveChildEditorPanel (key);
    auto* panel = child.get();
    childEditorPanels[key] = std::move (child);
    childContainers[key] = container;
    addAndMakeVisible (*panel);

    // Bounds and zoom are applied before the record and the listener are attached, so restoring
    // the layout is over by the time either is in place.
    panel->XsetPanelBounds (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
    panel->XsetZoom ((float) zoom);
    panel->XsetLayoutRecord (record);
    panel->XaddPanelListener (this);

    // The new child catches up with the panels already open: first mode and device, then that
    // device's values, then the project's preset.
    const auto context = PanelDeviceContext::forNewChild (container, editor, { getDeviceKey(), getProtocolDevice() });
    panel->XsetOnlineMode (getMode(), context.deviceKey, context.device);
    panel->XrequestDeviceValues();
    applyPresetOfProject (*panel);
    return panel;
}

// Deletes the panel at once, with whatever it owns, so it must not be reached from a call still
// running in that panel; retireChildEditorPanel serves that case. An unknown key is no error and
// answers false.
bool XEditorPanel::XremoveChildEditorPanel (juce::uint32 key)
{
    auto panel = childEditorPanels.find (key);
    auto container = childContainers.find (key);

    if (panel == childEditorPanels.end() || container == childContainers.end())
        return false;

    removeChildComponent (panel->second.get());
    childEditorPanels.erase (panel);
    childContainers.erase (container);
    return true;
}

void XEditorPanel::XeditContainerRequest (juce::uint16 objectID, int discriminator, XBaseObject* object, int)
{
    auto* container = dynamic_cast<XBaseContainer*> (object);

    if (container == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XEditorPanel::XeditContainerRequest: Cannot edit child container component.");
        return;
    }

    const auto at = requestPosition (object, { 10, 10 });
    // The discriminator fills the upper 16 bits and the identifier the lower: discriminator 1 with
    // identifier 5 gives 0x10005. One component can thus have several panels open.
    const juce::uint32 key = ((juce::uint32) discriminator << 16) + objectID;
    auto* child = getChildEditorPanel (key);

    // A rack DSP device's CAN controller and its built-in panel share the key:
    // the panel under it must show the container asked for.
    if (child != nullptr && getChildContainer (key) != container)
    {
        XremoveChildEditorPanel (key);
        child = nullptr;
    }

    // A panel that is still there keeps its editor and state and is only pulled back into view.
    if (child != nullptr)
        child->xconstrainToParent();
    else
        child = XcreateChildEditorPanel (key, at.x, at.y, container);

    if (child == nullptr)
        return;

    juce::String title;

    // The two fixed titles are tested before the general name, which would otherwise take over for
    // containers that are named components as well.
    if (dynamic_cast<XProjectScheduleContainer*> (object) != nullptr)
        title = "Project Schedule Editor";
    else if (dynamic_cast<XControlSchematicContainer*> (object) != nullptr)
        title = "Project Controller Editor";
    else if (auto* named = dynamic_cast<XNamedComponent*> (object))
        title = named->XgetName();

    showOpenedChild (*child, title);
}

void XEditorPanel::showOpenedChild (XBaseTitleBarPanel& child, const juce::String& title)
{
    // An empty title leaves the text already in the bar.
    if (auto* bar = child.getTitleBar(); bar != nullptr && title.isNotEmpty())
        bar->XsetTitle (title);

    child.XshowPanel();
    ++openChildCount;

    // Also a panel that was open already comes to the front, with its library and properties.
    XpanelActivateRequestHandler (&child);
}

// Covers the keys with discriminator 0 and 1; an absent one is passed over.
void XEditorPanel::XcloseContainerEditorRequest (juce::uint16 objectID, XBaseObject*)
{
    XremoveChildEditorPanel (objectID);
    XremoveChildEditorPanel (objectID + 0x10000u);
}

void XEditorPanel::XeditComponentRemoveRequest (juce::uint16 objectID)
{
    // Both keys are tried before the test below, because the short circuit of || would stop at the
    // first hit and leave the second panel open. Control panels are searched only when neither key
    // had a panel.
    const bool first = XremoveChildEditorPanel (objectID);
    const bool second = XremoveChildEditorPanel (objectID + 0x10000u);

    if (first || second || removeControlPanel ((juce::int16) objectID) || removeDeviceControlPanel ((juce::int16) objectID))
        return;

    XUtility::XlogMessageString (XUtility::XlogDebug,
                                 "XEditorPanel::XeditComponentRemoveRequest: component editing panel not found. ID:"
                                     + juce::String (objectID));
}

void XEditorPanel::XeditorContainerDeleted()
{
    // The call that deleted the container still runs through this panel's editor.
    if (auto* parent = dynamic_cast<XEditorPanel*> (getParentPanel()))
        parent->retireChildEditorPanel (*this);
}

void XEditorPanel::retireChildEditorPanel (XEditorPanel& child)
{
    // Searches by address, because the child is known here only by reference and not by its key.
    for (auto entry = childEditorPanels.begin(); entry != childEditorPanels.end(); ++entry)
    {
        if (entry->second.get() != &child)
            continue;

        // The container entry goes first, while entry->first can still be read. Erasing the entry
        // invalidates the loop's iterator, so the method has to return straight after.
        childContainers.erase (entry->first);
        auto retired = std::move (entry->second);
        childEditorPanels.erase (entry);
        retiredPanels.retire (std::move (retired));
        return;
    }
}

void XEditorPanel::XcontrolPanelPageChangeRequest (const juce::String& pageName)
{
    if (pageName == "Tavrin_MicPrePanel")
        requestMicPrePanel();
}

void XEditorPanel::XeditorSizeChanged (int width, int height)
{
    auto* window = getScrollWindow();
    auto& contentComponent = getContentComponent();

    if (window == nullptr || (contentComponent.getWidth() == width && contentComponent.getHeight() == height))
        return;

    // Changing the content's size can shift the view, so the scroll position is saved and put
    // back. A size that has not changed returns before this.
    const auto position = window->getViewPosition();
    contentComponent.setBounds (0, 0, width, height);
    window->setViewPosition (position);
}

void XEditorPanel::XeditorDragPosition (int x, int y)
{
    auto* window = getScrollWindow();
    const double zoom = XgetZoomValue();
    // Editor positions are unzoomed while the view counts zoomed pixels: at zoom 2, position 100
    // becomes 200.
    const int px = (int) (x * zoom), py = (int) (y * zoom);
    auto area = window->getViewArea();
    int vx = area.getX(), vy = area.getY();
    const int cw = getContentComponent().getWidth(), ch = getContentComponent().getHeight();

    // Within 20 pixels of an edge the view moves 20 towards it, unless it already shows that end
    // of the content. With a view from 100 to 500 on content 800 wide, a drag at 490 is past 480,
    // so the view moves to 120.
    if (vx > 0 && px - vx < autoScrollStep)
        vx -= autoScrollStep;
    else if (vx + area.getWidth() < cw && px > vx + area.getWidth() - autoScrollStep)
        vx += autoScrollStep;

    if (vy > 0 && py - vy < autoScrollStep)
        vy -= autoScrollStep;
    else if (vy + area.getHeight() < ch && py > vy + area.getHeight() - autoScrollStep)
        vy += autoScrollStep;

    // A step can overshoot: a view at 10 moved back by 20 gives -10 and is set to 0. The inner
    // jmax keeps the upper limit from going negative when the content is smaller than the view.
    vx = juce::jlimit (0, juce::jmax (0, cw - area.getWidth()), vx);
    vy = juce::jlimit (0, juce::jmax (0, ch - area.getHeight()), vy);
    window->setViewPosition (vx, vy);
}

//==============================================================================
void XEditorPanel::XtileChildPanels()
{
    juce::Array<XBaseTitleBarPanel*> panels;

    forEachChild ([this, &panels] (XBaseTitleBarPanel& child)
    {
        // Panels already tiled, hidden or not among this component's children take no place in the
        // order.
        if (child.XisTiled() || ! child.isVisible() || ! isParentOf (&child))
            return;

        // After the last panel that reads the same.
        int index = panels.size();

        // Walking back from the end keeps the list sorted. With panels at (0, 0) and (0, 300) in
        // it, one at (200, 0) passes the second and stops behind the first.
        while (index > 0 && readsBefore (&child, panels.getUnchecked (index - 1)))
            --index;

        panels.insert (index, &child);
    });

    for (int i = 0; i < panels.size(); ++i)
        panels.getUnchecked (i)->XtilePanel (openChildCount, i + 1);
}

void XEditorPanel::XuntileChildPanels()
{
    forEachChild ([this] (XBaseTitleBarPanel& child)
    {
        if (child.XisTiled() && child.isVisible() && isParentOf (&child))
            child.XuntilePanel();
    });
}

bool XEditorPanel::XisAnyChildMaximised() const
{
    bool any = false;
    // Once a maximised child is found the others are still visited, but no longer asked.
    forEachChild ([&any] (XBaseTitleBarPanel& child) { any = any || child.XisMaximised(); });
    return any;
}

//==============================================================================
XEditorPanel* XEditorPanel::getChildEditorPanel (juce::uint32 key) const
{
    // Uses find because operator[] would add an empty entry for an unknown key; such a key gives
    // null.
    auto found = childEditorPanels.find (key);
    return found != childEditorPanels.end() ? found->second.get() : nullptr;
}

XBaseContainer* XEditorPanel::getChildContainer (juce::uint32 key) const
{
    auto found = childContainers.find (key);
    return found != childContainers.end() ? found->second : nullptr;
}

XControlPanel* XEditorPanel::getControlPanel (juce::int16 objectID) const
{
    // Keyed by the signed 16-bit identifier alone, without a discriminator. After the cast in
    // XeditComponentRemoveRequest, identifier 40000 is looked up as -25536.
    auto found = controlPanels.find (objectID);
    return found != controlPanels.end() ? found->second.get() : nullptr;
}

XExpandableControlPanelContainer* XEditorPanel::getControlPanelContainer (juce::int16 objectID) const
{
    auto found = controlPanelContainers.find (objectID);
    return found != controlPanelContainers.end() ? found->second.get() : nullptr;
}

XMultiPageControlPanel* XEditorPanel::getDeviceControlPanel (juce::int16 objectID) const
{
    auto found = deviceControlPanels.find (objectID);
    return found != deviceControlPanels.end() ? found->second.get() : nullptr;
}
