/*
 * Feeds small XML elements to the definition classes and to the attribute readers below them, then
 * checks the values, log lines and exported text. Loading returns the identifier, and 0 means
 * failure, so a subclass or a library can tell from that one number whether to go on. The later
 * tests call the readers directly and pin down how malformed, empty and absent attributes differ.
 * One of them compares reading through a gathered table with reading from the element itself,
 * which must agree.
 */
#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionLibraries.h"
#include "XDefinitionTestDocuments.h"
#include "model/XDefinitionXMLNames.h"
#include "XLogCapture.h"
#include "XRefusingOutputStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Both texts are looked up in the log as they stand, so a change of wording where they are
    // logged has to be repeated here.
    const char* const nullElementMessage = "XObjectDeifnition->XloadXML: XML element is null. Definition Skipped!";
    const char* const missingIDMessage = "XObjectDeifnition->XloadXML: Cannot find definition ID. Definition Skipped!";
}

TEST (ObjectDefinition, ReadsTheRootAttributes)
{
    // DEF_ID is there as a distraction: the result must be 280000 from ID, not 5.
    const auto element = parseElement ("<DEFINITION ID=\"280000\" NAME=\"Local Audio IO\" DESC=\"A point\" "
                                       "HIDDEN=\"TRUE\" CAT1=\"IO\" CAT2=\"Audio\" DEF_ID=\"5\"/>");
    ASSERT_NE (element, nullptr);

    XIODefinition definition;
    EXPECT_EQ (definition.XloadXML (element.get()), 280000);
    EXPECT_EQ (definition.XgetID(), 280000);
    EXPECT_EQ (definition.XgetName(), "Local Audio IO");
    EXPECT_EQ (definition.XgetDescription(), "A point");
    EXPECT_TRUE (definition.XisHidden());
    EXPECT_EQ (definition.XgetCategory1(), "IO");
    EXPECT_EQ (definition.XgetCategory2(), "Audio");
    EXPECT_FALSE (definition.XisZeroIDAllowed());
}

TEST (ObjectDefinition, ReadsTheIdentifierAsItsLeadingInteger)
{
    // Leading spaces and a sign are accepted, and reading stops at the first character that is no
    // digit, so "12abc" gives 12. Negative identifiers load as well, since only 0 stands for
    // failure.
    const std::pair<const char*, int> cases[] =
    {
        { "12abc", 12 }, { "  -7", -7 }, { "+42", 42 }, { "610000", 610000 },
    };

    for (const auto& [text, expected] : cases)
    {
        const auto element = parseElement (juce::String ("<DEFINITION ID=\"") + text + "\"/>");
        XLinkDefinition definition;
        EXPECT_EQ (definition.XloadXML (element.get()), expected) << "ID=\"" << text << "\"";
    }
}

TEST (ObjectDefinition, WithoutAValidIdentifierNoDefinitionIsLoadedAndBothLinesAreLogged)
{
    // Three ways to arrive at 0: no attribute, a literal zero and text without leading digits.
    // They are treated alike.
    const char* const elements[] =
    {
        "<DEFINITION NAME=\"No ID\"/>",
        "<DEFINITION ID=\"0\" NAME=\"Zero\"/>",
        "<DEFINITION ID=\"abc\" NAME=\"Letters\"/>",
    };

    for (const auto* text : elements)
    {
        // Source, log and library are new for each text, so a message or definition from one case
        // cannot satisfy the next.
        XFixtureDocumentSource source;
        source.setDocument ("Doc_xml", makeLibraryDocument (text));

        XLogCapture log (1);
        XIODefinitionLibrary library;
        // The skipped definition was the only one in the document, and the library load reports
        // false with an empty list. One log line comes from the definition and the other from the
        // library that called it.
        EXPECT_FALSE (library.XloadLibraryXML ("Doc_xml", source)) << text;
        EXPECT_TRUE (library.XgetDefinitionIDList().isEmpty()) << text;
        EXPECT_TRUE (log.hasMessage (missingIDMessage)) << text;
        EXPECT_TRUE (log.hasMessage ("XIODefinitionLibrary->xloadComponentDefinition: Invalid definition detected!! "
                                     "Skipping definition!")) << text;
    }
}

TEST (ObjectDefinition, ANullElementIsRefusedWithItsOwnLine)
{
    XLogCapture log (1);
    XEditorDefinition definition;

    // Returns the same 0 as a missing identifier, so only the log line tells the two apart.
    EXPECT_EQ (definition.XloadXML (nullptr), 0);
    EXPECT_TRUE (log.hasMessage (nullElementMessage));
}

