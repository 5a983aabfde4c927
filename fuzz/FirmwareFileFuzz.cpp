// Firmware files a user picks: rack firmware archives with their framed first
// entry, recovery files, and compact images whose type tag is checked and
// rewritten. The first byte picks the reader.

#include "support/FuzzSupport.h"

#include "model/XDravikFirmware.h"
#include "model/XDravikRecoveryFirmware.h"
#include "model/XTavrinFirmware.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    const auto* bytes = data + 1;
    const auto length = size - 1;
    juce::String errorText;

    switch (data[0] % 4)
    {
        case 0:
        {
            XDravikFirmware::Ptr firmware (new XDravikFirmware());
            firmware->loadFromFileBytes (XTavrinFirmware::kindDravikFile, juce::MemoryBlock (bytes, length), errorText);
            break;
        }

        case 1:
        case 2:
        {
            // Kinds 2 and 3; the four-part kind needs more than any fuzz input holds,
            // so only its refusals are reached.
            XDravikRecoveryFirmware::Ptr recovery (new XDravikRecoveryFirmware (data[0] % 4 + 1));
            juce::MemoryInputStream in (bytes, length, false);

            if (recovery->readRecoveryFile (in))
                recovery->XprepareNetworkRecoveryBuffer();

            break;
        }

        default:
        {
            const auto file = FuzzSupport::writeScratchFile ("image.img", bytes, length);
            XTavrinFirmware::Ptr image (new XTavrinFirmware());

            if (image->XloadFirmwareFile (XTavrinFirmware::kindHalvoranImage, file.getFullPathName(), errorText))
            {
                image->XverifyFirmwareType (0x1a, 0, errorText);
                image->XreplaceFirmwareTypeCode (0x2f);
            }

            break;
        }
    }

    return 0;
}
