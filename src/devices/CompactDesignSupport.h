#pragma once

#include "compile/XSchematicContainer.h"
#include "containers/XBaseContainer.h"

#include <juce_core/juce_core.h>

/**
    What the compact DSP device and the console device share about the
    documents they make and replace: a document made from a definition's
    resource, the physical IO counts of a compact-family design, and a
    design read from a file in place of the device's children.

    Free functions on the caller's objects; a device is given twice, as the
    container that owns the documents and as the object they name their
    parent (the component chain and the container are separate bases).
    Message thread, like the devices. Failures are null or false answers;
    nothing is logged, so the caller writes its own line.
*/
namespace CompactDesignSupport
{
    /** A document of the type made for the device from the named resource
        and added as its last child. Null, with nothing added, when the type
        is no container, the name is empty or the resource does not load. */
    XBaseObject* addChildFromResource (XBaseContainer& device, XBaseObject& parent, int typeID,
                                       const juce::String& resourceName);

    /** Gives the schematic the definition's analogue, network and logic
        input and output counts as its active physical points. */
    template <typename Definition>
    void setPhysicalIOCounts (XSchematicContainer& schematic, const Definition& definition);

    /** Reads the design file into a new schematic and, when its DSP family
        is the one given, makes it the device's only child, whose third-party
        control names a DSP device then settles; the message then says how
        many links the load left out (DesignImportNote), or is empty.
        Otherwise the children stay and the message is replaced by row 140
        (no schematic can be made), 260 (the file does not load) or 261
        (another family). */
    bool replaceDesignFromFile (XBaseContainer& device, XBaseObject& parent, const juce::File& sourceFile,
                                int dspType, juce::String& message);
}

//==============================================================================
namespace CompactDesignSupport
{
    // The point kinds of the compact IO modules.
    enum PointKind
    {
        networkPoints = 2,
        analoguePoints = 4,
        logicPoints = 5
    };

    template <typename Definition>
    void setPhysicalIOCounts (XSchematicContainer& schematic, const Definition& definition)
    {
        schematic.XsetActivePhysicalIOCounts (analoguePoints, definition.XgetNumInputs(), definition.XgetNumOutputs());
        schematic.XsetActivePhysicalIOCounts (networkPoints, definition.XgetNumNetworkInputs(),
                                              definition.XgetNumNetworkOutputs());
        schematic.XsetActivePhysicalIOCounts (logicPoints, definition.XgetNumLogicInputs(),
                                              definition.XgetNumLogicOutputs());
    }
}