TEST (ObjectDefinition, OnlyTheExactWordTRUEHidesADefinition)
{
    // The comparison is exact: other letter case, a leading space or "1" all leave the definition
    // visible.
    const std::pair<const char*, bool> cases[] =
    {
        { "TRUE", true }, { "true", false }, { "True", false }, { "1", false }, { " TRUE", false }, { "", false },
    };

    for (const auto& [text, expected] : cases)
    {
        const auto element = parseElement (juce::String ("<DEFINITION ID=\"1\" HIDDEN=\"") + text + "\"/>");
        XIODefinition definition;
        definition.XloadXML (element.get());
        EXPECT_EQ (definition.XisHidden(), expected) << "HIDDEN=\"" << text << "\"";
    }
}

TEST (ObjectDefinition, ManufacturerAndDragableDefinitionsReadTheirAttributes)
{
    const auto element = parseElement ("<DEFINITION ID=\"112000\" NAME=\"Dial\" MANUFACTURER=\"Tavrin\" OEM=\"Brenn\" "
                                       "REGION=\"EU\" IMAGE=\"dial_png\" DRAG_CUR=\"hand_png\" DRAG_TYPE=\"CONTROL\" "
                                       "DISPLAY_ORDER=\"7\" LIMITED_OBJ=\"TRUE\" TOTAL_LIMIT=\"3\" "
                                       "TEMPLATE=\"DialTemplate\" DRAVIK_ONLY=\"TRUE\"/>");
    XControlDefinition definition;
    // Stops the test on failure, as the attributes below are read only after the identifier was
    // accepted.
    ASSERT_EQ (definition.XloadXML (element.get()), 112000);

    EXPECT_EQ (definition.XgetManufacturer(), "Tavrin");
    EXPECT_EQ (definition.XgetOEM(), "Brenn");
    EXPECT_EQ (definition.XgetRegion(), "EU");
    EXPECT_EQ (definition.XgetImage(), "dial_png");
    EXPECT_EQ (definition.XgetDragCursor(), "hand_png");
    EXPECT_EQ (definition.XgetDragType(), "CONTROL");
    EXPECT_EQ (definition.XgetDisplayOrder(), 7);
    EXPECT_TRUE (definition.XisLimitedObject());
    EXPECT_EQ (definition.XgetTotalLimit(), 3);
    EXPECT_EQ (definition.XgetTemplateName(), "DialTemplate");
    EXPECT_TRUE (definition.XisDravikOnly());
}

TEST (ObjectDefinition, ASubclassStopsWhenTheRootLoadFails)
{
    // Manufacturer and template are present but the identifier is missing. Both must stay empty,
    // which shows that the subclass returns before it reads its own attributes.
    const auto element = parseElement ("<DEFINITION NAME=\"Dial\" MANUFACTURER=\"Tavrin\" TEMPLATE=\"T\"/>");
    XControlDefinition definition;

    EXPECT_EQ (definition.XloadXML (element.get()), 0);
    EXPECT_TRUE (definition.XgetManufacturer().isEmpty());
    EXPECT_TRUE (definition.XgetTemplateName().isEmpty());
}

TEST (ObjectDefinition, ExportWritesEncodedAttributesInOrder)
{
    const auto element = parseElement ("<DEFINITION ID=\"2000100\" NAME=\"A&amp;B\" DESC=\"x &lt; y &amp; &quot;z&quot;\" "
                                       "MANUFACTURER=\"Tom's\" REGION=\"EU\"/>");
    XDeviceModelDefinition definition;
    ASSERT_EQ (definition.XloadXML (element.get()), 2000100);

    juce::MemoryOutputStream stream;
    EXPECT_TRUE (definition.XexportXML (stream));
    // The parser decoded the entities, so the export has to encode them again, including the
    // apostrophe that was plain in the source. The absent OEM is written as an empty attribute
    // instead of being left out.
    EXPECT_EQ (stream.toString(), " ID=\"2000100\" NAME=\"A&amp;B\" DESC=\"x &lt; y &amp; &quot;z&quot;\""
                                  " MANUFACTURER=\"Tom&apos;s\" OEM=\"\" REGION=\"EU\"");
}

TEST (ObjectDefinition, ExportStopsAtTheFirstRefusedWrite)
{
    const auto element = parseElement ("<DEFINITION ID=\"9\" NAME=\"N\" DESC=\"D\" MANUFACTURER=\"M\"/>");
    XDeviceModelDefinition definition;
    definition.XloadXML (element.get());

    // Each of the six attributes is one write. With 2 accepted, ID and NAME pass, DESC is refused
    // and the attempts stop at 3. Splitting an attribute into several writes would change these
    // counts.
    for (int accepted = 0; accepted < 6; ++accepted)
    {
        XRefusingOutputStream stream (accepted);
        EXPECT_FALSE (definition.XexportXML (stream)) << accepted << " writes accepted";
        EXPECT_EQ (stream.getAttempts(), accepted + 1) << accepted << " writes accepted";
    }

    // Six accepted writes are just enough, which confirms that the loop above covered each point
    // of failure.
    XRefusingOutputStream all (6);
    EXPECT_TRUE (definition.XexportXML (all));
}

