// The network profile file the environment names: whatever a hand or a script left there.

#include "support/FuzzSupport.h"

#include "app/NetworkProfile.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    NetworkProfile profile;
    juce::String reason;

    if (NetworkProfile::read (FuzzSupport::toText (data, size), profile, reason))
    {
        // An accepted profile keeps to its bounds.
        if (profile.addresses.size() > NetworkProfile::maxAddresses)
            __builtin_trap();

        for (const auto port : { profile.services.compactServicePort, profile.services.rackServiceLocalPort,
                                 profile.services.serialBridgePort })
            if (port < 1 || port > 65535)
                __builtin_trap();
    }
    else if (profile.given || reason.isEmpty())
    {
        __builtin_trap();
    }

    return 0;
}
