// A netlist cache file as the disk hands it back: loaded into a rack netlist
// of one and of two cores and into a compact one, then read the way the
// debug dump and the compile read it.

#include "support/FuzzSupport.h"

#include "model/XDSPDravikNetlist.h"
#include "model/XDSPHalvoranNetlist.h"
#include "model/XDSPTavrinParameterID.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    for (juce::uint32 cores : { 1u, 2u })
    {
        XDSPDravikNetlist::Ptr rack (new XDSPDravikNetlist());
        rack->XinitializeNetlistHeader (0x001122334455ull, cores);

        if (rack->loadNetlistImage (data, size).wasOk())
            rack->createParamDebugText();
    }

    XDSPHalvoranNetlist::Ptr compact (new XDSPHalvoranNetlist());
    compact->XinitializeNetlistHeader (0x001122334455ull, 1);

    if (compact->loadNetlistImage (data, size).wasOk())
    {
        compact->createParamDebugText();
        XDSPTavrinParameterID parameter;

        for (int index = 0; index < 4094; ++index)
            compact->XobtainParamIDFromIndex (index, parameter);
    }

    return 0;
}