TEST (ObjectDefinition, CopyingIntoAnotherClassCopiesOnlyTheRootFields)
{
    const auto element = parseElement ("<DEFINITION ID=\"77\" NAME=\"Source\" DESC=\"Text\" HIDDEN=\"TRUE\" CAT1=\"A\" "
                                       "CAT2=\"B\" MANUFACTURER=\"Tavrin\" OEM=\"Brenn\" REGION=\"EU\"/>");
    XGenericProtocolDefinition source;
    source.XloadXML (element.get());

    // This class takes the root fields only, so the source's manufacturer, OEM and region have
    // nowhere to go.
    XIODefinition plain;
    source.XcopyDefinition (plain);
    EXPECT_EQ (plain.XgetID(), 77);
    EXPECT_EQ (plain.XgetName(), "Source");
    EXPECT_EQ (plain.XgetDescription(), "Text");
    EXPECT_TRUE (plain.XisHidden());
    EXPECT_EQ (plain.XgetCategory1(), "A");
    EXPECT_EQ (plain.XgetCategory2(), "B");

    // A different class again, but one with manufacturer fields, so those are copied too. "Other"
    // is set beforehand to show that the copy overwrites an existing value.
    XDeviceModelDefinition manufacturer;
    manufacturer.XsetManufacturer ("Other");
    source.XcopyDefinition (manufacturer);
    EXPECT_EQ (manufacturer.XgetName(), "Source");
    EXPECT_EQ (manufacturer.XgetManufacturer(), "Tavrin");
    EXPECT_EQ (manufacturer.XgetOEM(), "Brenn");
    EXPECT_EQ (manufacturer.XgetRegion(), "EU");
}

//==============================================================================
TEST (DefinitionAttributes, HexadecimalValuesSkipEveryOtherCharacter)
{
    // Characters that are no hexadecimal digits are passed over, not treated as the end. In
    // "0x2020" the x is skipped and the leading 0 adds nothing, and "ab-CD" reads as abcd. "12345"
    // loses its top digit, because 0x12345 cut to 16 bits is 0x2345.
    const std::pair<const char*, int> cases[] =
    {
        { "0x2020", 0x2020 }, { "2021", 0x2021 }, { "ab-CD", 0xabcd }, { "zz", 0 }, { "", 0 },
        { "12345", 0x2345 }, // kept to 16 bits
    };

    for (const auto& [text, expected] : cases)
    {
        const auto element = parseElement (juce::String ("<E BOOT_ID=\"") + text + "\"/>");
        EXPECT_EQ ((int) XDefinitionAttributes::XreadHexadecimal (*element, XDefinitionXMLNames::Attributes::bootID),
                   expected) << text;
    }
}

TEST (DefinitionAttributes, TokenListsSplitAtAnyWhiteSpaceAndDropEmptyTokens)
{
    const auto element = parseElement ("<E SAMPLE_RATES=\"  1&#9;2&#10;&#13;3   x4 5y \"/>");
    const auto values = XDefinitionAttributes::XreadTokenList (*element, XDefinitionXMLNames::Attributes::sampleRates);

    // A token without leading digits stays in the list as 0, so "x4" keeps its place, while "5y"
    // gives 5. Runs of white space add no entries.
    EXPECT_EQ (values, juce::Array<int> ({ 1, 2, 3, 0, 5 }));
    // An absent attribute gives an empty list, not a list holding 0.
    EXPECT_TRUE (XDefinitionAttributes::XreadTokenList (*element, XDefinitionXMLNames::Attributes::maxMemory).isEmpty());
}

TEST (DefinitionAttributes, AbsentIntegersTakeTheirDefault)
{
    const auto element = parseElement ("<E D_MIN=\"\" D_STEP=\"x\"/>");
    using namespace XDefinitionXMLNames::Attributes;

    // The default applies only when the attribute is missing. An empty or unreadable value counts
    // as 0, even with a default of 5.
    EXPECT_EQ (XDefinitionAttributes::XreadInteger (*element, maximum, 1), 1);
    EXPECT_EQ (XDefinitionAttributes::XreadInteger (*element, minimum, 5), 0) << "present but empty reads 0";
    EXPECT_EQ (XDefinitionAttributes::XreadInteger (*element, step, 1), 0) << "present without digits reads 0";
}

