/*
 * Tests the identifier of a third-party control: its keys, its XML form, the bytes made from its
 * command texts, the requests it sends and the replies it reads. Setters convert a command text
 * into framed bytes, and value windows and the checksum field are positions in those bytes,
 * counted from 1 and including a start byte. Changing a text or format can therefore reset
 * windows, and tests set formats first, then commands, then windows. Sending puts a value into a
 * copy of the write bytes and renews the checksum. Reading compares a reply with the expected
 * result, leaves out the value and checksum positions, and decodes the window.
 */
#include "model/XDSP3rdPartyParameterID.h"

#include "foundation/XChecksums.h"
#include "foundation/XLog.h"
#include "model/XDSPGenericParameterID.h"
#include "XLogCapture.h"
#include "XRefusingOutputStream.h"
#include "XTestBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    using ID = XDSP3rdPartyParameterID;

    // Expected when a load meets a command it cannot turn into complete bytes, either because of
    // its text or because of a checksum field that does not fit.
    const char* const regenerationError = "XDSP3rdPartyParameterID::XloadDSPParamXMLAttribute: Error re-generating data buffer";

    std::vector<int> bytesOf (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const juce::uint8*> (block.getData());
        return std::vector<int> (data, data + block.getSize());
    }

    juce::String saveToText (const XDSPParameterID& id)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (id.XsaveXML (stream));
        return stream.toUTF8();
    }

    // A text that does not parse fails the expectation but still returns a fresh identifier, so
    // callers can use the result without a null check.
    std::unique_ptr<ID> loadFromText (const juce::String& text)
    {
        auto id = std::make_unique<ID>();
        const auto element = juce::parseXML (text);
        EXPECT_NE (element, nullptr) << text;

        if (element != nullptr)
        {
            EXPECT_TRUE (id->XloadXML (*element));
        }

        return id;
    }

    // The framing and formats of one command, as the screens set them.
    struct Settings
    {
        // Tests fill these fields by position in brace lists, so reordering them would silently
        // change the cases. Fields left out at the end keep the defaults given here.
        int stringFormat = ID::stringHexBlanks;
        int startType = ID::startNone;
        juce::uint8 startByte = 0;
        int endType = ID::endNone;
        int checksumType = ID::checksumNone;
        // -1 marks a checksum start or length as unset.
        int checksumStart = -1;
        int checksumLength = -1;
    };

    void apply (ID& id, const Settings& s)
    {
        bool changed = false;
        id.XsetStringFormat (s.stringFormat, changed);
        id.XsetStartByte (s.startByte, changed);
        id.XsetStartType (s.startType, changed);
        id.XsetEndType (s.endType, changed);
        // Setting a type may itself choose a length, such as 1 when none was set, so an explicit
        // length comes after it and has the last word.
        id.XsetCheckSumType (s.checksumType, changed);
        id.XsetCheckSumStart (s.checksumStart, changed);
        id.XsetCheckSumLength (s.checksumLength, changed);
    }

    // Converts a command text under the settings: the bytes, or nullopt-like failure.
    struct Conversion
    {
        bool ok = false;
        std::vector<int> bytes;
    };

    // Uses a new identifier each time, so no window or command is carried over between cases. The
    // bytes are taken on failure as well, which lets callers check that a refused text leaves
    // none.
    Conversion convert (const Settings& s, const juce::String& text)
    {
        ID id;
        apply (id, s);

        juce::MemoryBlock message;
        juce::StringArray tokens;
        Conversion result;
        result.ok = id.XparseCommandString (text, message, tokens, false);
        result.bytes = bytesOf (message);
        return result;
    }

    // A read test set-up: "52 44" request, expected reply "52 3d" then a value window, CR end.
    std::unique_ptr<ID> makeReader (int valueFormat, const juce::String& resultText, int start, int length,
                                    int decimals = 0)
    {
        auto id = std::make_unique<ID>();
        bool changed = false;
        // The format and end bytes are set before the commands, so the commands are converted as
        // hex with a CR behind them.
        apply (*id, { ID::stringHexBlanks, ID::startNone, 0, ID::endCR });
        id->XsetReadEnable (true, changed);
        id->XsetReadCommand ("52 44", changed);
        // The expected result must be in place before its window, because a length is refused
        // while there are no read-result bytes.
        id->XsetReadResultCommand (resultText, changed);
        id->XsetValueFormat (valueFormat, changed);
        // The length goes before the start. With "52 3d 31" plus CR there are 4 bytes, and the
        // text format's own length of 4 would make start 3 end at byte 6 and be refused; with
        // length 1 it ends at 3.
        EXPECT_TRUE (id->XsetReadResultValueLength (length, changed));
        EXPECT_TRUE (id->XsetReadResultValueStart (start, changed));
        EXPECT_TRUE (id->XsetDecimalCount (decimals, changed));
        return id;
    }
}

//==============================================================================
TEST (ThirdPartyParameterID, DeviceKeyHoldsTheAddressAndThePort)
{
    ID id;
    bool changed = false;
    id.setIP ("192.168.1.10", changed);
    id.setPort (4001, changed);
    // Setters alone leave the device ID at 0; it is computed when XgetUniqueKey runs.
    EXPECT_EQ (id.XgetDeviceID(), 0u);

    id.XgetUniqueKey();
    // The low half carries the port: 4001 is 0xFA1.
    EXPECT_EQ (id.XgetDeviceID(), 0xC0FF010A00000FA1ull);

    id.setIP ("no address", changed);
    id.XgetUniqueKey();
    // A text that is no address still gives a key, and the port half is the same as before.
    EXPECT_EQ (id.XgetDeviceID(), 0x00FF000000000FA1ull);
}

TEST (ThirdPartyParameterID, UniqueKeyFollowsTheReadBytesOrElseTheWriteBytes)
{
    ID id;
    bool changed = false;
    id.XsetStringFormat (ID::stringHexBlanks, changed);
    id.XsetWriteCommand ("01 02", changed);

    // No read command exists yet, so the unique key hashes the write bytes 01 02, while the packed
    // address hashes an empty block.
    EXPECT_EQ (id.XgetUniqueKey(), XUtility::XgetMD5Value64FromBlock (XblockOf ({ 0x01, 0x02 })));
    EXPECT_EQ (id.XgetPackedAddress(), XUtility::XgetMD5Value32FromBlock ({})) << "the key hash takes the read bytes only";

    // Once there are read bytes, both keys come from 03 and the write bytes no longer count.
    id.XsetReadEnable (true, changed);
    id.XsetReadCommand ("03", changed);
    EXPECT_EQ (id.XgetCachedUniqueKey(), XUtility::XgetMD5Value64FromBlock (XblockOf ({ 0x03 })))
        << "a new read command recomputes the stored keys";
    EXPECT_EQ (id.XgetCachedPackedAddress(), XUtility::XgetMD5Value32FromBlock (XblockOf ({ 0x03 })));
}

