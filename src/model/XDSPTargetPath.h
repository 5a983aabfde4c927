#pragma once

#include <juce_core/juce_core.h>

/**
    The target path by which rack devices and control-logic blocks address one
    DSP parameter: a prefix naming the processing kind, the module name, then
    "/" and each of the component identifier, MT, C, A and P in unsigned decimal
    without leading zeros, for example "/DSP/GAIN_1/12/3/0/0/5".

    Stateless; any thread. Never fails.
*/
namespace XUtility
{
    /** Processing kinds and their prefixes; any other kind takes the DSP prefix. */
    enum DSPProcessingKind : int
    {
        processingDSP          = 0,    ///< "/DSP/"
        processingControlLogic = 1,    ///< "/CTL/"
        processingDB           = 2     ///< "/D_B/"
    };

    /** The prefix of a processing kind: "/DSP/", "/CTL/" or "/D_B/". */
    const char* getDSPTargetPathPrefix (int processingKind) noexcept;

    /** The whole path: prefix, module name, then "/" and each number. */
    juce::String XgenerateDSPTargetPath (int processingKind, const juce::String& moduleName,
                                         juce::uint16 componentID, juce::uint8 mt, juce::uint8 c,
                                         juce::uint8 a, juce::uint8 p);
}
