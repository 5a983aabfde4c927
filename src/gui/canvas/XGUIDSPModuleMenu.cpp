/*
 * Builds the context menu of a DSP module's block and carries out the chosen item.
 * XbuildPopupMenu() decides which items appear and which are greyed, and XperformPopupAction()
 * later gets the chosen id. Selection, stacking and preset items become requests to the listeners,
 * while parameter items work on the model directly, with changes to its values wrapped in an
 * undoable edit. Project, device and editor are looked up afresh when needed, and each lookup may
 * come back null.
 */
#include "gui/canvas/XGUIDSPModuleComponent.h"

#include "containers/XBaseDevice.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "gui/canvas/PresetSlotMenu.h"
#include "gui/canvas/XCanvasDialogLauncher.h"
#include "gui/canvas/XCanvasEditor.h"
#include "schematic/XDSP3rdPartyControlList.h"
#include "schematic/XDSPModuleComponent.h"
#include "text/XTextTables.h"

namespace
{
    // Lies above every slot index, 0 to 69 or 0 to 199, so it cannot be mistaken for a preset.
    constexpr int noCurrentPreset = 1000;

    enum GUIRow
    {
        copyRow = 87,
        deleteRow = 89,
        savePresetMenuRow = 241,
        removeFromCurrentPresetRow = 242,
        copyParametersRow = 243,
        pasteParametersRow = 244,
        resetParametersRow = 245,
        moveToTopRow = 438,
        moveToBackRow = 439,
        removeThirdPartyRow = 505,
        itemsRow = 506,
        exportParametersRow = 737,
        importParametersRow = 738
    };

    enum MessageRow
    {
        copyFailedRow = 161,
        pasteFailedRow = 162,
        chooseParameterFileRow = 288,
        exportedRow = 289,
        importedRow = 290
    };

    const char* const parameterFilePattern = "*.dspxml";
    const char* const parameterFileExtension = ".dspxml";

    juce::String guiText (int row)      { return XUtility::XgetGUIText (row); }
    juce::String message (int row)      { return XUtility::XgetMessageText (row); }

    juce::File homeFolder()             { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

    int currentPresetOf (const XProjectContainer& project)
    {
        auto* presets = project.XgetPresetContainer();
        return presets != nullptr ? presets->XgetLastOfflinePreset() : noCurrentPreset;
    }

    /** The device whose schematic holds the module, or null. */
    XBaseDevice* findDevice (XBaseObject& module)
    {
        // The climb starts at the parent and the first device met wins; the end of the chain gives
        // null.
        for (auto* above = module.XgetParentObject(); above != nullptr; above = above->XgetParentObject())
            if (auto* device = dynamic_cast<XBaseDevice*> (above))
                return device;

        return nullptr;
    }
}

XProjectContainer* XGUIDSPModuleComponent::findProject() const
{
    auto* dataModel = XgetDataModel();
    return dataModel != nullptr ? dynamic_cast<XProjectContainer*> (dataModel->XfindProjectContainer()) : nullptr;
}

bool XGUIDSPModuleComponent::hasSingleSelection()
{
    // Without a canvas editor as owner the answer is false, which greys the parameter items.
    auto* editor = dynamic_cast<XCanvasEditor*> (XgetOwningContainer());
    return editor != nullptr && editor->getNumSelectedComponents() == 1;
}

//==============================================================================
bool XGUIDSPModuleComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    auto* module = getDSPModel();

    // Tested before anything is added, so a refusal leaves the menu as it came.
    if (XgetOperatingMode() == 1 || module == nullptr)
        return false;

    addPresetItems (menu, *module);

    if (dspType == 0)
        addThirdPartyItem (menu, *module);

    addParameterItems (menu, *module);

    if (isEditable())
        addDesignItems (menu);

    return true;
}

// The save submenu is left out when there is no preset container or the module supports no
// presets. The remove item is added in either case, and greyed unless the current preset holds
// values of this module.
void XGUIDSPModuleComponent::addPresetItems (juce::PopupMenu& menu, XDSPModuleComponent& module)
{
    auto* project = findProject();
    auto* presets = project != nullptr ? project->XgetPresetContainer() : nullptr;

    if (presets != nullptr && module.XisPresetSupported())
        menu.addSubMenu (guiText (savePresetMenuRow),
                         PresetSlotMenu::build (presets, presetSlotCount(), [&] (int n) { return module.XhasPreset (n); }));

    // The comparison with the sentinel comes first, so XhasPreset() is not asked about slot 1000.
    const int current = project != nullptr ? currentPresetOf (*project) : noCurrentPreset;
    menu.addItem (removeFromCurrentPresetItem, guiText (removeFromCurrentPresetRow),
                  current != noCurrentPreset && module.XhasPreset (current));
}

