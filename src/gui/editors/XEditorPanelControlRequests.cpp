// The editor panel's control panels: module, block, mic/line pre and device
// resource panels from expandable layouts, and the control pages of devices.

#include "gui/editors/XEditorPanel.h"

#include "compile/XSchematicContainer.h"
#include "containers/XBaseDevice.h"
#include "containers/XExpandableControlPanelContainer.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/editors/ModuleExpansion.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/editors/XControlDisplay.h"
#include "gui/editors/XControlPanel.h"
#include "gui/editors/XSchematicEditor.h"
#include "gui/widgets/XScrollWindow.h"
#include "gui/widgets/XTitleBar.h"
#include "model/XComponentEditingAttributes.h"
#include "model/XNamedComponent.h"
#include "panels/XControlBaseComponent.h"
#include "schematic/XDSPIOModuleComponent.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"

namespace
{
    // Passed to XBaseObject::XcreateObject, whose result must cast to
    // XExpandableControlPanelContainer, or no control panel is created.
    constexpr int expandableContainerTypeID = 130021;
    constexpr int moduleNotFoundRow = 242;
    constexpr int requestOffset = 30;
    // Adds up to 27, the height added to a canvas height when a layout record gets its first size.
    constexpr int panelChromeHeight = 15 + 2 + 10;
    // Width and height for a device panel's new record when its first page has no shown container
    // to measure.
    constexpr int defaultPageSize = 400;

    void warnModuleNotFound()
    {
        XshowWarningOkCancelBox (XTextLookup::XgetInstance().XgetMessageText (moduleNotFoundRow));
    }

    // A null object, or one without a name, gives an empty string, so callers can pass the result
    // on as a title without checking.
    juce::String nameOf (XComponent* object)
    {
        auto* named = dynamic_cast<XNamedComponent*> (object);
        return named != nullptr ? named->XgetName() : juce::String();
    }

    /** Takes a child panel kept by component ID off the parent, then lets go of
        it and of what it shows (the panel first: its display shows that). */
    template <typename Panels, typename Shown>
    bool removeKeyedPanel (juce::Component& parent, Panels& panels, Shown& shown, juce::int16 objectID)
    {
        auto panel = panels.find (objectID);
        auto shownEntry = shown.find (objectID);

        // Both halves must be there. A failed XcreateControlPanel leaves a container without a
        // panel; this then returns false and leaves it, and the next creation under the id
        // replaces it.
        if (panel == panels.end() || shownEntry == shown.end())
            return false;

        parent.removeChildComponent (panel->second.get());
        // Erasing deletes the panel, so it has to be taken off the parent through this entry
        // first. What the shown entry does next depends on the map: a control panel's container is
        // owned and deleted, while a device is a plain pointer and lives on.
        panels.erase (panel);
        shown.erase (shownEntry);
        return true;
    }
}

