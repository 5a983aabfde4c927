#pragma once

#include "gui/widgets/XTreeBranchItem.h"

class XTreeLeafItem;

/**
    The root "Component Search Result" of the component library: the search
    copies of one tree whose text contains the search text in any letter
    case, ordered by DISPLAY_ORDER (equal ones in list order).

    The entries stay owned by the search lists: the root takes them out
    without deleting them before it is refilled and when it goes, so a list
    must outlive every fill from it. Message thread only.
*/
class XLibrarySearchResult
{
public:
    XLibrarySearchResult();
    ~XLibrarySearchResult();

    XTreeBranchItem& getRoot() noexcept  { return root; }

    /** Takes every entry out; then, for a text that is not empty, shows the
        matching copies of the list and opens the root. */
    void search (const juce::OwnedArray<XTreeLeafItem>& list, const juce::String& text);

    /** Takes every entry out. */
    void clear();

private:
    XTreeBranchItem root;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XLibrarySearchResult)
};