// A null list counts as empty: the item stays, greyed and without a count. With three entries the
// text gains " - (3 ", the text of row 506 and ")".
void XGUIDSPModuleComponent::addThirdPartyItem (juce::PopupMenu& menu, XDSPModuleComponent& module)
{
    auto* list = module.getThirdPartyControlList();
    const int count = list != nullptr ? list->size() : 0;
    auto text = guiText (removeThirdPartyRow);

    if (count > 0)
        text << " - (" << count << " " << guiText (itemsRow) << ")";

    menu.addSeparator();
    menu.addItem (removeThirdPartyItem, text, count > 0);
}

// These actions work on this one module, so they are greyed unless exactly one block is selected.
// Paste also needs a copy buffer that suits the module.
void XGUIDSPModuleComponent::addParameterItems (juce::PopupMenu& menu, XDSPModuleComponent& module)
{
    const bool single = hasSingleSelection();

    menu.addSeparator();
    menu.addItem (copyParametersItem, guiText (copyParametersRow), single);
    menu.addItem (pasteParametersItem, guiText (pasteParametersRow), single && module.XisParamCopyBufferCompatible());
    menu.addItem (resetParametersItem, guiText (resetParametersRow), single);

    if (module.XisExportSupported())
    {
        menu.addSeparator();
        menu.addItem (exportParametersItem, guiText (exportParametersRow), single);
        menu.addItem (importParametersItem, guiText (importParametersRow), single);
    }
}

void XGUIDSPModuleComponent::addDesignItems (juce::PopupMenu& menu)
{
    menu.addSeparator();
    // Both questions are virtual, so a subclass can grey these items by its override, as the DSP
    // IO block does.
    menu.addItem (copyItem, guiText (copyRow), XcanCopy());
    menu.addItem (deleteItem, guiText (deleteRow), XcanDelete());
    menu.addSeparator();
    menu.addItem (moveToTopItem, guiText (moveToTopRow));
    menu.addItem (moveToBackItem, guiText (moveToBackRow));
}

//==============================================================================
void XGUIDSPModuleComponent::XperformPopupAction (int itemID)
{
    // These items act on the selection or the project's presets and need no DSP model, so they are
    // settled before one is looked up. The new-preset item is also taken here, ahead of the slot
    // range below, so that its id cannot be read as a slot.
    switch (itemID)
    {
        case deleteItem:        callListeners ([] (XGUIComponentListener& l) { l.XguiDeleteSelectionRequestHandler(); }); return;
        case copyItem:          callListeners ([] (XGUIComponentListener& l) { l.XguiCopySelectionRequestHandler(); }); return;
        case moveToTopItem:     callListeners ([] (XGUIComponentListener& l) { l.XguiBringToFrontRequestHandler(); }); return;
        case moveToBackItem:    callListeners ([] (XGUIComponentListener& l) { l.XguiSendToBackRequestHandler(); }); return;
        case removeFromCurrentPresetItem:  removeFromCurrentPreset(); return;
        case newPresetItem:     openNewPresetDialog(); return;
        default:                break;
    }

    if (itemID >= firstPresetItem && itemID <= lastPresetItem)
    {
        // Slot items are numbered in order from firstPresetItem, so firstPresetItem + 12 means
        // slot 12.
        const int presetIndex = itemID - firstPresetItem;
        callListeners ([presetIndex] (XGUIComponentListener& l) { l.XguiCopyValueToPresetRequestHandler (presetIndex); });
        return;
    }

    auto* module = getDSPModel();

    // Without a DSP model the base still gets the id, as it does for ids the switch below does not
    // know.
    if (module == nullptr)
    {
        XGUIModuleConnectivityComponent::XperformPopupAction (itemID);
        return;
    }

    switch (itemID)
    {
        case removeThirdPartyItem:  removeThirdPartyEntries (*module); break;
        case copyParametersItem:    copyParameters (*module); break;
        case pasteParametersItem:   pasteParameters (*module); break;
        case resetParametersItem:   applyUndoableModelEdit ([module] { module->XresetCurrentValues(); }); break;
        case exportParametersItem:  exportParameters (*module); break;
        case importParametersItem:  importParameters (*module); break;
        default:                    XGUIModuleConnectivityComponent::XperformPopupAction (itemID); break;
    }
}

