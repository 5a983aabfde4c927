#include "XDefinitionCatalogueLint.h"

#include "model/XDefinitionLibraryManager.h"

#include <gtest/gtest.h>

namespace
{
    using Lint = XDefinitionCatalogueLint::Document;
    using Manager = XDefinitionLibraryManager;

    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";

    /** A well-framed document around the given DEFINITION elements; the
        processor document gets its opening comment. */
    Lint document (const char* resourceName, int kind, const std::string& definitions)
    {
        const std::string comment = kind == Manager::XkindProcessor ? "<!-- processors -->\n" : "";
        return { resourceName, kind,
                 comment + declaration + "<TAVRIN>\n  <TAVRIN_HEADER XML_TYPE=\"4\" XML_MOD_TIME=\"now\"></TAVRIN_HEADER>\n"
                     "  <LIBRARY>\n" + definitions + "\n  </LIBRARY>\n</TAVRIN>\n" };
    }

    Lint io (const std::string& definitions)         { return document ("TavrinIOConf_xml", Manager::XkindIO, definitions); }
    Lint controls (const std::string& definitions)   { return document ("TavrinControlComponentConf_xml", Manager::XkindControl, definitions); }
    Lint processors (const std::string& definitions) { return document ("TavrinDeviceProcessorConf_xml", Manager::XkindProcessor, definitions); }
    Lint modules (const std::string& definitions)    { return document ("TavrinDSPComponentConf_xml", Manager::XkindDSP, definitions); }
    Lint blocks (const std::string& definitions)     { return document ("TavrinCTLComponentConf_xml", Manager::XkindCTL, definitions); }
    Lint racks (const std::string& definitions)      { return document ("TavrinDravikDeviceComponentConf_xml", Manager::XkindDravikDevice, definitions); }
    Lint thirdParty (const std::string& definitions) { return document ("Tavrin3rdPartyDeviceConf_xml", Manager::XkindDravikDevice, definitions); }

    /** The test's resources: one image. */
    juce::StringArray lintWithOneImage (const std::vector<Lint>& documents)
    {
        return XDefinitionCatalogueLint::lint (documents, [] (const juce::String& name) { return name == "Known_png"; });
    }
}

TEST (DefinitionCatalogueLint, EveryShippedDocumentKeepsEveryRule)
{
    const auto documents = XDefinitionCatalogueLint::getShippedDocuments();
    ASSERT_EQ (documents.size(), 18u);

    for (const auto& shipped : documents)
        EXPECT_FALSE (shipped.bytes.empty()) << shipped.resourceName << " is not embedded";

    const auto breaches = XDefinitionCatalogueLint::lint (documents);
    EXPECT_TRUE (breaches.isEmpty()) << breaches.joinIntoString ("\n");
}

TEST (DefinitionCatalogueLint, DocumentsThatUseEveryAllowanceKeepTheRules)
{
    const std::vector<Lint> documents {
        io ("<DEFINITION ID=\"280000\" NAME=\"A\" HIDDEN=\"FALSE\" OEM=\"OEM_ALL\" CAT1=\"HIDDEN\">"
            "<IO IN_1=\"TRUE\" G_1_T_0_IN=\"1\"></IO></DEFINITION>\n"
            "<DEFINITION ID=\"280001\" NAME=\"B\" OEM=\"Tavrin Brenn\" CAT1=\"CONTROLS\" CAT2=\"DIALS\" IMAGE=\"Known_png\"></DEFINITION>"),
        processors ("<DEFINITION ID=\"610000\" NAME=\"NO_PROCESSOR\" SAMPLE_RATES=\"0 1\t2\" MAX_MEM=\"1 2 3\"></DEFINITION>"),
        modules ("<DEFINITION ID=\"1\" NAME=\"Router_0\"></DEFINITION>"),
        blocks ("<DEFINITION ID=\"800100\" NAME=\"AND____C\" IMAGE=\"comp_tavrin.png\"></DEFINITION>\n"
                "<DEFINITION ID=\"850000\" NAME=\"DRVANLG0\"></DEFINITION>"),
        racks ("<DEFINITION ID=\"700700\" NAME=\"DRAVIK 88\" SLOT_TYPE=\"CARD_A CARD_B\"></DEFINITION>"),
        thirdParty ("<DEFINITION ID=\"900001\" NAME=\"Other Amp\"></DEFINITION>"),
        document ("TavrinDeviceModelComponentConf_xml", Manager::XkindDeviceModel, "<DEFINITION ID=\"240000\" NAME=\"M\"></DEFINITION>"),
        document ("TavrinGenericProtocolConf_xml", Manager::XkindGenericProtocol, "<DEFINITION ID=\"2000036\" NAME=\"P\"></DEFINITION>"),
        document ("TavrinEditorConf_xml", Manager::XkindEditor, ""),
    };

    const auto breaches = lintWithOneImage (documents);
    EXPECT_TRUE (breaches.isEmpty()) << breaches.joinIntoString ("\n");
}

