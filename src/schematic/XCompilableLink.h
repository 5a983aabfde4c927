#pragma once

#include "model/XLink.h"

/**
    A link that a schematic compile works with: the links of DSP modules and
    control-logic blocks (the link kinds, XLinkKinds.h). Beside the link it
    carries whether its destination module still needs the buffer it
    carries, and a copy of that buffer number (-1: none).

    A new link is released and carries no buffer; neither is saved.

    Owned by its source point like any link. Message thread only.
*/
class XCompilableLink : public XLink
{
public:
    XCompilableLink();

    bool isBufferReleased() const noexcept      { return released; }
    juce::int16 getIOBuffer() const noexcept    { return ioBuffer; }

private:
    bool released = true;
    juce::int16 ioBuffer = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCompilableLink)
};
