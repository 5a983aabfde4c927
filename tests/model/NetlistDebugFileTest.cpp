/*
 * Fills netlists through their setters, has them dump themselves as text and checks the lines,
 * mostly by reading the files back from a test folder. Core dumps show four bytes per line as a
 * hexadecimal word. Parameter dumps are split into headed sections of fixed length, which a cursor
 * walks in order, so one extra or missing line shifts all that follows and shows up at the next
 * heading. The netlist header has to be initialised before values are added, which the two factory
 * methods take care of.
 */
#include "model/XDSPDravikNetlist.h"
#include "model/XDSPHalvoranNetlist.h"

#include "foundation/XLog.h"
#include "XNetlistTestHelpers.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
    struct NetlistDebugFileTest : public ::testing::Test
    {
        NetlistFolderFixture folder;

        // Checks the line ending before splitting, since the split lines no longer show whether
        // the last one was closed. An empty file is accepted here, so callers check the line count
        // or the content themselves.
        std::vector<std::string> readLines (const juce::String& name) const
        {
            const auto text = readWholeFile (folder.getFile (name));
            EXPECT_TRUE (text.empty() || text.substr (text.size() - 2) == "\r\n") << name << " ends its last line";
            return splitCRLFLines (text);
        }

        // The core count decides which core numbers may be dumped later: with 2, cores 0 and 1.
        static XDSPDravikNetlist::Ptr makeRack (juce::uint32 cores)
        {
            XDSPDravikNetlist::Ptr netlist (new XDSPDravikNetlist());
            netlist->XinitializeNetlistHeader (9, cores);
            return netlist;
        }

        static XDSPHalvoranNetlist::Ptr makeCompact()
        {
            XDSPHalvoranNetlist::Ptr netlist (new XDSPHalvoranNetlist());
            netlist->XinitializeNetlistHeader (9, 1);
            return netlist;
        }

        static const std::string allFF;
    };

    // Sixteen unused bytes in the dump's grouping: two spaces after four bytes, four spaces after
    // eight. It has no offset and no trailing space, because the trigger rows have neither. The
    // other sections add both around it.
    const std::string NetlistDebugFileTest::allFF = "ff ff ff ff  ff ff ff ff    ff ff ff ff  ff ff ff ff";

    // Lines from a cursor on, so that a dump is checked section by section.
    struct LineReader
    {
        // Only a reference, so the vector must outlive the reader.
        const std::vector<std::string>& lines;
        size_t next = 0;

        // Past the end it returns a marker instead of reading out of bounds, so a dump that is too
        // short fails as a plain text mismatch.
        std::string take()                      { return next < lines.size() ? lines[next++] : std::string ("<end of file>"); }
        bool atEnd() const                      { return next == lines.size(); }

        // Always returns n entries, filled up with the marker if need be, so fixed indices such as
        // perm[255] stay within the vector.
        std::vector<std::string> take (size_t n)
        {
            std::vector<std::string> taken;

            for (size_t i = 0; i < n; ++i)
                taken.push_back (take());

            return taken;
        }
    };

    // The pattern must cover the whole line. An empty list counts as a match, so the number of
    // lines has to be settled separately.
    bool allMatch (const std::vector<std::string>& lines, const std::regex& pattern)
    {
        for (const auto& line : lines)
            if (! std::regex_match (line, pattern))
                return false;

        return true;
    }

    // Six decimal digits of byte offset, then sixteen bytes in groups of four, closed by one space
    // that belongs to the format.
    const std::regex groupedLine (R"(\d{6}: [0-9a-f]{2} [0-9a-f]{2} [0-9a-f]{2} [0-9a-f]{2}  [0-9a-f]{2} [0-9a-f]{2} [0-9a-f]{2} [0-9a-f]{2}    [0-9a-f]{2} [0-9a-f]{2} [0-9a-f]{2} [0-9a-f]{2}  [0-9a-f]{2} [0-9a-f]{2} [0-9a-f]{2} [0-9a-f]{2} )");
}

