#pragma once

#include "model/XBaseObject.h"

#include <juce_core/juce_core.h>

/** The place for a new entry in a list sorted by the comparison (negative:
    sorts before): a bisection that stops as soon as the new entry equals the
    entry at its lower bound and then goes directly after that one. Entries
    with equal keys therefore do not keep their insertion order; the lists the
    views show have always been built this way. */
template <typename Entry, typename Compare>
int findListInsertionIndex (const Entry& entry, const juce::Array<Entry*>& list, Compare compare)
{
    int first = 0, last = list.size();

    while (first < last)
    {
        if (compare (entry, list.getUnchecked (first)) == 0)
            return first + 1;

        const int half = (first + last) / 2;
        const bool notLess = compare (entry, list.getUnchecked (half)) >= 0;

        if (half == first)
            return notLess ? first + 1 : first;

        if (notLess)
            first = half;
        else
            last = half;
    }

    return first;
}

/** Inserts the children of one class, in child order, each at the place
    findListInsertionIndex gives. Other children are skipped. */
template <typename Entry, typename Compare>
void insertChildrenAtListPlaces (const juce::OwnedArray<XBaseObject>& children, juce::Array<Entry*>& list, Compare compare)
{
    for (auto* child : children)
        if (auto* entry = dynamic_cast<Entry*> (child))
            list.insert (findListInsertionIndex (*entry, list, compare), entry);
}
