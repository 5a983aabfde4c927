#pragma once

#include <juce_core/juce_core.h>

/**
    Told by a control-logic block that data for it arrived on another thread
    (a network block's server or client thread) and waits in its queue, so
    that whoever runs the blocks processes it soon.

    Registered with a block by the runtime driver, which outlives the
    registration; not owned by the block. Called on the thread that queued the
    data, never on the message thread by design: an implementation only notes
    the request and returns.
*/
class XCTLModuleListener
{
public:
    virtual ~XCTLModuleListener() = default;

    /** Data waits in a block's queue. The argument carries no value. */
    virtual void XcontrolModuleProcessRequested (juce::int32 unused) = 0;
};