//==============================================================================
XControlPanel* XEditorPanel::XcreateControlPanel (juce::int16 objectID, int x, int y, const juce::String& definitionName,
                                                  const juce::Array<XComponent*>& objects)
{
    // The first object must not be null because it is dereferenced to choose the expansion.
    // Without an editor there is nothing to create the display for.
    if (editor == nullptr || objects.isEmpty() || objects.getFirst() == nullptr)
        return nullptr;

    const auto at = childPosition (x, y);
    const auto expansion = ModuleExpansion::of (*objects.getFirst());

    // A panel already under the id goes with its container.
    removeControlPanel (objectID);

    auto created = XBaseObject::XcreateObject (expandableContainerTypeID);
    auto* container = dynamic_cast<XExpandableControlPanelContainer*> (created.get());

    if (container == nullptr)
        return nullptr;

    // The map owns the container from here, before the layout is loaded, so the failure returns
    // below neither leak nor delete it. Assigning over the entry also deletes a container left by
    // an earlier failed attempt.
    created.release();
    controlPanelContainers[objectID].reset (container);

    // The name is built around the definition: "DeviceResource" loads "Tavrin_DeviceResource_xml".
    // The expansion runs only if the load succeeds, and by then the panel formerly under the id is
    // already gone.
    if (! container->XloadContainerXMLFromResource ("Tavrin_" + definitionName + "_xml")
        || ! expansion.expand (*container, objects))
        return nullptr;

    auto createdDisplay = container->XcreateControlDisplay (editor);
    auto* display = dynamic_cast<XSelectableDisplay*> (createdDisplay.get());

    if (display == nullptr)
        return nullptr;

    // Until XsetEditor receives the display, it is held by a plain pointer alone; a return added
    // in between would leak it.
    createdDisplay.release();
    const int canvasWidth = container->XgetContainerWidth(), canvasHeight = container->XgetContainerHeight();
    XComponentEditingAttributes* record = nullptr;

    // A layout record is used for single-object panels only. A width of 0 or less marks a record
    // that has not been laid out yet and gets its first values here: a 300 by 200 canvas gives 304
    // by 227. A record with a width keeps its stored position, size and scale.
    if (objects.size() == 1)
        if (auto* module = dynamic_cast<XCompilableComponent*> (objects.getFirst()))
            if ((record = module->XgetEditingAttributes()) != nullptr && record->getWidth() <= 0)
            {
                record->XsetPosition (at.x, at.y);
                record->XsetScale (1.0);
                record->XsetSize ((int) (canvasWidth + 4.0), (int) (canvasHeight + (double) panelChromeHeight));
            }

    // Page links followed in the display arrive at this panel's XcontrolPanelPageChangeRequest.
    if (auto* controlDisplay = dynamic_cast<XControlDisplay*> (display))
        controlDisplay->XaddPageChangeListener (this);

    auto panel = std::make_unique<XControlPanel> (this);
    // Kept because the unique pointer is moved into the map on the next line and is empty after
    // that.
    auto* shown = panel.get();
    controlPanels[objectID] = std::move (panel);
    addAndMakeVisible (*shown);
    shown->XsetEditor (display);

    if (record != nullptr)
    {
        shown->XsetPanelBounds (record->getX(), record->getY(), record->getWidth(), record->getHeight());
        shown->XsetZoom ((float) record->getScale());
        shown->XsetLayoutRecord (record);
    }
    else
    {
        // Taken for panels of several objects, for an object that is not compilable and for a
        // module that gives no record. With no record attached, the panel opens at the requested
        // position at normal scale.
        shown->XsetPanelBounds (at.x, at.y, canvasWidth + 4, canvasHeight + 17);
        shown->XsetZoom (1.0f);
    }

    shown->XaddPanelListener (this);
    // Changes of mode, context and preset reach children as they happen, so a panel opened later
    // has to be given the current state here.
    shown->XsetOnlineMode (getMode(), getDeviceKey(), getProtocolDevice());
    shown->XrequestDeviceValues();
    applyPresetOfProject (*shown);
    return shown;
}

XControlPanel* XEditorPanel::reexpandOrCreate (juce::int16 objectID, const juce::String& definitionName,
                                              const juce::Array<XComponent*>& objects, juce::Point<int> at)
{
    // An open panel is kept and its container expanded again with the objects now given, so its
    // bounds are not reset to the requested position. Callers must pass a first object that is not
    // null, since it is dereferenced here.
    if (auto* existing = getControlPanel (objectID))
    {
        auto* display = existing->getDisplay();

        if (auto* expandable = display != nullptr ? dynamic_cast<XExpandableControlPanelContainer*> (display->getShownContainer())
                                                  : nullptr)
        {
            ModuleExpansion::of (*objects.getFirst()).expand (*expandable, objects);
            existing->xconstrainToParent();
            // The value is the one the panel already has; the call is made for its effect on the
            // newly expanded content.
            existing->XsetZoom ((float) existing->XgetZoomValue());
        }

        return existing;
    }

    return XcreateControlPanel (objectID, at.x, at.y, definitionName, objects);
}

void XEditorPanel::XeditDSPParameterRequest (juce::uint16 objectID, XComponent* module)
{
    if (module == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XEditorPanel::XeditDSPParameterRequest: Cannot edit DSP component.");
        warnModuleNotFound();
        return;
    }

    const auto at = requestPosition (module, {});

    // The single-object list is what lets XcreateControlPanel use the module's own layout record.
    if (auto* panel = reexpandOrCreate ((juce::int16) objectID, module->XgetDefinitionName(), { module }, at))
        showOpenedChild (*panel, nameOf (module));
    else
        warnModuleNotFound();
}

// Blocks share the control panel map with modules, so a block and a module with the same component
// id would use the same entry.
void XEditorPanel::XeditCTLParameterRequest (juce::uint16 objectID, XComponent* block)
{
    if (block == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XEditorPanel::XeditCTLParameterRequest: Cannot edit CTL component.");
        warnModuleNotFound();
        return;
    }

    const auto at = requestPosition (block, {});

    if (auto* panel = reexpandOrCreate ((juce::int16) objectID, block->XgetDefinitionName(), { block }, at))
        showOpenedChild (*panel, nameOf (block));
    else
        warnModuleNotFound();
}

