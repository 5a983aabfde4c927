// Preset cache files as the disk hands them back, and the rack presets' value
// segments read back out of the records they fill. The first byte picks the
// family.

#include "support/FuzzSupport.h"

#include "model/XDSPDravikPreset.h"
#include "model/XDSPHalvoranPreset.h"
#include "model/XDSPTavrinParameterID.h"

// Loads the input after its first byte as cache records into a fresh preset object, then hashes
// every preset the load left present. An even first byte takes the XDSPDravikPreset path, which
// also walks each preset's segments; an odd one takes XDSPHalvoranPreset and stops at the hash. No
// result is compared, so only a crash, hang or sanitizer report counts as a finding.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Without this, size - 1 below would wrap to a huge length on empty input.
    if (size < 1)
        return 0;

    juce::MemoryInputStream in (data + 1, size - 1, false);

    if (data[0] % 2 == 0)
    {
        XDSPDravikPreset::Ptr presets (new XDSPDravikPreset());
        presets->XinitializePresets (0x001122334455ull);
        presets->readCacheRecords (in);

        for (juce::uint16 index = 0; index < XDSPTavrinPreset::maxPresetCount; ++index)
        {
            if (! presets->XhasPreset (index))
                continue;

            presets->XgenerateHash (index);
            int position = 0;
            int value = 0;
            XDSPTavrinParameterID parameter;
            parameter.XsetDSPType (1);

            // The cap ends the walk even if the call keeps returning true.
            for (int segment = 0; segment < 100000
                                  && presets->XobtainParamIDAndDateFromBuffer (index, position, parameter, value); ++segment)
            {
            }
        }
    }
    else
    {
        XDSPHalvoranPreset::Ptr presets (new XDSPHalvoranPreset());
        presets->XinitializePresets (0x001122334455ull);
        presets->readCacheRecords (in);

        for (juce::uint16 index = 0; index < XDSPTavrinPreset::maxPresetCount; ++index)
            if (presets->XhasPreset (index))
                presets->XgenerateHash (index);
    }

    return 0;
}