TEST (DefinitionCatalogueLint, NamesTheDocumentAndTheDefinitionOfEachBreach)
{
    struct Case { const char* name; std::vector<Lint> documents; juce::StringArray expected; };

    const Case cases[] = {
        { "a byte beyond ASCII",
          { io ("<DEFINITION ID=\"280000\" NAME=\"A\" DESC=\"Caf\xc3\xa9\"></DEFINITION>") },
          { "TavrinIOConf_xml: not plain ASCII (byte 169)" } },
        { "a comment before the declaration",
          { { "TavrinIOConf_xml", Manager::XkindIO, "<!-- c -->\n" + io ("").bytes } },
          { "TavrinIOConf_xml: the declaration is not first" } },
        { "a processor document without its opening comment",
          { { "TavrinDeviceProcessorConf_xml", Manager::XkindProcessor, io ("").bytes } },
          { "TavrinDeviceProcessorConf_xml: must open with a comment before the declaration" } },
        { "another root",
          { { "TavrinIOConf_xml", Manager::XkindIO, declaration + "<LIBRARY></LIBRARY>" } },
          { "TavrinIOConf_xml: the root is LIBRARY, not TAVRIN" } },
        { "a header of another type",
          { { "TavrinIOConf_xml", Manager::XkindIO, declaration + "<TAVRIN><TAVRIN_HEADER XML_TYPE=\"1\"/><LIBRARY/></TAVRIN>" } },
          { "TavrinIOConf_xml: no TAVRIN_HEADER of XML_TYPE \"4\"" } },
        { "two libraries",
          { { "TavrinIOConf_xml", Manager::XkindIO, declaration + "<TAVRIN><TAVRIN_HEADER XML_TYPE=\"4\"/><LIBRARY/><LIBRARY/></TAVRIN>" } },
          { "TavrinIOConf_xml: 2 LIBRARY elements, not one" } },
        { "no identifier",
          { io ("<DEFINITION ID=\"280000\" NAME=\"A\"></DEFINITION><DEFINITION NAME=\"B\"></DEFINITION>") },
          { "TavrinIOConf_xml: DEFINITION #2: ID absent" } },
        { "a hexadecimal identifier",
          { io ("<DEFINITION ID=\"0x44\" NAME=\"A\"></DEFINITION>") },
          { "TavrinIOConf_xml: DEFINITION #1: ID \"0x44\" is not decimal" } },
        { "identifier 0",
          { io ("<DEFINITION ID=\"0\" NAME=\"A\"></DEFINITION>") },
          { "TavrinIOConf_xml: DEFINITION #1: ID 0" } },
        { "an identifier in two documents",
          { racks ("<DEFINITION ID=\"700700\" NAME=\"A\"></DEFINITION>"),
            thirdParty ("<DEFINITION ID=\"700700\" NAME=\"B\"></DEFINITION>") },
          { "Tavrin3rdPartyDeviceConf_xml: ID 700700: also in TavrinDravikDeviceComponentConf_xml" } },
        { "a name twice in a library of two documents",
          { racks ("<DEFINITION ID=\"700700\" NAME=\"Twin\"></DEFINITION>"),
            thirdParty ("<DEFINITION ID=\"900001\" NAME=\"Twin\"></DEFINITION>") },
          { "Tavrin3rdPartyDeviceConf_xml: ID 900001: NAME \"Twin\" twice in library kind 13" } },
        { "a link among the IO points",
          { io ("<DEFINITION ID=\"290000\" NAME=\"A\"></DEFINITION>") },
          { "TavrinIOConf_xml: ID 290000: not an identifier of library kind 0" } },
        { "a control-logic identifier the factory lacks",
          { blocks ("<DEFINITION ID=\"800200\" NAME=\"LOGIC__C\"></DEFINITION>") },
          { "TavrinCTLComponentConf_xml: ID 800200: not an identifier of library kind 10" } },
        { "a flag in lower case",
          { io ("<DEFINITION ID=\"280000\" NAME=\"A\" HIDDEN=\"true\"></DEFINITION>") },
          { "TavrinIOConf_xml: ID 280000: flag HIDDEN=\"true\" is not TRUE or FALSE" } },
        { "a count flag written as a number",
          { io ("<DEFINITION ID=\"280000\" NAME=\"A\"><IO IN_2=\"1\"></IO></DEFINITION>") },
          { "TavrinIOConf_xml: ID 280000: IO flag IN_2=\"1\" is not TRUE or FALSE" } },
        { "a comma in a token list",
          { processors ("<DEFINITION ID=\"610000\" NAME=\"NO_PROCESSOR\" SAMPLE_RATES=\"0,1\"></DEFINITION>") },
          { "TavrinDeviceProcessorConf_xml: ID 610000: SAMPLE_RATES=\"0,1\" separates its tokens with commas" } },
        { "an unknown category",
          { controls ("<DEFINITION ID=\"112000\" NAME=\"Dial\" CAT1=\"CONTROLS\" CAT2=\"KNOBS\"></DEFINITION>") },
          { "TavrinControlComponentConf_xml: ID 112000: CAT2 \"KNOBS\" is no category key" } },
        { "an OEM of another brand",
          { controls ("<DEFINITION ID=\"112000\" NAME=\"Dial\" OEM=\"Kestin\"></DEFINITION>") },
          { "TavrinControlComponentConf_xml: ID 112000: OEM \"Kestin\" is neither OEM_ALL nor names Brenn" } },
        { "an image that is no resource",
          { controls ("<DEFINITION ID=\"112000\" NAME=\"Dial\" IMAGE=\"comp_tavrin.png\"></DEFINITION>") },
          { "TavrinControlComponentConf_xml: ID 112000: IMAGE \"comp_tavrin.png\" names no resource" } },
        { "a DSP module name of six characters",
          { modules ("<DEFINITION ID=\"1\" NAME=\"Router\"></DEFINITION>") },
          { "TavrinDSPComponentConf_xml: ID 1: NAME \"Router\" is not 8 characters of A-Z, a-z, 0-9 and _" } },
        { "a control-logic name with a dash",
          { blocks ("<DEFINITION ID=\"800100\" NAME=\"AND-___C\"></DEFINITION>") },
          { "TavrinCTLComponentConf_xml: ID 800100: NAME \"AND-___C\" is not 8 characters of A-Z, a-z, 0-9 and _" } },
        { "a rack device named like a DSP module",
          { modules ("<DEFINITION ID=\"1\" NAME=\"Router_0\"></DEFINITION>"),
            thirdParty ("<DEFINITION ID=\"900001\" NAME=\"Router_0\"></DEFINITION>") },
          { "Tavrin3rdPartyDeviceConf_xml: ID 900001: NAME \"Router_0\" is also the NAME of a DSP module" } },
    };

    for (const auto& c : cases)
    {
        const auto breaches = lintWithOneImage (c.documents);
        EXPECT_EQ (breaches, c.expected) << c.name << ":\n" << breaches.joinIntoString ("\n");
    }
}

TEST (DefinitionCatalogueLint, KnowsTheFiftyCategoryKeys)
{
    const auto& keys = XDefinitionCatalogueLint::getCategoryKeys();
    EXPECT_EQ (keys.size(), 50);

    juce::StringArray unique (keys);
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), keys.size());
}
