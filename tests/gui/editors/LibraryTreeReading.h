#pragma once

#include "gui/editors/XDefinitionLeafItem.h"
#include "gui/widgets/XTreeBranchItem.h"
#include "gui/widgets/XTreeLeafItem.h"
#include "model/XObjectDefinition.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Reads library trees back as texts, for the tests of the component library. */
namespace LibraryTreeReading
{
    inline juce::String textOf (const juce::TreeViewItem& item)
    {
        if (auto* branch = dynamic_cast<const XTreeBranchItem*> (&item))
            return branch->XgetText();

        if (auto* leaf = dynamic_cast<const XTreeLeafItem*> (&item))
            return leaf->XgetText();

        return "?";
    }

    /** The texts of the item's children, in order. */
    inline juce::StringArray childTexts (const juce::TreeViewItem& item)
    {
        juce::StringArray texts;

        for (int i = 0; i < item.getNumSubItems(); ++i)
            texts.add (textOf (*item.getSubItem (i)));

        return texts;
    }

    /** Every leaf below the item as its path of texts ("Devices/Amplifiers/Amp"), in tree order. */
    inline juce::StringArray leafPaths (const juce::TreeViewItem& item, const juce::String& prefix = {})
    {
        juce::StringArray paths;

        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            const auto& child = *item.getSubItem (i);
            const auto path = prefix + textOf (child);

            if (dynamic_cast<const XTreeBranchItem*> (&child) != nullptr)
                paths.addArray (leafPaths (child, path + "/"));
            else
                paths.add (path);
        }

        return paths;
    }

    /** The child with the text, or null. */
    inline juce::TreeViewItem* child (const juce::TreeViewItem& item, const juce::String& text)
    {
        for (int i = 0; i < item.getNumSubItems(); ++i)
            if (textOf (*item.getSubItem (i)) == text)
                return item.getSubItem (i);

        return nullptr;
    }

    /** The item at a path of texts below the item, or null. */
    inline juce::TreeViewItem* at (const juce::TreeViewItem& item, const juce::StringArray& path)
    {
        const juce::TreeViewItem* current = &item;

        for (const auto& text : path)
            if ((current = child (*current, text)) == nullptr)
                return nullptr;

        return const_cast<juce::TreeViewItem*> (current);
    }

    /** The definition identifiers of every definition leaf below the item, in tree order. */
    inline juce::Array<int> definitionIDs (const juce::TreeViewItem& item)
    {
        juce::Array<int> ids;

        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            const auto& child = *item.getSubItem (i);

            if (auto* leaf = dynamic_cast<const XDefinitionLeafItem*> (&child))
                ids.add (leaf->XgetDefinition().XgetID());
            else
                ids.addArray (definitionIDs (child));
        }

        return ids;
    }

    /** The branches below the item (all levels) with their tags. */
    inline void collectBranches (const juce::TreeViewItem& item, juce::Array<const XTreeBranchItem*>& branches)
    {
        for (int i = 0; i < item.getNumSubItems(); ++i)
            if (auto* branch = dynamic_cast<const XTreeBranchItem*> (item.getSubItem (i)))
            {
                branches.add (branch);
                collectBranches (*branch, branches);
            }
    }
}
