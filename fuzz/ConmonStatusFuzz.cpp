// Status bodies as the control-and-monitoring processor receives them from
// devices: the dispatch by type and every handler, over one device record
// that keeps what earlier inputs set, so change paths are reached as well.

#include "support/FuzzSupport.h"

#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteConmonProcessor.h"
#include "dante/XDanteProcessDeviceList.h"

#include <vector>

namespace
{
    struct World
    {
        World()
        {
            FuzzSupport::prepareQuietProcess();
            processor.requestStop();
            device = XDanteProcessDeviceList::XgetInstance()->XcreateProcessDevice ("amp");

            // Queued opens and queries fall due at once and go nowhere.
            XDanteBrowseProcessor::XgetInstance()->setClock ([this] { return time += 1000; });
        }

        XDanteConmonProcessor processor;
        XDanteProcessDevice* device = nullptr;
        juce::int64 time = 0;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static World world;

    // An exact copy, so that any read past the body's end is caught.
    const std::vector<uint8_t> body (data, data + size);
    world.processor.handleStatusBody (world.device, body.data(), body.size());

    auto* browse = XDanteBrowseProcessor::XgetInstance();

    for (int i = 0; i < 8 && browse->xprocessNextDeferredRequest(); ++i) {}

    return 0;
}
