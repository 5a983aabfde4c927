#pragma once

#include "dante_api/DrFlows.h"

#include <map>
#include <string>
#include <vector>

/**
    The device side of a routing flow set for tests: the limits the test
    sets, transmit channels 1 to txChannelCount, and a record of every error
    state, change report and receive channel mark the set hands back.

    Header-only: tests that use it link harborline_dante_api. One thread.
*/
class FakeFlowOwner
{
public:
    explicit FakeFlowOwner (uint16_t maxInterfaces = 2, uint16_t routerVersion = 0x2729, uint16_t rxChannelCount = 32)
    {
        record.maxInterfaces = maxInterfaces;
        record.routerVersion = routerVersion;
        record.rxChannelCount = rxChannelCount;
        record.context = this;
        record.getTxChannel = [] (void* context, uint16_t id) { return self (context)->txChannel (id); };
        record.setRxChannelFlowSlot = [] (void* context, uint16_t channel, uint16_t slot) { self (context)->flowSlots[channel] = slot; };
        record.markRxChannelFlowStale = [] (void* context, uint16_t channel) { self (context)->staleChannels.push_back (channel); };
        record.setError = [] (void* context, aud_error_t code, const char* message) { self (context)->errors.push_back ({ code, message }); };
        record.notifyChanged = [] (void* context, uint32_t flags) { self (context)->changes.push_back (flags); };
    }

    /** The stand-in for transmit channel id; null outside 1 to txChannelCount. The sets only store it. */
    dr_txchannel_t* txChannel (uint16_t id)
    {
        return id >= 1 && id <= txChannelCount && id < sizeof (channelMarks) ? reinterpret_cast<dr_txchannel_t*> (&channelMarks[id]) : nullptr;
    }

    struct Error
    {
        aud_error_t code;
        std::string message;
    };

    dr_flow_owner_t record {};
    uint16_t txChannelCount = 16;
    std::vector<Error> errors;
    std::vector<uint32_t> changes;
    std::map<uint16_t, uint16_t> flowSlots;        // receive channel -> flow slot number
    std::vector<uint16_t> staleChannels;

private:
    char channelMarks[256] {};

    static FakeFlowOwner* self (void* context) { return static_cast<FakeFlowOwner*> (context); }

    FakeFlowOwner (const FakeFlowOwner&) = delete;
    FakeFlowOwner& operator= (const FakeFlowOwner&) = delete;
};
