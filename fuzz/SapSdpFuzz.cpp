// A SAP packet as the AES67 browse receives it from the network, and the
// SDP text on its own, each parsed in place in a buffer exactly as long as
// the input.

#include "support/FuzzSupport.h"

#include "dante_api/SapSdpParser.h"

#include <algorithm>
#include <cstdio>
#include <memory>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();

    // The parser prints a line for every packet its header check refuses.
    [[maybe_unused]] auto* quiet = std::freopen ("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 0x10000)
        return 0;

    {
        const auto packet = std::make_unique<uint8_t[]> (size);
        std::copy (data, data + size, packet.get());
        sdp_parsed_structure_t parsed;
        get_sdp_parsed_structure (packet.get(), size, &parsed);
    }

    {
        const auto text = std::make_unique<char[]> (size);
        std::copy (data, data + size, text.get());
        sdp_session_t session {};
        sdp_parse (&session, text.get(), size);
    }

    return 0;
}
