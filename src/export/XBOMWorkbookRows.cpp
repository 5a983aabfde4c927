/*
 * Feeds bill-of-material entries to XMSExcelBOMDocWriter, which collects them in its equipment and
 * cable sheets. The loop in addRows remembers the last handled entry, and that comparison alone
 * decides whether addEquipmentRow shows the item's columns or blanks them. The writer has to be
 * prepared first, because its preparation resets both sheets.
 */
#include "export/XBOMWorkbookRows.h"
#include "export/XMSExcelBOMDocWriter.h"

namespace
{
    const char* const blank = " ";

    juce::String textOrBlank (bool show, const XBOMItem::Text& text)
    {
        return show && text.isPresent() ? text.get() : juce::String (blank);
    }

    void addEquipmentRow (const XBOMItem& entry, bool isNewItem)
    {
        XMSExcelBOMDocWriter::XaddEquipmentRow ({
            isNewItem ? juce::String (entry.itemNumber) : juce::String (blank),
            textOrBlank (isNewItem, entry.name),
            textOrBlank (isNewItem, entry.manufacturer),
            textOrBlank (isNewItem, entry.model),
            isNewItem && entry.deviceOptions.get().isNotEmpty() ? entry.deviceOptions.get() : juce::String (blank),
            entry.inputConnection.get(),
            entry.cableNumber > 0 ? "Cable " + juce::String (entry.cableNumber) : juce::String (blank) });
    }

    void addCableRow (const XBOMItem& entry)
    {
        XMSExcelBOMDocWriter::XaddCableRow (entry.cableNumber, { textOrBlank (true, entry.wireType),
                                                                 textOrBlank (true, entry.cableID),
                                                                 textOrBlank (true, entry.cableLength),
                                                                 textOrBlank (true, entry.cableDescription) });
    }
}

void XBOMWorkbookRows::addRows (const juce::OwnedArray<XBOMItem>& list)
{
    const XBOMItem* previous = nullptr;

    for (const auto* entry : list)
    {
        if (entry == nullptr)
            continue;

        // Only the neighbour is compared, so entries of one item must stand together: item numbers
        // 1, 1, 2 give new, repeat, new, while 1, 2, 1 would show item 1 in full twice.
        addEquipmentRow (*entry, previous == nullptr || previous->itemNumber != entry->itemNumber);

        if (entry->cableNumber > 0)
            addCableRow (*entry);

        // Skipped null entries never get here, so a gap inside an item does not start it again.
        previous = entry;
    }
}
