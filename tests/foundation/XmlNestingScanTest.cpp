/*
 * Checks scanXmlNesting, which goes over XML text before it is parsed and answers whether its
 * elements stay within a depth bound, go beyond it, or cannot be followed. The helpers build texts
 * of a chosen depth, and tables pair such texts with the expected answer. A text within the bound
 * is not thereby well formed: cut or unbalanced text is passed on for the parser to judge. Markup
 * that the scan and the parser might read differently is refused, since a depth counted on another
 * reading would say nothing about the parser's.
 */
#include "foundation/XmlNestingScan.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    using XUtility::XmlNesting;

    juce::String repeated (const juce::String& piece, int times)
    {
        juce::MemoryOutputStream text;

        for (int i = 0; i < times; ++i)
            text << piece;

        return text.toString();
    }

    // The document element with open tags `depth` deep inside it: the innermost is at depth + 1.
    juce::String nested (int depth, const juce::String& openTag = "<a>")
    {
        // With a depth of 3 the root is at 1 and the innermost element at 4, which just fits the
        // default bound of scan.
        return "<r>" + repeated (openTag, depth) + repeated ("</a>", depth) + "</r>";
    }

    juce::String fromBytes (const char* bytes)
    {
        // The bytes go in as they are, including sequences that are not valid UTF-8. The length
        // comes from strlen, so a zero byte would end the text.
        return juce::String::fromUTF8 (bytes, (int) std::strlen (bytes));
    }

    // For tests that need only the verdict; the reason is dropped.
    XmlNesting scan (const juce::String& text, int maxDepth = 4)
    {
        juce::String reason;
        return XUtility::scanXmlNesting (text, maxDepth, reason);
    }
}

TEST (XmlNestingScan, CountsOpenElementsUpToTheBound)
{
    struct Case { const char* name; juce::String text; int maxDepth; XmlNesting expected; };
    // The bound itself is allowed: four levels pass with a bound of 4, five do not. Only elements
    // open at the same time count, so 5000 siblings under the root stay at depth 2. Once the root
    // has closed, what follows is not counted.
    const Case cases[] = {
        { "exactly at the bound",           nested (3),                               4,   XmlNesting::withinBound },
        { "one below the bound",            nested (4),                               4,   XmlNesting::tooDeep },
        { "deep, never closed",             repeated ("<a>", 100000),                 256, XmlNesting::tooDeep },
        { "many siblings stay shallow",     "<r>" + repeated ("<a></a><b/>", 5000) + "</r>", 2, XmlNesting::withinBound },
        { "an end tag closes whatever its name", "<r>" + repeated ("<a></b>", 1000) + "</r>", 2, XmlNesting::withinBound },
        { "self-closing tags open nothing", "<r>" + repeated ("<a x=\"1\"/>", 1000) + "</r>", 1, XmlNesting::withinBound },
        { "a self-closing root",            "<?xml version=\"1.0\"?>\n<r/>",          1,   XmlNesting::withinBound },
        { "after the root nothing counts",  "<r/>" + repeated ("<a>", 1000),          1,   XmlNesting::withinBound },
        { "truncated text is left to the parser", "<r><a><b x=\"unterminated",      4,   XmlNesting::withinBound },
        { "empty text",                     "",                                       4,   XmlNesting::withinBound },
    };

    for (const auto& c : cases)
        EXPECT_EQ (scan (c.text, c.maxDepth), c.expected) << c.name;
}