//==============================================================================
TEST (ThirdPartyParameterID, FreshIdentifierWritesOnlyItsAlwaysAttributes)
{
    ID id;
    // Checksum, framing, window, range and command attributes are left out while unset. The exact
    // text, line breaks included, is compared because saved projects contain it.
    EXPECT_EQ (saveToText (id), "\n<THIRD_PARTY_CONTROL IP=\"\" PORT=\"0\" TRANSPORT=\"0\" TCP_KEEP=\"TRUE\""
                                " WRITE_ENABLE=\"TRUE\" STRING_FORMAT=\"0\" VALUE_FORMAT=\"0\">"
                                "\n</THIRD_PARTY_CONTROL>");
}

TEST (ThirdPartyParameterID, ConfiguredIdentifierIsWrittenInOrderAndReadBack)
{
    ID id;
    bool changed = false;
    id.setDescriptionName ("Projector");
    id.setIP ("10.1.2.3", changed);
    id.setPort (23, changed);
    id.setTransport (1, changed);
    id.setKeepsTcpConnection (false, changed);
    id.setPeriodicRead (false, changed);
    id.setUnit ("%", changed);
    // The start byte is part of the message, so "57 00 00 00" becomes 02 57 00 00 00 03. Position
    // 3 is then the checksum and position 4 the value. The two-byte read command becomes 02 52 00
    // 03, where position 3 is still free for the checksum.
    apply (id, { ID::stringHexBlanks, ID::startCustom, 0x02, ID::endCustom, ID::checksumIncludingStart, 3, 1 });
    id.XsetEndByte (0x03, changed);
    id.XsetReadEnable (true, changed);
    id.XsetWriteCommand ("57 00 00 00", changed);
    id.XsetReadCommand ("52 00", changed);
    id.XsetReadResultCommand ("52 00 00 00", changed);
    // This format is one byte wide and sets both window lengths to 1, which is why the saved text
    // shows them without a length setter being called.
    id.XsetValueFormat (ID::valueInt8, changed);
    id.XsetWriteValueStart (4, changed);
    id.XsetReadResultValueStart (4, changed);
    id.XsetControlMax (100, changed);
    id.XsetControlMin (-5, changed);
    id.XsetDecimalCount (1, changed);

    const auto text = saveToText (id);
    // Attribute order is part of the comparison. TCP_KEEP is missing because it is off, while
    // PERIODIC_READ is written because it is off; a fresh identifier shows the reverse.
    EXPECT_EQ (text, "\n<THIRD_PARTY_CONTROL IP=\"10.1.2.3\" PORT=\"23\" TRANSPORT=\"1\" PERIODIC_READ=\"FALSE\""
                     " CHECK_SUM=\"1\" CHECK_SUM_START=\"3\" CHECK_SUM_LENGTH=\"1\" WRITE_ENABLE=\"TRUE\" READ_ENABLE=\"TRUE\""
                     " STRING_FORMAT=\"1\" VALUE_FORMAT=\"4\" DSP_MAX=\"100\" DSP_MIN=\"-5\" DSP_DECIMAL=\"1\" DSP_UNIT=\"%\""
                     " START_TYPE=\"1\" START_RAW=\"2\" END_TYPE=\"4\" END_RAW=\"3\""
                     " WRITE_RAW=\"57 00 00 00\" WRITE_VALUE_START=\"4\" WRITE_VALUE_LENGTH=\"1\""
                     " READ_RAW=\"52 00\" READ_RESULT_RAW=\"52 00 00 00\" READ_RESULT_VALUE_START=\"4\""
                     " READ_RESULT_VALUE_LENGTH=\"1\" DESC_NAME=\"Projector\">"
                     "\n</THIRD_PARTY_CONTROL>");

    const auto copy = loadFromText (text);
    // Saving the loaded copy must give the same text again, so an attribute that is written but
    // not read back would show here.
    EXPECT_EQ (saveToText (*copy), text);
    EXPECT_EQ (bytesOf (copy->getWriteBytes()), bytesOf (id.getWriteBytes()));
    EXPECT_EQ (bytesOf (copy->getReadBytes()), bytesOf (id.getReadBytes()));
    EXPECT_EQ (bytesOf (copy->getReadResultBytes()), bytesOf (id.getReadResultBytes()));
    EXPECT_TRUE (copy->XisEqual (id));
    EXPECT_TRUE (copy->XisSameDevice (id));
}

TEST (ThirdPartyParameterID, ReadsAbsentAttributesAsTheReaderDefaults)
{
    const auto id = loadFromText ("<THIRD_PARTY_CONTROL PERIODIC_READ=\"false\" TCP_KEEP=\"true\""
                                  " WRITE_RAW=\"ignored\" CHECK_SUM_START=\"5\" START_RAW=\"9\"/>");

    // Loading does not start from the values of a fresh identifier: an absent VALUE_FORMAT becomes
    // decimal text and an absent WRITE_ENABLE means off, while a fresh identifier has format 0 and
    // writing on.
    EXPECT_EQ (id->getValueFormat(), ID::valueDecimalText);
    EXPECT_EQ (id->getControlMax(), 1);
    // Lower-case "false" is not taken as FALSE, so periodic reading stays on.
    EXPECT_TRUE (id->isPeriodicRead());
    EXPECT_FALSE (id->keepsTcpConnection()) << "only the exact TRUE";
    EXPECT_FALSE (id->isWriteEnabled());
    EXPECT_EQ (id->getWriteCommand(), "") << "commands are read only when their direction is on";
    EXPECT_EQ (id->getCheckSumStart(), -1) << "the checksum field only with a checksum type";
    EXPECT_EQ (id->getStartByte(), 0) << "START_RAW only for start type 1";
}

TEST (ThirdPartyParameterID, UnconvertibleCommandIsLoggedAndTheLoadGoesOn)
{
    XLogCapture log (XUtility::XlogError);
    // String format 3 is decimal with blanks, and 300 does not fit a byte. DSP_UNIT stands behind
    // the bad command to show that loading continues after the error.
    const auto id = loadFromText ("<THIRD_PARTY_CONTROL IP=\"10.0.0.9\" WRITE_ENABLE=\"TRUE\" STRING_FORMAT=\"3\""
                                  " WRITE_RAW=\"12 300\" DSP_UNIT=\"V\"/>");

    EXPECT_TRUE (log.hasMessage (regenerationError)) << log.getMessages().joinIntoString ("\n");
    EXPECT_EQ (id->getWriteCommand(), "12 300");
    EXPECT_EQ (id->getIP(), "10.0.0.9");
    EXPECT_EQ (id->getUnit(), "V");
}