void XGUIDSPModuleComponent::removeFromCurrentPreset()
{
    auto* project = findProject();

    if (project == nullptr || project->XgetPresetContainer() == nullptr)
        return;

    const int current = currentPresetOf (*project);

    // Nothing is deleted here: the request carries the slot number, and XremovePreset() does the
    // work when the editor answers.
    if (current != noCurrentPreset)
        callListeners ([current] (XGUIComponentListener& l) { l.XguiRemovePresetRequestHandler (current); });
}

// Through the project, so that the device's register of entry names and the
// third-party screens stay in step with the module.
void XGUIDSPModuleComponent::removeThirdPartyEntries (XDSPModuleComponent& module)
{
    auto* project = findProject();
    auto* device = dynamic_cast<XBaseObject*> (findDevice (module));

    // The tests run left to right, so the device's id is read after both null checks. A missing
    // project or device and a refused removal all end in the log, with no message box.
    if (project == nullptr || device == nullptr
        || ! project->XremoveModulePreset (XDSP3rdPartyControlList::allEntriesKey, device->XgetComponentID(),
                                           module.XgetComponentID()))
        XUtility::XlogMessage (XUtility::XlogError,
                               "XGUIDSPModuleComponent->XperformPopupAction : Cannot remove 3rd party control entries");
}

void XGUIDSPModuleComponent::copyParameters (XDSPModuleComponent& module)
{
    if (! module.XcopyToParamCopyBuffer())
        XshowWarningOkCancelBox (message (copyFailedRow));
}

void XGUIDSPModuleComponent::pasteParameters (XDSPModuleComponent& module)
{
    // Carried out of the edit by reference; it starts false, so the warning appears unless the
    // module reports success.
    bool pasted = false;
    applyUndoableModelEdit ([&] { pasted = module.XpasteFromParamCopyBuffer(); });

    if (! pasted)
        XshowWarningOkCancelBox (message (pasteFailedRow));
}

void XGUIDSPModuleComponent::exportParameters (XDSPModuleComponent& module)
{
    auto target = chooseFileToSave (message (chooseParameterFileRow), homeFolder(), parameterFilePattern);

    if (target == juce::File())
        return;

    // A name without an extension gets one, "gain" becoming "gain.dspxml"; another extension, as
    // in "gain.txt", is kept.
    if (target.getFileExtension().isEmpty())
        target = target.withFileExtension (parameterFileExtension);

    juce::String errorText;

    if (module.XexportCurrentValueToFile (target, errorText))
        XshowInformationBox (message (exportedRow) + target.getFullPathName());
    else
        XshowWarningOkCancelBox (errorText);
}

void XGUIDSPModuleComponent::importParameters (XDSPModuleComponent& module)
{
    const auto source = chooseFileToOpen (message (chooseParameterFileRow), homeFolder(), parameterFilePattern);

    if (source == juce::File())
        return;

    // Sent after the file choice, so a cancelled chooser notifies nobody, and before the import,
    // so the listeners hear of the edit while the old values still stand.
    callListeners ([this] (XGUIComponentListener& l) { l.XguiComponentEditRequestHandler (this); });

    juce::String errorText;
    bool imported = false;
    applyUndoableModelEdit ([&] { imported = module.XimportCurrentValueFromFile (source, errorText); });

    if (imported)
        XshowInformationBox (message (importedRow));
    else
        XshowWarningOkCancelBox (errorText);
}

void XGUIDSPModuleComponent::openNewPresetDialog()
{
    auto* project = findProject();

    if (project == nullptr || project->XgetPresetContainer() == nullptr)
        return;

    // The answer arrives through XmodalDialogResultCallback(), which knows the dialog by
    // newPresetResult. The slot count, 70 or 200, is the one the save submenu is built with.
    PresetSlotMenu::openNewPresetDialog (*this, *project->XgetPresetContainer(), presetSlotCount(), newPresetResult);
}