TEST (XmlNestingScan, MarkupInsideCommentsSectionsInstructionsAndValuesCountsForNothing)
{
    // Fifty open tags against a bound of 4: if the scan took even a few of them for real elements,
    // the answer would change to tooDeep.
    const auto deepText = repeated ("<a>", 50);

    struct Case { const char* name; juce::String text; };
    const Case cases[] = {
        { "comment",                 "<r><!--" + deepText + "--></r>" },
        { "comment before the root", "<!--" + deepText + "--><?xml version=\"1.0\"?><r/>" },
        { "CDATA section",           "<r><![CDATA[" + deepText + "]]></r>" },
        { "processing instruction",  "<?pi " + deepText + "?><r/>" },
        { "document type",           "<!DOCTYPE r [ <!ELEMENT r ANY> <!-- " + deepText + " --> ]><r/>" },
        { "double-quoted value",     "<r v=\"" + deepText + "\"></r>" },
        { "single-quoted value",     "<r v='" + deepText + "'></r>" },
        { "value with '>' and '/>'", "<r><a v=\"/>\" w='>'><b/></a></r>" },
        { "references",              "<r v=\"&amp;&#60;&#x3C;&lt;\">&lt;a&gt;&#9999;&nbsp;</r>" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (scan (c.text), XmlNesting::withinBound) << c.name;

    // A '/' in a value is not the end of the start tag: the element below still opens.
    EXPECT_EQ (scan ("<r>" + repeated ("<a v=\"/>\">", 5) + "</r>"), XmlNesting::tooDeep);
}

TEST (XmlNestingScan, RefusesMarkupTheParserCouldReadDifferently)
{
    struct Case { const char* name; juce::String text; };
    // The byte pair C0 BC decodes to 3C, the code of '<', when the checks for overlong forms are
    // skipped; E0 80 BC gives the same. The literals are split before the "a" because a
    // hexadecimal escape takes in as many hex digits as follow, and "a" is one.
    const Case cases[] = {
        { "stray ampersand in text",         "<r>a & b</r>" },
        { "stray ampersand in a value",      "<r v=\"a & b\"/>" },
        { "reference without ';'",           "<r>&amp</r>" },
        { "entity text that is markup",      "<r>&<a><a>;</r>" },
        { "long hexadecimal reference",      "<r>&#x0000000041;</r>" },
        { "character reference with a '<'",  "<r>&#x</a>;</r>" },
        { "reference cut at the end",        "<r>&#x" },
        { "instruction inside the root",     "<r><?pi?>text</r>" },
        { "value without quotes",            "<r><a v=1><b></b></a></r>" },
        { "attribute without '='",           "<r><a v><b/></a></r>" },
        { "comment inside a tag",            "<r><a <!-- --> ><b/></a></r>" },
        { "blank after '<'",                 "<r>< a></a></r>" },
        { "'<!' that is no comment or CDATA","<r><!X></r>" },
        { "non-ASCII tag name",              fromBytes ("<r><\xc3\xa9></\xc3\xa9></r>") },
        { "non-ASCII in an attribute name",  fromBytes ("<r><a x\xc3\xa9=\"<a><a>\"></a></r>") },
        { "'<' written in two bytes",        fromBytes ("<r>\xc0\xbc" "a></r>") },
        { "'<' written in three bytes",      fromBytes ("<r>\xe0\x80\xbc" "a></r>") },
        { "text before the root",            "text<r/>" },
        { "a second document type",          "<!DOCTYPE r><!DOCTYPE r><r/>" },
    };

    for (const auto& c : cases)
    {
        juce::String reason;
        // The bound of 256 is far above the depth of these texts, so the refusal can only come
        // from the markup itself.
        EXPECT_EQ (XUtility::scanXmlNesting (c.text, 256, reason), XmlNesting::unreadable) << c.name;
        EXPECT_TRUE (reason.isNotEmpty()) << c.name;
    }
}

TEST (XmlNestingScan, AnOverlongLessThanIsATagToTheFrameworkParser)
{
    // Why such text is refused: the framework decodes the two bytes as '<'.
    const auto text = fromBytes ("<r>\xc0\xbc" "a/></r>");
    // This goes to the framework's parser directly, without the scan in front, to show what it
    // makes of the bytes.
    const auto parsed = juce::XmlDocument (text).getDocumentElement();

    ASSERT_NE (parsed, nullptr);
    ASSERT_NE (parsed->getChildByName ("a"), nullptr) << "fixture no longer shows the threat";
    EXPECT_EQ (scan (text), XmlNesting::unreadable);
}

TEST (XmlNestingScan, NamesTheBoundInItsReason)
{
    juce::String reason;
    // The innermost element is at depth 301. The wording matters beyond this test, because the
    // errors and log lines expected for refused XML files contain the same text.
    EXPECT_EQ (XUtility::scanXmlNesting (nested (300), 256, reason), XmlNesting::tooDeep);
    EXPECT_EQ (reason, "elements nested deeper than 256");
}