//==============================================================================
TEST_F (NetlistDebugFileTest, ARackCoreDumpsAsOneWordLinePer4Bytes)
{
    auto rack = makeRack (2);
    rack->XwriteBinaryDataArray (1, 0x0102);
    rack->XwriteCoreTrailers();
    rack->XwriteNetlistDebugFile (1);

    const auto lines = readLines ("DSP_debug_1.txt");
    // 2048 lines of four bytes make 8192 bytes for the core.
    ASSERT_EQ (lines.size(), 2048u);
    EXPECT_TRUE (allMatch (lines, std::regex (R"(0x[0-9a-f]{8},)")));
    EXPECT_EQ (lines[0], "0x00000000,");
    EXPECT_EQ (lines[5], "0x00000000,");
    EXPECT_EQ (lines[6], "0x0102ffff,");
    EXPECT_EQ (lines[7], "0xffffffff,");
    EXPECT_EQ (lines[2047], "0x001a0000,") << "the trailer";
    EXPECT_FALSE (folder.getFile ("DSP_debug_0.txt").exists()) << "only the core asked for";
}

TEST_F (NetlistDebugFileTest, ACompactCoreDumpShowsABigEndianWordAsItsValue)
{
    auto compact = makeCompact();
    compact->XsetHeaderNumOfModule (0, 5);
    compact->XsetHeaderNumOfAudioIOBuffer (0, 18);
    compact->XwriteNetlistDebugFile (0);

    const auto lines = readLines ("DSP_debug_0.txt");
    ASSERT_EQ (lines.size(), 1024u);
    // The two header counts are neighbouring 16-bit values: 5 gives 0005 and 18 gives 0012, which
    // read together as one word.
    EXPECT_EQ (lines[0], "0x00050012,");
}

TEST_F (NetlistDebugFileTest, ACoreBeyondTheCountWritesNoFile)
{
    auto compact = makeCompact();
    XLogCapture log (XUtility::XlogError);
    // With one core the only valid number is 0, so 1 is the first one refused. The whole message
    // list is compared, so a second log line would fail as well.
    compact->XwriteNetlistDebugFile (1);

    EXPECT_EQ (log.getMessages(), juce::StringArray ("XDSPTavrinNetlist::XwriteNetlistDebugFile: Invalid core number :1"));
    EXPECT_TRUE (folder.getFileNames().isEmpty());
}

//==============================================================================
TEST_F (NetlistDebugFileTest, TheRackParameterDumpShowsIDArraysTriggersAndSegments)
{
    auto rack = makeRack (1);
    rack->XaddPermID (0x1234);
    rack->XaddDynamicID (0x00ab);
    rack->XsetActionTriggerChannel (3, 1, 7);
    rack->XwriteParamValue ("/DSP/GAIN_1/12/3/0/0/5", 100);
    rack->XwriteParamDebugFile();

    const auto lines = readLines ("DSP_paramDebug.txt");
    LineReader r { lines };

    EXPECT_EQ (r.take (3), (std::vector<std::string> { "", "", "******** Perm ID Section *********** " }));
    auto perm = r.take (256);
    EXPECT_EQ (perm[0], "000000: 12 34 ff ff  ff ff ff ff    ff ff ff ff  ff ff ff ff ");
    EXPECT_EQ (perm[1], "000016: " + allFF + " ");
    EXPECT_EQ (perm[255], "004080: " + allFF + " ");
    EXPECT_TRUE (allMatch (perm, groupedLine));

    EXPECT_EQ (r.take (3), (std::vector<std::string> { "", "", "******** Dynamic ID Section *********** " }));
    auto dynamic = r.take (256);
    EXPECT_EQ (dynamic[0], "000000: 00 ab ff ff  ff ff ff ff    ff ff ff ff  ff ff ff ff ");
    EXPECT_TRUE (allMatch (dynamic, groupedLine));

    // No blank lines come before this heading or the parameter heading, unlike the two ID
    // sections.
    EXPECT_EQ (r.take(), "******** Action Trigger section *********** ");

    // Each channel takes 17 lines: its title and 16 rows of 16 bytes. Only channel 3 was set, and
    // its first row starts with 01 00 07. Checking the first and last row of the others shows that
    // the entry did not land in a neighbouring channel.
    for (int channel = 0; channel < 64; ++channel)
    {
        EXPECT_EQ (r.take(), "     * Channel : " + std::to_string (channel));
        const auto rows = r.take (16);
        EXPECT_EQ (rows[0], channel == 3 ? "        01 00 07 ff  ff ff ff ff    ff ff ff ff  ff ff ff ff"
                                         : "        " + allFF) << "channel " << channel;
        EXPECT_EQ (rows[15], "        " + allFF) << "channel " << channel;
    }

    EXPECT_EQ (r.take(), "******** Parameter section *********** ");
    EXPECT_EQ (r.take(), "/DSP/GAIN_1/12/3/0/0/5 : 100");
    EXPECT_TRUE (r.atEnd()) << lines.size() << " lines";
}

