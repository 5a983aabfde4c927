/*
 * Checks the writing and reading of the header element that opens the program's XML files. The
 * writing tests compare the output byte for byte and use a stream that refuses writes to see that
 * writing stops at once. The reading tests put small documents into a temporary folder and look at
 * the returned type together with the three values filled in by the call. Those values start from
 * recognisable contents, so a test can tell a value that was set to empty or 0 from one that was
 * left alone. The build edition is selected before each test, and the expected edition numbers
 * rely on that.
 */
#include "foundation/XEditions.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"

#include "XNestedXml.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // No line feed stands between the header's end tag and the root's end tag, so a body written
    // between them has to bring its own line breaks.
    const char* const expectedType12Frame =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
        "<TAVRIN>\n"
        "  <TAVRIN_HEADER XML_TYPE=\"12\" XML_CONSOLE_APP=\"DravikConsole\" XML_APP_VERSION=\"4_0_0\" XML_OEM_ID=\"1\">"
        "</TAVRIN_HEADER>"
        "</TAVRIN>";

    juce::String textOf (const juce::MemoryOutputStream& stream)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (stream.getData()), (int) stream.getDataSize());
    }

    // Accepts a fixed number of writes, then refuses every further one.
    class RefusingStream : public juce::MemoryOutputStream
    {
    public:
        // The count is of calls to write, not of bytes, so a test can choose which piece of the
        // output is the first to fail.
        explicit RefusingStream (int writesAccepted) : remaining (writesAccepted) {}

        bool write (const void* data, size_t numBytes) override
        {
            // Refused calls are counted as well, which lets a test see whether the writer tried
            // again after a refusal.
            ++writesTried;

            // With 2 accepted writes the counter reads 2, then 1, then 0: the third call is
            // refused and stores nothing, and later ones are refused too because the counter goes
            // on falling.
            if (remaining-- <= 0)
                return false;

            return juce::MemoryOutputStream::write (data, numBytes);
        }

        int writesTried = 0;

    private:
        int remaining;
    };

    // The attributes are put directly behind the tag name, so a non-empty argument must start with
    // a blank. The XML declaration ends with the first line feed of the result, which the document
    // type test uses to cut it off.
    juce::String headerDocument (const juce::String& headerAttributes,
                                 const juce::String& rootTag = "TAVRIN",
                                 const juce::String& headerTag = "TAVRIN_HEADER")
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<" + rootTag + ">\n  <" + headerTag
                 + headerAttributes + "></" + headerTag + ">\n<BODY/></" + rootTag + ">";
    }

    // Start values that no test document contains. A reader that clears a missing attribute gives
    // an empty text or 0, while one that returns early leaves these in place.
    struct HeaderValues
    {
        juce::String application { "untouched-app" };
        juce::String version { "untouched-version" };
        int edition = -7;
    };

    int readHeader (const juce::File& file, HeaderValues& values)
    {
        return XUtility::XreadXMLFileHeader (file, values.application, values.version, values.edition);
    }

    class XmlFileHeader : public ::testing::Test
    {
    protected:
        // Runs before each test of the fixture, so the edition written to the header does not
        // depend on which tests ran earlier.
        void SetUp() override { XUtility::XselectBuildEdition(); }

        XTemporaryFolder scratch;
    };
}

//==============================================================================
TEST_F (XmlFileHeader, WritesTheExactFrameBytes)
{
    juce::MemoryOutputStream stream;

    ASSERT_TRUE (XUtility::XwriteXMLFileHeader (stream, 12));
    ASSERT_TRUE (XUtility::XwriteXMLFileFooter (stream));

    const juce::String expected (expectedType12Frame);
    // The sizes must agree before the bytes are compared: memcmp reads as many bytes as the stream
    // holds from both sides and would run past the expected text if more had been written.
    ASSERT_EQ (stream.getDataSize(), (size_t) expected.getNumBytesAsUTF8());
    EXPECT_EQ (std::memcmp (stream.getData(), expected.toRawUTF8(), stream.getDataSize()), 0)
        << "written:\n" << textOf (stream);

    // No byte-order mark, no carriage return, nothing after the footer's '>'.
    const auto* bytes = static_cast<const juce::uint8*> (stream.getData());
    EXPECT_EQ (bytes[0], '<');
    EXPECT_FALSE (textOf (stream).containsChar ('\r'));
    EXPECT_EQ (bytes[stream.getDataSize() - 1], '>');
}

