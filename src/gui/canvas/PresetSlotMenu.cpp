#include "gui/canvas/PresetSlotMenu.h"

#include "containers/XProjectPresetContainer.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int createNewPresetRow = 299;
}

juce::PopupMenu PresetSlotMenu::build (const XProjectPresetContainer* presets, int slotCount,
                                       const std::function<bool (int)>& holdsValues)
{
    juce::PopupMenu slots;
    bool anySlotFree = false;

    for (int n = 0; n < slotCount; ++n)
    {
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
