// Flow query answers as a device sends them, fed to a device's transmit and
// receive flow sets: every flow record of the answer through AddTxFlow and
// AddRxFlow, the receive-flow templates through their readers and
// AddRxTemplate, then a merge and the resets. The first four input bytes set
// the device (router version, maximum slots, maximum interfaces, receive
// channels); the rest is the answer.

#include "support/FuzzSupport.h"

#include "dante_api/AudErrors.h"
#include "dante_api/DgcpCodec.h"
#include "dante_api/DrFlows.h"
#include "dante_api/DrRxTemplates.h"

#include <vector>

namespace
{
    constexpr int maxChainSteps = 64;

    /** A device with 64 transmit channels that takes every report. */
    struct Device
    {
        Device (uint16_t maxInterfaces, uint16_t routerVersion, uint16_t rxChannels)
        {
            owner.maxInterfaces = maxInterfaces;
            owner.routerVersion = routerVersion;
            owner.rxChannelCount = rxChannels;
            owner.context = this;
            owner.getTxChannel = [] (void* context, uint16_t id) -> dr_txchannel_t*
            {
                auto* self = static_cast<Device*> (context);
                return id >= 1 && id < sizeof (self->channels) ? reinterpret_cast<dr_txchannel_t*> (&self->channels[id]) : nullptr;
            };
            owner.setRxChannelFlowSlot = [] (void* context, uint16_t, uint16_t) { ++static_cast<Device*> (context)->reports; };
            owner.markRxChannelFlowStale = [] (void* context, uint16_t) { ++static_cast<Device*> (context)->reports; };
            owner.setError = [] (void* context, aud_error_t, const char*) { ++static_cast<Device*> (context)->reports; };
            owner.notifyChanged = [] (void* context, uint32_t) { ++static_cast<Device*> (context)->reports; };
        }

        dr_flow_owner_t owner {};
        char channels[65] {};
        unsigned int reports = 0;
    };

    void addTemplates (const dgcp_msg_t& message, dr_flow_set_t* rxFlows, uint16_t maxSlots, const Device& device)
    {
        auto* store = dr_rxtemplates_new (maxSlots > 0 ? maxSlots : 1, device.owner.maxInterfaces > 0 ? device.owner.maxInterfaces : 1,
                                          device.owner.rxChannelCount > 0 ? device.owner.rxChannelCount : 1);

        if (store == nullptr)
            return;

        unsigned int at = 0;

        for (int step = 0; step < maxChainSteps && dr_rxtemplate_first_next (&message, at, &at) == AUD_SUCCESS && at != 0; ++step)
        {
            dr_rxflow_t* flow = nullptr;

            if (dr_rxtemplate_parse (&message, at, store) == AUD_SUCCESS)
                AddRxTemplate (rxFlows, store->body, &flow);
        }

        dr_rxtemplates_delete (store);
    }

    void mergeFirstTwo (dr_flow_set_t* rxFlows)
    {
        if (rxFlows->count < 2)
            return;

        uint32_t changes = 0, statusChanges = 0;
        dr_rxflow_merge (&rxFlows->rxFlows[0]->body, &rxFlows->rxFlows[1]->body, 0xFFFFFFFF, 0xFFFFFFFF, &changes, &statusChanges);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    dgcp_log_threshold = 0;     // the offset reports would drown the fuzzer's own output
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::InputReader input (data, size);
    const uint16_t routerVersion = (input.takeByte() & 1) != 0 ? 0x2729 : 0x2500;
    const uint16_t maxSlots = input.takeByte() % 65;
    const uint16_t maxInterfaces = input.takeByte() % 5;
    const auto rxChannels = (uint16_t) (input.takeByte() * 2);
    size_t taken = 0;
    const auto* bytes = input.take (size, taken);

    // A copy of exactly the answer's bytes, so that any read past them is caught.
    const std::vector<uint8_t> copy (bytes, bytes + taken);
    const dgcp_msg_t message { copy.data(), copy.size() };

    Device device (maxInterfaces, routerVersion, rxChannels);
    auto* txFlows = dr_flow_set_new (&device.owner, 0, maxSlots);
    auto* rxFlows = dr_flow_set_new (&device.owner, 0, maxSlots);

    if (txFlows != nullptr && rxFlows != nullptr)
    {
        const unsigned int count = dgcp_list_get_count (&message);

        for (unsigned int i = 0; i < count; ++i)
        {
            AddTxFlow (txFlows, dr_flow_entry_tx (&message, i), &message);
            AddRxFlow (rxFlows, dr_flow_entry_rx (&message, i), &message);
        }

        addTemplates (message, rxFlows, maxSlots, device);
        mergeFirstTwo (rxFlows);
        dr_txflows_reset (txFlows);
        dr_rxflows_reset (rxFlows);
    }

    dr_txflows_free (txFlows);
    dr_rxflows_free (rxFlows);
    return 0;
}
