// A received rack-device frame read segment by segment. The first byte picks
// the frame's kind (numeric, string or binary value coding).

#include "support/FuzzSupport.h"

#include "transport/rack/XDravikMessage.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

namespace
{
    std::unique_ptr<XDravikMessage> makeMessage (uint8_t kind)
    {
        switch (kind % 3)
        {
            case 0:  return std::make_unique<XDravikNumericMessage>();
            case 1:  return std::make_unique<XDravikStringMessage>();
            default: return std::make_unique<XDravikBinaryMessage>();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1 || size > (size_t) std::numeric_limits<int>::max())
        return 0;

    const auto* frame = data + 1;
    const int length = (int) size - 1;

    XDravikMessage::XdetermineCommand (frame, length);
    juce::uint64 key = 0;
    XDravikMessage::XdetermineTargetID (frame, length, &key);

    auto message = makeMessage (data[0]);

    if (! message->XinterpretMessageBuffer (frame, length))
        return 0;

    const juce::uint8* target = nullptr;
    const juce::uint8* value = nullptr;
    int targetLength = 0, valueLength = 0;

    while (message->XinterpretNextSegment (target, targetLength, value, valueLength))
    {
        XDravikMessage::XdetermineTargetID (target, targetLength, &key);

        // Touch every byte handed out, so a pointer past the frame shows.
        volatile juce::uint8 sink = 0;

        for (int i = 0; i < targetLength; ++i)
            sink = sink ^ target[i];

        for (int i = 0; i < valueLength; ++i)
            sink = sink ^ value[i];
    }

    return 0;
}