TEST_F (XmlFileHeader, WritesTheHeaderInEightWritesAndTheFooterInOne)
{
    // A limit far above what is needed, so nothing is refused and the stream only counts.
    RefusingStream stream (1000);
    XUtility::XwriteXMLFileHeader (stream, 4);
    EXPECT_EQ (stream.writesTried, 8);

    RefusingStream footerStream (1000);
    XUtility::XwriteXMLFileFooter (footerStream);
    EXPECT_EQ (footerStream.writesTried, 1);
}

TEST_F (XmlFileHeader, WritesANegativeTypeWithALeadingMinus)
{
    juce::MemoryOutputStream stream;
    ASSERT_TRUE (XUtility::XwriteXMLFileHeader (stream, -3));
    EXPECT_TRUE (textOf (stream).contains (" XML_TYPE=\"-3\" ")) << textOf (stream);
}

TEST_F (XmlFileHeader, WritesTheRunningEdition)
{
    juce::MemoryOutputStream stream;
    ASSERT_TRUE (XUtility::XwriteXMLFileHeader (stream, 4));
    // The attribute is checked together with the closing tag, so it must also be the last one in
    // the header.
    EXPECT_TRUE (textOf (stream).endsWith (" XML_OEM_ID=\"1\"></TAVRIN_HEADER>")) << textOf (stream);
}

TEST_F (XmlFileHeader, StopsAtTheFirstRefusedWrite)
{
    juce::MemoryOutputStream full;
    ASSERT_TRUE (XUtility::XwriteXMLFileHeader (full, 12));

    // One entry for each write of the header, in order. A change in how the writer splits its
    // output has to be made here too, and in the count of eight above.
    const juce::String pieces[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n", "<TAVRIN>\n", "  <TAVRIN_HEADER", " XML_TYPE=\"12\"",
        " XML_CONSOLE_APP=\"DravikConsole\"", " XML_APP_VERSION=\"4_0_0\"", " XML_OEM_ID=\"1\"", "></TAVRIN_HEADER>"
    };

    juce::String accepted;

    // With two accepted writes the stream takes the declaration and the root line, and the third
    // call fails. The writer must then return false, have tried exactly three times and have left
    // just those two pieces. The next piece is added after the checks, ready for the following
    // round.
    for (int writesAccepted = 0; writesAccepted < 8; ++writesAccepted)
    {
        RefusingStream stream (writesAccepted);

        EXPECT_FALSE (XUtility::XwriteXMLFileHeader (stream, 12)) << "refusing write " << writesAccepted + 1;
        EXPECT_EQ (stream.writesTried, writesAccepted + 1) << "refusing write " << writesAccepted + 1;
        EXPECT_EQ (textOf (stream), accepted) << "refusing write " << writesAccepted + 1;

        accepted += pieces[writesAccepted];
    }

    // The pieces together must equal an undisturbed header, which proves that the table is
    // complete and that the loop refused each of its writes once.
    EXPECT_EQ (accepted, textOf (full));

    RefusingStream footerStream (0);
    EXPECT_FALSE (XUtility::XwriteXMLFileFooter (footerStream));
}

