#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class XModalDialogResultListener;
class XProjectPresetContainer;

/**
    The submenu of the project's preset slots that DSP blocks, device blocks
    and control widgets offer for copying their values into a preset: one
    item per named slot, "(n) - name", ticked where the object already holds
    values for it, then, when a slot is still free, a separator and "Create
    New Preset ...". Message thread only.
*/
struct PresetSlotMenu
{
    /** Slot n is item firstSlotItem + n. */
    static constexpr int firstSlotItem = 200;
    static constexpr int newPresetItem = 401;

    /** Without a preset container every slot counts as free. */
    static juce::PopupMenu build (const XProjectPresetContainer* presets, int slotCount,
                                  const std::function<bool (int slot)>& holdsValues);

    /** Asks for a new preset of the slots (the item newPresetItem opens):
        the listener is registered for the dialog's answer, which carries
        resultID, and unregistered again when no dialog could be opened. */
    static void openNewPresetDialog (XModalDialogResultListener& listener, XProjectPresetContainer& presets,
                                     int slotCount, int resultID);
};
