#pragma once

#include "transport/XGenericProtocolFraming.h"

#include "foundation/XByteBlocks.h"
#include "protocol/XGenericProtocolDescription.h"

/**
    A protocol description seen as the framing the generic UDP server and TCP
    connections cut messages by. It keeps its own copy of the frame type and
    the start and stop bytes, taken from the description when it is made and
    again at every update: a connection that outlives the description's
    registration reads the copy, never the description.

    The transport compares framings by identity: the generic DSP service keeps
    one per description and updates it whenever it hands it out. Thread: any;
    the copy is guarded by its own lock.
*/
class GenericDescriptionFraming final : public XGenericProtocolFraming
{
public:
    explicit GenericDescriptionFraming (const XGenericProtocolDescription& description)  { update (description); }

    /** Takes the description's framing settings again. */
    void update (const XGenericProtocolDescription& description)
    {
        const juce::ScopedLock sl (lock);
        frameType = description.getFrameType();
        XUtility::XcopyBytes (startBytes, description.getStartBytes());
        XUtility::XcopyBytes (stopBytes, description.getStopBytes());
    }

    int XgetFrameType() const override
    {
        const juce::ScopedLock sl (lock);
        return frameType;
    }

    juce::MemoryBlock XgetStartBytes() const override
    {
        const juce::ScopedLock sl (lock);
        return startBytes;
    }

    juce::MemoryBlock XgetStopBytes() const override
    {
        const juce::ScopedLock sl (lock);
        return stopBytes;
    }

private:
    juce::CriticalSection lock;
    int frameType = 0;
    juce::MemoryBlock startBytes, stopBytes;

    JUCE_DECLARE_NON_COPYABLE (GenericDescriptionFraming)
};
