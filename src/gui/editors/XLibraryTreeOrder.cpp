/*
 * Sorts library trees and converts their open branches to text and back. Sorting goes through one
 * comparator that JUCE applies to the direct children of an item, so each level needs its own
 * call. Saving and restoring share visitBranches, which builds the same path entry for a branch
 * both times; that is what lets a state taken from one tree be applied to a rebuilt one. Paths
 * consist of display texts, so a branch whose text has changed no longer matches its old entry.
 */
#include "gui/editors/XLibraryTreeOrder.h"

#include "gui/editors/XDefinitionLeafItem.h"
#include "gui/widgets/XTreeBranchItem.h"

#include <functional>

namespace
{
    // Passed to JUCE's sortSubItems, which keeps the order of items that compare as 0.
    struct LibraryOrder
    {
        static int compareElements (juce::TreeViewItem* first, juce::TreeViewItem* second)
        {
            auto* firstBranch = dynamic_cast<XTreeBranchItem*> (first);
            auto* secondBranch = dynamic_cast<XTreeBranchItem*> (second);

            if (firstBranch != nullptr && secondBranch != nullptr)
            {
                // Tags decide first: a branch with tag 100 goes before one with tag 900 whatever
                // their texts are.
                if (firstBranch->XgetTag() != secondBranch->XgetTag())
                    return firstBranch->XgetTag() < secondBranch->XgetTag() ? -1 : 1;

                return firstBranch->XgetText().compareIgnoreCase (secondBranch->XgetText());
            }

            auto* firstLeaf = dynamic_cast<XDefinitionLeafItem*> (first);
            auto* secondLeaf = dynamic_cast<XDefinitionLeafItem*> (second);

            if (firstLeaf == nullptr || secondLeaf == nullptr)
                return 0;

            const auto a = firstLeaf->XgetDisplayOrder();
            const auto b = secondLeaf->XgetDisplayOrder();
            return a < b ? -1 : (a > b ? 1 : 0);
        }
    };

    void sortChildren (juce::TreeViewItem& item)
    {
        LibraryOrder order;
        item.sortSubItems (order);
    }

    // Skips the write when the item already appears as asked, so an item that follows the tree's
    // default keeps doing so.
    void setOpenState (juce::TreeViewItem& item, bool open)
    {
        if (item.isOpen() != open)
            item.setOpen (open);
    }

    // isOpen() would also be true for an untouched item in a tree that opens its items by default;
    // getOpenness() tells the two apart.
    bool isSetOpen (const juce::TreeViewItem& item)
    {
        return item.getOpenness() == juce::TreeViewItem::Openness::opennessOpen;
    }

    juce::Array<XTreeBranchItem*> childBranches (const juce::TreeViewItem& item)
    {
        juce::Array<XTreeBranchItem*> branches;

        for (int i = 0; i < item.getNumSubItems(); ++i)
            if (auto* branch = dynamic_cast<XTreeBranchItem*> (item.getSubItem (i)))
                branches.add (branch);

        return branches;
    }

    // The parentheses make an entry match as a whole: "(Devices)" is not found inside
    // "(Devices->Tavrin)", while the bare path would be.
    juce::String entryOf (const juce::String& path)
    {
        return "(" + path + ")";
    }

    /** Visits the branches of the first three levels below the root, children
        before their parent, with their path entries. */
    void visitBranches (const XTreeBranchItem& root, const std::function<void (XTreeBranchItem&, const juce::String&)>& visit)
    {
        for (auto* first : childBranches (root))
        {
            const auto firstPath = first->XgetText();

            for (auto* second : childBranches (*first))
            {
                const auto secondPath = firstPath + "->" + second->XgetText();

                for (auto* third : childBranches (*second))
                    visit (*third, entryOf (secondPath + "->" + third->XgetText()));

                visit (*second, entryOf (secondPath));
            }

            visit (*first, entryOf (firstPath));
        }
    }
}

// Works from the inside out: the children of each second-level branch, then those of each
// first-level branch, then the root's. Third-level branches are put in order among their siblings,
// but their own children and open state are left alone.
void XLibraryTreeOrder::xsortTree (XTreeBranchItem& root, bool open)
{
    for (auto* first : childBranches (root))
    {
        for (auto* second : childBranches (*first))
        {
            if (second->getNumSubItems() > 1)
                sortChildren (*second);

            setOpenState (*second, open);
        }

        if (first->getNumSubItems() > 1)
            sortChildren (*first);

        setOpenState (*first, open);
    }

    sortChildren (root);
    setOpenState (root, true);
}

void XLibraryTreeOrder::sortByDisplayOrder (XTreeBranchItem& branch)
{
    sortChildren (branch);
}

juce::String XLibraryTreeOrder::xgetOpenState (const XTreeBranchItem* root)
{
    juce::String state;

    // Without a tree the text stays empty, which xrestoreOpenState in turn takes as nothing to do.
    if (root != nullptr)
        visitBranches (*root, [&state] (XTreeBranchItem& branch, const juce::String& entry)
        {
            if (isSetOpen (branch))
                state << entry;
        });

    return state;
}

void XLibraryTreeOrder::xrestoreOpenState (XTreeBranchItem* root, const juce::String& state)
{
    // A tree with no open branch also saves as an empty text, so restoring that leaves the
    // branches as they are instead of closing them.
    if (root == nullptr || state.isEmpty())
        return;

    visitBranches (*root, [&state] (XTreeBranchItem& branch, const juce::String& entry)
    {
        // Sets the state explicitly either way, so a later xgetOpenState reads back what was
        // restored. With "(Devices)" saved, "Devices" opens and "Mixers" closes.
        branch.setOpen (state.contains (entry));
    });
}
