#pragma once

#include <juce_core/juce_core.h>

/**
    The texts the 3rd party control manager and configuration screens show
    for an element's facts, in the current GUI language.
*/
namespace ThirdPartyControlTexts
{
    /** "None", "Boolean", "String" or "Number" for 0 to 3; empty for other types. */
    juce::String dataType (int type);

    /** "Read Only" or "Read and Write". */
    juce::String capability (bool readOnly);

    /** "Yes" or "No". */
    juce::String yesNo (bool yes);
}
