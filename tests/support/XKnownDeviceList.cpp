/*
 * Parses the list as XML and gathers the entries' IDs in a set, so repeats collapse into one.
 */
#include "XKnownDeviceList.h"

std::set<juce::uint64> readKnownDeviceKeys (const juce::File& deviceList)
{
    const auto root = juce::parseXML (deviceList);
    std::set<juce::uint64> listed;

    // IDs are read as signed numbers, then cast: "-1" becomes 18446744073709551615.
    if (root != nullptr)
        for (auto* list : root->getChildWithTagNameIterator ("DEVICES"))
            for (auto* element : list->getChildIterator())
                listed.insert ((juce::uint64) element->getStringAttribute ("ID").getLargeIntValue());

    return listed;
}
