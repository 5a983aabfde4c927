#pragma once

#include <juce_core/juce_core.h>

/**
    What the device messages and services read and write of a DSP parameter
    identifier: the kind test, the rack target path, the compact address
    fields and the unique key.

    The identifiers themselves live in the model, above the transport; an
    identifier kind implements this view (or an adapter wraps one), and the
    callers hand the services lists of views. Only the identifiers of the
    maker's own devices (XDSPTavrinParameterID) pass the kind test; the
    services pass over every other entry.

    Owner: whoever holds the identifier; a service never keeps a view beyond
    the call it was given in. Thread: used by one thread at a time, the
    caller's. Nothing here fails: a field an identifier lacks reads as 0 or
    empty.
*/
class DSPParameterView
{
public:
    virtual ~DSPParameterView() = default;

    /** True for a parameter of the maker's own rack and compact devices, the
        kind the device services read and write. */
    virtual bool isDeviceParameter() const = 0;

    /** The rack target path ("/DSP/…", "/CTL/…" or "/D_B/…", then the name and
        five numbers), rebuilt first when a field it depends on changed; empty
        when the parameter has none. */
    virtual juce::String getTargetPath() = 0;

    /** Recomputes the 64-bit unique key from the current fields, stores it in
        the identifier and returns it. */
    virtual juce::int64 XgetUniqueKey() = 0;

    //==============================================================================
    // The address fields compact-device messages carry.

    virtual juce::uint16 XgetModuleID() const = 0;
    virtual juce::String XgetModuleDefinitionName() const = 0;
    virtual juce::uint8 XgetModuleType() const = 0;
    virtual juce::uint8 XgetChannelID() const = 0;
    virtual juce::uint8 XgetAuxID() const = 0;
    virtual juce::uint8 XgetParamID() const = 0;

    /** Each stores its field and does nothing else. */
    virtual void XsetModuleID (juce::uint16 moduleID) = 0;
    virtual void XsetModuleDefinitionName (const juce::String& name) = 0;
    virtual void XsetModuleType (juce::uint8 moduleType) = 0;
    virtual void XsetChannelID (juce::uint8 channel) = 0;
    virtual void XsetAuxID (juce::uint8 aux) = 0;
    virtual void XsetParamID (juce::uint8 parameter) = 0;
};
