// Settings.xml as another machine or a damaged disk may leave it.

#include "support/FuzzSupport.h"

#include "foundation/XSystemSettings.h"

// Writes each input to the scratch folder as Settings.xml, loads it into the shared settings
// object and writes the result to memory.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& settings = XSystemSettings::XgetSystemSettings();
    settings.applicationDataFolder = FuzzSupport::getScratchFolder().getFullPathName();
    FuzzSupport::writeScratchFile ("Settings.xml", data, size);
    settings.XloadSettings();

    juce::MemoryOutputStream written;
    settings.XwriteSettingsXML (written);
    settings.XsetDefaultSettings();
    // Set again after the defaults, so the next input starts from the scratch folder whatever they
    // contain.
    settings.applicationDataFolder = FuzzSupport::getScratchFolder().getFullPathName();
    return 0;
}
