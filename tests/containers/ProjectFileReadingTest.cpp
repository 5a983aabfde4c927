/*
 * Writes small files to a temporary folder, hands each to the project file reader and checks the
 * problem kind and line number that come back. One test feeds a table of contents, from a whole
 * project down to empty, binary and broken text; the other feeds file system nodes that must be
 * turned down by their type or size. In both, a project element may exist only when the reader
 * reports no problem.
 */
#include "containers/ProjectFileReading.h"

#include "foundation/XXmlText.h"

#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST (ProjectFileReading, SaysWhatKeepsAFileFromBeingAProject)
{
    using Kind = ProjectFileProblem::Kind;

    const juce::String whole ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                              "<TAVRIN>\n"
                              "<TAVRIN_HEADER XML_TYPE=\"4\"></TAVRIN_HEADER>\n"
                              "<PROJECT DEF_ID=\"130001\" NAME=\"Hall\">\n"
                              "<COMPONENT DEF_ID=\"700700\" COMP_ID=\"7\" NAME=\"Rack\"/>\n"
                              "</PROJECT>\n"
                              "</TAVRIN>");

    // Builds content that no string literal could carry through juce::String, such as zero bytes
    // or ill-formed UTF-8. One byte is copied from the address of each int, which on a
    // little-endian machine is its low byte, so 0xFF gives the single byte FF.
    const auto bytesOf = [] (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;

        for (auto v : values)
            block.append (&v, 1);

        return block;
    };

    // The byte count leaves out the terminating zero, so no text case ends in a zero byte by
    // accident.
    const auto textOf = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };

    struct Case { const char* name; juce::MemoryBlock bytes; Kind kind; int line; };

    const Case cases[] =
    {
        { "whole",                  textOf (whole),                                   Kind::none, 0 },
        { "with a byte-order mark", textOf (juce::String::fromUTF8 ("\xEF\xBB\xBF") + whole), Kind::none, 0 },
        { "empty",                  {},                                               Kind::empty, 0 },
        { "white space",            textOf ("\n \t\r\n"),                             Kind::empty, 0 },
        { "zero bytes",             bytesOf ({ 'P', 'K', 3, 4, 0, 0, 0 }),            Kind::notAProjectFile, 0 },
        { "ill-formed UTF-8",       bytesOf ({ '<', 'A', 0xFF, 0xFE, '/', '>' }),     Kind::notAProjectFile, 0 },
        { "plain text",             textOf ("Hall project, version 2"),               Kind::notAProjectFile, 0 },
        { "other document",         textOf ("<TAVRIN><SCHEMATIC/></TAVRIN>"),         Kind::notAProjectFile, 0 },
        { "cut short",              textOf (whole.upToFirstOccurrenceOf ("COMP_ID", false, false)), Kind::damaged, 5 },
        { "stray markup",           textOf (whole.replace ("</PROJECT>", "< /PROJECT>")), Kind::damaged, 6 },
    };

    XTemporaryFolder folder;
    int index = 0;

    for (const auto& c : cases)
    {
        // The running index gives every case a fresh file, so nothing is left over from the case
        // before.
        const auto file = folder.getFolder().getChildFile ("file" + juce::String (index++) + ".pjxml");
        // The framework deletes a file it is to fill with nothing.
        ASSERT_TRUE (c.bytes.isEmpty() ? file.create().wasOk() : file.replaceWithData (c.bytes.getData(), c.bytes.getSize()))
            << c.name;

        const auto reading = ProjectFileReading::read (file);
        EXPECT_EQ (reading.getProblem().kind, c.kind) << c.name;
        EXPECT_EQ (reading.getProblem().line, c.line) << c.name;
        EXPECT_EQ (reading.getProjectElement() != nullptr, c.kind == Kind::none) << c.name;

        if (reading.getProjectElement() != nullptr)
        {
            EXPECT_EQ (reading.getProjectElement()->getStringAttribute ("NAME"), "Hall") << c.name;
        }
    }

    // This name was never created in the folder, which sets a missing file apart from the empty
    // one above.
    EXPECT_EQ (ProjectFileReading::read (folder.getFolder().getChildFile ("none.pjxml")).getProblem().kind, Kind::missing);
    EXPECT_EQ (ProjectFileReading::read (folder.getFolder()).getProblem().kind, Kind::notAProjectFile) << "a folder";
}

TEST (ProjectFileReading, RefusesWhatIsNoRegularFileAndATooLargeOneWithoutReadingIt)
{
    using Kind = ProjectFileProblem::Kind;
    XTemporaryFolder folder;

    // A FIFO would hold the read until a writer came; /dev/zero would never end.
    const auto fifo = folder.getFolder().getChildFile ("fifo.pjxml");
    // Asserted, because without the FIFO the reader would meet a missing path and the case would
    // test something else.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zeros = folder.getFolder().getChildFile ("zeros.pjxml");
    // The receiver is the target and the argument is the link to create, so the reader has to
    // judge what the link leads to.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zeros, true));

    // Sparse: as large as it says, without taking the disk.
    const auto large = folder.getFolder().getChildFile ("large.pjxml");
    ASSERT_TRUE (large.create().wasOk());
    // The cast comes before the addition, so the sum is formed in off_t. The size is one byte past
    // the limit, the smallest that must be refused.
    ASSERT_EQ (::truncate (large.getFullPathName().toRawUTF8(), (off_t) XUtility::maxXmlTextBytes + 1), 0);

    struct Case { const char* name; juce::File file; Kind kind; };
    const Case cases[] = {
        { "a FIFO", fifo, Kind::notAProjectFile },
        { "a link to a character device", zeros, Kind::notAProjectFile },
        { "one byte above the bound", large, Kind::tooLarge },
    };

    for (const auto& c : cases)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto reading = ProjectFileReading::read (c.file);
        EXPECT_EQ (reading.getProblem().kind, c.kind) << c.name;
        EXPECT_EQ (reading.getProjectElement(), nullptr) << c.name;
        // The limit of five seconds catches a slow read. A read that blocks for good never gets
        // here and shows up as a hanging test.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0) << c.name;
    }
}
