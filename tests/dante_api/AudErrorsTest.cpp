/*
 * Checks how error codes become text and how system error numbers become error codes. Common codes
 * run from 0 to 48 and have a name and a description; routing codes have texts of their own,
 * reached through dr_error_text, which hands other codes to the common form. In the other
 * direction, Windows numbers and errno values are mapped to the same common codes, and a number
 * without a mapping becomes the system code while the number itself is kept for a separate query.
 * Most tests are tables, with a label or the input printed when a row fails.
 */
#include "dante_api/AudErrors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

namespace
{
    struct TextCase
    {
        const char* name;
        aud_error_t code;
        const char* expected;
    };
}

TEST (AudErrors, PrintsCodesWithTheirDescriptionNumberAndName)
{
    // The common form is the description, then the code as four hex digits, then its name: 42 is
    // 0x2a and gives "(0x002a=NOTSOCK)". Success has no such tail, and the system code 2 shows a
    // system number, here 0x0000, in place of its own code. Codes outside the table still give a
    // text with their number, as 99 does with 0x0063.
    const TextCase cases[] =
    {
        { "success",                        0,   "success" },
        { "system: no system number",       2,   "System error: : (0x0000)" },
        { "invalid parameter",              3,   "invalid parameter: (0x0003=INVALIDPARAMETER)" },
        { "invalid state",                  5,   "invalid state: (0x0005=INVALIDSTATE)" },
        { "plain-English form of its name", 17,  "address in use: (0x0011=ADDRINUSE)" },
        { "not a socket",                   42,  "not a socket: (0x002a=NOTSOCK)" },
        { "last common code",               48,  "not running: (0x0030=NOTRUNNING)" },
        { "past the table",                 49,  ": (0x0031=)" },
        { "unknown code",                   99,  ": (0x0063=)" },
        { "routing code is not common",     320, ": (0x0140=)" }
    };

    for (const auto& c : cases)
    {
        aud_errbuf_t buffer;
        EXPECT_STREQ (aud_error_text (c.code, buffer), c.expected) << c.name;
    }
}

TEST (AudErrors, RoutingTextsFallBackToTheCommonOnes)
{
    // Routing texts stand alone, without number or name. Code 320 therefore reads "capabilities
    // changed" here, while aud_error_text knows only its number, 0x0140. Code 5 has no routing
    // text and comes out in the common form.
    const TextCase cases[] =
    {
        { "invalid handle",      256, "invalid handle" },
        { "no more handles",     257, "no more handles" },
        { "capabilities",        320, "capabilities changed" },
        { "canonical name here", 336, "label error: the name is the canonical name of this channel" },
        { "canonical elsewhere", 337, "label error: the name is the canonical name of another channel" },
        { "label elsewhere",     338, "label error: the label exists on another channel" },
        { "label missing",       339, "label error: the label doesn't exist" },
        { "common code",         5,   "invalid state: (0x0005=INVALIDSTATE)" },
        { "success",             0,   "success" },
        { "unknown routing code", 258, ": (0x0102=)" },
        { "end marker",          65535, ": (0xffff=)" }
    };

    for (const auto& c : cases)
    {
        aud_errbuf_t buffer;
        EXPECT_STREQ (dr_error_text (c.code, buffer), c.expected) << c.name;
    }
}

TEST (AudErrors, EveryCommonCodeHasItsOwnNameAndADescription)
{
    // A set drops duplicates, so 49 entries after the codes 0 to 48 prove that no two codes share
    // a name.
    std::set<std::string> names;

    for (aud_error_t code = 0; code <= 48; ++code)
    {
        // These two must stop the test on null, because building a std::string from a null pointer
        // below is undefined.
        ASSERT_NE (aud_error_get_name (code), nullptr) << code;
        ASSERT_NE (aud_error_get_description (code), nullptr) << code;
        EXPECT_NE (std::string (aud_error_get_description (code)), "") << code;
        names.insert (aud_error_get_name (code));
    }

    EXPECT_EQ (names.size(), 49u);
    EXPECT_STREQ (aud_error_get_name (12), "DNSSDFAIL");
    EXPECT_STREQ (aud_error_get_description (12), "DNS-SD system failed");
    // The codes just outside both ends of the table, 49 and -1, give null, and so does 338, which
    // has a routing text but no common name.
    EXPECT_EQ (aud_error_get_name (49), nullptr);
    EXPECT_EQ (aud_error_get_description (-1), nullptr);
    EXPECT_EQ (aud_error_get_name (338), nullptr);
}