TEST (ThirdPartyParameterID, FileBoundsThatWouldOverflowFailInsteadOfWritingOutside)
{
    struct Case { const char* name; const char* attributes; };
    // The message has only three bytes, so none of these fields fits. In 32 bits, 2147483647 + 2
    // would wrap to a negative end and seem to fit.
    const Case cases[] = {
        { "checksum start at the int limit", "CHECK_SUM=\"1\" CHECK_SUM_START=\"2147483647\" CHECK_SUM_LENGTH=\"2\"" },
        { "checksum length at the int limit", "CHECK_SUM=\"1\" CHECK_SUM_START=\"2\" CHECK_SUM_LENGTH=\"2147483647\"" },
        { "negative checksum length", "CHECK_SUM=\"2\" CHECK_SUM_START=\"2\" CHECK_SUM_LENGTH=\"-5\"" },
        { "checksum start 0", "CHECK_SUM=\"1\" CHECK_SUM_START=\"0\" CHECK_SUM_LENGTH=\"1\"" },
    };

    for (const auto& c : cases)
    {
        XLogCapture log (XUtility::XlogError);
        const auto id = loadFromText (juce::String ("<THIRD_PARTY_CONTROL WRITE_ENABLE=\"TRUE\" STRING_FORMAT=\"1\""
                                                    " WRITE_RAW=\"01 02 03\" ") + c.attributes + "/>");

        EXPECT_TRUE (log.hasMessage (regenerationError)) << c.name;
        // The text itself converts, so its bytes are kept without a checksum. A text that cannot
        // be converted leaves no bytes at all.
        EXPECT_EQ (bytesOf (id->getWriteBytes()), (std::vector<int> { 1, 2, 3 })) << c.name << ": bytes untouched";

        juce::MemoryBlock request;
        // A request whose checksum cannot be placed is refused rather than sent without one, and
        // verifying a reply fails for the same reason.
        EXPECT_FALSE (id->XgetWriteRequest (request, 5)) << c.name;
        EXPECT_FALSE (id->XverifyReplyChecksum (static_cast<const juce::uint8*> (id->getWriteBytes().getData()),
                                                id->getWriteBytes().getSize())) << c.name;
    }
}

TEST (ThirdPartyParameterID, UnsetOrOverflowingValueWindowsLeaveTheRequestAsItIs)
{
    struct Case { const char* name; int start; int length; };
    const Case cases[] = {
        { "start 0",               0,                                4 },
        { "negative start",        -3,                               4 },
        { "start at the int limit", std::numeric_limits<int>::max(), 4 },
        { "length at the int limit", 2,                              std::numeric_limits<int>::max() },
        { "negative length",       2,                                -2 },
    };

    for (const auto& c : cases)
    {
        // Value format 2 needs four bytes and the command has five, so only the window given by
        // each case keeps the value out.
        const auto id = loadFromText ("<THIRD_PARTY_CONTROL WRITE_ENABLE=\"TRUE\" STRING_FORMAT=\"1\" VALUE_FORMAT=\"2\""
                                      " WRITE_RAW=\"01 02 03 04 05\" WRITE_VALUE_START=\"" + juce::String (c.start)
                                      + "\" WRITE_VALUE_LENGTH=\"" + juce::String (c.length) + "\"/>");

        juce::MemoryBlock request;
        // Unlike a bad checksum field, an unusable value window does not fail the request: the
        // stored bytes go out unchanged. None of the bytes of 0x11223344 occurs in the command, so
        // a stray write would be seen.
        EXPECT_TRUE (id->XgetWriteRequest (request, 0x11223344)) << c.name;
        EXPECT_EQ (bytesOf (request), (std::vector<int> { 1, 2, 3, 4, 5 })) << c.name;
    }
}

TEST (ThirdPartyParameterID, WritingStopsAtTheFirstRefusedWrite)
{
    ID id;

    // The loop relies on saving a fresh identifier in at least six separate writes; if saving were
    // merged into fewer, the larger counts would no longer meet a refusal.
    for (int accepted = 0; accepted < 6; ++accepted)
    {
        XRefusingOutputStream stream (accepted);
        EXPECT_FALSE (id.XsaveXML (stream)) << accepted << " writes accepted";
        // One attempt beyond the accepted ones means that nothing is tried after the first
        // refusal.
        EXPECT_EQ (stream.getAttempts(), accepted + 1) << accepted << " writes accepted";
    }
}

TEST (ThirdPartyParameterID, FreeTextsAreEncodedSoTheyCannotBreakTheProject)
{
    ID id;
    bool changed = false;
    // Written without encoding, the quote would end the IP attribute and the rest would read as
    // PORT 99. The copy must keep the whole text as its IP and port 0.
    id.setIP ("1.2.3.4\" PORT=\"99", changed);
    id.setUnit ("<&>", changed);
    id.XsetWriteCommand ("SET \"A\" <1>", changed);

    const auto copy = loadFromText (saveToText (id));
    EXPECT_EQ (copy->getIP(), id.getIP());
    EXPECT_EQ (copy->getPort(), 0);
    EXPECT_EQ (copy->getUnit(), "<&>");
    EXPECT_EQ (copy->getWriteCommand(), "SET \"A\" <1>");
}

//==============================================================================
TEST (ThirdPartyParameterID, CommandTextsBecomeFramedBytes)
{
    struct Case { const char* name; Settings settings; const char* text; bool ok; std::vector<int> bytes; };
    // Tokens are converted one by one, then framed by the start and end bytes. In "0x1F zz"
    // characters that are not hex digits are skipped, so the tokens give 1f and 0. 4294967297 is 2
    // to the power 32 plus 1 and would wrap to 1; hex 1000000FF would wrap to FF, so both must be
    // refused on their full value. Empty text succeeds and gets no framing.
    const Case cases[] = {
        { "hex with CR",                { ID::stringHexBlanks, ID::startNone, 0, ID::endCR }, "A0 0D", true, { 0xa0, 0x0d, 0x0d } },
        { "ASCII",                      { ID::stringASCII }, "AB", true, { 0x41, 0x42 } },
        { "hex, commas, start, CR+LF",  { ID::stringHexCommas, ID::startCustom, 0x02, ID::endCRLF }, "a0,,0d", true,
                                        { 0x02, 0xa0, 0x0d, 0x0d, 0x0f } },
        { "LF is 0x0F",                 { ID::stringDecimalBlanks, ID::startNone, 0, ID::endLF }, "1  2", true, { 1, 2, 0x0f } },
        { "decimal with commas",        { ID::stringDecimalCommas }, "0,255", true, { 0, 255 } },
        { "hex skips other characters", { ID::stringHexBlanks }, "0x1F zz", true, { 0x1f, 0x00 } },
        { "custom end byte",            { ID::stringASCII, ID::startNone, 0, ID::endCustom }, "A", true, { 0x41, 0x00 } },
        { "decimal above 255",          { ID::stringDecimalBlanks }, "12 300", false, {} },
        { "decimal that would wrap",    { ID::stringDecimalBlanks }, "4294967297", false, {} },
        { "negative decimal",           { ID::stringDecimalCommas }, "-1", false, {} },
        { "hex that would wrap",        { ID::stringHexBlanks }, "1000000FF", false, {} },
        { "unknown string format",      { 5 }, "01", false, {} },
        { "empty text",                 { ID::stringHexBlanks, ID::startCustom, 0x02, ID::endCR }, "", true, {} },
    };

    for (const auto& c : cases)
    {
        const auto result = convert (c.settings, c.text);
        EXPECT_EQ (result.ok, c.ok) << c.name;
        // Also compared when the conversion fails, so no partly converted bytes may remain, such
        // as the 12 of "12 300".
        EXPECT_EQ (result.bytes, c.bytes) << c.name;
    }
}

