#pragma once

#include <juce_core/juce_core.h>

class XDSPGenericParameterID;

/**
    Hears of the parameter values that devices speaking a user-described
    protocol report, or answer to a read. The DSP proxy manager is the one
    listener; it registers at start-up, before the first protocol registration,
    and leaves at shut-down, after the last clear.
*/
class XGenericDSPServiceListener
{
public:
    virtual ~XGenericDSPServiceListener() = default;

    /** One value for one parameter arrived. The identifier names the device
        (its device ID) and the parameter (its unique key); it belongs to the
        service and is valid only during the call. createProxyIfNeeded asks
        for a proxy when the parameter has none yet. Called on the generic UDP
        servers' threads, the generic TCP connections' threads and the threads
        of the generic proxies' reads, several at a time. */
    virtual void XDSPGenericDataUpdated (XDSPGenericParameterID* parameterID, juce::var& value,
                                         bool createProxyIfNeeded) = 0;
};