TEST (AudErrors, NamesTheRoutingDeviceStates)
{
    const std::pair<int, const char*> cases[] =
    {
        { 1, "ERROR" }, { 2, "RESOLVING" }, { 3, "RESOLVED" }, { 4, "QUERYING" }, { 5, "ACTIVE" },
        { 0, "UNKNOWN" }, { 6, "UNKNOWN" }, { -1, "UNKNOWN" }
    };

    for (const auto& [state, name] : cases)
        EXPECT_STREQ (dr_device_state_name (state), name) << state;
}

TEST (AudErrors, MapsWindowsNumbersByLowBitsOrWholeValue)
{
    struct MappingCase
    {
        const char* name;
        // Unsigned, because values such as 0x800706D9 do not fit a signed 32-bit number.
        uint32_t systemNumber;
        aud_error_t expected;
    };

    // Two rules meet in this table. Socket numbers match by their low 16 bits: 0x0001274D ends in
    // 0x274D, which is 10061, so it maps to 23 as well. A few large numbers match only as a whole:
    // 0x800706D9 gives 48, but 0x06D9 alone or under other high bits gives 2. Zero is success only
    // as a whole value, so 0x00010000 is an unknown number, not success.
    const MappingCase cases[] =
    {
        { "zero",                                 0,          0 },
        { "connection refused",                   10061,      23 },
        { "refused in the low 16 bits",           0x0001274D, 23 },
        { "would block",                          10035,      10 },
        { "timed out",                            10060,      10 },
        { "invalid parameter, first of three",    87,         3 },
        { "network unreachable, last of five",    31,         34 },
        { "already, second number",               5010,       20 },
        { "no data",                              11004,      36 },
        { "not initialised",                      10093,      41 },
        { "not a socket",                         10038,      42 },
        { "try again",                            11002,      47 },
        { "not running, whole value",             0x800706D9, 48 },
        { "not running only in full",             0x000006D9, 2 },
        { "not running with other high bits",     0x123406D9, 2 },
        { "large not-found number in full",       0xE000020B, 11 },
        { "large number's low bits do not count", 0x0000020B, 2 },
        { "unknown number",                       12345,      2 },
        { "low bits zero are no success",         0x00010000, 2 }
    };

    for (const auto& c : cases)
        EXPECT_EQ (aud_error_from_system_error (c.systemNumber), c.expected) << c.name;
}

TEST (AudErrors, KeepsTheSystemNumberBesideTheSystemCode)
{
    EXPECT_EQ (aud_error_from_system_error (12345), AUD_ERR_SYSTEM);
    // The kept number belongs to the latest conversion, so it has to be read before the next one
    // replaces it, as EDOM replaces 12345 below.
    EXPECT_EQ (aud_error_last_system_number(), 12345u);

    EXPECT_EQ (aud_error_from_errno (EDOM), AUD_ERR_SYSTEM);
    EXPECT_EQ (aud_error_last_system_number(), (uint32_t) EDOM);
}

TEST (AudErrors, MapsErrnoValuesAsTheirWindowsCounterparts)
{
    // The codes agree with the Windows table: ECONNREFUSED gives 23 like 10061, and ETIMEDOUT
    // gives 10 like 10060. Several values may share a code, as EBADF and ENOTSOCK do.
    const std::pair<int, aud_error_t> cases[] =
    {
        { 0, 0 },
        { EAGAIN, 10 },
        { EWOULDBLOCK, 10 },
        { ETIMEDOUT, 10 },
        { EINTR, 7 },
        { ECONNREFUSED, 23 },
        { ECONNRESET, 24 },
        { EINVAL, 3 },
        { ENOMEM, 6 },
        { EADDRINUSE, 17 },
        { EADDRNOTAVAIL, 18 },
        { EAFNOSUPPORT, 19 },
        { EMSGSIZE, 31 },
        { ENETUNREACH, 34 },
        { ENOBUFS, 35 },
        { ENOTCONN, 40 },
        { ENOTSOCK, 42 },
        { EBADF, 42 },
        { EPIPE, 45 },
        { EACCES, 16 }
    };

    for (const auto& [value, expected] : cases)
        EXPECT_EQ (aud_error_from_errno (value), expected) << "errno " << value;
}

TEST (AudErrors, SystemTextIsEmptyForZeroAndTheSystemMessageOtherwise)
{
    EXPECT_STREQ (aud_system_error_text (0), "");
    // The argument is the raw errno value, not the code 23 that it maps to.
    EXPECT_STREQ (aud_system_error_text (ECONNREFUSED), "Connection refused");
}
