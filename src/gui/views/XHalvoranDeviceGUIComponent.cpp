/*
 * Builds the popup menu of a device element and carries out the chosen item: copying to and
 * removing from presets, importing and exporting designs, and mapping to a discovered device.
 * Building the menu also stores the keys of the devices that fit in importCandidates, and a later
 * choice of device is an index into that list. Dialog answers arrive later in
 * XmodalDialogResultCallback, where the result ID tells which dialog answered. Preset items are
 * passed to the listeners as requests, while XcopyValueToPreset and XremovePreset act on the DSP
 * model itself.
 */
#include "gui/views/XHalvoranDeviceGUIComponent.h"

#include "containers/DiscoveredDevice.h"
#include "containers/XBaseDevice.h"
#include "containers/XDSPBaseDevice.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/XHalvoranDevice.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "gui/canvas/PresetSlotMenu.h"
#include "gui/canvas/XCanvasDialogLauncher.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XAsyncUserSelectionDialog.h"
#include "model/XCardConnectivityComponent.h"
#include "model/XDeviceIOCard.h"
#include "model/XDravikDeviceDefinition.h"
#include "devices/XDravikDevice.h"
#include "proxies/XPhysicalDevice.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int operatingModeValue = 1;
    // The answer of currentPreset when there is no preset container. It is not a slot number, so
    // callers compare against it before they use the result.
    constexpr int noCurrentPreset = 1000;
    // The last item ID that can mean "copy to preset"; the preset number is the ID less
    // firstPresetItem.
    constexpr int lastPresetItem = 399;

    // Rows for guiText. The rows in MessageRow belong to message, which reads another table, so
    // the two sets can't be exchanged.
    enum GUIRow
    {
        removeFromCurrentPresetRow = 242,
        importFromFileRow = 248,
        importFromPhysicalDeviceRow = 249,
        exportToFileRow = 250,
        copyToPresetMenuRow = 311,
        removeThirdPartyRow = 505,
        itemsRow = 506,
        deviceTitleRow = 546,
        cardConflictTitleRow = 700
    };

    enum MessageRow
    {
        chooseSaveFileRow = 135,
        exportFailedRow = 136,
        exportedRow = 137,
        importWarningRow = 138,
        chooseDesignFileRow = 139,
        importedRow = 141,
        unsignedDesignRow = 142,
        notOnlineRow = 284,
        loadedFromDeviceRow = 285,
        unreadableFileRow = 395
    };

    const char* const designFilePattern = "*.sxml";

    juce::String guiText (int row)      { return XUtility::XgetGUIText (row); }
    juce::String message (int row)      { return XUtility::XgetMessageText (row); }

    juce::File homeFolder()             { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

    /** The success text, followed by what the import says beside it (links it left out). */
    juce::String withImportNote (const juce::String& success, const juce::String& note)
    {
        return note.isEmpty() ? success : success + "\n\n" + note;
    }

    /** The design-file signature is defined nowhere, so no file carries it. */
    bool hasDesignSignature (const juce::File&)  { return false; }

    /** A slot without a card counts as card type 0 when cards are compared. */
    int cardTypeForComparison (const XDeviceIOCard* card)
    {
        return card != nullptr ? card->XgetObjectTypeID() : 0;
    }

    /** Writes the design an online compact or rack DSP processor holds into
        the file; false for any other device. */
    bool writeDesignOf (DiscoveredDevice& physical, const juce::File& file)
    {
        if (auto* compact = dynamic_cast<XHalvoranDSPPhysicalDevice*> (&physical))
            return compact->XexportDeviceSchamaticAndPresetToFile (file.getFullPathName());

        if (auto* rack = dynamic_cast<XDravikDSPPhysicalDevice*> (&physical))
            return rack->XexportDeviceSchamaticAndPresetToFile (file.getFullPathName());

        return false;
    }

    // Has to name the same device types as writeDesignOf: a type added only there would still be
    // turned away before its design is written.
    bool holdsDesign (DiscoveredDevice& physical)
    {
        return dynamic_cast<XHalvoranDSPPhysicalDevice*> (&physical) != nullptr
            || dynamic_cast<XDravikDSPPhysicalDevice*> (&physical) != nullptr;
    }
}

XHalvoranDeviceGUIComponent::XHalvoranDeviceGUIComponent (XComponent* dataModel)
    : XDeviceGUIComponent (dataModel)
{
}

XHalvoranDeviceGUIComponent::~XHalvoranDeviceGUIComponent()
{
    // A dialog may still be open when this element is deleted; without this its answer would reach
    // a destroyed listener.
    XModalDialogResultListener::XremoveListener (this);
}

