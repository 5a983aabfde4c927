/*
 * Checks that locateXmlDamage gives 0 for a whole document and otherwise the line, counted from 1,
 * where the text stops being one. A table fixes the exact line for different kinds of damage. A
 * second test cuts one sample document after each of its bytes in turn and checks only the range
 * of the answer.
 */
#include "foundation/XmlDamageLocation.h"

#include <gtest/gtest.h>

TEST (XmlDamageLocation, NamesTheLineWhereTheTextStopsBeingADocument)
{
    struct Case { const char* name; const char* text; int line; };

    const Case cases[] =
    {
        { "whole",                      "<?xml version=\"1.0\"?>\n<A>\n  <B x=\"1\"/>\n</A>\n", 0 },
        { "comments, CDATA, references", "<!-- c -->\n<A t='&lt;&#65;&#x42;'>\n<![CDATA[<x>]]>&amp;\n</A>\n<?pi?>\n", 0 },
        { "document type",              "<!DOCTYPE A [<!ELEMENT A ANY>]>\n<A/>", 0 },
        { "cut inside a start tag",     "<A>\n  <B x=\"1\"/>\n  <C y=\"2", 3 },
        { "cut between elements",       "<A>\n  <B/>\n  <C>\n\n\n", 3 },
        { "cut inside a comment",       "<A>\n<!-- never\nends\n", 3 },
        { "end tag of another element", "<A>\n  <B>\n  </A>\n</B>\n", 3 },
        { "end tag with nothing open",  "<A/>\n</A>\n", 2 },
        { "stray '<'",                  "<A>\n  < B/>\n</A>", 2 },
        { "unknown entity",             "<A>\n\n  &nbsp;\n</A>", 3 },
        { "attribute without value",    "<A>\n  <B checked>\n</A>", 2 },
        { "attribute without quotes",   "<A>\n  <B x=1/>\n</A>", 2 },
        { "'<' in an attribute value",  "<A\n x=\"a<b\"/>", 2 },
        { "instruction inside",         "<A>\n<?pi?>text\n</A>", 2 },
        { "second document element",    "<A/>\n\n<B/>", 3 },
        { "text before the element",    "\n\nhello <A/>", 3 },
        { "only white space",           "\n  \n", 1 },
        { "empty",                      "", 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::locateXmlDamage (juce::String::fromUTF8 (c.text)), c.line) << c.name;
}

TEST (XmlDamageLocation, AFileCutAnywhereIsDamagedOnTheLineWhereItWasCut)
{
    const juce::String document ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                                 "<TAVRIN>\n"
                                 "  <TAVRIN_HEADER XML_TYPE=\"4\"></TAVRIN_HEADER>\n"
                                 "<PROJECT NAME=\"Hall &amp; foyer\">\n"
                                 "  <DRAVIK_DSP_DEVICE DEF_ID=\"701001\" X=\"100\"><!-- rack -->\n"
                                 "  </DRAVIK_DSP_DEVICE>\n"
                                 "</PROJECT>\n"
                                 "</TAVRIN>");
    ASSERT_EQ (XUtility::locateXmlDamage (document), 0);

    const auto bytes = document.toStdString();

    // The loop stops one byte short of the full text, which is whole and would give 0.
    for (size_t length = 1; length < bytes.size(); ++length)
    {
        const auto cut = bytes.substr (0, length);
        int lineOfLastCharacter = 1;

        for (size_t i = 0; i + 1 < cut.size(); ++i)
            if (cut[i] == '\n')
                ++lineOfLastCharacter;

        const auto line = XUtility::locateXmlDamage (juce::String (cut));
        EXPECT_GE (line, 1) << "cut after " << length << " bytes";
        // The damage may be reported earlier than the cut, since trailing white space is passed
        // over, but not later.
        EXPECT_LE (line, lineOfLastCharacter) << "cut after " << length << " bytes";
    }
}
