#pragma once

#include <juce_core/juce_core.h>

namespace XUtility
{
    /** A number in general notation with at most six significant digits and no
        trailing zeros or trailing decimal point, like printf's "%g" but never
        depending on the locale: 100 gives "100", 1/3 "0.333333", 1234567
        "1.23457e+06", 0.00001 "1e-05". Parameter texts and DXF values use it. */
    juce::String XformatGeneralNumber (double value);
}
