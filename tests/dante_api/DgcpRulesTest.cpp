/*
 * Pins down, mostly as tables of inputs and expected results, how a dgcp status becomes an error
 * code, which device and channel names are accepted, and when two names count as the same.
 */
#include "dante_api/DgcpRules.h"

#include "dante_api/AudErrors.h"

#include <gtest/gtest.h>

#include <string>

TEST (DgcpRules, MapsAStatusByItsMiddleBits)
{
    struct Case
    {
        uint16_t status;
        aud_error_t expected;
    };

    // The lowest 4 bits and the top bit do not count: 0x0001 and 0x8001 both give success, 0x0600
    // and 0x0601 the same error. Different middle values may share an error, as 0x0020 and 0x0112
    // do, and one without a mapping, such as 0x0040, gives AUD_ERR_FAULT.
    const Case cases[] = {
        { 0x0001, AUD_SUCCESS }, { 0x8001, AUD_SUCCESS }, { 0x0011, AUD_ERR_VERSION }, { 0x0020, AUD_ERR_MSGSIZE },
        { 0x0031, AUD_ERR_NOTSUPPORTED }, { 0x00F1, AUD_ERR_INVALIDSTATE }, { 0x0100, AUD_ERR_INVALIDDATA },
        { 0x0112, AUD_ERR_MSGSIZE }, { 0x0600, AUD_ERR_POLICY }, { 0x0601, AUD_ERR_POLICY }, { 0x0200, AUD_ERR_FAULT },
        { 0x0040, AUD_ERR_FAULT }, { 0x7FF0, AUD_ERR_FAULT },
    };

    for (const auto& c : cases)
        EXPECT_EQ (dgcp_status_to_error (c.status), c.expected) << std::hex << c.status;
}

TEST (DgcpRules, DeviceNamesAreLettersDigitsAndInnerHyphens)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool valid;
    };

    // The limit is 31 characters, and a hyphen counts as inner only with something on both sides.
    const Case cases[] = {
        { "letters and digits with inner hyphens", "Stage-Box-2", true },
        { "a digit first", "2nd-Floor", true },
        { "31 characters", std::string (31, 'a'), true },
        { "a single letter", "a", true },
        { "a leading hyphen", "-Stage", false },
        { "a trailing hyphen", "Stage-", false },
        { "a blank", "Stage Box", false },
        { "32 characters", std::string (32, 'a'), false },
        { "empty", "", false },
        { "an underscore", "Stage_Box", false },
        { "a full stop", "Stage.Box", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (dgcp_device_name_valid (c.text.c_str()), c.valid) << c.name;

    EXPECT_FALSE (dgcp_device_name_valid (nullptr));
}

TEST (DgcpRules, ChannelNamesHaveNoFullStopEqualsOrAtSign)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool valid;
    };

    // Channel names may have 32 characters, one more than device names, and blanks are allowed in
    // them.
    const Case cases[] = {
        { "plain letters", "Vocal", true },
        { "blanks and hyphens", "Lead Vocal - L", true },
        { "32 characters", std::string (32, 'c'), true },
        { "a full stop", "Vocal.L", false },
        { "an equals sign", "a=b", false },
        { "an at sign", "Left@Stage", false },
        { "empty", "", false },
        { "33 characters", std::string (33, 'c'), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (dgcp_channel_name_valid (c.text.c_str()), c.valid) << c.name;

    EXPECT_FALSE (dgcp_channel_name_valid (nullptr));
}

TEST (DgcpRules, NamesAreEqualIgnoringCase)
{
    const char* same = "Stage";

    EXPECT_TRUE (dgcp_name_equal (same, same));
    // Two nulls are equal, but a null does not equal a text, not even an empty one.
    EXPECT_TRUE (dgcp_name_equal (nullptr, nullptr));
    EXPECT_TRUE (dgcp_name_equal ("Stage-Box", "sTAGE-bOX"));
    EXPECT_FALSE (dgcp_name_equal ("Stage", "Stage2"));
    EXPECT_FALSE (dgcp_name_equal ("Stage", nullptr));
    EXPECT_FALSE (dgcp_name_equal ("", nullptr));
}
