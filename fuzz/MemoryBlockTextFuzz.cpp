// The text form of a byte block that project files carry for images.

#include "support/FuzzSupport.h"

#include "foundation/XMemoryBlockText.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MemoryBlock block ("kept", 4);
    XUtility::decodeMemoryBlockText (FuzzSupport::toText (data, size), block);
    return 0;
}
