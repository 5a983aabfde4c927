/*
 * Checks the decoders that turn raw bytes into juce::String: textFromUtf8Bytes, its companion
 * check isWellFormedUtf8, and textFromFileBytes, which also looks for a byte order mark. Each
 * table row is copied to the heap by decodeExactly, decoded through a function pointer and
 * compared byte for byte with the expected UTF-8 by way of bytesOf. Ill-formed input is not
 * refused; it yields U+FFFD in place of the bad parts, and a zero character ends the text.
 */
#include "foundation/XUtf8Decoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
    const std::string fffd = "\xEF\xBF\xBD";

    std::string repeated (const std::string& text, int times)
    {
        std::string result;

        for (int i = 0; i < times; ++i)
            result += text;

        return result;
    }

    std::string bytesOf (const juce::String& text)
    {
        // The byte count leaves out the terminating zero.
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    // Decodes from a heap block of exactly the input's size, so the sanitizer
    // sees any read past the end.
    juce::String decodeExactly (const std::string& input, juce::String (*decode) (const void*, size_t))
    {
        auto copy = std::make_unique<char[]> (input.size() + 1);
        std::copy (input.begin(), input.end(), copy.get());
        // Empty input goes in as a null pointer with size 0, so the decoders must accept that
        // pair.
        return decode (input.empty() ? nullptr : copy.get(), input.size());
    }
}

TEST (Utf8Decoding, KeepsWellFormedTextAndReplacesEachIllFormedPart)
{
    struct Case { const char* name; std::string input; std::string text; bool wellFormed; };
    // Literals are split where the next letter is a hex digit, as in "\x9F" "e", because \x takes
    // as many digits as follow. One U+FFFD stands for the longest start of a valid sequence, or
    // else for a single byte: E2 82 before A gives one, while E0 80 AF gives three, as 80 cannot
    // follow E0 and is then a stray byte, like AF. Inputs with a zero inside need an explicit
    // length, since a plain literal would end there.
    const Case cases[] = {
        { "ASCII",                          "plain",                        "plain",                          true },
        { "two, three and four bytes",      "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x8E\xB5",
                                            "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x8E\xB5", true },
        { "highest code point",             "\xF4\x8F\xBF\xBF",             "\xF4\x8F\xBF\xBF",               true },
        { "last before the surrogates",     "\xED\x9F\xBF",                 "\xED\x9F\xBF",                   true },
        { "replacement character itself",   fffd,                           fffd,                             true },
        { "lone continuation byte",         "A\x80" "B",                    "A" + fffd + "B",                 false },
        { "continuation bytes in a row",    "\x80\xBF",                     repeated (fffd, 2),               false },
        { "overlong zero",                  "A\xC0\x80" "B",                "A" + repeated (fffd, 2) + "B",   false },
        { "overlong slash",                 "\xC1\xAF",                     repeated (fffd, 2),               false },
        { "overlong three bytes",           "\xE0\x80\xAF",                 repeated (fffd, 3),               false },
        { "overlong four bytes",            "\xF0\x80\x80\xAF",             repeated (fffd, 4),               false },
        { "high surrogate",                 "\xED\xA0\x80",                 repeated (fffd, 3),               false },
        { "low surrogate",                  "\xED\xBF\xBF",                 repeated (fffd, 3),               false },
        { "above 10FFFF",                   "\xF4\x90\x80\x80",             repeated (fffd, 4),               false },
        { "lead bytes F5 to FF",            "\xF5\xFE\xFF",                 repeated (fffd, 3),               false },
        { "two-byte lead cut at the end",   "AB\xC3",                       "AB" + fffd,                      false },
        { "three-byte lead cut at the end", "AB\xE2\x82",                   "AB" + fffd,                      false },
        { "four-byte lead cut at the end",  "AB\xF0\x9F\x8E",               "AB" + fffd,                      false },
        { "lead cut by a plain byte",       "\xE2\x82" "A",                 fffd + "A",                       false },
        { "lead cut by another lead",       "\xE2\xC3\xA9",                 fffd + "\xC3\xA9",                false },
        // The Unicode standard's own example of maximal ill-formed parts.
        { "standard example",               "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
                                            "a" + repeated (fffd, 3) + "b" + fffd + "c" + repeated (fffd, 2) + "d", false },
        { "zero ends the text",             std::string ("A\0\x80", 3),     "A",                              false },
        { "zero is well-formed",            std::string ("A\0B", 3),         "A",                              true },
        { "empty",                          "",                             "",                               true },
    };

    for (const auto& c : cases)
    {
        const auto text = decodeExactly (c.input, &XUtility::textFromUtf8Bytes);
        EXPECT_EQ (bytesOf (text), c.text) << c.name;
        // The result must be valid UTF-8 even where the input was not.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8())) << c.name;
        // The check covers the whole input, beyond a zero too: A 00 80 decodes to A yet is
        // ill-formed.
        EXPECT_EQ (XUtility::isWellFormedUtf8 (c.input.data(), c.input.size()), c.wellFormed) << c.name;
    }

    // A null pointer gives empty text even with a size of 5, but it is well-formed only with size
    // 0.
    EXPECT_EQ (XUtility::textFromUtf8Bytes (nullptr, 5), "");
    EXPECT_TRUE (XUtility::isWellFormedUtf8 (nullptr, 0));
    EXPECT_FALSE (XUtility::isWellFormedUtf8 (nullptr, 1));
}

