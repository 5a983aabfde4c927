#pragma once

#include <juce_core/juce_core.h>

class XDSPDravikNetlist;

/**
    The string part of a rack netlist: the parameter section that starts 0x6000
    bytes after the netlist's regions begin and runs to the end of its buffer,
    where the control-logic blocks write one "path:text" segment per
    parameter.

    A view onto a netlist that the caller owns and keeps alive while the view
    is used; same thread as the netlist. Fails by answering false.
*/
class XNetlistStringTable
{
public:
    explicit XNetlistStringTable (XDSPDravikNetlist& netlistToWrite) noexcept;

    /** Appends the text segment of the name (a "/CTL" or "/D_B" target path)
        and the value, and moves the netlist's used end behind it. False, with
        nothing changed, when it does not fit, the netlist is not initialised
        or the value holds a byte that would end the segment early. */
    bool XaddStringSegment (const juce::String& name, const juce::String& value);

private:
    XDSPDravikNetlist& netlist;

    JUCE_DECLARE_NON_COPYABLE (XNetlistStringTable)
};
