/*
 * Checks the frames that the three message classes build and read, the coding of binary values and
 * the lookup of targets. A frame is ESC, a command word, a blank, segments parted by ';' and a
 * final CR; a segment is a target, ':' and a value. A message must be initialised with a command
 * of its own kind before segments can be added, and a refused call must leave the frame as it was.
 * The helpers copy frames and values into standard containers, so that the tests can compare them
 * byte for byte.
 */
#include "transport/rack/XDravikMessage.h"

#include "XLogCapture.h"
#include "foundation/XNetworkErrorLog.h"
#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace
{
    using XTransportTest::toHex;

    // The length is passed along because string values contain zero bytes, at which a plain C
    // string would stop. Call it only on a message that was initialised: before that
    // XgetOutputBuffer returns null.
    std::string frameOf (const XDravikMessage& message)
    {
        return { reinterpret_cast<const char*> (message.XgetOutputBuffer()), (size_t) message.XgetUsedLength() };
    }

    // A null pointer becomes an empty string, so the result alone does not tell a missing value
    // from an empty one.
    std::string textOf (const juce::uint8* bytes, int length)
    {
        return bytes == nullptr ? std::string() : std::string (reinterpret_cast<const char*> (bytes), (size_t) length);
    }

    // Passes byte counts, so a value with a zero byte or a CR inside reaches the message whole.
    // The refusal tests depend on that.
    bool addText (XDravikMessage& message, int command, const std::string& target, const std::string& value)
    {
        return message.XaddSegment (command, target.data(), (int) target.size(), value.data(), (int) value.size());
    }

    // Covers every kind with one of three classes; a kind without a class of its own gets the
    // numeric one.
    std::unique_ptr<XDravikMessage> makeMessage (XDravikTables::XValueKind kind)
    {
        switch (kind)
        {
            case XDravikTables::XkindString: return std::make_unique<XDravikStringMessage>();
            case XDravikTables::XkindBinary: return std::make_unique<XDravikBinaryMessage>();
            case XDravikTables::XkindNumeric:
            case XDravikTables::XkindNone:
            default: return std::make_unique<XDravikNumericMessage>();
        }
    }

    /** One segment read back from a frame. */
    struct Segment
    {
        std::string target;
        std::string value;
        // Keeps what textOf loses: it is false when the message returned a null value pointer.
        bool hasValue = false;
    };

    /** Reads every segment of a frame with the message; read is false when the frame does not parse. */
    std::vector<Segment> readSegments (XDravikMessage& message, const std::string& frame, bool& read)
    {
        std::vector<Segment> segments;
        // The caller gets the result through read, since an empty list is also the right answer
        // for a good frame without segments.
        read = message.XinterpretMessageBuffer (frame.data(), (int) frame.size());

        const juce::uint8* target = nullptr;
        const juce::uint8* value = nullptr;
        int targetLength = 0;
        int valueLength = 0;

        // Testing read first means that a refused frame is never asked for segments. The texts are
        // copied in each round, before the next call sets the pointers again.
        while (read && message.XinterpretNextSegment (target, targetLength, value, valueLength))
            segments.push_back ({ textOf (target, targetLength), textOf (value, valueLength), value != nullptr });

        return segments;
    }

    // ESC is a literal of its own because a hex escape takes in every hex digit that follows, such
    // as the D and e of DevInfo. The s suffix makes a std::string of full length, which matters
    // for literals with a zero byte inside.
    const std::string binaryHeader = "\x1B" "UploadFile /CPU/File/Upload:"s;

    // Wraps the coded bytes in an upload frame and reads the frame with a new message, so decoding
    // is tested through the public calls. hadValue is false when the message gives no value; the
    // returned vector is empty then.
    std::vector<juce::uint8> decodeBinaryValue (const std::string& codedBytes, bool& hadValue)
    {
        const auto frame = binaryHeader + codedBytes + "\r";
        XDravikBinaryMessage reader;
        EXPECT_TRUE (reader.XinterpretMessageBuffer (frame.data(), (int) frame.size()));

        const juce::uint8* target = nullptr;
        const juce::uint8* value = nullptr;
        int targetLength = 0;
        int valueLength = 0;
        EXPECT_TRUE (reader.XinterpretNextSegment (target, targetLength, value, valueLength));

        hadValue = value != nullptr;
        // The bytes are copied out because reader, whose memory the pointer may refer to, ends
        // with this function.
        return value != nullptr ? std::vector<juce::uint8> (value, value + valueLength) : std::vector<juce::uint8>();
    }

    /** The coded bytes a binary message writes for the raw bytes. */
    std::string encodeBinaryValue (const std::vector<juce::uint8>& raw)
    {
        XDravikBinaryMessage message;
        EXPECT_TRUE (message.XinitializeMessage (XdravikCommandUploadFile));
        // 16 is the length of "/CPU/File/Upload" without its closing zero.
        EXPECT_TRUE (message.XaddSegment (XdravikCommandUploadFile, "/CPU/File/Upload", 16, raw.data(), (int) raw.size()));

        const auto frame = frameOf (message);
        EXPECT_EQ (frame.substr (0, binaryHeader.size()), binaryHeader);
        EXPECT_EQ (frame.back(), '\r');
        // Cuts off the header in front and the one CR at the end. What remains is just the coded
        // value.
        return frame.substr (binaryHeader.size(), frame.size() - binaryHeader.size() - 1);
    }
}

