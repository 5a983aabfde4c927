// SystemDevice.xml: the system device's own record, loaded at every start.

#include "support/FuzzSupport.h"

#include "foundation/XSystemSettings.h"
#include "identity/XHalvoranDeviceID.h"
#include "identity/XSystemDeviceIdentity.h"

// Stores each input as SystemDevice.xml in the scratch folder, loads it with a newly made identity
// and fixed loopback addresses, then saves the record again.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& settings = XSystemSettings::XgetSystemSettings();
    settings.applicationDataFolder = FuzzSupport::getScratchFolder().getFullPathName();
    FuzzSupport::writeScratchFile ("SystemDevice.xml", data, size);
    settings.XloadSystemDeviceXML (std::make_unique<XSystemDeviceIdentity> (std::make_unique<XHalvoranDeviceID>()), "00-11-22-33-44-55", "127.0.0.1",
                                   juce::StringArray ("127.0.0.1"));
    settings.XsaveSystemDeviceXML();
    // The settings object outlives this call, so the system objects are released here before the
    // next input loads its own.
    settings.XreleaseSystemObjects();
    return 0;
}
