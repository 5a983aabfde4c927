#include "model/XUniqueName.h"

#include "foundation/XLog.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

TEST (UniqueName, NamesThatDifferOnlyInCaseAreTheSameName)
{
    XUniqueName names;
    names.XaddName ("Gain");

    EXPECT_TRUE (names.XisNameUsed ("GAIN"));
    EXPECT_TRUE (names.XisNameUsed ("gain"));
    EXPECT_FALSE (names.XisNameUsed ("Gain2"));

    {
        XLogCapture log (XUtility::XlogError);
        names.XaddName ("GAIN");
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XUniqueName::XaddName: Duplicate name already exists Name=\"GAIN\""));
    }

    names.XremoveName ("gain");
    EXPECT_FALSE (names.XisNameUsed ("Gain"));

    names.XremoveName ("never there");
    EXPECT_FALSE (names.XisNameUsed ("never there"));
}

TEST (UniqueName, GeneratedNameCountsTheTrailingNumberUpOrAppendsOne)
{
    struct Case { const char* name; const char* generated; };
    const Case cases[] = {
        { "GAIN",      "GAIN-1" },
        { "GAIN-1",    "GAIN-2" },
        { "GAIN_7",    "GAIN_8" },
        { "GAIN 9",    "GAIN 10" },
        { "GAIN2",     "GAIN2-1" },
        { "GAIN_0",    "GAIN_1" },
        { "GAIN-0",    "GAIN-1" },
        { "GAIN--3",   "GAIN--4" },
        { "-5",        "-6" },
        { "7",         "7-1" },
        { "GAIN_007",  "GAIN_007-1" },
        { "GAIN_00",   "GAIN_00-1" },
        { "GAIN_123456789012345678", "GAIN_123456789012345679" },
        { "GAIN_1234567890123456789", "GAIN_1234567890123456789-1" },
        { "GAIN_99999999999999999990", "GAIN_99999999999999999990-1" },
    };

    for (const auto& c : cases)
    {
        XUniqueName names;
        EXPECT_EQ (names.XgenerateUniqueName (c.name), c.name) << c.name << ": a free name is kept";

        names.XaddName (c.name);
        EXPECT_EQ (names.XgenerateUniqueName (c.name), c.generated) << c.name;
        EXPECT_FALSE (names.XisNameUsed (c.generated)) << c.name << ": nothing is registered";
    }
}

TEST (UniqueName, AskingAgainUntilFreeFindsTheNextFreeName)
{
    XUniqueName names;

    for (auto name : { "GAIN", "GAIN-1", "gain-2" })
        names.XaddName (name);

    juce::String candidate ("GAIN");

    for (int attempts = 0; attempts < 10 && names.XisNameUsed (candidate); ++attempts)
        candidate = names.XgenerateUniqueName (candidate);

    EXPECT_EQ (candidate, "GAIN-3");
}