//==============================================================================
TEST (DravikMessage, BuildsTheBareKeepAliveFrame)
{
    XDravikNumericMessage message;
    ASSERT_TRUE (message.XinitializeMessage (XdravikCommandKeepAlive));

    // The blank after the word is there even without segments; XdetermineCommand finds the end of
    // the word by it.
    EXPECT_EQ (frameOf (message), "\x1B" "KeepAlive \r"s);
    EXPECT_EQ (message.XgetCommand(), 3);
}

TEST (DravikMessage, BuildsSegmentsOfEachKindByteForByte)
{
    // Segments can be added by the text of a target or by its row number: row 33 is /Dev/Mute. An
    // empty value still gets its ':', and ';' stands only between segments.
    XDravikNumericMessage subscribe;
    ASSERT_TRUE (subscribe.XinitializeMessage (XdravikCommandSubscribe));
    ASSERT_TRUE (subscribe.XaddSegment (XdravikCommandSubscribe, "/Dev/Name", 9, nullptr, 0));
    ASSERT_TRUE (subscribe.XaddSegment (XdravikCommandSubscribe, 33, juce::String()));
    EXPECT_EQ (frameOf (subscribe), "\x1B" "Subscribe /Dev/Name:;/Dev/Mute:\r"s) << "empty numeric values";

    // Row 0 is /Int/SrcMac. The zero byte comes before the ';' or the final CR, so a reader can
    // tell where the value ends even if it contains a ';'.
    XDravikStringMessage devInfo;
    ASSERT_TRUE (devInfo.XinitializeMessage (XdravikCommandDevInfo));
    ASSERT_TRUE (devInfo.XaddSegment (XdravikCommandDevInfo, 0, juce::String ("00-11-22-33-44-AA")));
    ASSERT_TRUE (addText (devInfo, XdravikCommandDevInfo, "/Int/DestMac", "00-00-00-00-00-00"));
    EXPECT_EQ (frameOf (devInfo),
               "\x1B" "DevInfo /Int/SrcMac:00-11-22-33-44-AA\0;/Int/DestMac:00-00-00-00-00-00\0\r"s)
        << "string values end in a zero byte";

    // Row 34 is /Dev/CurrentPreset, the same target as the text of 18 bytes. A target may occur
    // more than once in a frame, and the segments keep the order in which they were added. INT_MIN
    // is included because it has no positive counterpart in an int.
    XDravikNumericMessage set;
    ASSERT_TRUE (set.XinitializeMessage (XdravikCommandSet));
    ASSERT_TRUE (set.XaddNumericSegment (XdravikCommandSet, 33, 0));
    ASSERT_TRUE (set.XaddNumericSegment (XdravikCommandSet, "/Dev/CurrentPreset", 18, -5));
    ASSERT_TRUE (set.XaddNumericSegment (XdravikCommandSet, 34, INT_MAX));
    ASSERT_TRUE (set.XaddNumericSegment (XdravikCommandSet, 34, INT_MIN));
    EXPECT_EQ (frameOf (set), "\x1B" "Set /Dev/Mute:0;/Dev/CurrentPreset:-5;/Dev/CurrentPreset:2147483647;"
                              "/Dev/CurrentPreset:-2147483648\r"s) << "integers in decimal";

    XDravikNumericMessage bare;
    ASSERT_TRUE (bare.XinitializeMessage (XdravikCommandUpdate));
    // The refused segment must not leave a ':' or a value behind, so the frame below is still the
    // bare one.
    EXPECT_FALSE (bare.XaddSegment (XdravikCommandUpdate, "", 0, "1", 1)) << "a segment needs a target";
    EXPECT_EQ (frameOf (bare), "\x1B" "Update \r"s);
}

TEST (DravikMessage, ThreeHundredSegmentsCarry299Separators)
{
    XDravikNumericMessage message;
    ASSERT_TRUE (message.XinitializeMessage (XdravikCommandSubscribe));

    // 337 + (i % 128) runs through the rows of ControlIn/1 to ControlIn/128 and starts again at i
    // = 128, so targets repeat here too.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE (message.XaddSegment (XdravikCommandSubscribe, 337 + (i % 128), nullptr, 0)) << "segment " << i;

    const auto frame = frameOf (message);
    EXPECT_EQ (std::count (frame.begin(), frame.end(), ';'), 299);
    // A single CR shows that each new segment takes the place of the old final CR instead of
    // following it.
    EXPECT_EQ (std::count (frame.begin(), frame.end(), '\r'), 1);
    EXPECT_EQ (frame.back(), '\r');
    const auto start = "\x1B" "Subscribe /CPU/Logic/ControlIn/1:;/CPU/Logic/ControlIn/2:;"s;
    EXPECT_EQ (frame.substr (0, start.size()), start);
}

