/*
 * Passes each name and value straight to the netlist it refers to and returns that netlist's
 * answer unchanged.
 */
#include "model/XNetlistStringTable.h"

#include "model/XDSPDravikNetlist.h"

XNetlistStringTable::XNetlistStringTable (XDSPDravikNetlist& netlistToWrite) noexcept
    : netlist (netlistToWrite)
{
}

bool XNetlistStringTable::XaddStringSegment (const juce::String& name, const juce::String& value)
{
    return netlist.XwriteParamText (name, value);
}
