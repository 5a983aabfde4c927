/*
 * Feeds hand-written messages to GenericSpecialMessage::walk and compares its result and its
 * callbacks with a table. walkExactly copies a message into a buffer of its exact size and passes
 * a Recorder, which turns each callback into one line of text. One comparison of two string lists
 * therefore checks the calls, their arguments and their order together. A row is a complete test,
 * so a further rule of the format needs only a further row.
 */
#include "services/GenericSpecialMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    /** Writes down what a walk sets and reports, one line each. */
    class Recorder final : public GenericSpecialMessage::Receiver
    {
    public:
        // A block of key bytes comes without an index, so its line starts with key0 whatever it
        // holds; hexadecimal pairs tell it from the decimal lines of single key bytes.
        void setKeyBytes (const juce::uint8* bytes, int size) override
        {
            std::string line = "key0=";

            // No space follows the last byte, since the table compares whole strings: "key0=41 42
            // 43 44".
            for (int i = 0; i < size; ++i)
                line += juce::String::toHexString ((int) bytes[i]).paddedLeft ('0', 2).toStdString() + (i + 1 < size ? " " : "");

            events.push_back (line);
        }

        void setKeyByte (int keyIndex, juce::uint8 value) override
        {
            // Written in decimal: the byte 0x1F less 32 is -1, which eight bits hold as 255, so
            // the line reads key3=255.
            events.push_back ("key" + std::to_string (keyIndex) + "=" + std::to_string (value));
        }

        void reportValue (const juce::var& value) override
        {
            events.push_back ("value=" + value.toString().toStdString());
        }

        std::vector<std::string> events;
    };

    struct Case
    {
        const char* name;
        Bytes bytes;
        bool result;
        std::vector<std::string> events;
    };

    /** The bytes on the heap, exactly as long as the message: a read past them is caught. */
    bool walkExactly (const Bytes& bytes, Recorder& recorder)
    {
        // An empty message becomes a null pointer with size 0, which walk has to refuse without
        // reading.
        std::unique_ptr<juce::uint8[]> copy (bytes.empty() ? nullptr : new juce::uint8[bytes.size()]);
        std::copy (bytes.begin(), bytes.end(), copy.get());
        return GenericSpecialMessage::walk (copy.get(), (int) bytes.size(), recorder);
    }
}

TEST (GenericSpecialMessage, WalksCommandsAsTheFormatDefinesThem)
{
    // A digit counts as its byte less 32, in base 96: 0x21, 0x20 give 1 * 96 + 0 = 96. Command
    // 0x10 takes one digit, 0x11 two and 0x15 six; the digits 1 to 6 make 8326287846, of which
    // signed 32 bits keep -263646746. An operand cut off by the end of the message causes no call,
    // yet the result stays true and earlier reports stand.
    const std::vector<Case> cases {
        { "a value, reported, then the end", { 0x01, 0xAA, 0xBB, 0x11, 0x21, 0x20, 0x1F, 0x02 }, true, { "value=96" } },
        { "no end command",                  { 0x01, 0xAA, 0xBB, 0x11, 0x21, 0x20, 0x1F },       true, { "value=96" } },
        { "nothing after the end is read",   { 0x01, 0x00, 0x00, 0x02, 0x11, 0x21, 0x20, 0x1F },  true, {} },
        { "another first byte",              { 0x02, 0xAA, 0xBB, 0x11, 0x21, 0x20, 0x1F, 0x02 }, false, {} },
        { "no bytes",                        {},                                                 false, {} },
        { "only the marker",                 { 0x01 },                                           true,  {} },
        { "bytes 1 and 2 are not commands",  { 0x01, 0x1F, 0x02 },                               true,  {} },
        { "four key bytes",                  { 0x01, 0, 0, 0x03, 0x41, 0x42, 0x43, 0x44 },       true,  { "key0=41 42 43 44" } },
        { "eight key bytes",                 { 0x01, 0, 0, 0x07, 1, 2, 3, 4, 5, 6, 7, 8 },       true,  { "key0=01 02 03 04 05 06 07 08" } },
        { "key bytes 9 to 12",               { 0x01, 0, 0, 0x09, 0x25, 0x0A, 0x26, 0x0B, 0x27, 0x0C, 0x28 }, true,
                                             { "key3=5", "key4=6", "key1=7", "key2=8" } },
        { "a key byte below 32 wraps",       { 0x01, 0, 0, 0x09, 0x1F },                         true,  { "key3=255" } },
        { "command 8 skips its operand",     { 0x01, 0, 0, 0x08, 0x1F, 0x10, 0x25, 0x1F },       true,  { "value=5" } },
        { "unknown commands are skipped",    { 0x01, 0, 0, 0x00, 0x0D, 0x7F, 0x10, 0x25, 0x1F }, true,  { "value=5" } },
        { "the value stays for later reports", { 0x01, 0, 0, 0x10, 0x25, 0x1F, 0x1F },           true,  { "value=5", "value=5" } },
        { "no report before a value",        { 0x01, 0, 0, 0x1F, 0x10, 0x25, 0x1F },             true,  { "value=5" } },
        { "a digit below 32 counts below 0", { 0x01, 0, 0, 0x10, 0x1F, 0x1F },                   true,  { "value=-1" } },
        { "six digits wrap in 32 bits",      { 0x01, 0, 0, 0x15, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x1F }, true,
                                             { "value=-263646746" } },
        { "key bytes past the end",          { 0x01, 0, 0, 0x07, 0x41, 0x42 },                   true,  {} },
        { "digits past the end",             { 0x01, 0, 0, 0x11, 0x21, 0x20, 0x1F, 0x13, 0x21 }, true,  { "value=96" } },
        { "a key byte past the end",         { 0x01, 0, 0, 0x10, 0x25, 0x1F, 0x0C },             true,  { "value=5" } },
        { "a skipped byte past the end",     { 0x01, 0, 0, 0x08 },                               true,  {} },
    };

    for (const auto& c : cases)
    {
        // Events only accumulate, so each row needs a recorder of its own.
        Recorder recorder;
        EXPECT_EQ (walkExactly (c.bytes, recorder), c.result) << c.name;
        EXPECT_EQ (recorder.events, c.events) << c.name;
    }
}
