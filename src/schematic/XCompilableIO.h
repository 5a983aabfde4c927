#pragma once

#include "model/XIO.h"

/**
    An IO point that a schematic compile works with: the points of DSP
    modules and control-logic blocks (the point kinds, XIOKinds.h). Beside
    the point it carries the compile's values: the hop count of the module
    feeding an input (an output's own module's), the IO buffer number the
    point carries (0xFFFF: none), whether that buffer is released, and
    whether the output's destinations were ordered in the running compile.

    A new point has hop count -1, no buffer, is released and not visited.
    None of these is saved: they live from one compile to the next.

    Owned by its component like any point. Message thread only.
*/
class XCompilableIO : public XIO
{
public:
    static constexpr juce::uint16 noIOBuffer = 0xFFFF;

    XCompilableIO();

    int getHopCount() const noexcept             { return hopCount; }
    juce::uint16 getIOBuffer() const noexcept    { return ioBuffer; }
    bool isBufferReleased() const noexcept       { return released; }
    bool isVisited() const noexcept              { return visited; }

private:
    int hopCount = -1;
    juce::uint16 ioBuffer = noIOBuffer;
    bool released = true;
    bool visited = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCompilableIO)
};
