/*
 * Builds the widget's popup and carries out the item chosen from it. XbuildPopupMenu picks the
 * items by operating mode, model state and settings; XperformPopupAction turns the item id back
 * into a listener request, a dialog or a model call. Preset changes leave here as requests to the
 * listeners that carry a preset index. The name dialog registers the widget for its result before
 * it opens, and XmodalDialogResultCallback ends that registration before it looks at the result.
 */
#include "gui/views/XGUIControlComponent.h"

#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "gui/canvas/PresetSlotMenu.h"
#include "text/XTextTables.h"
#include "gui/canvas/XCanvasDialogLauncher.h"
#include "gui/views/ControlDisplay.h"
#include "panels/XControlBaseComponent.h"

namespace
{
    constexpr int operatingModeValue = 1;
    // Lies above the highest slot index, 199, so it cannot be mistaken for a preset. Test for it
    // before using the result of currentPresetOf as an index.
    constexpr int noCurrentPreset = 1000;

    enum ItemID
    {
        deleteItem = 40,
        copyItem = 41,
        moveToTopItem = 42,
        moveToBackItem = 43,
        removeFromCurrentPresetItem = 95,
        createNameItem = 96,
        changeNameItem = 97,
        removeNameItem = 98,
        targetStringItem = 100,
        precisionItem = 101,
        nativeControlStringItem = 102,
        // A slot's item id is this base plus its preset index, and XperformPopupAction subtracts
        // the base again. A fixed id added to this enum must have its own case there, or stay out
        // of the range up to lastPresetItem.
        firstPresetItem = PresetSlotMenu::firstSlotItem,
        lastPresetItem = 399,
        newPresetItem = PresetSlotMenu::newPresetItem
    };

    enum ResultID
    {
        newPresetResult = 1,
        createNameResult = 2,
        changeNameResult = 3,
        thirdPartyConfigResult = 4,
        genericConfigResult = 5,
        nativeControlStringResult = 6
    };

    enum GUIRow
    {
        copyRow = 87,
        deleteRow = 89,
        removeFromCurrentPresetRow = 242,
        savePresetMenuRow = 247,
        moveToTopRow = 438,
        moveToBackRow = 439,
        thirdPartyConfigTitleRow = 477,
        changeNameRow = 499,
        removeNameRow = 500,
        createNameRow = 501,
        nativeControlStringRow = 659,
        nativeControlStringTitleRow = 660,
        targetStringRow = 833,
        precisionRow = 834
    };

    constexpr int nameRemovalFailedRow = 153;

    juce::String guiText (int row)      { return XUtility::XgetGUIText (row); }

    /** The project an offline-edited own-device control works in, or null. */
    XProjectContainer* findProject (XControlBaseComponent& control)
    {
        return dynamic_cast<XProjectContainer*> (control.XgetProjectContainer());
    }

    /** Compact devices keep 70 presets, the others 200. */
    int presetSlotCount (const XControlBaseComponent& control)
    {
        return control.XgetParameterUpdateMode() != 0 ? 200 : 70;
    }

    int currentPresetOf (const XProjectContainer& project)
    {
        auto* presets = project.XgetPresetContainer();
        // A project without a preset container counts as having no current preset, which leaves
        // the removal item disabled.
        return presets != nullptr ? presets->XgetLastOfflinePreset() : noCurrentPreset;
    }
}

//==============================================================================
bool XGUIControlComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    auto* control = getControlModel();

    if (control == nullptr)
        return false;

    // Outside operating mode both the widget and its model must be editable; otherwise nothing is
    // added and the result is false.
    if (XgetOperatingMode() == operatingModeValue)
    {
        addOperatingItems (menu, *control);
        addNativeControlStringItem (menu);
    }
    else if (isEditable() && control->XisEditable())
        addDesignItems (menu);

    return menu.getNumItems() > 0;
}

// The preset and name items work on the module the control edits offline:
// online there is nothing to offer.
void XGUIControlComponent::addOperatingItems (juce::PopupMenu& menu, XControlBaseComponent& control)
{
    if (control.XisOnlineMode())
        return;

    if (! control.XisModuleTypeOne() && control.XisPresettable())
        if (auto* project = findProject (control))
            addPresetItems (menu, control, *project);

    // The name belongs to a single module parameter, so a control bound to none or to several gets
    // no name items. The display must be in operating mode as well as the widget.
    if (control.XgetSourceKind() == XControlBaseComponent::ownDevice && control.getParameterIDs().size() == 1
        && control.XgetProcessorType() == 0 && isOnOperatingDisplay())
        addThirdPartyNameItems (menu, control);
}