// Null unless the device both reports itself as a DSP device and has the DSP type. The preset,
// import and export actions rely on this check and do nothing on null.
XDSPBaseDevice* XHalvoranDeviceGUIComponent::getDSPModel() const
{
    auto* device = getDeviceModel();
    return device != nullptr && device->XisDSPDevice() ? dynamic_cast<XDSPBaseDevice*> (device) : nullptr;
}

XProjectContainer* XHalvoranDeviceGUIComponent::findProject() const
{
    auto* dataModel = XgetDataModel();
    return dataModel != nullptr ? dynamic_cast<XProjectContainer*> (dataModel->XfindProjectContainer()) : nullptr;
}

// A device of DSP type 0 has 70 slots; other devices, and a missing one, get the project's full
// number. The preset submenu and the new-preset dialog both take their limit from here.
int XHalvoranDeviceGUIComponent::presetSlotCount() const
{
    auto* device = getDeviceModel();
    return device != nullptr && device->XgetDSPType() == 0 ? 70 : XProjectPresetContainer::numPresets;
}

int XHalvoranDeviceGUIComponent::currentPreset() const
{
    auto* project = findProject();
    auto* presets = project != nullptr ? project->XgetPresetContainer() : nullptr;
    return presets != nullptr ? presets->XgetLastOfflinePreset() : noCurrentPreset;
}

//==============================================================================
bool XHalvoranDeviceGUIComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    // In operating mode there is no menu at all: the base class isn't asked for its items either.
    if (XgetOperatingMode() == operatingModeValue)
        return false;

    auto* device = getDeviceModel();

    // Without a device model only the base items remain.
    if (device == nullptr)
        return XDeviceGUIComponent::XbuildPopupMenu (menu);

    if (auto* dsp = getDSPModel())
    {
        menu.addSeparator();
        addPresetItems (menu, *dsp);

        // Both conditions count: the model must be an XHalvoranDevice and its DSP type 0.
        if (dynamic_cast<XHalvoranDevice*> (device) != nullptr && device->XgetDSPType() == 0)
            addThirdPartyItem (menu, *dsp);
    }

    addDesignItems (menu, *device);

    if (device->XhasConfigMap())
    {
        // The candidates are looked up afresh for each menu, so devices discovered since the last
        // one appear.
        addMappingSubmenu (menu, devicesOfModel (*device), false, false);
        menu.addSeparator();
    }

    return XDeviceGUIComponent::XbuildPopupMenu (menu);
}

void XHalvoranDeviceGUIComponent::addPresetItems (juce::PopupMenu& menu, XDSPBaseDevice& dsp)
{
    auto* project = findProject();
    auto* presets = project != nullptr ? project->XgetPresetContainer() : nullptr;

    // The submenu needs the preset container; the function passed along tells, for slot n, whether
    // this device has values in it.
    if (presets != nullptr)
        menu.addSubMenu (guiText (copyToPresetMenuRow),
                         PresetSlotMenu::build (presets, presetSlotCount(), [&] (int n) { return dsp.XhasModulePreset (n); }));

    const int current = currentPreset();
    // The item is shown in any case but enabled only if this device has values in the current
    // preset. The first test keeps the "no preset" value from being looked up as a slot.
    menu.addItem (removeFromCurrentPresetItem, guiText (removeFromCurrentPresetRow),
                  current != noCurrentPreset && dsp.XhasModulePreset (current));
}

void XHalvoranDeviceGUIComponent::addThirdPartyItem (juce::PopupMenu& menu, XDSPBaseDevice& dsp)
{
    auto text = guiText (removeThirdPartyRow);
    const bool hasEntries = dsp.XhasModule3rdPartyControls();

    // The text gains the count, for example " - (3 ...)" with the word for items after the number.
    // With no entries the item stays visible but disabled.
    if (hasEntries)
        text << " - (" << dsp.XgetModule3rdPartyControlCount() << " " << guiText (itemsRow) << ")";

    menu.addSeparator();
    menu.addItem (removeThirdPartyControlsItem, text, hasEntries);
}

