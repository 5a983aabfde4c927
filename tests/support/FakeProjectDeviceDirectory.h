/*
 * Each query is a lookup in the public table that matches it, so a test fills the tables directly
 * and a change shows at the next call. An unknown key gives an empty string or 0 instead of
 * failing.
 */
#pragma once

#include "containers/ProjectDeviceDirectory.h"

#include <map>
#include <tuple>

/**
    Answers the project's device names and flagged devices from public
    tables, for a test container that stands for the project. Header only:
    the test program links the containers library.
*/
class FakeProjectDeviceDirectory : public ProjectDeviceDirectory
{
public:
    /* Uses find, as the other lookups do, because operator[] would insert a missing key and can't
       be called in a const method. */
    juce::String XgetChildName (juce::uint16 componentID) const override
    {
        const auto found = deviceNames.find (componentID);
        return found != deviceNames.end() ? found->second : juce::String();
    }

    juce::String XgetDSPDeviceModuleName (juce::uint16 deviceComponentID, juce::uint16 moduleComponentID) const override
    {
        /* The device comes first in the key: { 2, 5 } is module 5 of device 2, not the reverse. */
        const auto found = moduleNames.find ({ deviceComponentID, moduleComponentID });
        return found != moduleNames.end() ? found->second : juce::String();
    }

    juce::String XgetDSPDeviceParameterName (juce::uint16 deviceComponentID, juce::uint16 moduleComponentID,
                                             int parameterNumber) const override
    {
        const auto found = parameterNames.find ({ deviceComponentID, moduleComponentID, parameterNumber });
        return found != parameterNames.end() ? found->second : juce::String();
    }

    juce::uint16 XfindFlaggedDSPDevice (int which) const override
    {
        const auto found = flaggedDevices.find (which);
        /* A missing entry and one stored as 0 look the same to the caller. */
        return found != flaggedDevices.end() ? found->second : 0;
    }

    std::map<juce::uint16, juce::String> deviceNames;
    std::map<std::pair<juce::uint16, juce::uint16>, juce::String> moduleNames;
    std::map<std::tuple<juce::uint16, juce::uint16, int>, juce::String> parameterNames;
    std::map<int, juce::uint16> flaggedDevices;
};
