#include "containers/ProjectFileReading.h"

#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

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

    const auto bytesOf = [] (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;

        for (auto v : values)
            block.append (&v, 1);

        return block;
    };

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

    EXPECT_EQ (ProjectFileReading::read (folder.getFolder().getChildFile ("none.pjxml")).getProblem().kind, Kind::missing);
    EXPECT_EQ (ProjectFileReading::read (folder.getFolder()).getProblem().kind, Kind::missing) << "a folder";
}
