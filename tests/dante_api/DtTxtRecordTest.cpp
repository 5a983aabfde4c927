/*
 * Checks how DNS-SD TXT records are split into items and how routing, control and via adverts are
 * read from them. txtRecord() builds the raw bytes, and the parsed result is turned into integer
 * lists for comparison. Routing and control adverts are lenient: a bad value loses only its own
 * key, the flags tell which keys were taken, and the parser still succeeds. A via advert is
 * strict: the first field that is missing or bad fails the whole parse and logs one line.
 */
#include "dante_api/AudEnv.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DtTxtRecord.h"

#include "DanteApiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace DanteApiTest;

namespace
{
    /** A TXT record of the items, each behind its length byte. */
    std::vector<uint8_t> txtRecord (std::initializer_list<std::string> items)
    {
        std::vector<uint8_t> bytes;

        for (const auto& item : items)
        {
            // The length takes one byte, so an item can have at most 255 characters. "a=1" becomes
            // 3, 'a', '=', '1'.
            bytes.push_back ((uint8_t) item.size());
            bytes.insert (bytes.end(), item.begin(), item.end());
        }

        return bytes;
    }

    // Integers let the expected lists mix character literals with numbers, and they print readably
    // on a failure.
    std::vector<int> bytesOf (const dt_id8_t& id)
    {
        return std::vector<int> (id.bytes, id.bytes + 8);
    }

    std::vector<int> versionOf (const dt_version_t& version)
    {
        return { version.major, version.minor, version.build };
    }

    dt_arc_txt_t parseArc (const std::vector<uint8_t>& txt)
    {
        dt_arc_txt_t record;
        // The fill shows whether the parser clears the record itself: a field it leaves alone
        // would read 0xAB instead of zero.
        std::memset (&record, 0xAB, sizeof (record));
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ (parse_arc_txt_record (&record, txt.data(), txt.size()), AUD_SUCCESS);
        return record;
    }

    dt_cmc_txt_t parseCmc (const std::vector<uint8_t>& txt)
    {
        dt_cmc_txt_t record;
        std::memset (&record, 0xAB, sizeof (record));
        EXPECT_EQ (parse_cmc_txt_record (&record, txt.data(), txt.size()), AUD_SUCCESS);
        return record;
    }
}

//==============================================================================
TEST (DtTxtRecord, TheIteratorSplitsAnItemAtItsFirstEquals)
{
    const auto txt = txtRecord ({ "key=a=b", "alone", "empty=" });
    dt_txt_iter_t iter;
    dt_txt_iter_init (&iter, txt.data(), txt.size());
    dt_txt_item_t item;
    size_t length = 99;

    // The result is the item's length without its length byte: "key=a=b" has 7 characters. The
    // text ends where the first equals sign stood, so the value begins at offset 3 + 1 = 4 and
    // keeps the second equals sign.
    ASSERT_EQ (dt_txt_iter_next (&iter, &item), 7);
    EXPECT_STREQ (item.text, "key");
    EXPECT_STREQ (dt_txt_item_value (&item, &length), "a=b");
    EXPECT_EQ (length, 3u);
    EXPECT_EQ (item.valueOffset, 4u);

    ASSERT_EQ (dt_txt_iter_next (&iter, &item), 5);
    EXPECT_STREQ (item.text, "alone");
    // An item without an equals sign has a null value, while "empty=" below has an empty string.
    // The parsers can tell the two apart, though both report length 0.
    EXPECT_EQ (dt_txt_item_value (&item, &length), nullptr);
    EXPECT_EQ (length, 0u);

    ASSERT_EQ (dt_txt_iter_next (&iter, &item), 6);
    EXPECT_STREQ (dt_txt_item_value (&item, &length), "");
    EXPECT_EQ (length, 0u);

    // Zero means the end of the record, as opposed to the negative result for a malformed item.
    EXPECT_EQ (dt_txt_iter_next (&iter, &item), 0);
    EXPECT_EQ (iter.remaining, 0u);
}

