/*
 * Checks a table of used names that ignores case, proposes a new name when one is taken and can be
 * given a rule for which names fit. Proposing does not register, so a caller asks, tests the
 * candidate and asks again until it is free, then adds it. The last two tests run that loop, first
 * without a length limit and then with one of ten bytes.
 */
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
        // The rejected name is logged as it was passed in, not as it was first stored.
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
    // A trailing number is counted up only after a hyphen, underscore or space, and without
    // leading zeros: GAIN_0 gives GAIN_1, but GAIN_00 gives GAIN_00-1. Eighteen digits still
    // count; nineteen get -1 appended, even where the value would fit 64 bits.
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

    // The candidates run GAIN, GAIN-1, GAIN-2, GAIN-3; GAIN-2 is refused because gain-2 is held.
    // The cap of ten turns a generator that makes no progress into a failure instead of an endless
    // loop.
    for (int attempts = 0; attempts < 10 && names.XisNameUsed (candidate); ++attempts)
        candidate = names.XgenerateUniqueName (candidate);

    EXPECT_EQ (candidate, "GAIN-3");
}

TEST (UniqueName, ANameThatDoesNotFitIsNeverFreeAndIsOfferedShortenedBeforeItsNumber)
{
    // At most ten bytes of UTF-8, as a device's field would take.
    const auto fitsTen = [] (const juce::String& name) { return name.getNumBytesAsUTF8() <= 10; };
    // Two bytes in UTF-8 but one character, so a cut by bytes could split it.
    const juce::String eAcute (juce::CharPointer_UTF8 ("\xc3\xa9"));

    struct Case { const char* why; juce::String name; juce::StringArray held; juce::String found; };
    // The number and its separator count towards the ten bytes: " 12" takes three and leaves seven
    // for "Confere". In the last row three accented letters make 3 + 6 = 9 bytes; a fourth would
    // make 11, so the result stays at nine.
    const Case cases[] = {
        { "fits and is free",            "Lobby",                {},                         "Lobby" },
        { "too long: cut at its end",    "Conference Hall",      {},                         "Conference" },
        { "its number kept",             "Conference Hall 12",   {},                         "Confere 12" },
        { "taken once shortened",        "Conference Hall",      { "Conference" },           "Conferen-1" },
        { "taken with its number too",   "Conference Hall_4",    { "Conferen_4", "Conferen_5" }, "Conferen_6" },
        { "cut between characters",      "Caf" + eAcute + eAcute + eAcute + eAcute + "s", {}, "Caf" + eAcute + eAcute + eAcute },
    };

    for (const auto& c : cases)
    {
        XUniqueName names (nullptr, fitsTen);

        for (const auto& held : c.held)
            names.XaddName (held);

        EXPECT_EQ (names.XdoesNameFit (c.name), c.name.getNumBytesAsUTF8() <= 10) << c.why;
        // Free means both fitting and unused, which holds at the start only where the name is
        // already the expected result.
        EXPECT_EQ (names.XisNameFree (c.name), c.name == c.found) << c.why;

        auto candidate = c.name;

        for (int attempts = 0; attempts < 10 && ! names.XisNameFree (candidate); ++attempts)
            candidate = names.XgenerateUniqueName (candidate);

        EXPECT_EQ (candidate, c.found) << c.why;
        EXPECT_TRUE (names.XisNameFree (candidate)) << c.why;
    }

    XUniqueName unbounded;
    EXPECT_TRUE (unbounded.XdoesNameFit (juce::String::repeatedString ("x", 1000)));
}
