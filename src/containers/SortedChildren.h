#pragma once

#include "model/XBaseObject.h"

#include <juce_core/juce_core.h>

/** Appends the children of one class to the list in the order the comparison
    gives (negative: sorts before), each after every entry already there that
    does not sort after it, so equal entries keep their child order. Other
    children are skipped. */
template <typename Entry, typename Compare>
void collectSortedChildren (const juce::OwnedArray<XBaseObject>& children, juce::Array<Entry*>& list, Compare compare)
{
    for (auto* child : children)
    {
        auto* entry = dynamic_cast<Entry*> (child);

        if (entry == nullptr)
            continue;

        int low = 0, high = list.size();

        while (low < high)
        {
            const int middle = low + (high - low) / 2;

            if (compare (*entry, list.getUnchecked (middle)) < 0)
                high = middle;
            else
                low = middle + 1;
        }

        list.insert (low, entry);
    }
}