TEST (DtTxtRecord, TheIteratorStopsAtAZeroLengthAndRefusesALengthBeyondTheRecord)
{
    std::vector<uint8_t> txt = txtRecord ({ "a=1" });
    // The zero length ends the record although a well-formed one-character item follows it; the
    // second call must not reach that item.
    txt.push_back (0);
    txt.push_back (1);
    txt.push_back ('b');

    dt_txt_iter_t iter;
    dt_txt_item_t item;
    dt_txt_iter_init (&iter, txt.data(), txt.size());
    EXPECT_EQ (dt_txt_iter_next (&iter, &item), 3);
    EXPECT_EQ (dt_txt_iter_next (&iter, &item), 0);

    // The length byte says 4 where 3 bytes follow: the iterator stays put.
    const std::vector<uint8_t> cut { 2, 'x', '=', 4, 'a', 'b', 'c' };
    dt_txt_iter_init (&iter, cut.data(), cut.size());
    EXPECT_EQ (dt_txt_iter_next (&iter, &item), 2);
    const auto* position = iter.position;
    EXPECT_EQ (dt_txt_iter_next (&iter, &item), -3);
    EXPECT_EQ (iter.position, position);
    // Of 7 bytes the first item used 3, its length byte included. The 4 left over still count the
    // bad length byte, so a further call fails in the same way instead of reading on.
    EXPECT_EQ (iter.remaining, 4u);
    EXPECT_EQ (dt_txt_iter_next (&iter, &item), -3);

    dt_txt_iter_init (&iter, cut.data(), 0);
    EXPECT_EQ (dt_txt_iter_next (&iter, &item), 0);
}

//==============================================================================
TEST (DtTxtRecord, ARoutingAdvertStartingWithAZeroLengthIsEmpty)
{
    // Behind the zero length stands a complete "arcp_vers" item of 9 characters, which must not be
    // reached.
    const std::vector<uint8_t> txt { 0, 9, 'a', 'r', 'c', 'p', '_', 'v', 'e', 'r', 's' };
    const auto record = parseArc (txt);

    EXPECT_EQ (record.flags, 0u);
    EXPECT_EQ (versionOf (record.arcpVers), (std::vector<int> { 0, 0, 0 }));
    EXPECT_STREQ (record.routerInfo, "");
}

TEST (DtTxtRecord, ARoutingAdvertTakesEachKeyItKnows)
{
    const auto record = parseArc (txtRecord ({ "arcp_vers=2.8.1", "arcp_min=1.0", "router_vers=4.1.2",
                                               "router_info=\"Ultimo\" rev 3", "mf=_0000000000000001",
                                               "model=DIOAES3", "router_debug", "unknown=1" }));

    // 127 is the seven lowest bits, one for each of the seven known keys given; "unknown=1" adds
    // no bit and does no harm.
    EXPECT_EQ (record.flags, 127u);
    EXPECT_EQ (versionOf (record.arcpVers), (std::vector<int> { 2, 8, 1 }));
    // "1.0" has no third part, so the build number is 0.
    EXPECT_EQ (versionOf (record.arcpMin), (std::vector<int> { 1, 0, 0 }));
    EXPECT_EQ (versionOf (record.routerVers), (std::vector<int> { 4, 1, 2 }));
    EXPECT_STREQ (record.routerInfo, "\"Ultimo\" rev 3");
    // A leading underscore marks the value as hexadecimal: 16 digits make 8 bytes. Without it, as
    // in the model below, the characters themselves are stored and the rest is filled with zeros.
    EXPECT_EQ (bytesOf (record.mf), (std::vector<int> { 0, 0, 0, 0, 0, 0, 0, 1 }));
    EXPECT_EQ (bytesOf (record.model), (std::vector<int> { 'D', 'I', 'O', 'A', 'E', 'S', '3', 0 }));
    EXPECT_STREQ (record.routerDebug, "");
}

