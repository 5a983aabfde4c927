#pragma once

#include <juce_core/juce_core.h>

class XDSPDravikNetlist;
struct DeviceRemapTables;

/**
    What the project and the devices ask of the project's control schematic,
    whose class sits with the control-logic blocks above this library: the
    check before a project save, the compiled schematic for the controller
    device, the controller's netlist parameters and the generic protocols
    its blocks use.

    The control schematic container implements it; the project looks at its
    CTL_SCHEMATIC child as this role. Results and failures as the container
    gives them: false, with the level raised to 2 and lines appended to the
    error text for compile failures, a log line for file failures. Message
    thread only.
*/
class ControlSchematicRole
{
public:
    virtual ~ControlSchematicRole() = default;

    /** Orders and numbers the blocks; false when they cannot be ordered. */
    virtual bool XvalidateControlSchematic (int& level, juce::String& errorText) = 0;

    /** Compiles the blocks and writes the compiled schematic to the target;
        the hash text is the file's MD5 text, empty unless it was written. */
    virtual bool XsaveCompiledSchematic (const juce::File& target, juce::String& hashText,
                                         int& level, juce::String& errorText) = 0;

    /** Every block rebuilds its current values from what the controller
        device with this 64-bit key holds (read back from the device). True. */
    virtual bool XreGenerateCurrentValueLists (juce::uint64 deviceID) = 0;

    /** The same, after each IO module's binding took its device's key and
        generic-protocol fields from the tables (keyed by device component ID). */
    virtual bool XsaveCompiledSchematic (const juce::File& target, const DeviceRemapTables& tables,
                                         juce::String& hashText, int& level, juce::String& errorText) = 0;

    /** Adds, once each, the generic protocol of every IO block bound to a
        generic parameter; the list keeps what it held. */
    virtual void XcollectGenericProtocolIDs (juce::Array<int>& protocolIDs) const = 0;

    /** Writes every block's parameters into the controller's netlist. */
    virtual bool XgenerateNetlistParam (juce::uint32& parameterCount, juce::uint32& meterCount,
                                        XDSPDravikNetlist* netlist, int& level, juce::String& errorText) = 0;
};