void XGUIControlComponent::addPresetItems (juce::PopupMenu& menu, XControlBaseComponent& control, XProjectContainer& project)
{
    menu.addSubMenu (guiText (savePresetMenuRow),
                     PresetSlotMenu::build (project.XgetPresetContainer(), presetSlotCount (control),
                                            [&] (int n) { return control.XisParameterInPreset (n); }));

    const auto current = currentPresetOf (project);
    // Always listed, but enabled only while a current preset holds this control's parameter. The
    // left operand keeps the value 1000 from being asked for as a preset.
    menu.addItem (removeFromCurrentPresetItem, guiText (removeFromCurrentPresetRow),
                  current != noCurrentPreset && control.XisParameterInPreset (current));
    menu.addSeparator();
}

void XGUIControlComponent::addThirdPartyNameItems (juce::PopupMenu& menu, XControlBaseComponent& control)
{
    const bool hasName = control.XhasModuleParameterLabel();

    if (hasName)
        // The row ends with the opening quote.
        menu.addItem (changeNameItem, guiText (changeNameRow) + control.XgetModuleParameterLabel() + "\"");
    else
        menu.addItem (createNameItem, guiText (createNameRow));

    // Without a name the item stays visible but disabled, so the menu keeps its layout.
    menu.addItem (removeNameItem, guiText (removeNameRow), hasName);

    if (control.XgetParameterUpdateMode() == 1)
    {
        // This item and the next just show the target string and the precision in their text;
        // choosing them does nothing.
        menu.addItem (targetStringItem, guiText (targetStringRow) + " : " + control.XgetParameterNameText());
        menu.addItem (precisionItem, guiText (precisionRow) + " : " + control.XgetPrecisionText());
    }
}

void XGUIControlComponent::addNativeControlStringItem (juce::PopupMenu& menu)
{
    // Read each time the popup is built, so a changed setting shows at the next opening.
    if (! XSystemSettings::XgetSystemSettings().nativeControlStringEnabled)
        return;

    if (menu.getNumItems() > 0)
        menu.addSeparator();

    menu.addItem (nativeControlStringItem, guiText (nativeControlStringRow));
}

void XGUIControlComponent::addDesignItems (juce::PopupMenu& menu)
{
    menu.addSeparator();
    menu.addItem (copyItem, guiText (copyRow));
    menu.addItem (deleteItem, guiText (deleteRow));
    menu.addSeparator();
    menu.addItem (moveToTopItem, guiText (moveToTopRow));
    menu.addItem (moveToBackItem, guiText (moveToBackRow));
}

bool XGUIControlComponent::isOnOperatingDisplay()
{
    // Any other container, or none, makes the cast null and so hides the name items.
    auto* display = dynamic_cast<ControlDisplay*> (XgetOwningContainer());
    return display != nullptr && display->getDisplayOperatingMode() == operatingModeValue;
}

//==============================================================================
void XGUIControlComponent::XperformPopupAction (int itemID)
{
    // The helpers called below dereference getControlModel() without a test and rely on this
    // check. Keep it ahead of the switch.
    if (getControlModel() == nullptr)
    {
        XGUIDragableComponent::XperformPopupAction (itemID);
        return;
    }

    switch (itemID)
    {
        case deleteItem:        callListeners ([] (XGUIComponentListener& l) { l.XguiDeleteSelectionRequestHandler(); }); return;
        case copyItem:          callListeners ([] (XGUIComponentListener& l) { l.XguiCopySelectionRequestHandler(); }); return;
        case moveToTopItem:     callListeners ([] (XGUIComponentListener& l) { l.XguiBringToFrontRequestHandler(); }); return;
        case moveToBackItem:    callListeners ([] (XGUIComponentListener& l) { l.XguiSendToBackRequestHandler(); }); return;
        case removeFromCurrentPresetItem:  removeFromCurrentPreset(); return;
        case createNameItem:    openThirdPartyNameDialog (createNameResult); return;
        case changeNameItem:    openThirdPartyNameDialog (changeNameResult); return;
        case removeNameItem:    removeThirdPartyName(); return;
        case targetStringItem:
        // Returns instead of breaking, so that the base class does not receive these ids.
        case precisionItem:     return;
        case newPresetItem:     openNewPresetDialog(); return;
        case nativeControlStringItem:   openNativeControlStringDialog(); return;
        default:                break;
    }

    // The switch has already taken the fixed ids. What is left in this range is a slot:
    // firstPresetItem gives preset 0, firstPresetItem + 12 gives preset 12.
    if (itemID >= firstPresetItem && itemID <= lastPresetItem)
        copyToPreset (itemID - firstPresetItem);
    else
        XGUIDragableComponent::XperformPopupAction (itemID);
}

