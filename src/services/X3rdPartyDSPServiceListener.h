#pragma once

#include <juce_core/juce_core.h>

class ThirdPartyParameter;

/**
    Hears of completed reads of third-party parameters. The DSP proxy manager
    is the one listener: it registers at start-up, leaves at shut-down, and
    refreshes the parameter's proxy.

    Called from the last registered listener to the first, on the thread that
    made the read (a proxy's remote-command thread). A listener must not add
    or remove listeners from inside a call.
*/
class X3rdPartyDSPServiceListener
{
public:
    virtual ~X3rdPartyDSPServiceListener() = default;

    /** A read of the parameter completed and its value was extracted from
        reply. Both belong to the caller and last only for the call. */
    virtual void XDSP3rdPartyDataUpdated (ThirdPartyParameter* parameterId, const juce::MemoryBlock& reply) = 0;
};