void XEditorPanel::XeditDSPMicPreParameterRequest (juce::uint16 objectID, const juce::String& definitionName,
                                                   XComponent* card, XComponent* secondObject, XComponent* thirdObject)
{
    if (card == nullptr || secondObject == nullptr || thirdObject == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XEditorPanel::XeditDSPMicPreParameterRequest: Cannot edit DSP component.");
        warnModuleNotFound();
        return;
    }

    // The order matters: the card comes first and so selects the expansion. With three objects the
    // panel has no layout record.
    const juce::Array<XComponent*> objects { card, secondObject, thirdObject };
    const auto at = requestPosition (card, {});
    // Ids above 32767 turn negative, for example 40000 becomes -25536. The edit and close requests
    // use the same cast, so they still meet at the same key.
    const auto id = (juce::int16) objectID;
    auto* compilable = dynamic_cast<XCompilableComponent*> (card);
    XControlPanel* panel = nullptr;

    // A card with a nonzero DSP type gets a new panel, because the definition name may ask for
    // another layout than the one on screen. For other cards the open panel is expanded again in
    // place, and the definition name counts only when there is none yet.
    if (getControlPanel (id) != nullptr && compilable != nullptr && compilable->XgetDSPType() != 0)
    {
        // The panel under the id is replaced, not left on screen unowned.
        XremoveChildEditorPanel (objectID);
        XcloseDSPParameterRequest (objectID, card);
        panel = XcreateControlPanel (id, at.x, at.y, definitionName, objects);
    }
    else
    {
        panel = reexpandOrCreate (id, definitionName, objects, at);
    }

    if (panel == nullptr)
    {
        warnModuleNotFound();
        return;
    }

    showOpenedChild (*panel, dynamic_cast<XDSPPhysicalIOCardComponent*> (card) != nullptr ? nameOf (card)
                                                                                         : juce::String ("Mic/Line Pre Control Panel"));
}

void XEditorPanel::XeditDeviceResourceRequest (juce::uint16 objectID, XComponent* firstObject, XComponent* secondObject)
{
    if (firstObject == nullptr || secondObject == nullptr)
    {
        warnModuleNotFound();
        return;
    }

    const auto id = (juce::int16) objectID;
    auto* panel = getControlPanel (id);

    // Unlike the module requests, this one does not expand an open panel again; it is just shown.
    if (panel == nullptr)
    {
        const auto view = getScrollWindow()->getViewPosition();
        auto* compilable = dynamic_cast<XCompilableComponent*> (firstObject);
        // The DSP type of the first object picks the layout: nonzero takes "DravikDeviceResource",
        // while zero or an object that is not compilable takes "DeviceResource".
        const bool rack = compilable != nullptr && compilable->XgetDSPType() != 0;
        panel = XcreateControlPanel (id, requestOffset - view.x, requestOffset - view.y,
                                     rack ? "DravikDeviceResource" : "DeviceResource", { firstObject, secondObject });
    }

    if (panel == nullptr)
    {
        warnModuleNotFound();
        return;
    }

    showOpenedChild (*panel, "Device Resource");
}

void XEditorPanel::XcloseDSPParameterRequest (juce::uint16 objectID, XComponent*)
{
    // The id alone finds the panel; closing one that is not registered changes nothing.
    removeControlPanel ((juce::int16) objectID);
}

bool XEditorPanel::removeControlPanel (juce::int16 objectID)
{
    return removeKeyedPanel (*this, controlPanels, controlPanelContainers, objectID);
}

//==============================================================================
void XEditorPanel::XeditDeviceControlContainerRequest (juce::uint16 objectID, XComponent* device)
{
    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XEditorPanel::XeditDeviceControlContainerRequest: Cannot edit Device component.");
        return;
    }

    const auto at = requestPosition (device, { 10, 10 });
    XBaseTitleBarPanel* panel = getDeviceControlPanel ((juce::int16) objectID);

    // An open panel is shown again as it is, without rebuilding its pages. A device that yields no
    // panel ends the request without a message.
    if (panel == nullptr)
        panel = XcreateDeviceControlPanel ((juce::int16) objectID, at.x, at.y, device);

    if (panel != nullptr)
        showOpenedChild (*panel, nameOf (device));
}