TEST_F (NetlistDebugFileTest, TheParameterDumpReadsTextValuesAndStopsAtTheFirstBrokenSegment)
{
    auto rack = makeRack (1);
    rack->XwriteParamText ("/CTL/LABEL_1/4/1/0/0/2", "Hall A");
    rack->XwriteParamText ("/CTL/LABEL_1/4/1/0/0/3", "");
    rack->XwriteParamValue ("/DSP/GAIN_1/12/3/0/0/5", -3);
    rack->XwriteParamValue ("/DSP/GAIN_1/12/3/0/0/6", 4);

    // Builds the dump anew on each call, directly from the netlist and without a file, so the
    // second call sees the changed byte. n must not exceed the number of lines.
    auto lastLines = [&rack] (size_t n)
    {
        const auto text = rack->createParamDebugText();
        const auto lines = splitCRLFLines (std::string (static_cast<const char*> (text.getData()), text.getSize()));
        return std::vector<std::string> (lines.end() - (std::ptrdiff_t) n, lines.end());
    };

    // Segments appear in the order they were written. The empty text is shown as "Null Data", and
    // -3 keeps its sign.
    EXPECT_EQ (lastLines (5), (std::vector<std::string> { "******** Parameter section *********** ",
                                                          "/CTL/LABEL_1/4/1/0/0/2 : Hall A",
                                                          "/CTL/LABEL_1/4/1/0/0/3 : Null Data",
                                                          "/DSP/GAIN_1/12/3/0/0/5 : -3",
                                                          "/DSP/GAIN_1/12/3/0/0/6 : 4" }));

    // Break the third segment's leading "/": the dump ends before it.
    const auto third = asString (netlistImage (*rack)).find ("/DSP/GAIN_1/12/3/0/0/5");
    // Has to stop the test: the position is used as an index into the buffer next, and npos would
    // write far outside it.
    ASSERT_NE (third, std::string::npos);
    rack->getBufferData()[third] = 'x';

    // The fourth segment is intact but missing too, since reading ends at the broken one and does
    // not search for the next.
    EXPECT_EQ (lastLines (3), (std::vector<std::string> { "******** Parameter section *********** ",
                                                          "/CTL/LABEL_1/4/1/0/0/2 : Hall A",
                                                          "/CTL/LABEL_1/4/1/0/0/3 : Null Data" }));
}