void XHalvoranDeviceGUIComponent::addDesignItems (juce::PopupMenu& menu, XBaseDevice& device)
{
    menu.addSeparator();
    bool added = false;

    if (device.XcanExportDesign())
    {
        menu.addItem (importDesignFromFileItem, guiText (importFromFileRow));
        // Kept for the time after the menu closes: the selection dialog lists these devices and
        // answers with an index into this list.
        importCandidates = devicesOfModel (device);

        // Offered as soon as some device has been discovered, but enabled only if one of them has
        // this device's model.
        if (auto* registry = DiscoveredDeviceRegistry::getInstance(); registry != nullptr && ! registry->XgetPhysicalDeviceKeys().isEmpty())
            menu.addItem (importFromPhysicalDeviceItem, guiText (importFromPhysicalDeviceRow), ! importCandidates.isEmpty());

        added = true;
    }

    if (device.XcanImportDesign())
    {
        menu.addItem (exportDesignToFileItem, guiText (exportToFileRow));
        added = true;
    }

    // The closing separator appears only when there are items above it to set apart.
    if (added)
        menu.addSeparator();
}

// Returns keys and not pointers, so a user of the list looks each device up again and must expect
// null for one that has gone. Without a registry the list is empty.
juce::Array<juce::uint64> XHalvoranDeviceGUIComponent::devicesOfModel (const XBaseDevice& device) const
{
    juce::Array<juce::uint64> keys;
    auto* registry = DiscoveredDeviceRegistry::getInstance();

    if (registry == nullptr)
        return keys;

    const auto physicalModel = device.XgetPhysicalModel();

    for (auto key : registry->XgetPhysicalDeviceKeys())
        if (auto* physical = registry->XgetPhysicalDevice (key); physical != nullptr && physical->getModelName() == physicalModel)
            keys.add (key);

    return keys;
}

//==============================================================================
void XHalvoranDeviceGUIComponent::XperformPopupAction (int itemID)
{
    switch (itemID)
    {
        case newPresetItem:                 openNewPresetDialog(); return;
        case removeFromCurrentPresetItem:   removeFromCurrentPreset(); return;
        case removeThirdPartyControlsItem:  removeThirdPartyControls(); return;
        case importDesignFromFileItem:      importDesignFromFile(); return;
        case importFromPhysicalDeviceItem:  chooseDeviceToImportFrom(); return;
        case exportDesignToFileItem:        exportDesignToFile(); return;
        default:                            break;
    }

    // The ID carries the preset number: firstPresetItem + 4 asks the listeners to copy the values
    // to preset 4.
    if (itemID >= firstPresetItem && itemID <= lastPresetItem)
    {
        const int preset = itemID - firstPresetItem;
        callListeners ([preset] (XGUIComponentListener& l) { l.XguiCopyValueToPresetRequestHandler (preset); });
        return;
    }

    // IDs not handled above may be mapping items; performMapping hands the ones it doesn't know to
    // the base class.
    performMapping (itemID);
}

void XHalvoranDeviceGUIComponent::performMapping (int itemID)
{
    auto* device = getDeviceModel();
    // Remembered before the mapping changes, so that choosing the device already mapped can be
    // told from a new mapping and brings no second warning.
    const auto keyBefore = device != nullptr ? device->getMappedDeviceKey() : 0;

    if (! performMappingItem (itemID, familyName(), false))
    {
        XDeviceGUIComponent::XperformPopupAction (itemID);
        return;
    }

    const int index = itemID - firstCandidateItem;
    auto* physical = device != nullptr ? device->getMappedPhysicalDevice() : nullptr;
    const bool newlyMapped = physical != nullptr && device->getMappedDeviceKey() != keyBefore;

    // The warning is for a rack device whose mapping has just changed and whose cards didn't match
    // the design. The new mapping is tested first, so the candidate index is used only after a
    // mapping took place.
    if (! newlyMapped || candidateMatchedCards (index) || dynamic_cast<XDravikDevice*> (device) == nullptr)
        return;

    if (auto* rack = dynamic_cast<XDravikPhysicalDevice*> (physical))
    {
        // Only a warning: the mapping stands, and the dialog answers nothing back.
        XCanvasDialogLauncher::Request request (XCanvasDialogLauncher::Dialog::deviceCardConfigWarning,
                                                guiText (cardConflictTitleRow), 0);
        request.subjects.add (XgetDataModel());
        request.subjects.add (rack);
        XCanvasDialogLauncher::launch (request);
    }
}

// Answers true when there is nothing to compare: the candidate is no rack device, the model has no
// cards, or the candidate's cards can't be configured. Only a real comparison can give false.
bool XHalvoranDeviceGUIComponent::candidateCardsMatch (const DiscoveredDevice& candidate) const
{
    auto* rack = dynamic_cast<const XDravikPhysicalDevice*> (&candidate);
    auto* design = dynamic_cast<XCardConnectivityComponent*> (XgetDataModel());

    if (rack == nullptr || design == nullptr || ! rack->XisDravikIOCardConfigurable())
        return true;

    // Holds one entry per slot, so the position in the list is the slot number; an empty slot adds
    // 0 and doesn't shift the cards after it. If the design's definition has no configurable
    // slots, the list is passed on empty.
    juce::Array<int> slotCards;
    auto* definition = dynamic_cast<const XDravikDeviceDefinition*> (design->XgetDefinition());

    if (definition != nullptr && definition->XareCardSlotsConfigurable())
        for (int slot = 0; slot < XCardConnectivityComponent::numCardSlots; ++slot)
            slotCards.add (cardTypeForComparison (design->getSlotCard (slot)));

    // The comparison's second card is the Dante card the device reports as installed.
    return rack->XcompareInstalledCards (slotCards, cardTypeForComparison (design->getDanteCard()));
}

