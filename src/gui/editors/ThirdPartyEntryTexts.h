#pragma once

#include <juce_core/juce_core.h>

class XDSPTavrinParameterID;

/**
    The facts of a 3rd party control entry as the site manager's table shows
    them and the name a new entry gets.
*/
namespace ThirdPartyEntryTexts
{
    /** The input channel of the parameter, -1 for none (its channel byte read as signed). */
    int getInputChannel (const XDSPTavrinParameterID& identity);

    /** The name of a new entry: module, "_", parameter, "_" and the input
        channel counted from 1; without an input channel (-1) it ends after
        the parameter. Kept to what a rename allows: a blank, "=" or '"'
        becomes "_" and the name is cut to maxLength characters. */
    juce::String makeEntryName (const juce::String& module, const juce::String& parameter, int inputChannel,
                                int maxLength);

    /** A range limit in the plain decimal form, up to six significant digits ("-80", "0.25", "1e+06"). */
    juce::String formatReal (double value);
}
