/*
 * Builds the preset submenu from the slot names and opens the dialog behind its last item. Both
 * methods take the slot count from the caller, and the item ids carry the slot number back to the
 * code that handles the choice.
 */
#include "gui/canvas/PresetSlotMenu.h"

#include "containers/XProjectPresetContainer.h"
#include "gui/canvas/XCanvasDialogLauncher.h"
#include "gui/widgets/XModalDialogResultListener.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int createNewPresetRow = 299;
    constexpr int newPresetTitleRow = 307;
    constexpr int newPresetPromptRow = 309;
}

juce::PopupMenu PresetSlotMenu::build (const XProjectPresetContainer* presets, int slotCount,
                                       const std::function<bool (int)>& holdsValues)
{
    juce::PopupMenu slots;
    bool anySlotFree = false;

    // A slot 0 named "Show" becomes item 200 with the text "(1) - Show". The ids stay below
    // newPresetItem (401) as long as slotCount is at most 201.
    for (int n = 0; n < slotCount; ++n)
    {
        // An empty name is what marks a slot as free; free slots get no item of their own and only
        // switch on the new-preset item.
        const auto name = presets != nullptr ? presets->getTableName (n) : juce::String();

        if (name.isEmpty())
            anySlotFree = true;
        else
            slots.addItem (firstSlotItem + n, "(" + juce::String (n + 1) + ") - " + name, true, holdsValues (n));
    }

    if (anySlotFree)
    {
        slots.addSeparator();
        slots.addItem (newPresetItem, XUtility::XgetGUIText (createNewPresetRow));
    }

    return slots;
}

void PresetSlotMenu::openNewPresetDialog (XModalDialogResultListener& listener, XProjectPresetContainer& presets,
                                          int slotCount, int resultID)
{
    XCanvasDialogLauncher::Request request (XCanvasDialogLauncher::Dialog::newPreset,
                                            XUtility::XgetGUIText (newPresetTitleRow), resultID);
    request.subjects.add (&presets);
    request.values.set ("slotCount", slotCount);
    request.values.set ("prompt", XUtility::XgetGUIText (newPresetPromptRow));

    // Registered before the launch, so the listener is in place by the time an answer can arrive.
    // After a successful launch it is still registered when this method returns.
    XModalDialogResultListener::XaddListener (&listener);

    if (! XCanvasDialogLauncher::launch (request))
        XModalDialogResultListener::XremoveListener (&listener);
}
