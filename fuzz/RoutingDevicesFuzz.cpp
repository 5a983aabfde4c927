// Datagrams arriving on a routing device set's comms socket with a device
// open and a request of it outstanding: the request lookup, the source check
// and the response dispatch; the same bytes as an answer through the domain
// manager, and as the TXT record of the device's routing service. The first
// input byte picks where the datagram claims to come from and whether the
// outstanding request takes the datagram's sequence number; the rest is the
// datagram.

#include "support/DomainFuzzing.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudEnv.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DrDevice.h"

#include <vector>

namespace
{
    constexpr uint16_t devicePort = 4440;

    void onComplete (dr_device_t*, dr_request_t*, aud_error_t) {}
    void onChanged (dr_device_t*, uint32_t) {}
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
    size_t taken = 0;
    const auto* bytes = input.take (size, taken);

    // A copy of exactly the datagram, so that any read past it is caught.
    const std::vector<uint8_t> datagram (bytes, bytes + taken);

    dr_device_open_config_t config {};
    config.name = "fuzz-device";
    config.count = 1;
    config.flags = DR_DEVICE_OPEN_ADDRESSES;
    aud_sockaddr_from_text (&config.addresses[0], AUD_AF_INET, "127.0.0.1", devicePort);

    dr_device_t* device = nullptr;

    if (dr_device_open_with_config (set.devices, &config, &device) != AUD_SUCCESS)
        return 0;

    dr_device_set_changed_callback (device, onChanged);

    dr_request_t* request = nullptr;
    dgcp_packet_t* packet = nullptr;

    if (dr_device_begin_request (device, onComplete, &request, &packet) == AUD_SUCCESS)
    {
        dgcp_msg_init (packet->message, 0x2729, 0, DR_OPCODE_PING);
        request->sequence = (choice & 1) != 0 && datagram.size() >= 6 ? aud_read_be16 (datagram.data() + 4) : 1;
    }

    aud_sockaddr_t source {};
    aud_sockaddr_from_text (&source, AUD_AF_INET, (choice & 2) != 0 ? "127.0.0.2" : "127.0.0.1",
                            (choice & 4) != 0 ? (uint16_t) (devicePort + 1) : devicePort);

    if ((choice & 8) != 0)
        dr_devices_process_domain_message (set.devices, datagram.data(), datagram.size());
    else
        dr_devices_process_socket_message (set.devices, &source, datagram.data(), datagram.size());

    dr_device_extract_arcp_info (device, (uint16_t) (datagram.size() > 0xFFFF ? 0xFFFF : datagram.size()), datagram.data());
    dr_device_close (device);
    return 0;
}
