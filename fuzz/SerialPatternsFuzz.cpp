// What a device's boot loader sends on a USB serial line during a firmware
// upgrade or a recovery boot: the receive windows (the compact one and the
// rack one) and the byte-pattern helpers that read them.

#include "support/FuzzSupport.h"

#include "proxies/SerialPatternWindow.h"
#include "proxies/XHalvoranDeviceProxy.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::vector<juce::uint8> patterns[] = { { 0x03, 0x03 }, { 0x06, 0x02, 0x03 }, { 0x06, 0x03 },
                                                  { 0x02, 0x03 }, { 0x06, 0x02 } };

    // The line delivers its bytes in pieces; the window takes what fits.
    juce::MemoryInputStream input (data, size, false);
    SerialPatternWindow window;

    for (int round = 0; round < 8 && ! input.isExhausted(); ++round)
    {
        window.poll (input);

        for (const auto& pattern : patterns)
            if (window.contains (pattern.data(), (int) pattern.size()))
                window.clear();
    }

    SerialPatternWindow::drain (input);

    // The rack boards' replies and the boot loader's texts, taken out of a
    // window as large as the rack upgrades use, piece by piece.
    const std::vector<juce::uint8> rackPatterns[] = {
        { 0x0C, 0x06, 0x09 }, { 0x01, 0x02, 0x03, 0x04 }, { 0x01, 0x02, 0x03 }, { 0x01, 0x02, 0x03, 0x06 },
        { 0xBF, 0x0D, 0x00, 0x00 }, { 0x21, 0x50 }, { 0x05, 0x08, 0x01 },
        { 'H', 'i', 't', ' ', 'a', 'n', 'y', ' ', 'k', 'e', 'y' }, { 'S', 'e', 't', 'i', 'n', 'g', ' ', 'M', 'A', 'C' } };

    juce::MemoryInputStream rackInput (data, size, false);
    SerialPatternWindow rackWindow (32768);

    for (int round = 0; round < 8 && ! rackInput.isExhausted(); ++round)
    {
        rackWindow.poll (rackInput);

        for (const auto& pattern : rackPatterns)
            while (rackWindow.removeThrough (pattern.data(), (int) pattern.size()))
            {
            }
    }

    // The helpers on a buffer of exactly the input's size.
    std::vector<juce::uint8> buffer (data, data + size);
    int length = (int) juce::jmin (size, (size_t) 0x7FFFFFFF);

    for (const auto& pattern : patterns)
    {
        XHalvoranDeviceProxy::xfindPattern (buffer.data(), length, pattern.data(), (int) pattern.size());

        while (XHalvoranDeviceProxy::xremoveThroughPattern (buffer.data(), length, pattern.data(), (int) pattern.size()))
        {
        }
    }

    return 0;
}