TEST (ThirdPartyParameterID, CommandTextsAreLimitedTo1024Bytes)
{
    const Settings ascii { ID::stringASCII };
    // The limit is inclusive: 1024 bytes pass and 1025 do not.
    EXPECT_TRUE (convert (ascii, juce::String::repeatedString ("A", 1024)).ok);
    EXPECT_FALSE (convert (ascii, juce::String::repeatedString ("A", 1025)).ok);

    // Counted in UTF-8 bytes: 512 two-byte characters fit, one more does not.
    const auto twoByte = juce::String::charToString ((juce::juce_wchar) 0xe9);
    EXPECT_TRUE (convert (ascii, juce::String::repeatedString (twoByte, 512)).ok);
    EXPECT_FALSE (convert (ascii, juce::String::repeatedString (twoByte, 512) + "A").ok);
}

TEST (ThirdPartyParameterID, SummingChecksumsAreWrittenLowByteFirstAndCheckedHighByteFirst)
{
    const Settings settings { ID::stringHexBlanks, ID::startNone, 0, ID::endCR, ID::checksumIncludingStart, 3, 2 };
    // The field starts at position 3 and is two bytes long, so 01 + 02 = 3 is stored as 03 00.
    EXPECT_EQ (convert (settings, "01 02 00 00").bytes, (std::vector<int> { 0x01, 0x02, 0x03, 0x00, 0x0d }));

    ID id;
    apply (id, settings);

    const auto passing = XblockOf ({ 0x01, 0x02, 0x00, 0x03, 0x0d });
    // These are the very bytes the identifier would send. They fail as a reply, because replies
    // carry the high byte first and 03 00 then reads as 0x0300 instead of 3.
    const auto failing = XblockOf ({ 0x01, 0x02, 0x03, 0x00, 0x0d });
    EXPECT_TRUE (id.XverifyReplyChecksum (static_cast<const juce::uint8*> (passing.getData()), passing.getSize()));
    EXPECT_FALSE (id.XverifyReplyChecksum (static_cast<const juce::uint8*> (failing.getData()), failing.getSize()));
    EXPECT_FALSE (id.XverifyReplyChecksum (nullptr, 0)) << "an empty reply";

    // Outgoing bytes count as signed: 0x80 + 0x80 is -256.
    EXPECT_EQ (convert (settings, "80 80 00 00").bytes, (std::vector<int> { 0x80, 0x80, 0x00, 0xff, 0x0d }));
}

TEST (ThirdPartyParameterID, ChecksumTypeTwoLeavesTheStartByteOut)
{
    Settings settings { ID::stringHexBlanks, ID::startCustom, 0x02, ID::endCR, ID::checksumIncludingStart, 4, 1 };
    // The start byte counts here: 02 + 01 + 05 = 08, in position 4 of the framed message.
    EXPECT_EQ (convert (settings, "01 05 00").bytes, (std::vector<int> { 0x02, 0x01, 0x05, 0x08, 0x0d }));

    settings.checksumType = ID::checksumExcludingStart;
    // Without the start byte the sum is 01 + 05 = 06; the field itself does not move.
    EXPECT_EQ (convert (settings, "01 05 00").bytes, (std::vector<int> { 0x02, 0x01, 0x05, 0x06, 0x0d }));

    settings.checksumStart = 1;
    EXPECT_FALSE (convert (settings, "01 05 00").ok) << "a checksum field on the start byte";
}

TEST (ThirdPartyParameterID, PrintableChecksumSitsJustBeforeTheEndBytes)
{
    struct Case { const char* name; int endType; std::vector<int> bytes; };
    // 0x41 + 0x42 is 131, and 131 mod 96 + 32 = 67, which is 0x43. The command must keep a byte
    // free for it, here the last 00, and end bytes come after it.
    const Case cases[] = {
        { "no end bytes", ID::endNone, { 0x41, 0x42, 0x43 } },
        { "CR",           ID::endCR,   { 0x41, 0x42, 0x43, 0x0d } },
        { "CR and LF",    ID::endCRLF, { 0x41, 0x42, 0x43, 0x0d, 0x0f } },
    };

    for (const auto& c : cases)
    {
        const Settings settings { ID::stringHexBlanks, ID::startNone, 0, c.endType, ID::checksumPrintable };
        const auto result = convert (settings, "41 42 00");
        EXPECT_TRUE (result.ok) << c.name;
        EXPECT_EQ (result.bytes, c.bytes) << c.name;

        ID id;
        apply (id, settings);
        std::vector<juce::uint8> replyBytes (c.bytes.begin(), c.bytes.end());
        EXPECT_TRUE (id.XverifyReplyChecksum (replyBytes.data(), replyBytes.size())) << c.name;

        // Index 2 is the checksum in all three cases, so only the check value is wrong and the
        // summed bytes stay valid.
        replyBytes[2] = 0x44;
        EXPECT_FALSE (id.XverifyReplyChecksum (replyBytes.data(), replyBytes.size())) << c.name;
    }

    const Settings settings { ID::stringHexBlanks, ID::startNone, 0, ID::endNone, ID::checksumPrintable };
    EXPECT_FALSE (convert (settings, "41 42").ok) << "fewer than three bytes";
}

TEST (ThirdPartyParameterID, PrintableChecksumReducesModulo256OnlyWhenSending)
{
    // 0xff + 0xff = 510: sent as (510 mod 256) mod 96 + 32 = 0x5e, expected back as 510 mod 96 + 32 = 0x3e.
    const Settings settings { ID::stringHexBlanks, ID::startNone, 0, ID::endNone, ID::checksumPrintable };
    EXPECT_EQ (convert (settings, "ff ff 00").bytes, (std::vector<int> { 0xff, 0xff, 0x5e }));

    ID id;
    apply (id, settings);
    // The bytes differ from those sent above for the same data, so replies cannot be tested with
    // the output of convert here.
    const juce::uint8 reply[] = { 0xff, 0xff, 0x3e };
    EXPECT_TRUE (id.XverifyReplyChecksum (reply, sizeof (reply)));
}