TEST (DefinitionAttributes, GatheredAttributesReadAsTheElementReads)
{
    using namespace XDefinitionXMLNames::Attributes;

    // The first of a repeated name counts; empty differs from absent; names
    // match exactly; more attributes than fit without an allocation.
    juce::String many;

    for (int i = 0; i < 40; ++i)
        many << " X" << i << "=\"" << i << "\"";

    const char* const documents[] = {
        "<E ID=\"12\" ID=\"13\" NAME=\"First\" NAME=\"Second\"/>",
        "<E D_MIN=\"\" D_STEP=\"x\" D_MAX=\"  -7z\" NO_READ=\"TRUE\" MAP_STR=\"true\" HIDDEN=\"TRUE \"/>",
        "<E id=\"4\" name=\"lower\" IDX=\"9\" I=\"8\" NAM=\"short\"/>",
        "<E/>",
    };

    // Owns the parsed elements for the whole test, as the first one is used again after the loop.
    std::vector<std::unique_ptr<juce::XmlElement>> elements;

    for (const auto* document : documents)
        elements.push_back (parseElement (document));

    // Puts the wanted attributes behind 40 others, 44 in all, so a table that kept only the first
    // few would miss them.
    elements.push_back (parseElement ("<E" + many + " ID=\"77\" NAME=\"Late\" D_MAX=\"3\" NO_READ=\"TRUE\"/>"));

    const XObjectXMLKey keys[] = { id, name, minimum, maximum, step, noRead, mapStrings, hidden, unit };

    for (const auto& element : elements)
    {
        // The element is dereferenced on the next line, so a document that failed to parse has to
        // end the test here.
        ASSERT_NE (element, nullptr);
        const XDefinitionAttributes::AttributeTable attributes (*element);
        EXPECT_EQ (attributes.size(), element->getNumAttributes());

        for (const auto& key : keys)
        {
            const auto context = element->toString() + " " + key.name;
            EXPECT_EQ (XDefinitionAttributes::XreadText (attributes, key), XDefinitionAttributes::XreadText (*element, key)) << context;
            EXPECT_EQ (XDefinitionAttributes::XreadFlag (attributes, key), XDefinitionAttributes::XreadFlag (*element, key)) << context;

            // Several fallbacks are tried because a single one could hide a mistake: with 0 alone,
            // an absent attribute and an empty one would give the same result.
            for (const auto fallback : { 0, 1, -5 })
                EXPECT_EQ (XDefinitionAttributes::XreadInteger (attributes, key, fallback),
                           XDefinitionAttributes::XreadInteger (*element, key, fallback)) << context;
        }
    }

    // The loop only proves that both ways agree. These fixed values prove that they agree on the
    // first of the repeated attributes.
    const XDefinitionAttributes::AttributeTable first (*elements[0]);
    EXPECT_EQ (XDefinitionAttributes::XreadInteger (first, id), 12);
    EXPECT_EQ (XDefinitionAttributes::XreadText (first, name), "First");
}

TEST (DefinitionAttributes, TagNamesMatchIgnoringLetterCaseOnly)
{
    struct Case { const char* tag; const char* name; bool matches; };
    // The length is tested from both sides, so neither name may be a mere beginning of the other.
    // In the 0x7f case, "_" is 0x5f and differs from it by 0x20 alone. That literal is split
    // because B is a hexadecimal digit and would otherwise become part of the escape.
    const Case cases[] = {
        { "DEFINITION", "DEFINITION", true },
        { "Definition", "DEFINITION", true },
        { "dsp_param", "DSP_PARAM", true },
        { "DSP_PARAM", "DSP_PARAMS", false },
        { "DSP_PARAMS", "DSP_PARAM", false },
        { "A_B", "A\x7f" "B", false },     // differ by the letter-case bit, but are no letters
        { "A_1", "a_1", true },
        { "IO", "I0", false },
    };

    for (const auto& c : cases)
    {
        const auto element = parseElement (juce::String ("<") + c.tag + "/>");
        ASSERT_NE (element, nullptr) << c.tag;
        EXPECT_EQ (XDefinitionAttributes::XhasTagName (*element, c.name), c.matches) << c.tag << " " << c.name;
    }

    // Beyond ASCII the framework's own comparison decides.
    // Made in code: the framework's parser takes ASCII tag names only.
    const auto accented = std::make_unique<juce::XmlElement> (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9TAPE")));

    // The expected result is asked of the framework instead of being written down, so the test
    // does not depend on how it treats accented capitals. The names are the capital accented form,
    // the small one and one without an accent.
    for (const auto* name : { "\xc3\x89TAPE", "\xc3\xa9tape", "ETAPE" })
        EXPECT_EQ (XDefinitionAttributes::XhasTagName (*accented, name),
                   accented->getTagName().equalsIgnoreCase (juce::String (juce::CharPointer_UTF8 (name)))) << name;

    // The accented letter is the same on both sides and only the ASCII letters differ in case, so
    // this match can be stated outright.
    EXPECT_TRUE (XDefinitionAttributes::XhasTagName (*accented, "\xc3\xa9tape"));
}