XMultiPageControlPanel* XEditorPanel::XcreateDeviceControlPanel (juce::int16 objectID, int x, int y, XComponent* device)
{
    auto* container = dynamic_cast<XBaseContainer*> (device);

    if (editor == nullptr || container == nullptr)
        return nullptr;

    int panelKind = 0;
    juce::OwnedArray<XBaseObject> displays;
    juce::StringArray names;

    // The displays are owned by the local array, so those already made are deleted if this returns
    // early.
    if (! container->XcreateObjectControlPanel (editor, panelKind, displays, names) || displays.isEmpty())
        return nullptr;

    const auto at = childPosition (x, y);
    auto* record = container->XgetEditingAttributesObject();

    // Values are filled in only when the first getter finds no record and the second supplies one;
    // an existing record keeps its layout. The first page sets the size, and without a shown
    // container the default gives 404 by 427.
    if (record == nullptr && (record = container->XgetEditingAttributes()) != nullptr)
    {
        int width = defaultPageSize, height = defaultPageSize;

        if (auto* first = dynamic_cast<XSelectableDisplay*> (displays[0]))
            if (auto* shown = first->getShownContainer())
            {
                width = shown->XgetContainerWidth();
                height = shown->XgetContainerHeight();
            }

        record->XsetPosition (at.x, at.y);
        record->XsetScale (1.0);
        record->XsetSize ((int) (width + 4.0), (int) (height + (double) panelChromeHeight));
    }

    // The device's context goes to its own panel; this panel keeps its own.
    auto* baseDevice = dynamic_cast<XBaseDevice*> (device);
    const juce::uint64 key = baseDevice != nullptr ? baseDevice->getMappedDeviceKey() : 0;

    // Done only after the pages were created, so a device that gives none leaves a panel already
    // under the id untouched.
    removeDeviceControlPanel (objectID);
    auto created = std::make_unique<XMultiPageControlPanel> (this);
    auto* panel = created.get();
    panel->XsetPages (editor, displays, names);
    deviceControlPanels[objectID] = std::move (created);
    deviceControlDevices[objectID] = device;
    addAndMakeVisible (*panel);

    if (record != nullptr)
    {
        panel->XsetPanelBounds (record->getX(), record->getY(), record->getWidth(), record->getHeight());
        panel->XsetZoom ((float) record->getScale());
        panel->XsetLayoutRecord (record);
    }

    panel->XaddPanelListener (this);

    for (int page = 0; page < panel->getNumPages(); ++page)
        if (auto* pageContainer = panel->getPage (page)->getShownContainer())
        {
            int index = 0;

            // The loop relies on XgetNextChild to advance the index and to return null at the end.
            // Controls get the device's component id before the online mode is set and values are
            // requested below.
            while (auto* child = pageContainer->XgetNextChild (index))
                if (auto* control = dynamic_cast<XControlBaseComponent*> (child))
                    control->XsetDSPParameterDeviceComponentID (device->XgetComponentID());
        }

    // Key and device are those of the shown device, with 0 and null when it is not an XBaseDevice;
    // only the mode comes from this panel.
    panel->XsetOnlineMode (getMode(), key, baseDevice);
    panel->XrequestDeviceValues();
    return panel;
}

void XEditorPanel::XcloseDeviceControlContainerRequest (juce::uint16 objectID, XComponent*)
{
    removeDeviceControlPanel ((juce::int16) objectID);
}

bool XEditorPanel::removeDeviceControlPanel (juce::int16 objectID)
{
    return removeKeyedPanel (*this, deviceControlPanels, deviceControlDevices, objectID);
}

//==============================================================================
void XEditorPanel::requestMicPrePanel()
{
    auto* schematicEditor = dynamic_cast<XSchematicEditor*> (editor);
    auto* schematic = schematicEditor != nullptr ? schematicEditor->getSchematic() : nullptr;

    if (schematic == nullptr)
        return;

    juce::String panelName;
    XDSPIOModuleComponent* input = nullptr;
    XDSPCompilableComponent *hardware = nullptr, *system = nullptr, *cpu = nullptr;
    schematic->XgetMicPreInfo (panelName, input, hardware, system, cpu);

    // Without a system or cpu nothing happens, silently. A missing input or hardware object is
    // left to the request, which logs it and shows the message. The panel is registered under the
    // cpu's id.
    if (system != nullptr && cpu != nullptr)
        XeditDSPMicPreParameterRequest (cpu->XgetComponentID(), panelName, input, system, hardware);
}

void XEditorPanel::requestDeviceResourcePanel()
{
    auto* schematicEditor = dynamic_cast<XSchematicEditor*> (editor);
    auto* schematic = schematicEditor != nullptr ? schematicEditor->getSchematic() : nullptr;

    if (schematic == nullptr)
        return;

    juce::String panelName;
    XDSPIOModuleComponent* input = nullptr;
    XDSPCompilableComponent *hardware = nullptr, *system = nullptr, *cpu = nullptr;
    schematic->XgetMicPreInfo (panelName, input, hardware, system, cpu);

    if (system != nullptr && cpu != nullptr)
        XeditDeviceResourceRequest (system->XgetComponentID(), cpu, system);
}
