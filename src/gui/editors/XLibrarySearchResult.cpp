/*
 * Hangs leaves borrowed from a search list under one root and takes them out again undeleted.
 */
#include "gui/editors/XLibrarySearchResult.h"

#include "gui/editors/XLibraryTreeOrder.h"
#include "gui/widgets/XTreeLeafItem.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int searchResultRow = 584;    // "Component Search Result"
}

XLibrarySearchResult::XLibrarySearchResult()
{
    root.XsetText (XUtility::XgetGUIText (searchResultRow));
}

XLibrarySearchResult::~XLibrarySearchResult()
{
    // A tree item deletes the children it still has, so the borrowed leaves must be out before the
    // root goes.
    clear();
}

void XLibrarySearchResult::search (const juce::OwnedArray<XTreeLeafItem>& list, const juce::String& text)
{
    clear();

    if (text.isEmpty())
        return;

    for (auto* copy : list)
        if (copy->XgetText().containsIgnoreCase (text))
            root.addSubItem (copy);

    XLibraryTreeOrder::sortByDisplayOrder (root);
    root.setOpen (true);
}

void XLibrarySearchResult::clear()
{
    // Counting down keeps the remaining indices valid; false leaves the leaf alive for its owner.
    for (int i = root.getNumSubItems(); --i >= 0;)
        root.removeSubItem (i, false);
}
