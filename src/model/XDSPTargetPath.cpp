/*
 * Builds a parameter's target path by appending the module name and five numbers to a prefix
 * chosen by processing kind.
 */
#include "model/XDSPTargetPath.h"

namespace XUtility
{
const char* getDSPTargetPathPrefix (int processingKind) noexcept
{
    switch (processingKind)
    {
        case processingControlLogic:  return "/CTL/";
        case processingDB:            return "/D_B/";
        default:                       return "/DSP/";
    }
}

juce::String XgenerateDSPTargetPath (int processingKind, const juce::String& moduleName,
                                     juce::uint16 componentID, juce::uint8 mt, juce::uint8 c,
                                     juce::uint8 a, juce::uint8 p)
{
    juce::String path (getDSPTargetPathPrefix (processingKind));
    // The prefix already ends in a slash, so the name follows directly; an empty name gives
    // "/DSP//12/3/0/0/5".
    path << moduleName
         << "/" << (int) componentID
         << "/" << (int) mt
         << "/" << (int) c
         << "/" << (int) a
         << "/" << (int) p;
    return path;
}
}