TEST (DtTxtRecord, RoutingAdvertValuesAreAcceptedOrRejectedAsTheirKeyRequires)
{
    struct Case
    {
        const char* item;
        uint32_t expectedFlags;
        std::vector<int> expected;      // the field's bytes or version numbers
    };

    // An id holds up to eight characters, unpadded when full; a ninth, or a digit that is not
    // hexadecimal, refuses the key. Version parts are cut to their field's width: 258 - 256 = 2
    // for the major number and 70000 - 65536 = 4464 for the build. In "1.2x.9" reading stops at
    // the x, so the build stays 0. An empty version counts as 0.0.0, but "x" is refused.
    const Case cases[] = {
        { "router_info", DT_ARC_TXT_ROUTER_INFO, {} },
        { "model=_0A0b", DT_ARC_TXT_MODEL, { 0x0A, 0x0B, 0, 0, 0, 0, 0, 0 } },
        { "model=ABC", DT_ARC_TXT_MODEL, { 'A', 'B', 'C', 0, 0, 0, 0, 0 } },
        { "model=ABCDEFGH", DT_ARC_TXT_MODEL, { 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H' } },
        { "model=ABCDEFGHI", 0, { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "model=_0A0G", 0, { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "model", DT_ARC_TXT_MODEL, { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "arcp_vers=4", DT_ARC_TXT_ARCP_VERS, { 4, 0, 0 } },
        { "arcp_vers=x", 0, { 0, 0, 0 } },
        { "arcp_vers=", DT_ARC_TXT_ARCP_VERS, { 0, 0, 0 } },
        { "arcp_vers=258.3.70000", DT_ARC_TXT_ARCP_VERS, { 2, 3, 70000 - 65536 } },
        { "arcp_vers=1.2x.9", DT_ARC_TXT_ARCP_VERS, { 1, 2, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto record = parseArc (txtRecord ({ c.item }));
        EXPECT_EQ (record.flags, c.expectedFlags) << c.item;

        // The key decides which field the expected numbers are compared with; router_info has only
        // its empty text to check.
        if (std::strncmp (c.item, "model", 5) == 0)
        {
            EXPECT_EQ (bytesOf (record.model), c.expected) << c.item;
        }
        else if (std::strncmp (c.item, "arcp_vers", 9) == 0)
        {
            EXPECT_EQ (versionOf (record.arcpVers), c.expected) << c.item;
        }
        else
        {
            EXPECT_STREQ (record.routerInfo, "") << c.item;
        }
    }
}

TEST (DtTxtRecord, ARepeatedKeyOverwritesAndARejectedRepeatKeepsTheEarlierValue)
{
    // The last model is nine characters long and is refused before the field is touched, so both
    // "ABC" and its flag survive.
    const auto record = parseArc (txtRecord ({ "arcp_vers=1.2.3", "arcp_vers=4.5.6", "model=ABC", "model=ABCDEFGHI" }));

    EXPECT_EQ (versionOf (record.arcpVers), (std::vector<int> { 4, 5, 6 }));
    EXPECT_EQ (bytesOf (record.model), (std::vector<int> { 'A', 'B', 'C', 0, 0, 0, 0, 0 }));
    EXPECT_EQ (record.flags, (uint32_t) (DT_ARC_TXT_ARCP_VERS | DT_ARC_TXT_MODEL));
}

TEST (DtTxtRecord, AMalformedLengthEndsTheAdvertAndKeepsWhatCameBefore)
{
    auto txt = txtRecord ({ "arcp_vers=3.1.0", "mf=ACME" });
    // Claims 40 bytes where only the 9 of "model=XYZ" follow. The parser stops there but still
    // reports success, which parseArc() checks.
    txt.push_back (40);
    const std::string rest = "model=XYZ";
    txt.insert (txt.end(), rest.begin(), rest.end());

    const auto record = parseArc (txt);
    EXPECT_EQ (record.flags, (uint32_t) (DT_ARC_TXT_ARCP_VERS | DT_ARC_TXT_MF));
    EXPECT_EQ (versionOf (record.arcpVers), (std::vector<int> { 3, 1, 0 }));
    EXPECT_EQ (bytesOf (record.model), (std::vector<int> (8, 0)));
}

TEST (DtTxtRecord, AdvertParsersRefuseNullArguments)
{
    dt_arc_txt_t arc {};
    dt_cmc_txt_t cmc {};
    // A lone zero length is a valid, empty routing advert, so it is the null pointer that causes
    // the refusal there.
    const uint8_t txt[] = { 0 };

    EXPECT_EQ (parse_arc_txt_record (nullptr, txt, 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (parse_arc_txt_record (&arc, nullptr, 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (parse_cmc_txt_record (nullptr, txt, 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (parse_cmc_txt_record (&cmc, nullptr, 1), AUD_ERR_INVALIDPARAMETER);
}

TEST (DtTxtRecord, TextValuesAreCutTo254Characters)
{
    const std::string longText (300, 'q');
    char text[DT_TXT_TEXT_SIZE];

    // Text that is too long is shortened and still accepted, unlike an id of more than eight
    // characters. A null text gives an empty string.
    EXPECT_TRUE (dt_txt_parse_text (longText.c_str(), longText.size(), text, sizeof (text)));
    EXPECT_EQ (std::string (text), std::string (254, 'q'));
    EXPECT_TRUE (dt_txt_parse_text (nullptr, 0, text, sizeof (text)));
    EXPECT_STREQ (text, "");
}

//==============================================================================
TEST (DtTxtRecord, AControlAdvertTakesEachKeyItKnows)
{
    const auto record = parseCmc (txtRecord ({ "cmcp_vers=1.3.0", "cmcp_min=1.0.0", "id=0x0011223344556677",
                                               "process=4", "vid=_FFFF", "vba=192.168.1.30", "mf=Audi",
                                               "model=_00000001", "server_vers=4.2.1", "channels=10" }));

    // 1023 is the ten lowest bits, one for each of the ten keys given.
    EXPECT_EQ (record.flags, 1023u);
    EXPECT_EQ (versionOf (record.cmcpVers), (std::vector<int> { 1, 3, 0 }));
    // This key takes 16 hexadecimal digits behind "0x", not behind an underscore as vid, mf and
    // model do.
    EXPECT_EQ (bytesOf (record.id), (std::vector<int> { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77 }));
    EXPECT_EQ (record.process, 4);
    EXPECT_EQ (bytesOf (record.vid), (std::vector<int> { 0xFF, 0xFF, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (std::vector<int> (record.vba, record.vba + 4), (std::vector<int> { 192, 168, 1, 30 }));
    EXPECT_EQ (bytesOf (record.mf), (std::vector<int> { 'A', 'u', 'd', 'i', 0, 0, 0, 0 }));
    EXPECT_EQ (bytesOf (record.model), (std::vector<int> { 0, 0, 0, 1, 0, 0, 0, 0 }));
    EXPECT_EQ (versionOf (record.serverVers), (std::vector<int> { 4, 2, 1 }));
    // The channels value is read as hexadecimal even without a prefix, so "10" means 16.
    EXPECT_EQ (record.channels, 16u);
}

TEST (DtTxtRecord, ControlAdvertValuesAreAcceptedOrRejectedAsTheirKeyRequires)
{
    struct Case
    {
        const char* item;
        uint32_t expectedFlags;
    };

    // channels must fit 32 bits, so 100000000, which is 2 to the power of 32 in hexadecimal, is
    // refused. process is decimal from 0 to 65535 and may have trailing letters, but needs at
    // least one leading digit. vba needs four parts, none above 255. A bare "id" is accepted,
    // while bare "process" and "vba" are not.
    const Case cases[] = {
        { "channels=10", DT_CMC_TXT_CHANNELS },
        { "channels=0x40", DT_CMC_TXT_CHANNELS },
        { "channels=100000000", 0 },
        { "channels=", 0 },
        { "process", 0 },
        { "process=", 0 },
        { "process=70000", 0 },
        { "process=65535", DT_CMC_TXT_PROCESS },
        { "process=12ab", DT_CMC_TXT_PROCESS },
        { "process=-1", 0 },
        { "process=ab", 0 },
        { "vba=192.168.1.300", 0 },
        { "vba=10.0.0", 0 },
        { "vba", 0 },
        { "vba=10.0.0.1", DT_CMC_TXT_VBA },
        { "id=0x0011223344556677", DT_CMC_TXT_ID },
        { "id= 0011223344556677", DT_CMC_TXT_ID },
        { "id=00112233445566", 0 },
        { "id=0x00112233445566zz", 0 },
        { "id", DT_CMC_TXT_ID },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseCmc (txtRecord ({ c.item })).flags, c.expectedFlags) << c.item;

    // The flags alone do not show what was stored: reading stops at the first letter, so "12ab"
    // gives 12.
    EXPECT_EQ (parseCmc (txtRecord ({ "process=12ab" })).process, 12);
    EXPECT_EQ (parseCmc (txtRecord ({ "channels=0x40" })).channels, 64u);
    // A bare key sets its flag and leaves the id all zeros, so the flag is no proof of a usable
    // id.
    EXPECT_EQ (bytesOf (parseCmc (txtRecord ({ "id" })).id), (std::vector<int> (8, 0)));
}

//==============================================================================
namespace
{
    /** A via advert parsed with a logger whose error lines the test reads. */
    class ViaAdvert : public testing::Test
    {
    protected:
        aud_error_t parse (const std::vector<uint8_t>& txt)
        {
            return parse_via_txt_record (&env, "v1", txt.data(), txt.size(), &id, &minimum, &current);
        }

        std::vector<std::string> errors() const { return recorder.textsAt (AUD_LOG_ERROR); }

        // Must be declared before env: members are initialised in the order of their declaration,
        // and env's initialiser calls recorder.get().
        LogRecorder recorder;
        aud_env_t env { recorder.get(), nullptr, 1, 0 };
        // Every test gets a fresh fixture, so these outputs start at zero.
        dt_via_id_t id {};
        dt_version_t minimum {};
        dt_version_t current {};
    };
}

TEST_F (ViaAdvert, AValidAdvertGivesIdProcessAndBothVersions)
{
    EXPECT_EQ (parse (txtRecord ({ "id=0011aaBB", "process=17", "vers_min=1.2.3", "vers_curr=4.5.600" })), AUD_SUCCESS);

    // A via id has exactly eight hexadecimal digits, in either case and without a prefix. They
    // fill four bytes, and the upper four stay zero.
    EXPECT_EQ (bytesOf (id.id), (std::vector<int> { 0x00, 0x11, 0xAA, 0xBB, 0, 0, 0, 0 }));
    EXPECT_EQ (id.process, 17);
    EXPECT_EQ (versionOf (minimum), (std::vector<int> { 1, 2, 3 }));
    // 600 does not fit one byte, so it shows that the build number is wider than that.
    EXPECT_EQ (versionOf (current), (std::vector<int> { 4, 5, 600 }));
    EXPECT_TRUE (errors().empty());
}

TEST_F (ViaAdvert, EachFailingStepLogsItsLineAndGivesInvalidData)
{
    const std::string prefix = "parse_via_txt_record: Resolve Error: txt record ";
    const std::string suffix = " for via device \"v1\"\n";

    struct Case
    {
        std::vector<std::string> items;
        std::string expected;
    };

    // The cases follow the order in which the fields are checked. An id of 7 or 9 digits counts as
    // missing, because only a length of eight is accepted; one of the right length with an X in it
    // reaches the conversion and fails there. An empty version is missing here, where a routing
    // advert takes it as 0.0.0. The messages for the vers_curr key say vcp_curr, and the expected
    // texts follow them.
    const Case cases[] = {
        { { "process=1", "vers_min=1", "vers_curr=1" }, "'id' field missing or empty" },
        { { "id", "process=1", "vers_min=1", "vers_curr=1" }, "'id' field missing or empty" },
        { { "id=0011223", "process=1", "vers_min=1", "vers_curr=1" }, "'id' field missing or empty" },
        { { "id=001122334", "process=1", "vers_min=1", "vers_curr=1" }, "'id' field missing or empty" },
        { { "id=0011XX33", "process=1", "vers_min=1", "vers_curr=1" }, "'id' field has insufficient data" },
        { { "id=00112233", "vers_min=1", "vers_curr=1" }, "'process' field missing or empty" },
        { { "id=00112233", "process=", "vers_min=1", "vers_curr=1" }, "'process' field missing or empty" },
        { { "id=00112233", "process=1", "vers_curr=1" }, "'vers_min' field missing or empty" },
        { { "id=00112233", "process=1", "vers_min=v1", "vers_curr=1" }, "'vers_min' has invalid data" },
        { { "id=00112233", "process=1", "vers_min=1" }, "'vcp_curr' field missing or empty" },
        { { "id=00112233", "process=1", "vers_min=1", "vers_curr=" }, "'vcp_curr' field missing or empty" },
        { { "id=00112233", "process=1", "vers_min=1", "vers_curr=." }, "'vcp_curr' has invalid data" },
    };

    for (const auto& c : cases)
    {
        std::vector<uint8_t> txt;

        for (const auto& item : c.items)
        {
            // txtRecord() takes an initializer list, which cannot be made from a vector at run
            // time, so the record is joined item by item.
            const auto one = txtRecord ({ item });
            txt.insert (txt.end(), one.begin(), one.end());
        }

        // The cases share one fixture, so lines left by the case before would spoil the
        // comparison.
        recorder.lines.clear();
        EXPECT_EQ (parse (txt), AUD_ERR_INVALIDDATA) << c.expected;
        // Comparing the whole list also proves that parsing ends at the first failure: a second
        // line would not match.
        EXPECT_EQ (errors(), (std::vector<std::string> { prefix + c.expected + suffix })) << c.expected;
    }
}

TEST_F (ViaAdvert, TheIdIsReadFromItsEightCharactersOnly)
{
    // The id is the record's last item; the bytes after the range look like
    // more hexadecimal digits and must not be read.
    std::string bytes = "\x0bprocess=300\x0evers_min=1.0.0\x0fvers_curr=2.0.0\x0bid=A1B2C3D4CCDDEEFF";
    // Leaves the last eight characters, CCDDEEFF, outside the record, which then ends with D4. If
    // the conversion ran on, bytes 4 to 7 of the id would hold CC DD EE FF instead of zeros.
    const size_t recordLength = bytes.size() - 8;

    EXPECT_EQ (parse_via_txt_record (&env, "v1", bytes.data(), recordLength, &id, &minimum, &current), AUD_SUCCESS);
    EXPECT_EQ (bytesOf (id.id), (std::vector<int> { 0xA1, 0xB2, 0xC3, 0xD4, 0, 0, 0, 0 }));
    EXPECT_EQ (id.process, 300);
}

TEST_F (ViaAdvert, VersionsAreReadFromTheirFirst63Characters)
{
    // The 62 spaces put the 1 at character 63 and the 2 at character 64. Leading spaces are
    // skipped and the 2 is cut off, so the major number is 1, not 12.
    const std::string padded = "vers_min=" + std::string (62, ' ') + "12";
    EXPECT_EQ (parse (txtRecord ({ "id=00112233", "process=1", padded, "vers_curr=1" })), AUD_SUCCESS);
    EXPECT_EQ (versionOf (minimum), (std::vector<int> { 1, 0, 0 }));
}

TEST_F (ViaAdvert, AnItemRunningPastTheRecordHidesTheKeysBehindIt)
{
    auto txt = txtRecord ({ "id=00112233", "process=1", "vers_min=1" });
    // Claims 60 bytes where 11 follow. The search for vers_curr ends here, so the advert fails
    // with a missing field and not with a message about the length.
    txt.push_back (60);
    const std::string cut = "vers_curr=1";
    txt.insert (txt.end(), cut.begin(), cut.end());

    EXPECT_EQ (parse (txt), AUD_ERR_INVALIDDATA);
    // ASSERT, since the next line reads the first element and must not do so on an empty list.
    ASSERT_EQ (errors().size(), 1u);
    EXPECT_NE (errors()[0].find ("'vcp_curr' field missing"), std::string::npos);
}

TEST_F (ViaAdvert, WithoutAnEnvironmentNothingIsLogged)
{
    const auto txt = txtRecord ({ "process=1" });
    // The result is the same as with an environment; only the log line is dropped. A null name and
    // a null record are accepted as well and count as an advert without fields.
    EXPECT_EQ (parse_via_txt_record (nullptr, "v1", txt.data(), txt.size(), &id, &minimum, &current), AUD_ERR_INVALIDDATA);
    EXPECT_EQ (parse_via_txt_record (nullptr, nullptr, nullptr, 0, &id, &minimum, &current), AUD_ERR_INVALIDDATA);
    // This advert lacks its id as well, yet the null output is what gets reported: arguments are
    // checked before the content, and nothing is logged even though an environment is given.
    EXPECT_EQ (parse_via_txt_record (&env, "v1", txt.data(), txt.size(), nullptr, &minimum, &current),
               AUD_ERR_INVALIDPARAMETER);
    EXPECT_TRUE (recorder.lines.empty());
}