// Opens the dialog only for a DSP device in a project with presets. The preset made comes back
// under newPresetResult and is then handled like a chosen preset item.
void XHalvoranDeviceGUIComponent::openNewPresetDialog()
{
    auto* project = findProject();

    if (getDSPModel() == nullptr || project == nullptr || project->XgetPresetContainer() == nullptr)
        return;

    PresetSlotMenu::openNewPresetDialog (*this, *project->XgetPresetContainer(), presetSlotCount(), newPresetResult);
}

void XHalvoranDeviceGUIComponent::removeFromCurrentPreset()
{
    // Read again at the click, as the current preset may have changed since the menu was built.
    const int current = currentPreset();

    if (current != noCurrentPreset)
        callListeners ([current] (XGUIComponentListener& l) { l.XguiRemovePresetRequestHandler (current); });
}

void XHalvoranDeviceGUIComponent::removeThirdPartyControls()
{
    // Works on the data model directly, whereas removing from the current preset goes through the
    // listeners.
    if (auto* dataModel = XgetDataModel())
        dataModel->XremoveModulePreset (-1, dataModel->XgetComponentID(), 0);
}

void XHalvoranDeviceGUIComponent::importDesignFromFile()
{
    auto* device = getDeviceModel();
    auto* dsp = getDSPModel();

    // The question comes last in the condition, so the user is warned only when an import is
    // possible, and before choosing a file.
    if (device == nullptr || dsp == nullptr || ! XshowQuestionYesNoBox (message (importWarningRow)))
        return;

    const auto source = chooseFileToOpen (message (chooseDesignFileRow), homeFolder(), designFilePattern);

    // An empty File means that the user cancelled the chooser.
    if (source == juce::File())
        return;

    if (device->XisFixedArchitecture() && ! hasDesignSignature (source))
    {
        // The text tells a file that doesn't exist from one without the signature.
        XshowWarningOkCancelBox (message (source.existsAsFile() ? unsignedDesignRow : unreadableFileRow));
        return;
    }

    importShowingTheDesign (*dsp, source, importedRow);
}

void XHalvoranDeviceGUIComponent::chooseDeviceToImportFrom()
{
    auto* registry = DiscoveredDeviceRegistry::getInstance();
    juce::StringArray choices;

    // Every candidate adds a line, even one no longer found, so that the selected line number
    // stays a valid index into importCandidates.
    for (auto key : importCandidates)
    {
        auto* physical = registry != nullptr ? registry->XgetPhysicalDevice (key) : nullptr;
        choices.add (physical != nullptr ? physical->XgetDeviceName() + " <" + macTextOf (*physical) + ">"
                                         : juce::String ("Unknown device !!!"));
    }

    auto* selection = XAsyncUserSelectionDialog::XgetInstance();
    selection->XsetChoices (guiText (importFromPhysicalDeviceRow), choices);

    // Registered before the launch so that the answer finds this listener;
    // XmodalDialogResultCallback removes it again.
    XModalDialogResultListener::XaddListener (this);
    XlaunchAsyncModalDialog (selection, guiText (deviceTitleRow), false, true, physicalDeviceChosenResult);
}