//==============================================================================
TEST (DravikMessage, RecognisesCommandsByTheWordBeforeTheBlank)
{
    // Starts at 1 because 0 is the answer for a frame without a known command.
    for (int command = 1; command < XDravikTables::XnumberOfCommands; ++command)
    {
        const auto frame = "\x1B"s + XDravikTables::XgetCommandWord (command) + " /Dev/Mute:1\r";
        EXPECT_EQ (XDravikMessage::XdetermineCommand (frame.data(), (int) frame.size()), command)
            << XDravikTables::XgetCommandWord (command);
    }

    struct Case { const char* name; std::string frame; int command; };
    // The whole word up to the blank must match, in the same case: "GetStr" must not be taken for
    // "Get", nor "Gets". ESC must be the first byte and CR the last, so even one extra blank at
    // either end gives 0.
    const Case cases[] = {
        { "GetStr is not Get",          "\x1B" "GetStr /Dev/Name:\r"s,  8 },
        { "Get",                        "\x1B" "Get /Dev/Name:\r"s,     7 },
        { "bare frame",                 "\x1B" "KeepAlive \r"s,         3 },
        { "no ESC",                     "Get /Dev/Name:\r"s,            0 },
        { "ESC not first",              " \x1B" "Get /Dev/Name:\r"s,    0 },
        { "no CR",                      "\x1B" "Get /Dev/Name:"s,       0 },
        { "CR not last",                "\x1B" "Get /Dev/Name:\r "s,    0 },
        { "no blank",                   "\x1B" "Get\r"s,                0 },
        { "star is no command",         "\x1B" "* \r"s,                 0 },
        { "unknown word",               "\x1B" "Gets /Dev/Name:\r"s,    0 },
        { "lower case",                 "\x1B" "get /Dev/Name:\r"s,     0 },
        { "empty word",                 "\x1B" " /Dev/Name:\r"s,        0 },
        { "ESC and CR only",            "\x1B\r"s,                      0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XDravikMessage::XdetermineCommand (c.frame.data(), (int) c.frame.size()), c.command) << c.name;

    EXPECT_EQ (XDravikMessage::XdetermineCommand (nullptr, 5), 0);
}

TEST (DravikMessage, EachClassCarriesOkAndTheCommandsOfItsKindOnly)
{
    // kinds and classNames belong together by index, so a change to one needs the same change in
    // the other.
    const XDravikTables::XValueKind kinds[] = { XDravikTables::XkindNumeric, XDravikTables::XkindString,
                                                XDravikTables::XkindBinary };
    const char* classNames[] = { "XDravikNumericMessage", "XDravikStringMessage", "XDravikBinaryMessage" };

    for (int k = 0; k < 3; ++k)
    {
        auto message = makeMessage (kinds[k]);

        // Command 1 is Ok, which every class takes whatever its own kind is. All other commands
        // must match the kind of the class.
        for (int command = 1; command < XDravikTables::XnumberOfCommands; ++command)
            EXPECT_EQ (message->XvalidateMessageCommandType (command),
                       command == 1 || XDravikTables::XgetCommandKind (command) == kinds[k])
                << classNames[k] << " command " << command;

        EXPECT_FALSE (message->XvalidateMessageCommandType (26)) << classNames[k];
        EXPECT_FALSE (message->XvalidateMessageCommandType (-1)) << classNames[k];

        // The capture starts only now, so the line it finds comes from command 0 and not from the
        // refusals above. The line must carry the name of the class that refused.
        XLogCapture capture (1);
        EXPECT_FALSE (message->XvalidateMessageCommandType (0)) << classNames[k];
        EXPECT_TRUE (capture.hasMessage (juce::String (classNames[k]) + "::XvalidateMessageCommandType: Invalid Command!"))
            << classNames[k];
    }
}

TEST (DravikMessage, RefusedCommandsChangeNothing)
{
    XDravikStringMessage message;
    ASSERT_TRUE (message.XinitializeMessage (XdravikCommandSetStr));
    ASSERT_TRUE (addText (message, XdravikCommandSetStr, "/Dev/Name", "Hall"));
    const auto before = frameOf (message);

    // A refused command must not clear the frame or replace the stored command, which the checks
    // below confirm.
    EXPECT_FALSE (message.XinitializeMessage (XdravikCommandSet)) << "numeric command on a string message";
    EXPECT_FALSE (addText (message, XdravikCommandSet, "/Dev/Mute", "1"));
    EXPECT_EQ (frameOf (message), before);
    EXPECT_EQ (message.XgetCommand(), XdravikCommandSetStr);

    XDravikNumericMessage ok;
    EXPECT_TRUE (ok.XinitializeMessage (XdravikCommandOk));
    // Row 2 is /Int/Error.
    EXPECT_TRUE (ok.XaddNumericSegment (XdravikCommandOk, 2, 0));
    EXPECT_EQ (frameOf (ok), "\x1B" "Ok /Int/Error:0\r"s);
}

TEST (DravikMessage, ResetEmptiesTheFrameForItsOwnCommandOnly)
{
    XDravikNumericMessage message;
    ASSERT_TRUE (message.XinitializeMessage (XdravikCommandSet));
    ASSERT_TRUE (message.XaddNumericSegment (XdravikCommandSet, 33, 1));

    // A reset keeps ESC, the command word and the blank, and drops all segments.
    ASSERT_TRUE (message.XresetMessage (XdravikCommandSet));
    EXPECT_EQ (frameOf (message), "\x1B" "Set \r"s);
    // The message must also forget that it had a segment, or the new frame would start with a ';'.
    ASSERT_TRUE (message.XaddNumericSegment (XdravikCommandSet, 33, 0));
    EXPECT_EQ (frameOf (message), "\x1B" "Set /Dev/Mute:0\r"s) << "the first segment after a reset has no separator";

    XLogCapture capture (1);
    // Another command needs XinitializeMessage, even if it is of the same kind as the current one.
    EXPECT_FALSE (message.XresetMessage (XdravikCommandGet));
    EXPECT_EQ (frameOf (message), "\x1B" "Set /Dev/Mute:0\r"s);
    EXPECT_TRUE (capture.hasMessage ("XDravikMessage::XresetMessage: reset a message to a different command is invalid"));

    // Without a first XinitializeMessage there is neither a command to reset to nor a buffer, so
    // both calls are refused and the buffer pointer stays null.
    XDravikNumericMessage neverBuilt;
    EXPECT_FALSE (neverBuilt.XresetMessage (XdravikCommandSet));
    EXPECT_EQ (neverBuilt.XgetOutputBuffer(), nullptr);
    EXPECT_FALSE (neverBuilt.XaddNumericSegment (XdravikCommandSet, 33, 1)) << "no frame to add to";
}

TEST (DravikMessage, FastResetsKeepTheGrownBufferUntilEvery3602ndReset)
{
    XDravikStringMessage message;
    ASSERT_TRUE (message.XinitializeMessage (XdravikCommandSetStr));
    EXPECT_EQ (message.XgetCapacity(), 128u);

    // The value alone is 300 bytes, more than 2 * 128 = 256, so the next multiple that can hold
    // the frame is 3 * 128 = 384.
    ASSERT_TRUE (message.XaddSegment (XdravikCommandSetStr, 31, juce::String::repeatedString ("n", 300)));
    EXPECT_EQ (message.XgetCapacity(), 384u) << "grown to a multiple of 128";

    for (int reset = 1; reset <= 3601; ++reset)
        ASSERT_TRUE (message.XresetMessage (XdravikCommandSetStr)) << "reset " << reset;

    // The frame looks the same after either sort of reset. Only the capacity shows whether the
    // buffer was kept or replaced.
    EXPECT_EQ (message.XgetCapacity(), 384u);
    EXPECT_EQ (frameOf (message), "\x1B" "SetStr \r"s);

    // This is reset number 3602, the first one that gives the grown memory back.
    ASSERT_TRUE (message.XresetMessage (XdravikCommandSetStr));
    EXPECT_EQ (message.XgetCapacity(), 128u) << "rebuilt from a fresh buffer";
    EXPECT_EQ (frameOf (message), "\x1B" "SetStr \r"s);
}

TEST (DravikMessage, RefusesSegmentsThatWouldBreakTheFrameAndLogsNoValue)
{
    struct Case { const char* name; XDravikTables::XValueKind kind; int command; std::string target; std::string value; };
    // Each text holds a byte that has a meaning in the frame. In a numeric value ';' would start
    // another segment, so "1;/Dev/Password:secret" would be read as two. In a string value the
    // zero byte does that, as it ends the value. A CR would end the frame early. The word "secret"
    // is in every value or its text so that a leak into the log can be found.
    const Case cases[] = {
        { "numeric value with a separator", XDravikTables::XkindNumeric, XdravikCommandSet,    "/Dev/Mute", "1;/Dev/Password:secret" },
        { "numeric value with a CR",        XDravikTables::XkindNumeric, XdravikCommandSet,    "/Dev/Mute", "1\r\x1BReset secret" },
        { "string value with a zero byte",  XDravikTables::XkindString,  XdravikCommandSetStr, "/Dev/Name", "secret\0;/Dev/Mute:1"s },
        { "string value with a CR",         XDravikTables::XkindString,  XdravikCommandSetStr, "/Dev/Name", "secret\r" },
        { "target without slash",           XDravikTables::XkindNumeric, XdravikCommandSet,    "Dev/Mute",  "secret" },
        { "target with a colon",            XDravikTables::XkindNumeric, XdravikCommandSet,    "/Dev:Mute", "secret" },
        { "target with a separator",        XDravikTables::XkindString,  XdravikCommandSetStr, "/Dev;Name", "secret" },
        { "target with a CR",               XDravikTables::XkindString,  XdravikCommandSetStr, "/Dev\rName", "secret" },
    };

    for (const auto& c : cases)
    {
        auto message = makeMessage (c.kind);
        ASSERT_TRUE (message->XinitializeMessage (c.command)) << c.name;
        // One good segment goes in first, so the check for an unchanged frame covers contents and
        // not just the header.
        ASSERT_TRUE (addText (*message, c.command, "/Dev/Model", "7")) << c.name;
        const auto before = frameOf (*message);

        // Begins right before the refused call, so it collects what that call logs.
        XLogCapture capture (4);
        EXPECT_FALSE (addText (*message, c.command, c.target, c.value)) << c.name;
        EXPECT_EQ (frameOf (*message), before) << c.name;
        EXPECT_FALSE (capture.getMessages().joinIntoString ("\n").contains ("secret")) << c.name;

        // A refusal must leave the message usable: the next good segment has to land directly
        // behind the first one, with a proper separator.
        ASSERT_TRUE (addText (*message, c.command, "/Dev/Flash", "1")) << c.name;
        bool read = false;
        // frameOf hands over a copy, so the message does not parse its own buffer. The copy lives
        // until the end of the statement, which is long enough since readSegments returns copied
        // texts.
        const auto segments = readSegments (*message, frameOf (*message), read);
        ASSERT_TRUE (read) << c.name;
        ASSERT_EQ (segments.size(), 2u) << c.name;
        EXPECT_EQ (segments[1].target, "/Dev/Flash") << c.name;
    }

    XDravikNumericMessage message;
    ASSERT_TRUE (message.XinitializeMessage (XdravikCommandSet));
    EXPECT_FALSE (message.XaddNumericSegment (XdravikCommandSet, -1, 1)) << "no such target row";
    // XtargetNotFound is what a failed lookup returns. Refusing it as a row means that an unknown
    // target cannot end up in a frame.
    EXPECT_FALSE (message.XaddNumericSegment (XdravikCommandSet, XDravikMessage::XtargetNotFound, 1));
    EXPECT_EQ (frameOf (message), "\x1B" "Set \r"s);
}

TEST (DravikMessage, BinaryMessagesTakeNoTextValues)
{
    XDravikBinaryMessage message;
    ASSERT_TRUE (message.XinitializeMessage (XdravikCommandUpload));

    XLogCapture capture (1);
    // Row 39 is /Dev/Netlist. A text value has no binary form here, so the call is refused and
    // logged, and the target is not written either.
    EXPECT_FALSE (message.XaddSegment (XdravikCommandUpload, 39, juce::String ("text")));
    EXPECT_TRUE (capture.hasMessage ("XDravikBinaryMessage::xwriteData: Binary message does not support string data"));
    EXPECT_EQ (frameOf (message), "\x1B" "Upload \r"s);

    // No bytes at all is allowed and leaves nothing after the ':'. A single zero byte is
    // different: it is coded as 0C 0C.
    ASSERT_TRUE (message.XaddSegment (XdravikCommandUpload, 39, nullptr, 0));
    EXPECT_EQ (frameOf (message), "\x1B" "Upload /Dev/Netlist:\r"s) << "an empty binary value";
}

//==============================================================================
TEST (DravikBinaryCoding, CodesTheKnownVectorsAndDecodesThemBack)
{
    struct Case { const char* name; std::string raw; std::string coded; };
    // The vectors follow consistent overhead byte stuffing, with each resulting byte XORed with
    // 0D. A code byte is one more than the count of nonzero bytes after it: 41 becomes 02 41, and
    // the XOR makes it 0F 4C. The stuffed bytes contain no zero, so none turns into 0D, and the CR
    // stays free to end the frame. That is why a raw 0D comes out as 00.
    const Case cases[] = {
        { "one byte",       "41",       "0F 4C" },
        { "one zero",       "00",       "0C 0C" },
        { "zero inside",    "41 00 42", "0F 4C 0F 4F" },
        { "zero at end",    "41 00",    "0F 4C 0C" },
        { "two zeros",      "00 00",    "0C 0C 0C" },
        { "CR byte",        "0D",       "0F 00" },
    };

    for (const auto& c : cases)
    {
        const auto raw = XTransportTest::bytes (c.raw);
        const auto coded = encodeBinaryValue (raw);
        EXPECT_EQ (toHex (coded.data(), (int) coded.size()), c.coded) << c.name;

        bool hadValue = false;
        EXPECT_EQ (decodeBinaryValue (coded, hadValue), raw) << c.name;
        EXPECT_TRUE (hadValue) << c.name;
    }

    // 254 is the longest run one code byte can cover. Its code byte FF becomes F2, each 01 becomes
    // 0C, and the last 0C is the code byte 01 of an empty closing block.
    const std::vector<juce::uint8> fullRun (254, 0x01);
    const auto coded = encodeBinaryValue (fullRun);
    EXPECT_EQ (coded, "\xF2"s + std::string (254, '\x0C') + "\x0C") << "a full run of 254 gets a closing code byte";

    bool hadValue = false;
    EXPECT_EQ (decodeBinaryValue (coded, hadValue), fullRun);

    // A full block stands for no zero after it, unlike shorter blocks. The added zero therefore
    // needs a code byte of its own, which gives two 0C at the end instead of one.
    auto fullRunThenZero = fullRun;
    fullRunThenZero.push_back (0x00);
    const auto codedWithZero = encodeBinaryValue (fullRunThenZero);
    EXPECT_EQ (codedWithZero, "\xF2"s + std::string (254, '\x0C') + "\x0C\x0C") << "the zero after a full run is a block of its own";
    EXPECT_EQ (decodeBinaryValue (codedWithZero, hadValue), fullRunThenZero);
}

TEST (DravikBinaryCoding, CodesEachZeroOfARunAsALoneCodeByte)
{
    for (int zeros : { 1, 7, 8, 9, 17, 300 })
    {
        const std::vector<juce::uint8> raw ((size_t) zeros, 0x00);
        const auto coded = encodeBinaryValue (raw);
        // Each zero ends an empty block with code byte 01, and one more closes the value. So n
        // zeros take n + 1 bytes of 0C: 7 zeros give 8.
        EXPECT_EQ (coded, std::string ((size_t) zeros + 1, '\x0C')) << zeros << " zeros";

        bool hadValue = false;
        EXPECT_EQ (decodeBinaryValue (coded, hadValue), raw) << zeros << " zeros";
    }

    // The block of 41 already stands for the first of the nine zeros, so only eight lone code
    // bytes follow before the block of 42.
    std::vector<juce::uint8> padded (11, 0x00);
    padded.front() = 0x41;
    padded.back() = 0x42;
    const auto coded = encodeBinaryValue (padded);
    EXPECT_EQ (coded, "\x0F\x4C"s + std::string (8, '\x0C') + "\x0F\x4F") << "nine zeros between two bytes";

    bool hadValue = false;
    EXPECT_EQ (decodeBinaryValue (coded, hadValue), padded);
}

TEST (DravikBinaryCoding, RoundTripsRandomBytesOfManyLengths)
{
    // The fixed seed gives the same lengths and bytes in every run, so a failure can be repeated.
    juce::Random random (20240611);
    std::vector<int> lengths;

    for (int length = 1; length <= 600; ++length)
        lengths.push_back (length);

    // 762 is 3 * 254 and 1016 is 4 * 254, so a value without zeros ends exactly on a full block
    // there; 763 is one byte past it.
    for (int length : { 762, 763, 1016, 4096, 65536 })
        lengths.push_back (length);

    for (int length : lengths)
    {
        std::vector<juce::uint8> raw ((size_t) length);
        const int zeroShare = random.nextInt (4);   // none, or about 1 in 8 to 1 in 2 bytes

        // A zeroShare of 1, 2 or 3 draws from 4, 8 or 16 numbers, so about 1 byte in 4, 8 or 16 is
        // set to zero. With 0 nothing is forced, though a random byte can still happen to be zero.
        for (auto& byte : raw)
            byte = zeroShare > 0 && random.nextInt (2 << zeroShare) == 0 ? 0 : (juce::uint8) random.nextInt (256);

        const auto coded = encodeBinaryValue (raw);
        // A CR inside the value would look like the end of the frame.
        ASSERT_EQ (coded.find ('\r'), std::string::npos) << "length " << length;
        // The coding adds one byte for each full 254 bytes and one more. For 254 bytes the limit
        // is 254 + 1 + 1 = 256, which the full run above reaches.
        ASSERT_LE (coded.size(), (size_t) (length + length / 254 + 1)) << "length " << length;

        bool hadValue = false;
        ASSERT_EQ (decodeBinaryValue (coded, hadValue), raw) << "length " << length;
    }
}

TEST (DravikBinaryCoding, ReadsALoneCodeByteAsOneZeroAndNoBytesAsNoValue)
{
    bool hadValue = false;
    // One 0C reads as one zero, and so does the pair 0C 0C that the encoder writes for it. Two
    // different codings can thus give the same value.
    EXPECT_EQ (decodeBinaryValue ("\x0C", hadValue), std::vector<juce::uint8> { 0x00 });
    EXPECT_TRUE (hadValue);

    EXPECT_TRUE (decodeBinaryValue ("", hadValue).empty());
    EXPECT_FALSE (hadValue) << "':' directly followed by the final CR";
}

TEST (DravikBinaryCoding, ChoppedValuesReadAsNoValue)
{
    struct Case { const char* name; std::string coded; };
    // Code byte 08 is 05 after the XOR and promises four bytes, but one follows. 0D turns into 00,
    // which is no valid code byte. In the last case the block before it is good, yet the whole
    // value is dropped, not just its end.
    const Case cases[] = {
        { "block longer than the bytes left", "08 4C" },
        { "code byte 0D first",               "0D 4C 4C" },
        { "code byte 0D after a block",       "0F 4C 0D" },
    };

    for (const auto& c : cases)
    {
        const auto codedBytes = XTransportTest::bytes (c.coded);

        // Lines about received bytes are limited by kind: each case's is not held back by the one before.
        XUtility::XresetNetworkErrorLog();
        XLogCapture capture (1);
        // Starts as true, so the false expected below must have been set by the decoding.
        bool hadValue = true;

        EXPECT_TRUE (decodeBinaryValue (std::string (codedBytes.begin(), codedBytes.end()), hadValue).empty()) << c.name;
        EXPECT_FALSE (hadValue) << c.name;
        EXPECT_TRUE (capture.hasMessage ("XDravikBinaryMessage::xdecodeBuffer: Got unexpected encoded message! message chopped"))
            << c.name;
    }
}

//==============================================================================
TEST (DravikMessageReading, ReadsSegmentsOfEachKind)
{
    struct Case
    {
        const char* name;
        XDravikTables::XValueKind kind;
        std::string frame;
        // targets and values belong together by index; an empty entry in values stands for a
        // segment without a value.
        std::vector<std::string> targets;
        std::vector<std::string> values;
    };

    // A segment that lacks its slash or its colon ends the reading quietly, and the segments
    // before it stay valid. In the string case the zero byte ends a value, so the ';' in "x;y"
    // belongs to the text. The message id in <> is passed over and does not become part of the
    // first target.
    const Case cases[] = {
        { "numeric, empty value first", XDravikTables::XkindNumeric, "\x1B" "Update /Dev/Mute:;/Dev/Name:12\r"s,
          { "/Dev/Mute", "/Dev/Name" }, { "", "12" } },
        { "numeric, negative",          XDravikTables::XkindNumeric, "\x1B" "Set /Dev/CurrentPreset:-5\r"s,
          { "/Dev/CurrentPreset" }, { "-5" } },
        { "string values may hold ';'", XDravikTables::XkindString,  "\x1B" "UpdateStr /Int/SrcMac:AA\0;/Dev/Name:x;y\0\r"s,
          { "/Int/SrcMac", "/Dev/Name" }, { "AA", "x;y" } },
        { "message id skipped",         XDravikTables::XkindNumeric, "\x1B" "Set <12>/Dev/Mute:1\r"s,
          { "/Dev/Mute" }, { "1" } },
        { "no segments",                XDravikTables::XkindNumeric, "\x1B" "KeepAlive \r"s, {}, {} },
        { "segment without slash ends", XDravikTables::XkindNumeric, "\x1B" "Set /Dev/Mute:1;Dev/Name:2\r"s,
          { "/Dev/Mute" }, { "1" } },
        { "target without colon ends",  XDravikTables::XkindNumeric, "\x1B" "Set /Dev/Mute:1;/Dev/Name\r"s,
          { "/Dev/Mute" }, { "1" } },
        { "Ok read as numeric",         XDravikTables::XkindNumeric, "\x1B" "Ok /Int/Error:0\r"s,
          { "/Int/Error" }, { "0" } },
    };

    for (const auto& c : cases)
    {
        auto message = makeMessage (c.kind);
        XLogCapture capture (1);
        bool read = false;
        const auto segments = readSegments (*message, c.frame, read);

        ASSERT_TRUE (read) << c.name;
        ASSERT_EQ (segments.size(), c.targets.size()) << c.name;

        for (size_t i = 0; i < segments.size(); ++i)
        {
            EXPECT_EQ (segments[i].target, c.targets[i]) << c.name << " segment " << i;
            EXPECT_EQ (segments[i].value, c.values[i]) << c.name << " segment " << i;
            // An empty value in the frame must come back as a null pointer and not as a pointer
            // with length 0.
            EXPECT_EQ (segments[i].hasValue, ! c.values[i].empty()) << c.name << " segment " << i;
        }

        // Stopping at a malformed segment counts as a normal end here, so nothing may be logged.
        EXPECT_TRUE (capture.getMessages().isEmpty()) << c.name;
    }
}

TEST (DravikMessageReading, RefusesFramesWithoutCommandOrWithAnOpenMessageId)
{
    XDravikNumericMessage message;
    // A null buffer is refused whatever its length says, and a length of 0 is refused even if the
    // bytes would form a frame.
    EXPECT_FALSE (message.XinterpretMessageBuffer (nullptr, 4));
    EXPECT_FALSE (message.XinterpretMessageBuffer ("\x1B" "Ok \r", 0));

    const auto unknown = "\x1B" "Hello /Dev/Mute:1\r"s;
    EXPECT_FALSE (message.XinterpretMessageBuffer (unknown.data(), (int) unknown.size()));
    // The command is 0 after an unknown word, so a caller cannot mistake the message for one with
    // a command.
    EXPECT_EQ (message.XgetCommand(), 0);

    XLogCapture capture (1);
    // The '>' does occur, but only after the segment. It must not close the id, as the target and
    // its value would then be skipped as part of it.
    const auto openId = "\x1B" "Set <12/Dev/Mute:1>\r"s;
    EXPECT_FALSE (message.XinterpretMessageBuffer (openId.data(), (int) openId.size()));
    EXPECT_TRUE (capture.hasMessage ("XDravikMessage::XinterpretMessageBuffer: cannot find message ID termination char"));
}

//==============================================================================
TEST (DravikTargets, HoldsTheTableRowsInOrder)
{
    struct Row { int index; const char* text; };
    // Numbered targets take one row each, in order: Preset/1 is row 121, so Preset/200 is 121 +
    // 199 = 320. A row inserted anywhere moves all later ones and breaks the row numbers used in
    // the tests above.
    const Row rows[] = {
        { 0, "/Int/SrcMac" }, { 2, "/Int/Error" }, { 35, "/Dev/Password" }, { 71, "/Dev/CardID/Dante" },
        { 72, "/Dev/CardID/1" }, { 95, "/Dev/CardID/24" }, { 96, "/Dev/MainBoardVersion" },
        { 97, "/Dev/CardVersion/1" }, { 121, "/Dev/Preset/1" }, { 320, "/Dev/Preset/200" },
        { 321, "/CPU/Logic/Input/1" }, { 337, "/CPU/Logic/ControlIn/1" }, { 592, "/CPU/Logic/ControlOut/128" },
        { 596, "/CPU/Logic/PresetTrigger/4" }, { 644, "/CPU/Serial/Output/24" }, { 645, "/CPU/ProjectGroupList" },
        { 649, "/CPU/File/Delete" }, { 665, "/CPU/Output/Clip/4" }, { 666, "/CPU/Mips/Overflow/1" },
        { 674, "/CPU/Temperature" }, { 675, "/CPU/DspErr/Write" },
    };

    for (const auto& row : rows)
    {
        EXPECT_STREQ (XDravikTables::XgetTargetText (row.index), row.text) << row.index;
        // The lookup has to lead back to the same row, so a text that occurred twice in the table
        // would fail here.
        EXPECT_EQ (XDravikMessage::XdetermineTargetID (row.text, (int) std::strlen (row.text)), row.index) << row.text;
    }

    // The last row is 675. The number after it has no text and serves as XtargetNotFound.
    EXPECT_EQ (XDravikTables::XgetTargetText (676), nullptr);
    EXPECT_EQ (XDravikMessage::XtargetNotFound, 676);
}

TEST (DravikTargets, EveryRowIsFoundByItsKeyWhichIsTheStringHash)
{
    for (int index = 0; index < XDravikTables::XnumberOfTargets; ++index)
    {
        const char* text = XDravikTables::XgetTargetText (index);
        ASSERT_NE (text, nullptr) << index;

        // The optional third argument receives the key that was computed for the text.
        juce::uint64 key = 0;
        EXPECT_EQ (XDravikMessage::XdetermineTargetID (text, XDravikTables::XgetTargetLength (index), &key), index) << text;
        EXPECT_EQ (key, (juce::uint64) juce::String (text).hashCode64()) << text;
    }

    // The key is set even when no row matches. These texts have characters of two, three and four
    // bytes, and hashCode64 works on characters, so a key made from the single bytes would differ.
    for (const char* text : { "/Dev/Name/Zürich", "/Dev/\xe2\x98\x83", "/x/\xf0\x9f\x8e\x9b", "/" })
    {
        const juce::String asString = juce::String::fromUTF8 (text);
        juce::uint64 key = 0;
        EXPECT_EQ (XDravikMessage::XdetermineTargetID (text, (int) std::strlen (text), &key), XDravikMessage::XtargetNotFound);
        EXPECT_EQ (key, (juce::uint64) asString.hashCode64()) << text;
    }
}

TEST (DravikTargets, RefusesTargetsOfNoOrMoreThan200Bytes)
{
    // 200 bytes is the longest target that is still looked up.
    const std::string longest (200, 'a');
    const std::string tooLong (201, 'a');

    // logged also stands for the key: a refused text gives a log line and a key of 0, an unknown
    // one gives neither.
    struct Case { const char* name; const char* text; int length; bool logged; };
    const Case cases[] = {
        { "201 bytes",                tooLong.c_str(), 201, true },
        { "0 bytes",                  "/Dev/Mute",     0,   true },
        { "no text",                  nullptr,         9,   true },
        { "200 bytes, unknown",       longest.c_str(), 200, false },
        { "1 byte, unknown",          "/",             1,   false },
    };

    for (const auto& c : cases)
    {
        // Several cases log the same line, and such lines are limited by kind. Without the reset a
        // later one could be held back.
        XUtility::XresetNetworkErrorLog();
        XLogCapture capture (1);
        // 99 is just a value other than 0, so a key of 0 shows that the call has written it.
        juce::uint64 key = 99;
        EXPECT_EQ (XDravikMessage::XdetermineTargetID (c.text, c.length, &key), XDravikMessage::XtargetNotFound) << c.name;
        EXPECT_EQ (capture.hasMessage ("XDravikMessage::XdetermineTargetID: Invalid Target Parsing"), c.logged) << c.name;
        EXPECT_EQ (key == 0, c.logged) << c.name;
    }
}