//==============================================================================
TEST_F (NetlistDebugFileTest, TheCompactParameterDumpHasItsTenSections)
{
    auto compact = makeCompact();
    compact->XaddParamModuleNumber (12);
    compact->XaddParamDefaultValue (-6);
    compact->XaddParamDefaultValue (100);
    compact->XaddModuleName ("GAIN_1");
    compact->XaddModuleName ("MIX");
    compact->XaddPermID (12);
    compact->XwriteParamDebugFile();

    struct Section
    {
        const char* heading;
        size_t lines;
    };

    // Lengths are in lines of 16 bytes, so 512 lines are 8192 bytes. The ID sections have 64 lines
    // here, against 256 in the rack dump.
    const Section sections[] =
    {
        { "******** Module Number Section *********** ",    512 },
        { "******** Channel Number Section *********** ",   512 },
        { "******** Aux Number Section *********** ",       512 },
        { "******** Parameter Number Section *********** ", 512 },
        { "******** Mod Type Section *********** ",         256 },
        { "******** Default Value Section *********** ",    1024 },
        { "******** Module Name Section *********** ",      256 },
        { "******** Network Config Section *********** ",   64 },
        { "******** Perm ID Section *********** ",          64 },
        { "******** Dynamic ID Section *********** ",       64 },
    };

    const auto lines = readLines ("DSP_paramDebug.txt");
    LineReader r { lines };
    // Keyed by heading, so two sections with the same heading would overwrite each other.
    std::map<std::string, std::vector<std::string>> dumped;

    for (const auto& section : sections)
    {
        // Comparing the pointers is enough, because the first section is the same array element on
        // both sides. It alone has no blank lines before it.
        if (section.heading != sections[0].heading)
        {
            EXPECT_EQ (r.take (2), (std::vector<std::string> { "", "" })) << section.heading;
        }

        EXPECT_EQ (r.take(), section.heading);
        dumped[section.heading] = r.take (section.lines);
    }

    EXPECT_TRUE (r.atEnd()) << lines.size() << " lines";

    EXPECT_EQ (dumped[sections[0].heading][0], "000000: 00 0c ff ff  ff ff ff ff    ff ff ff ff  ff ff ff ff ");
    // Default values take four bytes, high byte first, and are repeated as signed decimals: -6 is
    // ff ff ff fa, 100 is 00 00 00 64, and unused places read as -1.
    EXPECT_EQ (dumped[sections[5].heading][0],
               "000000: ff ff ff fa  00 00 00 64    ff ff ff ff  ff ff ff ff     (        -6,        100,         -1,         -1)");
    const char namesLine[] = "000000: 47 41 49 4e  5f 31 00 00    4d 49 58 00  00 00 00 00     (GAIN_1\0\0 MIX\0\0\0\0\0)";
    // Names fill eight bytes each, padded with zeros. The length is passed explicitly, as a string
    // built from the pointer alone would end at the first zero byte. The 1 taken off is the
    // literal's own terminator.
    EXPECT_EQ (dumped[sections[6].heading][0], std::string (namesLine, sizeof (namesLine) - 1)) << "zero bytes written as they are";
    EXPECT_EQ (dumped[sections[8].heading][0], "000000: 00 0c ff ff  ff ff ff ff    ff ff ff ff  ff ff ff ff ");
    EXPECT_EQ (dumped[sections[9].heading][63], "001008: " + allFF + " ");
}

TEST_F (NetlistDebugFileTest, ASecondWriteReplacesTheFiles)
{
    auto first = makeRack (1);
    first->XwriteParamValue ("/DSP/A/1/1/0/0/1", 1);
    first->XwriteBinaryDataArray (0, 0x1111);
    first->XwriteParamDebugFile();
    first->XwriteNetlistDebugFile (0);

    auto second = makeRack (1);
    second->XwriteParamValue ("/DSP/B/2/1/0/0/1", 2);
    second->XwriteParamDebugFile();
    second->XwriteNetlistDebugFile (0);

    const auto params = readLines ("DSP_paramDebug.txt");
    // The last line and the single heading together rule out appending: an appended dump would end
    // the same way but hold the heading twice.
    EXPECT_EQ (params.back(), "/DSP/B/2/1/0/0/1 : 2");
    EXPECT_EQ (std::count (params.begin(), params.end(), "******** Parameter section *********** "), 1);
    // The first netlist had 0x1111 at this place, so a leftover would read 0x1111ffff.
    EXPECT_EQ (readLines ("DSP_debug_0.txt")[6], "0xffffffff,");
    EXPECT_EQ (folder.getFileNames(), juce::StringArray ("DSP_debug_0.txt", "DSP_paramDebug.txt"));
}
