// Segments of a device reply and the fixed-width fields of device records.
// The first byte gives the field width used for the fixed-field readers.

#include "support/FuzzSupport.h"

#include "foundation/XFixedFields.h"
#include "foundation/XSegmentBuffer.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1 || size > (size_t) std::numeric_limits<int>::max())
        return 0;

    // Copies, so that reading past the input's end shows as a heap overflow.
    const std::vector<juce::uint8> bytes (data + 1, data + size);
    const int length = (int) bytes.size();

    int position = 0;
    const juce::uint8* target = nullptr;
    const juce::uint8* value = nullptr;
    int targetLength = 0, valueLength = 0;

    while (XUtility::XgetNextStringSegmentFromBuffer (bytes.data(), length, position,
                                                      target, targetLength, value, valueLength))
    {
        volatile juce::uint8 sink = 0;

        for (int i = 0; i < targetLength; ++i)
            sink = sink ^ target[i];

        for (int i = 0; i < valueLength; ++i)
            sink = sink ^ value[i];
    }

    const int width = std::min ((int) data[0], length);

    for (int start = 0; start + width <= length && width > 0; start += width)
    {
        const std::vector<juce::uint8> field (bytes.begin() + start, bytes.begin() + start + width);
        XUtility::XgetStringFromFixedBuffer (field.data(), width);
        XUtility::XgetFixedBufferTextLength (field.data(), width);
    }

    if (length >= 4)
    {
        juce::uint32 address = 0;
        std::memcpy (&address, bytes.data(), 4);
        XUtility::XgetIPAddressStringFromValue (address);
    }

    return 0;
}