void XGUIControlComponent::removeFromCurrentPreset()
{
    auto* project = findProject (*getControlModel());

    if (project == nullptr)
        return;

    const auto current = currentPresetOf (*project);

    // The current preset is read again here rather than carried over from the menu, and the value
    // for none must not reach the listeners as an index.
    if (current == noCurrentPreset)
        return;

    callListeners ([current] (XGUIComponentListener& l) { l.XguiRemovePresetRequestHandler (current); });
    project->XsetModified (true);
}

void XGUIControlComponent::copyToPreset (int presetIndex)
{
    callListeners ([presetIndex] (XGUIComponentListener& l) { l.XguiCopyValueToPresetRequestHandler (presetIndex); });

    // The request goes out in any case; the project is marked modified afterwards, and only when
    // the control works in one.
    if (auto* control = getControlModel())
        if (auto* project = findProject (*control))
            project->XsetModified (true);
}

void XGUIControlComponent::openNewPresetDialog()
{
    auto& control = *getControlModel();
    auto* project = findProject (control);

    // Both are needed: the call below dereferences the preset container, and a control outside a
    // project has no slots to fill.
    if (project == nullptr || project->XgetPresetContainer() == nullptr)
        return;

    PresetSlotMenu::openNewPresetDialog (*this, *project->XgetPresetContainer(), presetSlotCount (control), newPresetResult);
}

void XGUIControlComponent::openThirdPartyNameDialog (int resultID)
{
    XCanvasDialogLauncher::Request request (XCanvasDialogLauncher::Dialog::thirdPartyControlConfig,
                                            guiText (thirdPartyConfigTitleRow), resultID);
    request.subjects.add (getControlModel());

    // Registered before the launch, so that the widget is already listening when the dialog
    // answers. A failed launch brings no answer, hence the removal below; without it the widget
    // would stay registered for a dialog that does not exist.
    XModalDialogResultListener::XaddListener (this);

    if (! XCanvasDialogLauncher::launch (request))
        XModalDialogResultListener::XremoveListener (this);
}

// Nobody waits for its end: it only shows the commands.
void XGUIControlComponent::openNativeControlStringDialog()
{
    XCanvasDialogLauncher::Request request (XCanvasDialogLauncher::Dialog::nativeControlString,
                                            guiText (nativeControlStringTitleRow), nativeControlStringResult);
    request.subjects.add (getControlModel());
    XCanvasDialogLauncher::launch (request);
}

void XGUIControlComponent::removeThirdPartyName()
{
    // The widget keeps no copy of the name, so nothing needs refreshing here: the next popup asks
    // the model again. A false result is reported to the user.
    if (! getControlModel()->XqueryModuleParameter())
        XshowWarningOkCancelBox (XUtility::XgetMessageText (nameRemovalFailedRow));
}

//==============================================================================
void XGUIControlComponent::XmodalDialogResultCallback (int resultID, int value)
{
    // Done for every result id and before any listener runs, so a registration made while the
    // result is handled is not undone afterwards.
    XModalDialogResultListener::XremoveListener (this);

    switch (resultID)
    {
        // The value is the new preset's index. With 200 presets, 0 and 199 are passed on, while -1
        // and 200 are dropped.
        case newPresetResult:
            // The dialog ends with -1 when it made no preset.
            if (value >= 0 && value < XProjectPresetContainer::numPresets)
                callListeners ([value] (XGUIComponentListener& l) { l.XguiCopyValueToPresetRequestHandler (value); });
            break;

        case thirdPartyConfigResult:
        case genericConfigResult:
            // Zero is the one result that marks the model; any other value leaves its modified
            // state alone.
            if (value == 0)
                if (auto* dataModel = XgetDataModel())
                    dataModel->XsetModified (true);
            break;

        // The name dialogs arrive here too: for createNameResult and changeNameResult the removal
        // above is all that happens.
        default:
            break;
    }
}
