#pragma once

#include "containers/ControlSchematicRole.h"
#include "containers/XNamedContainer.h"

/**
    A project control schematic whose blocks use the generic protocols the
    test lists. Its netlist parameters are written without a change and the
    rest of the role refuses. Header only: the test program links the
    containers library.
*/
class XFakeControlSchematic final : public XNamedContainer,
                                    public ControlSchematicRole
{
public:
    bool XvalidateControlSchematic (int&, juce::String&) override                                  { return true; }
    bool XsaveCompiledSchematic (const juce::File&, juce::String&, int&, juce::String&) override    { return false; }
    bool XsaveCompiledSchematic (const juce::File&, const DeviceRemapTables&, juce::String&, int&,
                                 juce::String&) override                                           { return false; }
    bool XreGenerateCurrentValueLists (juce::uint64) override                                      { return true; }

    bool XgenerateNetlistParam (juce::uint32&, juce::uint32&, XDSPDravikNetlist*, int&, juce::String&) override
    {
        ++netlistRuns;
        return true;
    }

    void XcollectGenericProtocolIDs (juce::Array<int>& ids) const override
    {
        for (auto id : protocolIDs)
            ids.addIfNotAlreadyThere (id);
    }

    juce::Array<int> protocolIDs;
    int netlistRuns = 0;
};