//==============================================================================
TEST (ThirdPartyParameterID, WriteRequestCarriesTheValueAndItsChecksum)
{
    ID id;
    bool changed = false;
    // The command's five bytes and the CR make six, so position 5 is the last place for a one-byte
    // checksum.
    apply (id, { ID::stringHexBlanks, ID::startNone, 0, ID::endCR, ID::checksumIncludingStart, 5, 1 });
    id.XsetWriteCommand ("57 00 00 00 00", changed);
    // Sets the window length to 2, so setting the start at 2 is enough to place the value in bytes
    // 2 and 3.
    id.XsetValueFormat (ID::valueUInt16, changed);
    ASSERT_TRUE (id.XsetWriteValueStart (2, changed));

    juce::MemoryBlock request;
    ASSERT_TRUE (id.XgetWriteRequest (request, 0x0102));
    // The checksum is taken after the value is in place: 57 + 01 + 02 + 00 = 5a. Computed earlier
    // it would still be the 57 of the stored bytes.
    EXPECT_EQ (bytesOf (request), (std::vector<int> { 0x57, 0x01, 0x02, 0x00, 0x5a, 0x0d }));
    EXPECT_EQ (bytesOf (id.getWriteBytes()), (std::vector<int> { 0x57, 0x00, 0x00, 0x00, 0x57, 0x0d }))
        << "the stored bytes stay as generated";
}

TEST (ThirdPartyParameterID, TestWriteSendsTheEnteredValueAsAWriteOfItWould)
{
    struct Case
    {
        const char* name;
        int stringFormat, valueFormat, decimals, windowStart, windowLength, checksum;
        const char* command;
        std::vector<int> bytes;
    };

    // The value is the one entered in the command's window; a write of that value sends the same bytes.
    const Case cases[] = {
        { "decimal text padded and given its decimals", ID::stringASCII, ID::valueDecimalText, 2, 5, 6, ID::checksumNone,
          "VOL 1.5   ", { 'V', 'O', 'L', ' ', '0', '0', '1', '.', '5', '0', 0x0d } },
        { "a 16-bit value with the checksum after it", ID::stringHexBlanks, ID::valueUInt16, 0, 2, 2, ID::checksumIncludingStart,
          "57 01 02 00 00", { 0x57, 0x01, 0x02, 0x00, 0x5a, 0x0d } },
        { "no value format: the bytes as entered", ID::stringASCII, ID::valueNone, 0, -1, -1, ID::checksumNone,
          "MUTE", { 'M', 'U', 'T', 'E', 0x0d } },
    };

    for (const auto& c : cases)
    {
        ID id;
        bool changed = false;
        // The checksum start is 5 only where a checksum is used; otherwise it stays unset.
        apply (id, { c.stringFormat, ID::startNone, 0, ID::endCR, c.checksum, c.checksum != ID::checksumNone ? 5 : -1, 1 });
        id.XsetWriteCommand (c.command, changed);
        id.XsetValueFormat (c.valueFormat, changed);
        id.XsetDecimalCount (c.decimals, changed);

        if (c.windowStart > 0)
        {
            // The length goes in before the start, so the start is checked against the final
            // window. For the text case, 5 + 6 - 1 = 10 is the last byte before the CR.
            ASSERT_TRUE (id.XsetWriteValueLength (c.windowLength, changed)) << c.name;
            ASSERT_TRUE (id.XsetWriteValueStart (c.windowStart, changed)) << c.name;
        }

        juce::MemoryBlock request;
        // The value is read from the command's own window and encoded again. "1.5" at two decimals
        // is 150, which fills six characters as "001.50"; 01 02 is 0x0102 and comes out unchanged.
        ASSERT_TRUE (id.XgetTestWriteRequest (request)) << c.name;
        EXPECT_EQ (bytesOf (request), c.bytes) << c.name;
    }

    ID empty;
    juce::MemoryBlock request;
    EXPECT_FALSE (empty.XgetTestWriteRequest (request)) << "no write command, nothing to send";
}

TEST (ThirdPartyParameterID, ValuesAreEncodedIntoTheirWindow)
{
    struct Case { const char* name; int format; int decimals; int length; int value; bool ok; std::vector<int> bytes; };
    // Text values are padded with zeros to the window's width, after the sign if there is one, so
    // -15 at one decimal in five bytes is "-01.5". Base 96 writes each digit plus 32: 1000 is 0,
    // 10, 40, giving 32, 42, 72. Three digits reach 96 * 96 * 96 - 1 = 884735. Binary formats
    // accept only their own width.
    const Case cases[] = {
        { "decimal text",           1, 2, 6, 1234,     true,  { '0', '1', '2', '.', '3', '4' } },
        { "decimal integer",        1, 0, 4, 42,       true,  { '0', '0', '4', '2' } },
        { "negative, zeros after the sign", 1, 1, 5, -15, true, { '-', '0', '1', '.', '5' } },
        { "wider than its window",  1, 0, 4, 123456,   false, {} },
        { "32-bit big-endian",      2, 0, 4, -2,       true,  { 0xff, 0xff, 0xff, 0xfe } },
        { "16-bit big-endian",      3, 0, 2, 0x1234,   true,  { 0x12, 0x34 } },
        { "one byte",               4, 0, 1, -1,       true,  { 0xff } },
        { "base 96",                5, 0, 3, 1000,     true,  { 32, 42, 72 } },
        { "base 96 largest",        5, 0, 3, 884735,   true,  { 127, 127, 127 } },
        { "base 96 too large",      5, 0, 3, 884736,   false, {} },
        { "base 96 negative",       5, 0, 3, -1,       false, {} },
        { "format 2 of length 2",   2, 0, 2, 1,        false, {} },
        { "format 0",               0, 0, 1, 1,        false, {} },
    };

    for (const auto& c : cases)
    {
        ID id;
        bool changed = false;
        // The decimals come from the identifier, while format and length are passed in, so no
        // command or window is needed here.
        id.XsetDecimalCount (c.decimals, changed);

        std::vector<juce::uint8> window ((size_t) c.length, 0);
        const bool ok = id.XencodeWriteValue (c.format, window.data(), c.length, c.value);
        EXPECT_EQ (ok, c.ok) << c.name;

        // After a refusal the window's content is not checked, so callers should not rely on it.
        if (c.ok)
        {
            EXPECT_EQ (std::vector<int> (window.begin(), window.end()), c.bytes) << c.name;
        }
    }
}

TEST (ThirdPartyParameterID, RepliesAreMatchedAgainstTheExpectedResult)
{
    const auto id = makeReader (ID::valueUInt16, "52 3d 00 00", 3, 2);
    // Value bytes occupy positions 3 and 4, and the CR is part of the expected result.
    EXPECT_EQ (bytesOf (id->getReadResultBytes()), (std::vector<int> { 0x52, 0x3d, 0x00, 0x00, 0x0d }));

    struct Case { const char* name; juce::MemoryBlock reply; bool ok; int value; };
    // Outside the window a reply must equal the expected bytes, and it may not be longer. The
    // value ff fe reads as 65534, not -2, because this format is unsigned.
    const Case cases[] = {
        { "value",                 XblockOf ({ 0x52, 0x3d, 0x01, 0x02, 0x0d }),       true,  0x0102 },
        { "unsigned 16 bits",      XblockOf ({ 0x52, 0x3d, 0xff, 0xfe, 0x0d }),       true,  0xfffe },
        { "other fixed byte",      XblockOf ({ 0x52, 0x3e, 0x01, 0x02, 0x0d }),       false, 0 },
        { "longer than expected",  XblockOf ({ 0x52, 0x3d, 0x01, 0x02, 0x0d, 0x0d }), false, 0 },
        { "value cut short",       XblockOf ({ 0x52, 0x3d, 0x01 }),                   false, 0 },
        { "empty",                 {},                                                false, 0 },
    };

    for (const auto& c : cases)
    {
        int value = 0;
        EXPECT_EQ (id->XparseReplyValue (c.reply, value), c.ok) << c.name;

        if (c.ok)
        {
            EXPECT_EQ (value, c.value) << c.name;
        }
    }
}