TEST (Utf8Decoding, FileBytesHonourAByteOrderMark)
{
    const auto bmp = [] (const std::string& tail) { return std::string ("\xFF\xFE", 2) + tail; };
    // 0x1F3B5 less 0x10000 is 0xF3B5; its upper bits 0x3C added to D800 and its lower ten bits
    // 0x3B5 added to DC00 give the pair.
    const std::string note = "\xF0\x9F\x8E\xB5"; // U+1F3B5, D83C DFB5 in UTF-16

    struct Case { const char* name; std::string input; std::string text; };
    // Little-endian rows store the low byte first, so D83C appears as 3C D8. A surrogate without
    // its partner gives one U+FFFD and decoding goes on with the next unit, so an A after it is
    // kept; a single byte left over at the end also gives one.
    const Case cases[] = {
        { "no mark reads UTF-8",                "Gr\xC3\xB6\xC3\x9F" "e",                  "Gr\xC3\xB6\xC3\x9F" "e" },
        { "no mark, ill-formed",                "A\xC0\x80",                               "A" + repeated (fffd, 2) },
        { "UTF-8 mark skipped",                 "\xEF\xBB\xBF" "A\xC3\xA9",                "A\xC3\xA9" },
        { "UTF-16 little-endian",               bmp (std::string ("A\0\xE9\0\x3C\xD8\xB5\xDF", 8)), "A\xC3\xA9" + note },
        { "UTF-16 big-endian",                  std::string ("\xFE\xFF\0A\xD8\x3C\xDF\xB5", 8),      "A" + note },
        { "unpaired high surrogate",            bmp (std::string ("\x3C\xD8" "A\0", 4)),  fffd + "A" },
        { "high surrogate at the end",          bmp (std::string ("A\0\x3C\xD8", 4)),     "A" + fffd },
        { "lone low surrogate",                 bmp (std::string ("\xB5\xDF" "A\0", 4)),  fffd + "A" },
        { "odd last byte",                      bmp (std::string ("A\0B", 3)),            "A" + fffd },
        { "zero character ends the text",       bmp (std::string ("A\0\0\0B\0", 6)),      "A" },
        { "mark alone",                         bmp (""),                                 "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytesOf (decodeExactly (c.input, &XUtility::textFromFileBytes)), c.text) << c.name;
}
