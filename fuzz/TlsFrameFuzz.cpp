// The byte stream of a TLS connection to the domain manager, cut into the
// pieces the input's own bytes choose, through the frame reader; every frame
// it hands out must lie within the payload limit.

#include "support/FuzzSupport.h"

#include "dante_api/TlsFrame.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 0x40000)
        return 0;

    // A small limit lets the fuzzer reach it; the client's own limit is 64 KiB.
    FuzzSupport::InputReader input (data, size);
    const size_t limit = input.takeSize (4096);
    dante_api::TlsFrameReader reader (limit);

    uint32_t type = 0;
    std::vector<uint8_t> payload;

    while (! input.isEmpty())
    {
        size_t taken = 0;
        const auto* piece = input.take (input.takeSize (64), taken);
        reader.append (piece, taken);

        while (true)
        {
            const auto result = reader.next (type, payload);

            if (result == dante_api::TlsFrameReader::Result::frame)
            {
                if (payload.size() > limit)
                    std::abort();

                continue;
            }

            if (result != dante_api::TlsFrameReader::Result::needMore)
                return 0;

            break;
        }
    }

    return 0;
}
