// Datagrams and frames from the network handed to the services that read
// them: a serial bridge's discovery reply, a rack device's heartbeats, run,
// reset and settings datagrams, and its frames on a client connection, with
// every length a caller might pass. No service has clients here, so nothing
// leaves the process.

#include "support/FuzzSupport.h"

#include "services/XDravikService.h"
#include "services/XIP232Service.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;

    // The first byte shortens the length the caller claims, as a server
    // handing on part of its buffer would.
    const juce::MemoryBlock datagram (data + 1, size - 1);
    const int claimed = (int) datagram.getSize() - (data[0] % 4);

    juce::uint8 result = 0;
    XIP232Service::getInstance().XudpMessageHandler (datagram, claimed, result);
    XIP232Service::getInstance().XudpMessageHandler (datagram, (int) datagram.getSize(), result);

    auto& rack = XDravikService::getInstance();
    rack.XudpMessageHandler (datagram, claimed, result);
    rack.XdravikMessageHandler (0x001122334455ull, "127.0.0.1", 19150, datagram, claimed);
    rack.XdravikMessageHandler (0x001122334455ull, "127.0.0.1", 19153, datagram, (int) datagram.getSize());
    return 0;
}
