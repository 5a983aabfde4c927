/*
 * Checks, row by row, that a target path is a prefix chosen by kind, then the module name and five
 * numbers, joined by slashes.
 */
#include "model/XDSPTargetPath.h"

#include <gtest/gtest.h>

TEST (DSPTargetPath, PrefixByKindThenNameAndNumbersInUnsignedDecimal)
{
    struct Case { const char* name; int kind; const char* module; int componentID; int mt, c, a, p; const char* path; };
    // Kind 1 gives /CTL and kind 2 gives /D_B; 0, 7 and -1 all give /DSP. An empty name leaves two
    // slashes side by side.
    const Case cases[] = {
        { "DSP processing",           0, "GAIN_1",   12,    3,   0,   0, 5,   "/DSP/GAIN_1/12/3/0/0/5" },
        { "control logic",            1, "AND____C", 12,    9,   255, 0, 1,   "/CTL/AND____C/12/9/255/0/1" },
        { "third processing kind",    2, "AND____C", 12,    9,   255, 0, 1,   "/D_B/AND____C/12/9/255/0/1" },
        { "any other kind",           7, "AND____C", 12,    9,   255, 0, 1,   "/DSP/AND____C/12/9/255/0/1" },
        { "negative kind",           -1, "X",        0,     0,   0,   0, 0,   "/DSP/X/0/0/0/0/0" },
        { "largest numbers",          0, "M",        65535, 255, 255, 255, 255, "/DSP/M/65535/255/255/255/255" },
        { "empty module name",        1, "",         4,     9,   255, 0, 4,   "/CTL//4/9/255/0/4" },
    };

    // The casts narrow the table's ints; read as signed, 65535 or 255 would print as -1.
    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XgenerateDSPTargetPath (c.kind, c.module, (juce::uint16) c.componentID, (juce::uint8) c.mt,
                                                     (juce::uint8) c.c, (juce::uint8) c.a, (juce::uint8) c.p),
                   c.path) << c.name;
}
