#pragma once

/** Told about the items of a tree made of XTreeLeafItem and XTreeBranchItem (message thread). */
class XTreeItemListener
{
public:
    virtual ~XTreeItemListener() = default;

    /** A leaf became selected: its row among the open rows of the whole
        tree, and the object it stands for (untyped, not owned). */
    virtual void XtreeItemSelected (int row, void* object) = 0;

    /** Something of the tree-branch kind was dropped on a branch that takes
        drops: the index among the branch's items where it landed, and the
        dragged object (never null). */
    virtual void XtreeItemDropped (int insertIndex, void* object) = 0;
};
