// The trailer of a firmware image text, the check of its lines, and
// re-encoding the image it describes.

#include "support/FuzzSupport.h"

#include "foundation/XFirmwareImage.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    std::vector<char> image (data, data + size);
    int numLines = 0, lineLength = 0;
    juce::uint8 firstCode = 0, secondCode = 0;

    if (XUtility::XreadFirmwareImageTrailer (image.data(), image.size(), numLines, lineLength, firstCode, secondCode))
    {
        XUtility::areFirmwareImageLinesIntact (image.data(), image.size(), numLines, lineLength);
        XUtility::XwriteTextsIntoFirmwareImage (image.data(), image.size(), numLines, lineLength, "NAME", "1.0.0");
    }

    return 0;
}
