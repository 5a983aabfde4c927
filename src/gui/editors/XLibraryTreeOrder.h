#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XTreeBranchItem;

/**
    The order and the open branches of a library tree.

    Order: branches by tag (their category's order), equal tags by text in
    any letter case; leaves by their definitions' DISPLAY_ORDER, equal ones
    keeping their order. A branch and a leaf compare equal, so neither kind
    moves past the other for the sake of sorting.

    Open states are written as text, one "(...)" entry per open branch of the
    first three levels below the root, its path of branch texts joined by
    "->", a child's entry before its parent's: "(Devices->Tavrin)(Devices)".
    A branch counts as open only when it was explicitly set open.

    Message thread only.
*/
namespace XLibraryTreeOrder
{
    /** Sorts the root's children and two levels of branches below it, sets
        those branches open or closed as asked (writing only changes) and opens
        the root. */
    void xsortTree (XTreeBranchItem& root, bool open);

    /** Sorts a branch's leaves by DISPLAY_ORDER, equal ones keeping their order. */
    void sortByDisplayOrder (XTreeBranchItem& branch);

    /** The open-state text of a tree; empty for none. */
    juce::String xgetOpenState (const XTreeBranchItem* root);

    /** Opens each branch of the first three levels whose path entry the text
        contains (exact letter case) and closes the others; nothing for a
        missing tree or an empty text. */
    void xrestoreOpenState (XTreeBranchItem* root, const juce::String& state);
}
