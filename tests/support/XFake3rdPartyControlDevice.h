#pragma once

#include "schematic/XDSP3rdPartyControlList.h"

#include "XFakeDSPProjectDevice.h"

#include <algorithm>
#include <memory>
#include <vector>

/**
    A DSP project device whose modules publish the 3rd party control
    elements the test adds: it hands them to the project's collect walk in
    the order they were added, numbered from the walk's start, answers the
    name, rename and removal requests from them (or refuses as the test
    says), and notes each request ("free Gain", "set 5 on 3: Gain",
    "remove 5 on 3"). Header only.
*/
class XFake3rdPartyControlDevice : public XFakeDSPProjectDevice
{
public:
    /** An element of the module, filled as the module fills its display fields. */
    XDSP3rdPartyControlEntry& addEntry (const juce::String& module, juce::uint16 moduleID, int key,
                                        const juce::String& entryName)
    {
        auto entry = std::make_unique<XDSP3rdPartyControlEntry>();
        entry->filled = true;
        entry->moduleName = module;
        entry->moduleComponentID = moduleID;
        entry->aux = -1;
        entry->key = key;
        entry->name = entryName;
        entry->parameterName = "Gain";
        entry->thirdPartyType = 3;
        entry->moduleTypeOne = false;
        entry->maximumText = "10.0 dB";
        entry->minimumText = "-80.0 dB";
        entry->maximum = 900;
        entry->minimum = 0;
        entries.push_back (std::move (entry));
        return *entries.back();
    }

    //==============================================================================
    bool XisModule3rdPartyControlNameFree (const juce::String& controlName) override
    {
        calls.add ("free " + controlName);

        for (auto& entry : entries)
            if (entry->name == controlName)
                return false;

        return true;
    }

    void XcollectModule3rdPartyControlList (juce::Array<XDSP3rdPartyControlEntry*>& list) override
    {
        for (auto& entry : entries)
        {
            entry->runningNumber = list.size() + 1;
            entry->deviceName = XgetName();
            entry->deviceComponentID = XgetComponentID();
            list.add (entry.get());
        }
    }

    int XgetModule3rdPartyControlCount() override    { return (int) entries.size(); }

    bool XaddModule3rdPartyControl (int key, juce::uint16 moduleID, const juce::String& controlName) override
    {
        calls.add ("set " + juce::String (key) + " on " + juce::String (moduleID) + ": " + controlName);

        if (! requestsSucceed)
            return false;

        for (auto& entry : entries)
            if (entry->key == key && entry->moduleComponentID == moduleID)
                entry->name = controlName;

        return true;
    }

    bool XremoveModule3rdPartyControl (int key, juce::uint16 moduleID) override
    {
        calls.add ("remove " + juce::String (key) + " on " + juce::String (moduleID));

        if (! requestsSucceed)
            return false;

        const auto gone = std::remove_if (entries.begin(), entries.end(), [&] (const auto& entry)
        {
            return entry->key == key && entry->moduleComponentID == moduleID;
        });
        const auto removed = gone != entries.end();
        entries.erase (gone, entries.end());
        return removed;
    }

    //==============================================================================
    std::vector<std::unique_ptr<XDSP3rdPartyControlEntry>> entries;
    bool requestsSucceed = true;
};