TEST (ThirdPartyParameterID, DecimalTextRepliesDecodeTheirDigitsExactly)
{
    struct Case { const char* name; int decimals; juce::MemoryBlock reply; bool ok; int value; };
    // The expected result leaves four bytes for the text, yet replies may carry fewer, because the
    // text runs up to the end byte. "1" at two decimals gives 100. If the end byte comes at once
    // there is no value and the reply is refused.
    const Case cases[] = {
        { "two decimals",              2, XblockOf ({ 0x52, 0x3d, '0', '.', '2', '9', 0x0d }), true, 29 },
        { "text shorter than window",  2, XblockOf ({ 0x52, 0x3d, '1', 0x0d }),                true, 100 },
        { "further digits are cut",    1, XblockOf ({ 0x52, 0x3d, '1', '.', '2', '9', 0x0d }), true, 12 },
        { "negative",                  1, XblockOf ({ 0x52, 0x3d, '-', '1', '.', '5', 0x0d }), true, -15 },
        { "integer",                   0, XblockOf ({ 0x52, 0x3d, '4', '2', '.', '9', 0x0d }), true, 42 },
        { "no value before the end",   0, XblockOf ({ 0x52, 0x3d, 0x0d }),                     false, 0 },
    };

    for (const auto& c : cases)
    {
        const auto id = makeReader (ID::valueDecimalText, "52 3d 00 00 00 00", 3, 4, c.decimals);
        // No case expects -7, so a decoder that reports success without storing a value would be
        // noticed.
        int value = -7;
        EXPECT_EQ (id->XparseReplyValue (c.reply, value), c.ok) << c.name;

        if (c.ok)
        {
            EXPECT_EQ (value, c.value) << c.name;
        }
    }
}

TEST (ThirdPartyParameterID, ReplyWithoutValueFormatGivesNoValue)
{
    const auto id = makeReader (ID::valueDecimalText, "52 3d 31", 3, 1);
    bool changed = false;
    id->XsetValueFormat (ID::valueNone, changed);

    int value = 5;
    EXPECT_FALSE (id->XparseReplyValue (XblockOf ({ 0x52, 0x3d, 0x31, 0x0d }), value));
    // A refused reply sets the value to 0 instead of leaving the caller's 5.
    EXPECT_EQ (value, 0);
}

TEST (ThirdPartyParameterID, ReplyChecksumAndValueBytesAreLeftOutOfTheMatch)
{
    auto id = makeReader (ID::valueInt8, "52 00 00", 2, 1);
    bool changed = false;
    // Sets the unset checksum length to 1, so only the start has to follow.
    id->XsetCheckSumType (ID::checksumIncludingStart, changed);
    id->XsetCheckSumStart (3, changed);
    EXPECT_EQ (bytesOf (id->getReadResultBytes()), (std::vector<int> { 0x52, 0x00, 0x52, 0x0d }));

    int value = 0;
    // The expected result holds 00 and 52 at the value and checksum positions, yet this reply
    // matches because those positions are skipped. The checksum is tested against the reply
    // itself: 0x52 + 0xfe = 0x150, of which one byte keeps 0x50. The value fe is signed here and
    // gives -2.
    EXPECT_TRUE (id->XparseReplyValue (XblockOf ({ 0x52, 0xfe, 0x50, 0x0d }), value));
    EXPECT_EQ (value, -2);
    EXPECT_FALSE (id->XparseReplyValue (XblockOf ({ 0x52, 0xfe, 0x51, 0x0d }), value)) << "wrong checksum";
}

TEST (ThirdPartyParameterID, PrintableChecksumIsLeftOutOfTheMatchBeforeTwoEndBytes)
{
    auto id = makeReader (ID::valueInt8, "52 00 00", 2, 1);
    bool changed = false;
    id->XsetEndType (ID::endCRLF, changed);
    id->XsetCheckSumType (ID::checksumPrintable, changed);
    // With two end bytes the checksum sits at position 3 of 5. 0x52 is 82, which is below 96, so
    // it is sent as 82 + 32 = 114, or 0x72.
    EXPECT_EQ (bytesOf (id->getReadResultBytes()), (std::vector<int> { 0x52, 0x00, 0x72, 0x0d, 0x0f }));

    // 0x52 + 0x05 = 87: the checksum character is 87 + 32.
    int value = 0;
    EXPECT_TRUE (id->XparseReplyValue (XblockOf ({ 0x52, 0x05, 0x77, 0x0d, 0x0f }), value));
    EXPECT_EQ (value, 5);
    EXPECT_FALSE (id->XparseReplyValue (XblockOf ({ 0x52, 0x05, 0x77, 0x0d, 0x0a }), value)) << "the LF byte is 0x0F";
}

TEST (ThirdPartyParameterID, ReadCommandTellsHowRepliesEnd)
{
    ID id;
    bool hasEnd = true;
    juce::uint8 endByte = 9;
    juce::MemoryBlock bytes;
    EXPECT_FALSE (id.XgetReadCommand (bytes, hasEnd, endByte));
    // hasEnd starts as true to show that it is reset even when there is no read command.
    EXPECT_FALSE (hasEnd);

    bool changed = false;
    apply (id, { ID::stringHexBlanks, ID::startNone, 0, ID::endCRLF });
    id.XsetReadCommand ("01", changed);
    ASSERT_TRUE (id.XgetReadCommand (bytes, hasEnd, endByte));
    EXPECT_TRUE (hasEnd);
    // With CR and LF the last byte of the pair is reported, so a receiver waiting for that byte
    // gets both.
    EXPECT_EQ (endByte, ID::lfByte);
    EXPECT_EQ (bytesOf (bytes), (std::vector<int> { 0x01, 0x0d, 0x0f }));

    juce::MemoryBlock request;
    EXPECT_TRUE (id.XgetReadRequest (request));
    EXPECT_EQ (request, bytes);
}

