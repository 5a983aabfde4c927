// Firmware and configuration archives: the first entry read into memory (also
// within a bound) and the whole archive extracted into a folder of the fuzz process.

#include "support/FuzzSupport.h"

#include "foundation/XZipHelpers.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    XUtility::XisValidZipData (data, size);

    juce::MemoryBlock entry;
    XUtility::XunzipFirstEntryToMemory (data, size, entry);

    // A device's file, held to a small bound: an entry above it is never inflated.
    juce::MemoryBlock bounded;
    XUtility::unzipFirstEntryWithin (data, size, 1 << 16, bounded);

    const auto folder = FuzzSupport::getScratchFolder().getChildFile ("extracted");
    folder.deleteRecursively();
    folder.createDirectory();
    XUtility::XunzipDataToFolder (data, size, folder);
    folder.deleteRecursively();
    return 0;
}
