#pragma once

#include "gui/widgets/XTreeBranchItem.h"

/**
    The colours of the editors' trees (the component library, page lists).
    Branch colours are shared by every branch of the process, so every tree
    sets the same ones. Message thread only.
*/
namespace XTreeColours
{
    /** Leaf text (XTreeLeafItem::XsetTextColour). */
    inline const juce::Colour leafText { 0xff323232 };

    /** Branch text of levels 0 to 2, and of level 3. */
    inline const juce::Colour branchText { 0xff262626 };
    inline const juce::Colour deepBranchText { 0xff323232 };

    inline void applyBranchColours()
    {
        for (unsigned int level = 0; level < 3; ++level)
            XTreeBranchItem::XsetTextColour (level, branchText);

        XTreeBranchItem::XsetTextColour (3, deepBranchText);
    }
}