//==============================================================================
TEST (ThirdPartyParameterID, EnteredNumbersAndValueTextsFollowTheDecimals)
{
    ID id;
    bool changed = false;
    EXPECT_EQ (id.XscaleEnteredValue (12.5), 13) << "format 0 rounds half up without scaling";
    // Halves go toward the larger number, so -12.5 becomes -12 and not -13.
    EXPECT_EQ (id.XscaleEnteredValue (-12.5), -12);
    EXPECT_EQ (id.XgetValueText (1234), "1234");

    id.XsetValueFormat (ID::valueDecimalText, changed);
    id.XsetDecimalCount (2, changed);
    EXPECT_EQ (id.XscaleEnteredValue (1.25), 125);
    EXPECT_EQ (id.XgetValueText (1234), "12.34");
    // The sign is kept although the whole part is 0.
    EXPECT_EQ (id.XgetValueText (-5), "-0.05");

    id.XsetDecimalCount (4, changed);
    EXPECT_EQ (id.XgetValueText (5), "0.0005");
    EXPECT_EQ (id.XscaleEnteredValue (1.0e12), std::numeric_limits<int>::max()) << "saturates";
    EXPECT_EQ (id.XscaleEnteredValue (std::numeric_limits<double>::quiet_NaN()), 0);

    id.XsetValueFormat (ID::valueInt32, changed);
    // The four decimals are still set, but only the decimal text format uses them, for showing and
    // for entering values.
    EXPECT_EQ (id.XgetValueText (1234), "1234");
    EXPECT_EQ (id.XscaleEnteredValue (1.25), 1);
}

TEST (ThirdPartyParameterID, EditingRangesFollowTheFramingAndTheFormat)
{
    ID id;
    bool changed = false;
    int minStart = 0, maxStart = 0, minLength = 0, maxLength = 0;
    EXPECT_FALSE (id.XgetWriteValueRange (minStart, maxStart, minLength, maxLength)) << "no bytes";

    // The framed write message has seven bytes: 02, the five command bytes and 0d. Its usable
    // positions are 2 to 6.
    apply (id, { ID::stringHexBlanks, ID::startCustom, 0x02, ID::endCR });
    id.XsetWriteCommand ("01 02 03 04 05", changed);
    EXPECT_FALSE (id.XgetWriteValueRange (minStart, maxStart, minLength, maxLength)) << "value format 0";

    id.XsetValueFormat (ID::valueDecimalText, changed);
    ASSERT_TRUE (id.XsetWriteValueStart (3, changed));
    ASSERT_TRUE (id.XsetWriteValueLength (2, changed));
    // Each limit depends on the other current setting: with length 2 the start may go up to 6 - 2
    // + 1 = 5, and with start 3 the length may go up to 6 - 3 + 1 = 4.
    ASSERT_TRUE (id.XgetWriteValueRange (minStart, maxStart, minLength, maxLength));
    EXPECT_EQ (minStart, 2);
    EXPECT_EQ (maxStart, 5) << "7 bytes, less the end byte, less the window's extra byte";
    EXPECT_EQ (minLength, 1);
    EXPECT_EQ (maxLength, 4);

    id.XsetValueFormat (ID::valueBase96, changed);
    ASSERT_TRUE (id.XgetWriteValueRange (minStart, maxStart, minLength, maxLength));
    // A fixed-width format has a single allowed length, so minimum and maximum are the same.
    EXPECT_EQ (minLength, 3);
    EXPECT_EQ (maxLength, 3);

    EXPECT_FALSE (id.XgetCheckSumRange (minStart, maxStart, minLength, maxLength)) << "no summing checksum";
    id.XsetCheckSumType (ID::checksumExcludingStart, changed);
    id.XsetCheckSumStart (2, changed);
    id.XsetReadEnable (true, changed);
    // The checksum field is shared by all commands, so this shorter read message now narrows its
    // range. Of 02 01 0d only position 2 is free.
    id.XsetReadCommand ("01", changed);
    ASSERT_TRUE (id.XgetCheckSumRange (minStart, maxStart, minLength, maxLength));
    EXPECT_EQ (minStart, 2);
    EXPECT_EQ (maxStart, 2) << "the shortest message: start byte, 01, CR";
    EXPECT_EQ (maxLength, 1);
}

TEST (ThirdPartyParameterID, TokensFollowTheTextAndItsFormat)
{
    ID id;
    bool changed = false;
    id.XsetWriteCommand ("AB", changed);
    // ASCII text gives one token per character, while the hex and decimal formats split at their
    // separator.
    EXPECT_EQ (id.XgetWriteTokens(), juce::StringArray ("A", "B"));

    id.XsetStringFormat (ID::stringHexCommas, changed);
    id.XsetWriteCommand ("a0,,0d", changed);
    // The empty piece between two commas is dropped, and the others keep the spelling of the text.
    EXPECT_EQ (id.XgetWriteTokens(), juce::StringArray ("a0", "0d"));
    EXPECT_TRUE (id.XgetReadTokens().isEmpty());
}

//==============================================================================
TEST (ThirdPartyParameterID, FormatSettersSetTheWindowAndChecksumLengths)
{
    struct Case { int format; int length; };
    // These formats have a fixed width, so choosing one overrides the length of both windows, even
    // before any command exists.
    const Case cases[] = { { 2, 4 }, { 3, 2 }, { 4, 1 }, { 5, 3 } };

    for (const auto& c : cases)
    {
        ID id;
        bool changed = false;
        EXPECT_TRUE (id.XsetValueFormat (c.format, changed));
        EXPECT_TRUE (changed);
        EXPECT_EQ (id.getWriteValueLength(), c.length) << "format " << c.format;
        EXPECT_EQ (id.getReadResultValueLength(), c.length) << "format " << c.format;
    }

    ID id;
    bool changed = false;
    id.XsetValueFormat (ID::valueDecimalText, changed);
    EXPECT_EQ (id.getWriteValueLength(), 4) << "an unset length becomes 4";
    // The six bytes are needed first, as a window length of 6 must fit the write bytes.
    id.XsetWriteCommand ("123456", changed);
    id.XsetWriteValueLength (6, changed);
    id.XsetValueFormat (ID::valueDecimalText, changed);
    EXPECT_EQ (id.getWriteValueLength(), 6) << "a set length stays";

    id.XsetCheckSumType (ID::checksumIncludingStart, changed);
    EXPECT_EQ (id.getCheckSumLength(), 1) << "an unset checksum length becomes 1";
    id.XsetCheckSumLength (2, changed);
    id.XsetCheckSumType (ID::checksumExcludingStart, changed);
    EXPECT_EQ (id.getCheckSumLength(), 2);
    id.XsetCheckSumType (ID::checksumPrintable, changed);
    EXPECT_EQ (id.getCheckSumLength(), 1) << "the printable checksum is one byte";
}

