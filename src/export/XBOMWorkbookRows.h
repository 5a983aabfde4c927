#pragma once

#include "model/XBOMItem.h"

/**
    Turns the project's bill of material into the rows of the bill-of-material
    workbook, between its preparation and its generation.

    One pass over the list, in list order; absent entries are skipped. An
    entry starts a new item when the previous entry handled has another item
    number (or there is none). Every entry gives an equipment row: the item's
    number, name, manufacturer, model and options only on the item's first
    row (a blank " " on the others and for what is missing), its own input
    connections as they are, and "Cable N" in the last column when it carries
    cable N (N > 0). An entry with a cable also gives a cable row.

    Message thread, like the writer it feeds.
*/
class XBOMWorkbookRows
{
public:
    XBOMWorkbookRows() = delete;

    static void addRows (const juce::OwnedArray<XBOMItem>& list);
};
