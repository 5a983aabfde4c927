// Answers to a routing device's own requests, through the response
// dispatcher of a device whose capabilities are known (ACTIVE) or being
// asked (QUERYING). The first input byte picks the opcode stamped into the
// answer (so that every handler is reached) and the state; the second gives
// the length of the request packet the answer belongs to (handlers read
// their own request back); then come the request and the answer.

#include "support/DomainFuzzing.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudEnv.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DrCapabilities.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    constexpr uint16_t opcodes[] = { 0x1000, 0x1001, 0x1002, 0x1003, 0x1100, 0x1101, 0x1102, 0x3300,
                                     0x2000, 0x2010, 0x2011, 0x2020, 0x2021, 0x2032, 0x2200, 0x3000,
                                     0x3001, 0x3010, 0x3200, 0x0000 };

    void onComplete (dr_device_t*, dr_request_t*, aud_error_t) {}
    void onChanged (dr_device_t*, uint32_t) {}

    /** A capabilities answer with small counts of everything. */
    std::vector<uint8_t> capabilitiesAnswer()
    {
        std::vector<uint8_t> bytes (36);
        aud_write_be16 (bytes.data(), 0x2729);
        aud_write_be16 (bytes.data() + 2, (uint16_t) bytes.size());
        aud_write_be16 (bytes.data() + 6, 0x1000);
        aud_write_be16 (bytes.data() + 8, 0x0001);

        const uint16_t fields[][2] = { { 12, 8 }, { 14, 8 }, { 18, 4 }, { 20, 4 }, { 22, 8 }, { 24, 8 }, { 26, 8 }, { 30, 2 } };

        for (const auto& field : fields)
            aud_write_be16 (bytes.data() + field[0], field[1]);

        return bytes;
    }

    dr_request_t* newRequest (dr_device_t* device, const uint8_t* bytes, size_t length)
    {
        dr_request_t* request = nullptr;
        dgcp_packet_t* packet = nullptr;

        if (dr_device_begin_request (device, onComplete, &request, &packet) != AUD_SUCCESS)
            return nullptr;

        dgcp_msg_init (packet->message, 0x2729, 0, 0);
        length = std::min (length, (size_t) DGCP_PACKET_SIZE);

        if (length > DGCP_HEADER_SIZE)
        {
            std::memcpy (packet->message + DGCP_HEADER_SIZE, bytes + DGCP_HEADER_SIZE, length - DGCP_HEADER_SIZE);
            aud_write_be16 (packet->message + 2, (uint16_t) length);
        }

        return request;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& set = FuzzSupport::RoutingDeviceSet::get();

    if (set.devices == nullptr)
        return 0;

    FuzzSupport::InputReader input (data, size);
    const auto choice = input.takeByte();
    const auto requestLength = (size_t) input.takeByte() * 4;
    size_t requestTaken = 0;
    const auto* requestBytes = input.take (requestLength, requestTaken);
    size_t taken = 0;
    const auto* bytes = input.take (size, taken);

    // A copy of exactly the answer, so that any read past it is caught.
    std::vector<uint8_t> answer (bytes, bytes + taken);

    if (answer.size() >= 8)
        aud_write_be16 (answer.data() + 6, opcodes[(choice & 0x7F) % (sizeof (opcodes) / sizeof (opcodes[0]))]);

    dr_device_open_config_t config {};
    config.name = "fuzz-device";
    config.count = 1;
    config.flags = DR_DEVICE_OPEN_ADDRESSES;
    aud_sockaddr_from_text (&config.addresses[0], AUD_AF_INET, "127.0.0.1", 4440);

    dr_device_t* device = nullptr;

    if (dr_device_open_with_config (set.devices, &config, &device) != AUD_SUCCESS)
        return 0;

    dr_device_set_changed_callback (device, onChanged);
    dr_device_set_state (device, DR_DEVICE_STATE_QUERYING, AUD_SUCCESS, nullptr);

    // Known capabilities first, unless the answer is itself the first one.
    if ((choice & 0x80) == 0)
    {
        const auto capabilities = capabilitiesAnswer();
        const dgcp_msg_t message { capabilities.data(), capabilities.size() };

        if (auto* request = newRequest (device, nullptr, 0))
            dr_device_dispatch_response (device, request, &message);

        dr_device_set_state (device, DR_DEVICE_STATE_ACTIVE, AUD_SUCCESS, nullptr);
    }

    if (auto* request = newRequest (device, requestBytes, requestTaken))
    {
        const dgcp_msg_t message { answer.data(), answer.size() };
        dr_device_dispatch_response (device, request, &message);
    }

    dr_device_close (device);
    return 0;
}