TEST (ThirdPartyParameterID, SettersRefuseWindowsPastTheBytesAndBadRanges)
{
    ID id;
    bool changed = false;
    id.XsetStringFormat (ID::stringHexBlanks, changed);
    id.XsetWriteCommand ("01 02 03", changed);

    changed = false;
    // The start may come first here, since any start fits while the length is unset. The length is
    // then checked against it: 2 + 2 - 1 = 3 is the last byte.
    EXPECT_TRUE (id.XsetWriteValueStart (2, changed));
    EXPECT_TRUE (id.XsetWriteValueLength (2, changed));
    EXPECT_TRUE (changed);
    EXPECT_FALSE (id.XsetWriteValueLength (3, changed)) << "2 + 3 - 1 is past three bytes";
    // Start 3 with length 2 would end at byte 4. Refused calls leave the earlier window in place,
    // as the two getters confirm.
    EXPECT_FALSE (id.XsetWriteValueStart (3, changed));
    EXPECT_FALSE (id.XsetWriteValueStart (std::numeric_limits<int>::max(), changed)) << "no wrap-around";
    EXPECT_EQ (id.getWriteValueStart(), 2);
    EXPECT_EQ (id.getWriteValueLength(), 2);

    EXPECT_TRUE (id.XsetReadResultValueStart (1, changed)) << "an unset length fits anywhere";
    EXPECT_FALSE (id.XsetReadResultValueLength (1, changed)) << "no read-result bytes";

    changed = false;
    EXPECT_FALSE (id.XsetDecimalCount (5, changed));
    // The minimum may not rise above the maximum of 1, nor the maximum fall below the minimum, so
    // when moving a range the order of the two setters matters.
    EXPECT_FALSE (id.XsetControlMin (2, changed));
    EXPECT_FALSE (id.XsetControlMax (-1, changed));
    EXPECT_FALSE (changed);
    EXPECT_TRUE (id.XsetControlMax (1, changed)) << "an equal maximum is accepted without change";
    EXPECT_FALSE (changed);
}

TEST (ThirdPartyParameterID, ShorterCommandsResetWindowsThatNoLongerFit)
{
    ID id;
    bool changed = false;
    id.XsetStringFormat (ID::stringHexBlanks, changed);
    id.XsetWriteCommand ("01 02 03 04", changed);
    id.XsetWriteValueStart (3, changed);
    id.XsetWriteValueLength (2, changed);

    id.XsetWriteCommand ("01 02 03 04 05", changed);
    EXPECT_EQ (id.getWriteValueStart(), 3) << "a window that still fits stays";

    // Two bytes cannot hold a window at 3. It is dropped as a whole, start and length both back to
    // -1, rather than moved or shortened.
    id.XsetWriteCommand ("01 02", changed);
    EXPECT_EQ (id.getWriteValueStart(), -1);
    EXPECT_EQ (id.getWriteValueLength(), -1);

    // The same for a string format that shortens the bytes.
    id.XsetWriteCommand ("01 02 03 04", changed);
    id.XsetWriteValueStart (3, changed);
    id.XsetWriteValueLength (2, changed);
    // The text has no commas, so it becomes the single token 01020304 and cannot be a byte. The
    // failed conversion empties the write bytes, and the window goes with them.
    id.XsetStringFormat (ID::stringHexCommas, changed);
    EXPECT_TRUE (id.getWriteBytes().isEmpty()) << "one token without commas, far above a byte";
    EXPECT_EQ (id.getWriteValueStart(), -1);
}

TEST (ThirdPartyParameterID, UnconvertibleCommandTextIsKeptButRefused)
{
    ID id;
    bool changed = false;
    id.XsetStringFormat (ID::stringDecimalBlanks, changed);

    // Cleared again because setting the format may already have raised it.
    changed = false;
    // The result and the flag tell different things: the text was stored and counts as a change,
    // although no bytes could be made from it. Callers must not take false to mean that nothing
    // changed.
    EXPECT_FALSE (id.XsetWriteCommand ("1 256", changed));
    EXPECT_TRUE (changed);
    EXPECT_EQ (id.getWriteCommand(), "1 256");
    EXPECT_TRUE (id.getWriteBytes().isEmpty());
    EXPECT_FALSE (id.XsetReadCommand ("999", changed));
    EXPECT_EQ (id.getReadCommand(), "999");
}

//==============================================================================
TEST (ThirdPartyParameterID, CopyTakesTheSettingsButNotTheTest)
{
    ID source;
    bool changed = false;
    source.setIP ("10.0.0.1", changed);
    source.setPort (80, changed);
    apply (source, { ID::stringHexBlanks, ID::startNone, 0, ID::endCR });
    source.XsetWriteCommand ("01 02", changed);
    source.XsetValueFormat (ID::valueInt8, changed);
    source.XsetWriteValueStart (2, changed);
    source.setTestStatus (ID::testConnectionOK);
    source.setTestSentBytes (XblockOf ({ 1, 2 }));
    source.setTestReceivedBytes (XblockOf ({ 3 }));
    // Computes the source's keys, so the comparison of device IDs below is not simply 0 against 0.
    source.XgetUniqueKey();

    ID copy;
    copy.XcopyFrom (source);
    EXPECT_EQ (saveToText (copy), saveToText (source));
    EXPECT_EQ (copy.getWriteBytes(), source.getWriteBytes());
    EXPECT_EQ (copy.XgetDeviceID(), source.XgetDeviceID());
    // The tokens come along too, without the command being set again on the copy.
    EXPECT_EQ (copy.XgetWriteTokens(), juce::StringArray ("01", "02"));
    // The source had a finished test with bytes both ways; the copy starts idle and without them.
    EXPECT_EQ (copy.getTestStatus(), ID::testIdle);
    EXPECT_TRUE (copy.getTestSentBytes().isEmpty());
    EXPECT_TRUE (copy.getTestReceivedBytes().isEmpty());

    XDSPGenericParameterID generic;
    generic.setDescriptionName ("generic");
    // From an identifier of another type only what both share can be taken, such as the
    // description. The port and the other settings stay from the first copy.
    copy.XcopyFrom (generic);
    EXPECT_EQ (copy.getDescriptionName(), "generic");
    EXPECT_EQ (copy.getPort(), 80);
    // Two identifiers of different types are neither equal nor the same device, even with the same
    // description.
    EXPECT_FALSE (copy.XisEqual (generic));
    EXPECT_FALSE (copy.XisSameDevice (generic));

    source.clearTestBytes();
    EXPECT_TRUE (source.getTestSentBytes().isEmpty());
    EXPECT_TRUE (source.getTestReceivedBytes().isEmpty());
}

TEST (ThirdPartyParameterID, TestBytesAreSharedSafelyWithTheTestThread)
{
    ID id;
    std::atomic<bool> done { false };

    // The thread holds references to the identifier and the flag, so it must be joined before
    // either goes out of scope.
    std::thread tester ([&id, &done]
    {
        for (int i = 0; i < 2000; ++i)
        {
            id.setTestSentBytes (XblockOf ({ 1, 2, 3, 4 }));
            id.setTestReceivedBytes (XblockOf ({ 5, 6 }));
            id.clearTestBytes();
        }

        // Set before the flag is raised, so the status is in place by the time the reading loop
        // ends.
        id.setTestStatus (ID::testFailed);
        done = true;
    });

    while (! done)
    {
        const auto sent = id.getTestSentBytes().getSize();
        // Blocks are set as four bytes or cleared. Any other size would mean that a read met a
        // change halfway. How often this runs depends on how the threads are scheduled.
        EXPECT_TRUE (sent == 0 || sent == 4);
    }

    tester.join();
    EXPECT_EQ (id.getTestStatus(), ID::testFailed);
}