void XHalvoranDeviceGUIComponent::importDesignFromPhysicalDevice (int candidateIndex)
{
    auto* registry = DiscoveredDeviceRegistry::getInstance();
    // The index is checked against the list, so a dialog answer without a valid selection ends
    // quietly, as does a device that vanished while the dialog was open.
    auto* physical = registry != nullptr && juce::isPositiveAndBelow (candidateIndex, importCandidates.size())
                         ? registry->XgetPhysicalDevice (importCandidates[candidateIndex]) : nullptr;
    auto* dsp = getDSPModel();

    if (physical == nullptr || dsp == nullptr)
        return;

    // A device that is offline and one of a type that holds no design get the same message.
    if (! physical->XisDeviceOnline() || ! holdsDesign (*physical))
    {
        XshowWarningOkCancelBox (message (notOnlineRow));
        return;
    }

    const juce::File folder (XSystemSettings::XgetSystemSettings().applicationDataFolder);

    // The temporary file needs an existing folder with an absolute path; anything else is reported
    // as a failed export before the device is asked.
    if (! juce::File::isAbsolutePath (folder.getFullPathName()) || ! folder.isDirectory())
    {
        XshowInformationBox (message (exportFailedRow));
        return;
    }

    // The device key keeps the files of different devices apart: key 42 gives
    // temp_42_Schematic.xml.
    const auto file = folder.getChildFile ("temp_" + juce::String (importCandidates[candidateIndex]) + "_Schematic.xml");
    // A file left from an earlier run has to go first, or the existence check below could take it
    // for the new export.
    file.deleteFile();

    // A file that the device said it wrote yet is not there failed like one it could not write.
    if (writeDesignOf (*physical, file) && file.existsAsFile())
        importShowingTheDesign (*dsp, file, loadedFromDeviceRow);
    else
        XshowInformationBox (message (exportFailedRow));

    // Reached after success and failure alike; the import has finished with the file by then.
    file.deleteFile();
}

// Shared by the import from a file and the import from a device, which differ only in the success
// text they pass.
void XHalvoranDeviceGUIComponent::importShowingTheDesign (XDSPBaseDevice& dsp, const juce::File& file, int importedTextRow)
{
    // Asks the listeners to open this element for editing; it runs once before the import and
    // again after a successful one.
    const auto openDesign = [this] { callListeners ([this] (XGUIComponentListener& l) { l.XguiComponentEditRequestHandler (this); }); };
    openDesign();
    juce::String answer;

    if (! dsp.XimportSchematic (file, answer))
    {
        // On failure the answer holds the reason and is shown as it is; on success the same string
        // is only a note added to the message.
        XshowWarningOkCancelBox (answer);
        return;
    }

    // The editor opened before showed the design the import replaced, and went with it.
    openDesign();
    XshowInformationBox (withImportNote (message (importedTextRow), answer));
}

void XHalvoranDeviceGUIComponent::exportDesignToFile()
{
    auto* dsp = getDSPModel();

    if (dsp == nullptr)
        return;

    // Nothing is written until a target is chosen; a cancelled chooser gives an empty File and
    // ends the export without a message.
    const auto target = chooseFileToSave (message (chooseSaveFileRow), homeFolder(), designFilePattern);

    if (target == juce::File())
        return;

    if (dsp->XexportSchematic (target))
        XshowInformationBox (message (exportedRow));
    else
        XshowWarningOkCancelBox (message (exportFailedRow));
}

//==============================================================================
void XHalvoranDeviceGUIComponent::XmodalDialogResultCallback (int resultID, int value)
{
    // Done first and for any result, since the listener is registered anew for each dialog and the
    // steps below can open further message boxes.
    XModalDialogResultListener::XremoveListener (this);

    // The dialog answers -1 when it made no preset.
    if (resultID == newPresetResult && juce::isPositiveAndBelow (value, XProjectPresetContainer::numPresets))
        callListeners ([value] (XGUIComponentListener& l) { l.XguiCopyValueToPresetRequestHandler (value); });
    else if (resultID == physicalDeviceChosenResult && value == XAsyncUserSelectionDialog::resultOk)
    {
        // The value says only that OK was pressed; the selected line is read from the dialog
        // itself. Asking for the existing instance avoids creating a new dialog with no selection.
        if (auto* selection = XAsyncUserSelectionDialog::XgetExistingInstance())
            importDesignFromPhysicalDevice (selection->XgetSelection());
    }
    else if (resultID == designImportedResult)
        XshowInformationBox (message (importedRow));
}

//==============================================================================
bool XHalvoranDeviceGUIComponent::XcopyValueToPreset (int preset)
{
    // The result is the DSP model's own answer. A device without a DSP model leaves a debug log
    // entry and returns false, with nothing changed.
    if (auto* dsp = getDSPModel())
        return dsp->XsetCurrentValueToPreset (preset);

    XUtility::XlogMessageString (XUtility::XlogDebug, "XHalvoranDeviceGUIComponent::XcopyValueToPreset: Invalid data model");
    return false;
}

bool XHalvoranDeviceGUIComponent::XremovePreset (int preset)
{
    // Removes this device's values by way of the DSP model, with the same log entry and false when
    // there is none.
    if (auto* dsp = getDSPModel())
        return dsp->XremoveModulePresets (preset);

    XUtility::XlogMessageString (XUtility::XlogDebug, "XHalvoranDeviceGUIComponent::XremovePreset: Invalid data model");
    return false;
}