TEST_F (XmlFileHeader, AThirdRefusedWriteLeavesTheDeclarationAndRootLines)
{
    RefusingStream stream (2);

    // The same rule as in the loop above for a single case, spelled out as literal text that does
    // not depend on the table of pieces.
    EXPECT_FALSE (XUtility::XwriteXMLFileHeader (stream, 12));
    EXPECT_EQ (textOf (stream), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n");
}

//==============================================================================
TEST_F (XmlFileHeader, ReadsBackWhatItWrote)
{
    juce::MemoryOutputStream stream;
    ASSERT_TRUE (XUtility::XwriteXMLFileHeader (stream, 4));
    // The body goes between header and footer, as in a real file, so the reader has to find the
    // header with another element following it.
    ASSERT_TRUE (XUtility::XwriteStringToStream ("\n<SYSTEM_SETTINGS LANGUAGE=\"0\"></SYSTEM_SETTINGS>\n", stream));
    ASSERT_TRUE (XUtility::XwriteXMLFileFooter (stream));

    const auto file = scratch.writeFile ("Settings.xml", textOf (stream));
    HeaderValues values;

    EXPECT_EQ (readHeader (file, values), 4);
    EXPECT_EQ (values.application, "DravikConsole");
    EXPECT_EQ (values.version, "4_0_0");
    EXPECT_EQ (values.edition, 1);
}

TEST_F (XmlFileHeader, ReadsTypeApplicationVersionAndEdition)
{
    struct Case
    {
        const char* name;
        juce::String attributes;
        int type;
        juce::String application, version;
        int edition;
    };

    // An application name that is present but not accepted gives type 99, even when no type is
    // written; without a name the type stands. The type is read as a leading integer, so "
    // +12xyz" gives 12 and "abc" gives 0. A known edition key beats the index: "Brenn" with index
    // 5 gives 1. An unknown or empty key falls back to the index, so "Nobody" with index 5 gives
    // 5, and without an index the edition is 0.
    const Case cases[] = {
        { "type only", " XML_TYPE=\"3\"", 3, "", "", 0 },
        { "console application accepted", " XML_TYPE=\"6\" XML_CONSOLE_APP=\"Plexcon\" XML_APP_VERSION=\"2_1\" XML_OEM_ID=\"0\"",
          6, "Plexcon", "2_1", 0 },
        { "other application", " XML_TYPE=\"4\" XML_CONSOLE_APP=\"Foreign\" XML_APP_VERSION=\"9\" XML_OEM_ID=\"3\"",
          99, "Foreign", "9", 3 },
        { "application name is case-sensitive", " XML_TYPE=\"4\" XML_CONSOLE_APP=\"dravikconsole\"",
          99, "dravikconsole", "", 0 },
        { "other application with no type", " XML_CONSOLE_APP=\"Foreign\"", 99, "Foreign", "", 0 },
        { "type absent", " XML_CONSOLE_APP=\"DravikConsole\" XML_APP_VERSION=\"4_0_0\" XML_OEM_ID=\"1\"",
          0, "DravikConsole", "4_0_0", 1 },
        { "type zero", " XML_TYPE=\"0\" XML_CONSOLE_APP=\"DravikConsole\"", 0, "DravikConsole", "", 0 },
        { "type not a number", " XML_TYPE=\"abc\"", 0, "", "", 0 },
        { "type with blanks, sign and trailing text", " XML_TYPE=\"  +12xyz\"", 12, "", "", 0 },
        { "negative type", " XML_TYPE=\"-3\"", -3, "", "", 0 },
        { "known edition key wins over the index", " XML_TYPE=\"4\" XML_OEM=\"Brenn\" XML_OEM_ID=\"5\"", 4, "", "", 1 },
        { "edition key TChina", " XML_TYPE=\"4\" XML_OEM=\"TChina\"", 4, "", "", 7 },
        { "unknown edition key falls back to the index", " XML_TYPE=\"4\" XML_OEM=\"Nobody\" XML_OEM_ID=\"5\"", 4, "", "", 5 },
        { "edition key is case-sensitive", " XML_TYPE=\"4\" XML_OEM=\"brenn\" XML_OEM_ID=\"2\"", 4, "", "", 2 },
        { "empty edition key without index", " XML_TYPE=\"4\" XML_OEM=\"\"", 4, "", "", 0 },
        { "empty edition key with index", " XML_TYPE=\"4\" XML_OEM=\"\" XML_OEM_ID=\"6\"", 4, "", "", 6 },
        { "older header form", " XML_TYPE=\"1\" XML_MOD_TIME=\"2015-01-01 10:00:00\" XML_CONSOLE_APP=\"DravikConsole\""
                                " XML_APP_VERSION=\"Release 3.4 Dev\"", 1, "DravikConsole", "Release 3.4 Dev", 0 },
        { "entities decoded", " XML_TYPE=\"4\" XML_CONSOLE_APP=\"Dravik&amp;Co\"", 99, "Dravik&Co", "", 0 }
    };

    for (const auto& c : cases)
    {
        const auto file = scratch.writeFile ("case.xml", headerDocument (c.attributes));
        // Fresh start values for each case, so that an attribute missing from the header must
        // actually be set to empty or 0 and cannot pass with what an earlier case left.
        HeaderValues values;

        EXPECT_EQ (readHeader (file, values), c.type) << c.name;
        EXPECT_EQ (values.application, c.application) << c.name;
        EXPECT_EQ (values.version, c.version) << c.name;
        EXPECT_EQ (values.edition, c.edition) << c.name;
    }
}

TEST_F (XmlFileHeader, AcceptsElementNamesInAnyCaseAndCarriageReturns)
{
    // Element names match without regard to case, unlike the application name, where
    // "dravikconsole" counts as a foreign application.
    const auto lowerCase = scratch.writeFile ("lower.xml", headerDocument (" XML_TYPE=\"4\" XML_CONSOLE_APP=\"DravikConsole\"",
                                                                          "tavrin", "tavrin_header"));
    HeaderValues values;
    EXPECT_EQ (readHeader (lowerCase, values), 4);
    EXPECT_EQ (values.application, "DravikConsole");

    const auto crlf = scratch.writeFile ("crlf.xml", headerDocument (" XML_TYPE=\"6\" XML_OEM_ID=\"1\"").replace ("\n", "\r\n"));
    HeaderValues crlfValues;
    EXPECT_EQ (readHeader (crlf, crlfValues), 6);
    EXPECT_EQ (crlfValues.edition, 1);
}

TEST_F (XmlFileHeader, TakesTheFirstHeaderElement)
{
    // The type on OTHER must be ignored although it comes first, and of the two headers the first
    // one decides: the answer is 4, not 1 or 12.
    const auto file = scratch.writeFile ("two.xml", "<TAVRIN><OTHER XML_TYPE=\"1\"/>"
                                                    "<TAVRIN_HEADER XML_TYPE=\"4\"></TAVRIN_HEADER>"
                                                    "<TAVRIN_HEADER XML_TYPE=\"12\"></TAVRIN_HEADER></TAVRIN>");
    HeaderValues values;
    EXPECT_EQ (readHeader (file, values), 4);
}

TEST_F (XmlFileHeader, UnreadableFilesGiveZeroAndLeaveTheValuesAlone)
{
    struct Case { const char* name; juce::File file; };
    // The header must be a direct child of the right root element and must be readable itself. A
    // header with an unquoted attribute or one that breaks off is treated like a missing file.
    const Case cases[] = {
        { "empty path", juce::File() },
        { "missing file", scratch.getFolder().getChildFile ("missing.xml") },
        { "folder", scratch.getFolder() },
        { "empty file", scratch.writeFile ("empty.xml", "") },
        { "malformed XML", scratch.writeFile ("bad.xml", "<TAVRIN><TAVRIN_HEADER XML_TYPE=\"4\">") },
        { "other root", scratch.writeFile ("root.xml", headerDocument (" XML_TYPE=\"4\"", "PROJECT")) },
        { "no header element", scratch.writeFile ("nohead.xml", "<TAVRIN><HEADER XML_TYPE=\"4\"/></TAVRIN>") },
        { "header nested deeper", scratch.writeFile ("deep.xml", "<TAVRIN><X><TAVRIN_HEADER XML_TYPE=\"4\"/></X></TAVRIN>") },
        { "header cut short", scratch.writeFile ("cut.xml", "<TAVRIN><TAVRIN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"Dra") },
        { "header attribute unquoted", scratch.writeFile ("unquoted.xml", "<TAVRIN><TAVRIN_HEADER XML_TYPE=4></TAVRIN_HEADER>"
                                                                          "<PROJECT/></TAVRIN>") },
        { "nesting beyond the bound before the header",
          scratch.writeFile ("nested.xml", "<TAVRIN>" + makeNestedElements ("X", 100000) + "<TAVRIN_HEADER XML_TYPE=\"4\"/></TAVRIN>") }
    };

    for (const auto& c : cases)
    {
        HeaderValues values;

        // A return of 0 is not enough to recognise failure, because a readable header without a
        // type gives 0 as well. What differs is that a failed read leaves the caller's values as
        // they were.
        EXPECT_EQ (readHeader (c.file, values), 0) << c.name;
        EXPECT_EQ (values.application, "untouched-app") << c.name;
        EXPECT_EQ (values.version, "untouched-version") << c.name;
        EXPECT_EQ (values.edition, -7) << c.name;
    }
}

TEST_F (XmlFileHeader, ReadsOnlyAsFarAsTheHeader)
{
    // The body is the loader's business: the header of a large project is
    // read without parsing the project a second time.
    const juce::String header ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n"
                               "  <TAVRIN_HEADER XML_TYPE=\"4\" XML_CONSOLE_APP=\"DravikConsole\"></TAVRIN_HEADER>");
    // Each element has 21 characters, so 5000 of them make 105000 bytes, a little more than 100
    // KiB (102400 bytes).
    const juce::String padding (juce::String::repeatedString ("<PAD V=\"0123456789\"/>", 5000));

    struct Case { const char* name; juce::String text; int expected; };
    // A header near the start is read even if the body behind it is broken or nested too deeply.
    // Behind the padding the whole file has to parse, so the same header gives 3 in a sound file
    // and 0 in a broken one. A header inside a comment does not count: the answer is 1, not 12.
    const Case cases[] = {
        { "body malformed", header + "\n<PROJECT NAME=\"Hall\"><COMPONENT", 4 },
        { "body nested beyond the bound", header + makeNestedElements ("X", 100000) + "</TAVRIN>", 4 },
        { "self-closing header", "<TAVRIN><TAVRIN_HEADER XML_TYPE=\"6\"/><PROJECT", 6 },
        { "header after 100 KiB, whole file parsed", "<TAVRIN>" + padding + "<TAVRIN_HEADER XML_TYPE=\"3\"/></TAVRIN>", 3 },
        { "header after 100 KiB of a broken file", "<TAVRIN>" + padding + "<TAVRIN_HEADER XML_TYPE=\"3\"/><BROKEN", 0 },
        { "header named in a comment first", "<TAVRIN><!-- <TAVRIN_HEADER XML_TYPE=\"12\"/> -->"
                                             "<TAVRIN_HEADER XML_TYPE=\"1\"/></TAVRIN>", 1 }
    };

    for (const auto& c : cases)
    {
        HeaderValues values;
        EXPECT_EQ (readHeader (scratch.writeFile ("body.xml", c.text), values), c.expected) << c.name;
    }
}

TEST_F (XmlFileHeader, NeverReadsAFileNamedByTheDocumentType)
{
    scratch.writeFile ("header.dtd", "<!ENTITY app \"9_9_9\">");
    // The helper's own declaration line is cut off, because the document type must stand between
    // the declaration and the root element.
    const auto file = scratch.writeFile ("hostile.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE TAVRIN SYSTEM \"header.dtd\">\n"
                                                        + headerDocument (" XML_TYPE=\"4\" XML_APP_VERSION=\"&app;\"")
                                                            .fromFirstOccurrenceOf ("\n", false, false));
    HeaderValues values;

    EXPECT_EQ (readHeader (file, values), 4);
    // Only the absence of the entity's text is required; what the version holds instead is left
    // open. The type must still be read, so the document type alone is no reason to refuse the
    // file.
    EXPECT_FALSE (values.version.contains ("9_9_9")) << values.version;
}
