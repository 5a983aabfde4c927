/*
 * Feeds small XML catalogue documents to a lint and compares the list of breach messages it
 * returns with the expected one. Helpers wrap DEFINITION elements in the common frame and attach
 * the resource name and library kind, and lintWithOneImage passes the documents on with lookups
 * for image and layout resources. One test lints the shipped documents, one a set that must pass,
 * and the table-driven ones give documents with their exact messages. Since full lists are
 * compared, the documents of a case must break no rule besides the one under test.
 */
#include "XDefinitionCatalogueLint.h"

#include "model/XDefinitionLibraryManager.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    using Lint = XDefinitionCatalogueLint::Document;
    using Manager = XDefinitionLibraryManager;

    // Has to be the very first text of an IO document, while the processor document needs a
    // comment ahead of it; the tests below hold a breach for either mistake.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";

    /** A well-framed document around the given DEFINITION elements; the
        processor document gets its opening comment. */
    Lint document (const char* resourceName, int kind, const std::string& definitions)
    {
        // Chosen by kind alone. The case that needs a processor document without the comment
        // therefore takes its bytes from io ("") and pairs them with the processor name and kind.
        const std::string comment = kind == Manager::XkindProcessor ? "<!-- processors -->\n" : "";
        // The lint asks for a header of XML_TYPE 4 and exactly one LIBRARY. An empty definitions
        // text is allowed and leaves an empty LIBRARY, as for the editor document. One message
        // quotes a byte offset, so a change in the length of this frame changes an expected text
        // further down.
        return { resourceName, kind,
                 comment + declaration + "<TAVRIN>\n  <TAVRIN_HEADER XML_TYPE=\"4\" XML_MOD_TIME=\"now\"></TAVRIN_HEADER>\n"
                     "  <LIBRARY>\n" + definitions + "\n  </LIBRARY>\n</TAVRIN>\n" };
    }

    // The resource name given here is the start of each breach message for the document, so the
    // expected texts repeat it letter for letter.
    Lint io (const std::string& definitions)         { return document ("TavrinIOConf_xml", Manager::XkindIO, definitions); }
    Lint boards (const std::string& definitions)     { return document ("TavrinIOBoardConf_xml", Manager::XkindIOBoard, definitions); }
    Lint controls (const std::string& definitions)   { return document ("TavrinControlComponentConf_xml", Manager::XkindControl, definitions); }
    Lint processors (const std::string& definitions) { return document ("TavrinDeviceProcessorConf_xml", Manager::XkindProcessor, definitions); }
    Lint modules (const std::string& definitions)    { return document ("TavrinDSPComponentConf_xml", Manager::XkindDSP, definitions); }
    Lint blocks (const std::string& definitions)     { return document ("TavrinCTLComponentConf_xml", Manager::XkindCTL, definitions); }
    Lint racks (const std::string& definitions)      { return document ("TavrinDravikDeviceComponentConf_xml", Manager::XkindDravikDevice, definitions); }
    // Shares its kind with racks: the two documents form one library, in which a NAME may occur
    // once and a device model may name a device of either.
    Lint thirdParty (const std::string& definitions) { return document ("Tavrin3rdPartyDeviceConf_xml", Manager::XkindDravikDevice, definitions); }

    /** A DSP module with both cost elements around further content. */
    std::string module (int id, const char* name, const std::string& attributes = {}, const std::string& content = {})
    {
        // The attributes text follows the closing quote of NAME directly, so it must be empty or
        // begin with a blank. Both cost elements are written because the lint reports a module
        // that lacks one, and that message would join the breach a case is after.
        return "<DEFINITION ID=\"" + std::to_string (id) + "\" NAME=\"" + name + "\"" + attributes + ">"
               "<DSP_HALVORAN_MIPS></DSP_HALVORAN_MIPS><DSP_DRAVIK_MIPS MIPS_1_CH=\"1\"></DSP_DRAVIK_MIPS>"
               + content + "</DEFINITION>";
    }

    /** The test's resources: one image and two layouts. */
    juce::StringArray lintWithOneImage (const std::vector<Lint>& documents)
    {
        // Known_png is the one image name that counts as a resource. A control with IMAGE
        // comp_tavrin.png is therefore a breach, while the same value on a control-logic block
        // passes in the test of the allowances.
        return XDefinitionCatalogueLint::lint (documents, [] (const juce::String& name) { return name == "Known_png"; },
                                               [] (const juce::String& name) -> std::optional<std::string>
        {
            // Leaves TAVRIN open, so each layout below has to close it after its own element. The
            // header type is 1 here, not the 4 of a catalogue document.
            const std::string frame = declaration + "<TAVRIN><TAVRIN_HEADER XML_TYPE=\"1\"></TAVRIN_HEADER>";

            // The one layout a device may name as CHILD without a breach: it has the file header
            // and a SCHEMATIC element.
            if (name == "Layout_xml")
                return frame + "<SCHEMATIC DSP_TYPE=\"1\"></SCHEMATIC></TAVRIN>";

            // Has the file header but no SCHEMATIC, which leads to the breach about the element
            // the device loads.
            if (name == "Panel_xml")
                return frame + "<MINI_PANEL></MINI_PANEL></TAVRIN>";

            // Has SCHEMATIC as its root, without TAVRIN and header, which leads to the breach
            // about the missing file header rather than the one about the element.
            if (name == "Plain_xml")
                return declaration + "<SCHEMATIC></SCHEMATIC>";

            // An empty result means that no such resource exists; the CHILD named Gone_xml is
            // reported on the strength of it.
            return std::nullopt;
        });
    }
}

// Calls lint with the documents alone, without the lookups of lintWithOneImage, so the names known
// to the other tests, such as Known_png, play no part here.
TEST (DefinitionCatalogueLint, EveryShippedDocumentKeepsEveryRule)
{
    const auto documents = XDefinitionCatalogueLint::getShippedDocuments();
    // Stops the test if the count differs, before the content is looked at. The number has to
    // follow when a document is added to or taken from the shipped list.
    ASSERT_EQ (documents.size(), 18u);

    // An empty document is named here first, and the loop goes on past it, so a run lists all the
    // documents that are not embedded.
    for (const auto& shipped : documents)
        EXPECT_FALSE (shipped.bytes.empty()) << shipped.resourceName << " is not embedded";

    const auto breaches = XDefinitionCatalogueLint::lint (documents);
    EXPECT_TRUE (breaches.isEmpty()) << breaches.joinIntoString ("\n");
}

// The documents depend on one another and have to be changed together. Processor C names the
// modules 65529, 65531 and 65530; R names 65517 and 65516 and may have two cores for that reason.
// Modules 2 and 65525 exclude module 1 in answer to its own list. The rack finds its fixed cards
// 600000 and 600003 among the boards and protocol 2000036 in the protocol document, and the device
// model finds "DRAVIK 88" and "Other Amp" in two different device documents.
TEST (DefinitionCatalogueLint, DocumentsThatUseEveryAllowanceKeepTheRules)
{
    // Several values sit right on a limit. Parameter 127 has DEFAULT 0.5 with PRECISION 1, which
    // scales to 5 and equals D_MAX. The room combiner 125 has at most 8 inputs, 1 output and 4
    // bands, and 8 * 1 * 4 = 32 is the size of its table. The FIR module 65 offers 12 bands, the
    // last its table covers. Board 600001 may name the paired card module 65525 because it has
    // points of both directions. The elements in lower case, io and dsp_parameter, are there
    // because element names count in either case.
    const std::vector<Lint> documents {
        io ("<DEFINITION ID=\"280000\" NAME=\"A\" HIDDEN=\"FALSE\" OEM=\"OEM_ALL\" CAT1=\"HIDDEN\">"
            "<IO IN_1=\"TRUE\" G_1_T_0_IN=\"1\"></IO></DEFINITION>\n"
            "<DEFINITION ID=\"280001\" NAME=\"B\" OEM=\"Tavrin Brenn\" CAT1=\"CONTROLS\" CAT2=\"DIALS\" IMAGE=\"Known_png\"></DEFINITION>"),
        processors ("<DEFINITION ID=\"610000\" NAME=\"NO_PROCESSOR\" SAMPLE_RATES=\"0 1\t2\" MAX_MEM=\"1 2 3\"></DEFINITION>\n"
                    "<DEFINITION ID=\"610001\" NAME=\"C\" CPU_MOD_DEF=\"65529\" HW_MOD_DEF=\"65531\" SYS_MOD_DEF=\"65530\"></DEFINITION>\n"
                    "<DEFINITION ID=\"610002\" NAME=\"R\" NUM_OF_DSP_CORE=\"2\" CPU_MOD_DEF=\"65517\" HW_MOD_DEF=\"65516\" SYS_MOD_DEF=\"65530\"></DEFINITION>"),
        boards ("<DEFINITION ID=\"600000\" NAME=\"M\" MIN_NUM_OF_POINTS=\"0\" SUPPORT_RATE=\"4\"></DEFINITION>\n"
                "<DEFINITION ID=\"600001\" NAME=\"D\" CARD_MODULE_ID=\"65525\" MIN_NUM_OF_POINTS=\"1\" NUM_OF_POINTS=\"1\" SUPPORT_RATE=\"2\">"
                "<IO G_3_T_2_IN=\"1\" G_3_T_2_OUT=\"1\" G_3_T_2_IN_0=\"Rx\" IN_1=\"TRUE\"></IO></DEFINITION>\n"
                "<DEFINITION ID=\"600002\" NAME=\"S\" CARD_MODULE_ID=\"65507\"><io G_3_T_11_INOUT=\"1\" G_3_T_4_IN=\"0\"></io></DEFINITION>\n"
                "<DEFINITION ID=\"600003\" NAME=\"L\" CARD_MODULE_ID=\"65505\"><IO G_3_T_5_OUT=\"4\"></IO></DEFINITION>"),
        modules (module (1, "Router_0", " SUPPORTED_PROCESSOR=\"(C)(R)\" EXCLUDED_PROCESSOR=\"(NO_PROCESSOR)\" EXCLUSIVE_MOD_ID=\"2\t65525\""
                                        " IS_USE_AUX=\"TRUE\" EXCLUDED_SAMPLING_RATE=\"1  2\"",
                         "<DSP_PARAMETER ID=\"0\" VT=\"0\" DEFAULT=\"-5\" D_MIN=\"-10\" DUPLICATE_POLICY=\"NONE\"></DSP_PARAMETER>"
                         "<DSP_PARAMETER ID=\"127\" VT=\"2\" DEFAULT=\"0.5\" D_MAX=\"5\" PRECISION=\"1\" MODTYPE=\"9\" DUPLICATE_POLICY=\"CHANNEL_AUX\"></DSP_PARAMETER>"
                         "<DSP_PARAMETER ID=\"3\" VT=\"1\" DEFAULT=\"1\" MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX_CHNL0\" THIRD_TYPE=\"3\"></DSP_PARAMETER>"
                         "<dsp_parameter ID=\"4\" VT=\"4\" DEFAULT=\"0A0B\" DUPLICATE_POLICY=\"MODULE\" THIRD_TOGGLE=\"TRUE\""
                         " MINI_CONTROL_TYPE=\"MINI_CONTROL_DIAL_BUTTON\"></dsp_parameter>"
                         "<DSP_PARAMETER ID=\"5\" DUPLICATE_POLICY=\"AUX\" MINI_CONTROL_TYPE=\"MINI_CONTROL_BUTTON\" THIRD_TYPE=\"0\"></DSP_PARAMETER>"
                         "<CTL_PARAMETER ID=\"0\" VT=\"9\"></CTL_PARAMETER>")
                 + module (2, "Mixer__0", " EXCLUSIVE_MOD_ID=\"1\" LIMITED_OBJ=\"TRUE\" TOTAL_LIMIT=\"2\"")
                 + module (65525, "DCardIn0", " EXCLUSIVE_MOD_ID=\"1\"")
                 + "<DEFINITION ID=\"65\" NAME=\"FIR____0\" IS_MULTI_FREQUENCY=\"TRUE\" LIMITED_OBJ=\"TRUE\" SUPPORTED_PROCESSOR=\"(R)\"><IO IN_1_TO_64=\"TRUE\"></IO>"
                   "<DSP_FREQUENCY FRQ_1=\"TRUE\" FRQ_12=\"TRUE\"></DSP_FREQUENCY><DSP_HALVORAN_MIPS PER_CORE_LIMIT=\"2\"></DSP_HALVORAN_MIPS>"
                   "<DSP_DRAVIK_MIPS PER_CORE_LIMIT=\"1\" CH_ONLY=\"TRUE\" MIPS_HARDCODE=\"TRUE\" DM_HARDCODE=\"TRUE\"></DSP_DRAVIK_MIPS></DEFINITION>"
                 + "<DEFINITION ID=\"125\" NAME=\"ROOM_C_0\" IS_MULTI_FREQUENCY=\"TRUE\"><IO IN_2=\"TRUE\" IN_8=\"TRUE\" OUT_1=\"TRUE\"></IO>"
                   "<DSP_FREQUENCY FRQ_4=\"TRUE\"></DSP_FREQUENCY><DSP_HALVORAN_MIPS MIPS_HARDCODE=\"TRUE\"></DSP_HALVORAN_MIPS>"
                   "<DSP_DRAVIK_MIPS DM_HARDCODE=\"TRUE\" CH_ONLY=\"TRUE\"></DSP_DRAVIK_MIPS></DEFINITION>"
                 + "<DEFINITION ID=\"35\" NAME=\"Sine___0\"><DSP_DRAVIK_MIPS></DSP_DRAVIK_MIPS>"
                   "<DSP_HALVORAN_MIPS SINGLE_MIPS=\"TRUE\" SINGLE_MIPS_GROUP=\"1\" SINGLE_DM_GROUP=\"4\" SINGLE_DM_BASE=\"512 0 8\">"
                   "</DSP_HALVORAN_MIPS></DEFINITION>"
                 + module (65529, "CPU____0") + module (65531, "HW_____0") + module (65530, "SYS____0")
                 + module (65517, "DRVCPU_0") + module (65516, "DRVANLG0")
                 + module (65507, "SCardIn0") + module (65505, "LTCardO0")),
        blocks ("<DEFINITION ID=\"800100\" NAME=\"AND____C\" IMAGE=\"comp_tavrin.png\"></DEFINITION>\n"
                "<DEFINITION ID=\"850000\" NAME=\"DRVANLG0\"></DEFINITION>"),
        racks ("<DEFINITION ID=\"700700\" NAME=\"DRAVIK 88\" SLOT_TYPE=\"S L\" SLOT_TYPE_2=\"L\" IOCARD_3=\"D\" MASTER_IO_CARD=\"M\""
               " PROCESSOR=\"NO_PROCESSOR\" BOOT_ID=\"0x5020\" IOCARD_HARDCODE=\"600000 600003\" CTL_PCOL=\"2000036\" IOCARD_MAX=\"24\""
               " DANTE_OPTION_AVAILABLE=\"TRUE\" DANTE_TYPE=\"D\" DANTE_DEFAULT_TYPE=\"D M\" CHILD=\"Layout_xml\"></DEFINITION>"),
        thirdParty ("<DEFINITION ID=\"900001\" NAME=\"Other Amp\" PROCESSOR=\"\" CTL_PCOL=\"9999999\"></DEFINITION>"),
        document ("TavrinDeviceModelComponentConf_xml", Manager::XkindDeviceModel,
                  "<DEFINITION ID=\"240000\" NAME=\"M\" BOOT_ID=\"0x5020\" PROXY_ID=\"300012\" NV_GUI=\"410000\" T_1=\"DRAVIK 88\""
                  " T_3=\"Other Amp\" IO_BOARD_T_0=\"9999999\" IO_BOARD_T_1=\"600001\" IO_BOARD_T_2=\"0\"></DEFINITION>"),
        document ("TavrinGenericProtocolConf_xml", Manager::XkindGenericProtocol, "<DEFINITION ID=\"2000036\" NAME=\"P\"></DEFINITION>"),
        document ("TavrinEditorConf_xml", Manager::XkindEditor, ""),
    };

    // The rack's CHILD and the image of IO point 280001 pass only through the names that
    // lintWithOneImage knows.
    const auto breaches = lintWithOneImage (documents);
    EXPECT_TRUE (breaches.isEmpty()) << breaches.joinIntoString ("\n");
}

// A message names the document and then the definition by its ID. Where the ID is absent, not
// decimal or 0, the position counted from 1 takes its place, as in DEFINITION #2 for the second
// element. Breaches of the frame itself name the document alone.
TEST (DefinitionCatalogueLint, NamesTheDocumentAndTheDefinitionOfEachBreach)
{
    // name serves the failure output only; expected holds the full messages in the order the lint
    // gives them.
    struct Case { const char* name; std::vector<Lint> documents; juce::StringArray expected; };

    // The order of documents inside a case matters: where two share an ID or a NAME, the breach
    // falls on the later one, so the third-party document is blamed for what the rack document has
    // already used. The first byte beyond ASCII stands at offset 169 counted from 0: 40 bytes of
    // declaration, 87 of frame up to the end of the LIBRARY line and 42 of the DEFINITION before
    // it.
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
          { processors ("<DEFINITION ID=\"610000\" NAME=\"NO_PROCESSOR\" MAX_MEM=\"0,1\"></DEFINITION>") },
          { "TavrinDeviceProcessorConf_xml: ID 610000: MAX_MEM=\"0,1\" separates its tokens with commas" } },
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
          { modules (module (1, "Router")) },
          { "TavrinDSPComponentConf_xml: ID 1: NAME \"Router\" is not 8 characters of A-Z, a-z, 0-9 and _" } },
        { "a control-logic name with a dash",
          { blocks ("<DEFINITION ID=\"800100\" NAME=\"AND-___C\"></DEFINITION>") },
          { "TavrinCTLComponentConf_xml: ID 800100: NAME \"AND-___C\" is not 8 characters of A-Z, a-z, 0-9 and _" } },
        { "a rack device named like a DSP module",
          { modules (module (1, "Router_0")),
            thirdParty ("<DEFINITION ID=\"900001\" NAME=\"Router_0\"></DEFINITION>") },
          { "Tavrin3rdPartyDeviceConf_xml: ID 900001: NAME \"Router_0\" is also the NAME of a DSP module" } },
    };

    for (const auto& c : cases)
    {
        const auto breaches = lintWithOneImage (c.documents);
        // Compares the lists element by element, so an additional breach, a missing one or another
        // order fails the case. The joined text then shows what the lint really returned.
        EXPECT_EQ (breaches, c.expected) << c.name << ":\n" << breaches.joinIntoString ("\n");
    }
}

// The three lambdas below build a document list around one definition, so a case states only the
// attributes or elements it is about. Cases that need a module to be missing write their own list
// instead, because the shared hardware document holds 65517 and 65527.
TEST (DefinitionCatalogueLint, HoldsProcessorsBoardsAndModulesToTheHardwareRules)
{
    // The fixed and card modules the processors and boards below may name.
    const auto hardware = modules (module (65529, "CPU____0") + module (65531, "HW_____0") + module (65530, "SYS____0")
                                   + module (65517, "DRVCPU_0") + module (65516, "DRVANLG0") + module (65525, "DCardIn0")
                                   + module (65527, "ACardIn0") + module (65526, "ACardOu0") + module (65523, "LCardIn0"));
    // Goes with the cases about processor lists, so that NO_PROCESSOR is a known name. The two
    // malformed lists then break the form alone, and in "(NO_PROCESSOR)(DSP_X)" just the second
    // name is unknown.
    const auto noProcessor = processors ("<DEFINITION ID=\"610000\" NAME=\"NO_PROCESSOR\"></DEFINITION>");

    // A processor may leave out all three fixed modules, so the sampling-rate case yields a single
    // breach. Being in the hardware document is not enough for a module: 65530 exists but is
    // refused as HW_MOD_DEF, because the attribute also asks for the right role. With 65529 as CPU
    // module two cores are a breach; with 65517 two are allowed and three are not.
    const auto processor = [&] (const std::string& attributes)
    {
        return std::vector<Lint> { hardware, processors ("<DEFINITION ID=\"610001\" NAME=\"P\"" + attributes + "></DEFINITION>") };
    };

    // The card module is held against the points of the board. 65526 is an output card and fails
    // beside G_3_T_4_IN; 65525 is a paired card and fails on a board with G_3_T_2_IN alone. 65524
    // is refused even with both directions, and since the hardware document does not hold it, the
    // message shows that the role is judged ahead of the existence. The points text needs no
    // leading blank, as the IO tag already ends in one.
    const auto board = [&] (const std::string& attributes, const std::string& points)
    {
        return std::vector<Lint> { hardware, boards ("<DEFINITION ID=\"600100\" NAME=\"B\"" + attributes + "><IO " + points + "></IO></DEFINITION>") };
    };

    // Puts the elements into module 1 as its content. No processor or board document is needed,
    // because the parameter rules look at the module alone.
    const auto parameters = [&] (const std::string& elements)
    {
        return std::vector<Lint> { modules (module (1, "Router_0", {}, elements)) };
    };

    // The identifiers in these prefixes repeat those the lambdas and module cases write, so either
    // side can change only together with the other.
    const juce::String processorBreach = "TavrinDeviceProcessorConf_xml: ID 610001: ";
    const juce::String boardBreach = "TavrinIOBoardConf_xml: ID 600100: ";
    const juce::String moduleBreach = "TavrinDSPComponentConf_xml: ID 1: ";
    // End of the message for a policy outside the list. An absent attribute is reported in the
    // same way with an empty value between the quotes, hence its use in two cases.
    const juce::String policies = "is none of NONE, MODULE, CHANNEL, AUX, AUX_CHNL0, CHANNEL_AUX";

    struct Case { const char* name; std::vector<Lint> documents; juce::StringArray expected; };

    // In the range cases an absent D_MIN or DEFAULT counts as 0: DEFAULT 7 is held against 0..5,
    // and a missing DEFAULT lies below 1..5. A real default is scaled by its precision before the
    // comparison, so 0.6 with PRECISION 1 becomes 6 and exceeds D_MAX 5, although 0.6 itself would
    // not. A missing VT is treated as the integer type, which is why "low" fails without one. The
    // meter case expects two messages, one for each third-party attribute, with THIRD_TOGGLE ahead
    // of THIRD_INC.
    const Case cases[] = {
        // Processors
        { "a sampling rate beyond 192KHz", processor (" SAMPLE_RATES=\"0 3\""),
          { processorBreach + "SAMPLE_RATES token \"3\" is no sampling-rate index 0 to 2" } },
        { "a system module given as hardware module", processor (" HW_MOD_DEF=\"65530\""),
          { processorBreach + "HW_MOD_DEF 65530 names no hardware module" } },
        { "a CPU module that is no fixed module", processor (" CPU_MOD_DEF=\"65525\""),
          { processorBreach + "CPU_MOD_DEF 65525 names no CPU module" } },
        { "fixed modules of both families", processor (" CPU_MOD_DEF=\"65529\" HW_MOD_DEF=\"65516\" SYS_MOD_DEF=\"65530\""),
          { processorBreach + "HW_MOD_DEF 65516 is a rack module beside compact ones" } },
        { "a compact processor of two cores", processor (" NUM_OF_DSP_CORE=\"2\" CPU_MOD_DEF=\"65529\""),
          { processorBreach + "NUM_OF_DSP_CORE \"2\" is not 1: only rack processors have two cores" } },
        { "a rack processor of three cores", processor (" NUM_OF_DSP_CORE=\"3\" CPU_MOD_DEF=\"65517\""),
          { processorBreach + "NUM_OF_DSP_CORE \"3\" is not 1 or 2" } },
        { "a fixed module missing from the DSP document",
          { modules (module (1, "Router_0")), processors ("<DEFINITION ID=\"610001\" NAME=\"P\" CPU_MOD_DEF=\"65517\"></DEFINITION>") },
          { processorBreach + "CPU_MOD_DEF 65517 names no DSP module" } },

        // IO boards
        { "a board point outside group 3", board ({}, "G_1_T_4_IN=\"4\""),
          { boardBreach + "IO G_1_T_4_IN is no group-3 count of a card kind" } },
        { "a board point of a schematic kind", board ({}, "G_3_T_14_IN=\"4\""),
          { boardBreach + "IO G_3_T_14_IN is no group-3 count of a card kind" } },
        { "a minimum above the number of points", board (" MIN_NUM_OF_POINTS=\"8\" NUM_OF_POINTS=\"4\"", "G_3_T_4_IN=\"4\""),
          { boardBreach + "MIN_NUM_OF_POINTS 8 is above NUM_OF_POINTS 4" } },
        { "a sampling rate of its own", board (" SUPPORT_RATE=\"3\"", "G_3_T_4_IN=\"4\""),
          { boardBreach + "SUPPORT_RATE \"3\" is not 0, 1, 2 or 4" } },
        { "an output card module on an input board", board (" CARD_MODULE_ID=\"65526\"", "G_3_T_4_IN=\"4\""),
          { boardBreach + "CARD_MODULE_ID 65526 is no card module for the board's points" } },
        { "a logic card module on an audio board", board (" CARD_MODULE_ID=\"65523\"", "G_3_T_4_IN=\"4\""),
          { boardBreach + "CARD_MODULE_ID 65523 is no card module for the board's points" } },
        { "a paired card module on a one-way board", board (" CARD_MODULE_ID=\"65525\"", "G_3_T_2_IN=\"16\""),
          { boardBreach + "CARD_MODULE_ID 65525 is no card module for the board's points" } },
        { "the output half of a paired card", board (" CARD_MODULE_ID=\"65524\"", "G_3_T_2_IN=\"16\" G_3_T_2_OUT=\"16\""),
          { boardBreach + "CARD_MODULE_ID 65524 is no card module a board may name" } },
        { "a card module missing from the DSP document",
          { modules (module (1, "Router_0")),
            boards ("<DEFINITION ID=\"600100\" NAME=\"B\" CARD_MODULE_ID=\"65527\"><IO G_3_T_4_IN=\"4\"></IO></DEFINITION>") },
          { boardBreach + "CARD_MODULE_ID 65527 names no DSP module" } },

        // DSP modules
        { "a module without its rack cost element",
          { modules ("<DEFINITION ID=\"1\" NAME=\"Router_0\"><DSP_HALVORAN_MIPS></DSP_HALVORAN_MIPS></DEFINITION>") },
          { moduleBreach + "DSP_DRAVIK_MIPS absent" } },
        { "two compact cost elements",
          { modules ("<DEFINITION ID=\"1\" NAME=\"Router_0\"><DSP_HALVORAN_MIPS></DSP_HALVORAN_MIPS>"
                     "<dsp_halvoran_mips></dsp_halvoran_mips><DSP_DRAVIK_MIPS></DSP_DRAVIK_MIPS></DEFINITION>") },
          { moduleBreach + "DSP_HALVORAN_MIPS 2 times" } },
        { "a processor list with a blank", { noProcessor, modules (module (1, "Router_0", " SUPPORTED_PROCESSOR=\"(NO_PROCESSOR) (NO_PROCESSOR)\"")) },
          { moduleBreach + "SUPPORTED_PROCESSOR \"(NO_PROCESSOR) (NO_PROCESSOR)\" is not a run of (NAME)" } },
        { "a processor list without parentheses", { noProcessor, modules (module (1, "Router_0", " EXCLUDED_PROCESSOR=\"NO_PROCESSOR\"")) },
          { moduleBreach + "EXCLUDED_PROCESSOR \"NO_PROCESSOR\" is not a run of (NAME)" } },
        { "an excluded processor no document holds", { noProcessor, modules (module (1, "Router_0", " EXCLUDED_PROCESSOR=\"(NO_PROCESSOR)(DSP_X)\"")) },
          { moduleBreach + "EXCLUDED_PROCESSOR (DSP_X) names no processor" } },
        { "an exclusive module no document holds", { modules (module (1, "Router_0", " EXCLUSIVE_MOD_ID=\"1 7\"")) },
          { moduleBreach + "EXCLUSIVE_MOD_ID 7 names no DSP module" } },

        // DSP parameters
        { "a parameter identifier above 127", parameters ("<DSP_PARAMETER ID=\"200\" DUPLICATE_POLICY=\"MODULE\"></DSP_PARAMETER>"),
          { moduleBreach + "DSP_PARAMETER #1: ID \"200\" is not 0 to 127" } },
        { "a parameter identifier twice",
          parameters ("<DSP_PARAMETER ID=\"3\" DUPLICATE_POLICY=\"MODULE\"></DSP_PARAMETER><DSP_PARAMETER ID=\"3\" DUPLICATE_POLICY=\"CHANNEL\"></DSP_PARAMETER>"),
          { moduleBreach + "DSP_PARAMETER 3: ID given twice in the module" } },
        { "a value type of its own", parameters ("<DSP_PARAMETER ID=\"0\" VT=\"5\" DUPLICATE_POLICY=\"MODULE\"></DSP_PARAMETER>"),
          { moduleBreach + "DSP_PARAMETER 0: VT \"5\" is not 0 to 4" } },
        { "a module type of its own", parameters ("<DSP_PARAMETER ID=\"0\" MODTYPE=\"10\" DUPLICATE_POLICY=\"MODULE\"></DSP_PARAMETER>"),
          { moduleBreach + "DSP_PARAMETER 0: MODTYPE \"10\" is not 0 to 9" } },
        { "a policy spelling the catalogue does not use", parameters ("<DSP_PARAMETER ID=\"0\" DUPLICATE_POLICY=\"PER_AUX_CHNL0\"></DSP_PARAMETER>"),
          { moduleBreach + "DSP_PARAMETER 0: DUPLICATE_POLICY \"PER_AUX_CHNL0\" " + policies } },
        { "no policy", parameters ("<DSP_PARAMETER ID=\"0\"></DSP_PARAMETER>"),
          { moduleBreach + "DSP_PARAMETER 0: DUPLICATE_POLICY \"\" " + policies } },
        { "an integer default above the range",
          parameters ("<DSP_PARAMETER ID=\"0\" VT=\"0\" DEFAULT=\"7\" D_MAX=\"5\" DUPLICATE_POLICY=\"MODULE\"></DSP_PARAMETER>"),
          { moduleBreach + "DSP_PARAMETER 0: DEFAULT \"7\" lies outside D_MIN..D_MAX (0..5)" } },
        { "no default, and 0 below the range",
          parameters ("<DSP_PARAMETER ID=\"0\" D_MIN=\"1\" D_MAX=\"5\" DUPLICATE_POLICY=\"MODULE\"></DSP_PARAMETER>"),
          { moduleBreach + "DSP_PARAMETER 0: DEFAULT \"\" lies outside D_MIN..D_MAX (1..5)" } },
        { "a real default beyond the range scaled by the precision",
          parameters ("<DSP_PARAMETER ID=\"0\" VT=\"2\" DEFAULT=\"0.6\" D_MAX=\"5\" PRECISION=\"1\" DUPLICATE_POLICY=\"MODULE\"></DSP_PARAMETER>"),
          { moduleBreach + "DSP_PARAMETER 0: DEFAULT \"0.6\" lies outside D_MIN..D_MAX (0..5)" } },
        { "a truth default written as a word",
          parameters ("<DSP_PARAMETER ID=\"0\" VT=\"1\" DEFAULT=\"on\" DUPLICATE_POLICY=\"MODULE\"></DSP_PARAMETER>"),
          { moduleBreach + "DSP_PARAMETER 0: DEFAULT \"on\" is not a number of its VT" } },
        { "an integer default written as a word",
          parameters ("<DSP_PARAMETER ID=\"0\" DEFAULT=\"low\" D_MIN=\"-5\" DUPLICATE_POLICY=\"MODULE\"></DSP_PARAMETER>"),
          { moduleBreach + "DSP_PARAMETER 0: DEFAULT \"low\" is not a number of its VT" } },
        { "3rd-party control of a meter",
          parameters ("<DSP_PARAMETER ID=\"0\" MODTYPE=\"1\" THIRD_TOGGLE=\"TRUE\" THIRD_INC=\"TRUE\" DUPLICATE_POLICY=\"CHANNEL\"></DSP_PARAMETER>"),
          { moduleBreach + "DSP_PARAMETER 0: THIRD_TOGGLE on a meter (MODTYPE 1)", moduleBreach + "DSP_PARAMETER 0: THIRD_INC on a meter (MODTYPE 1)" } },
    };

    for (const auto& c : cases)
    {
        const auto breaches = lintWithOneImage (c.documents);
        // A case written for one rule also proves that its documents keep the others, since the
        // expected list leaves no room for a further message.
        EXPECT_EQ (breaches, c.expected) << c.name << ":\n" << breaches.joinIntoString ("\n");
    }
}

// Starts from one rack device and one device model that pass together, then changes a single fact
// per case and expects a single message. The two are tied by BOOT_ID, by the name RACK in T_1 and
// by the boards both refer to, so a change on one side can surface as a breach on the other.
TEST (DefinitionCatalogueLint, HoldsDevicesAndTheirModelsToWhatTheyName)
{
    using Attributes = std::map<std::string, std::string>;

    // Writes the attributes in the alphabetical order of the map, not in the order of the
    // initialiser, so no rule tested here may depend on where an attribute stands.
    const auto definition = [] (int id, const std::string& name, const Attributes& attributes)
    {
        std::string text = "<DEFINITION ID=\"" + std::to_string (id) + "\" NAME=\"" + name + "\"";

        // An empty value leaves the attribute out altogether. With changed, which can only set
        // keys, this is how a case removes one: BOOT_ID set to "" gives a definition without
        // BOOT_ID.
        for (const auto& [key, value] : attributes)
            if (! value.empty())
                text += " " + key + "=\"" + value + "\"";

        return text + "></DEFINITION>";
    };

    // Takes the base map by value, so rack and family stay as they are for the next case. A key
    // that exists is replaced, as IOCARD_MAX 24 by 25, and a new one is added, as SLOT_TYPE_3.
    const auto changed = [] (Attributes attributes, const Attributes& changes)
    {
        for (const auto& [key, value] : changes)
            attributes[key] = value;

        return attributes;
    };

    // A rack processor of two rates, two Dante boards of one rate each, a
    // protocol, a family and its device.
    const Attributes rack { { "PROCESSOR", "R" }, { "BOOT_ID", "0x5020" }, { "MASTER_IO_CARD", "M" }, { "DANTE_OPTION_AVAILABLE", "TRUE" },
                            { "DANTE_TYPE", "D48 D96" }, { "DANTE_DEFAULT_TYPE", "D48 D96" }, { "CTL_PCOL", "2000000" },
                            { "CHILD", "Layout_xml" }, { "IOCARD_MAX", "24" } };
    // PROXY_ID and NV_GUI lie inside the ranges the lint allows, 300000 to 300012 and 410000 to
    // 410011. Of the board types, 9999999 is accepted without a board of that number, while 601000
    // has to exist and is the board D48.
    const Attributes family { { "BOOT_ID", "0x5020" }, { "PROXY_ID", "300007" }, { "NV_GUI", "410008" }, { "T_1", "RACK" },
                              { "IO_BOARD_T_0", "9999999" }, { "IO_BOARD_T_1", "601000" } };

    // moreModels is appended to the document that holds the family, after it, so a second model is
    // met later than the first. It must be complete DEFINITION text.
    const auto documents = [&] (const Attributes& device, const Attributes& model, const std::string& moreModels = {})
    {
        // Processor R runs at the rates 0 and 1, board D48 serves rate 0 and D96 rate 1. The
        // device therefore needs both in DANTE_DEFAULT_TYPE; with D48 alone, rate 1 of R is left
        // without a board and the lint names that rate.
        return std::vector<Lint> {
            processors ("<DEFINITION ID=\"610000\" NAME=\"NO_PROCESSOR\"></DEFINITION>"
                        "<DEFINITION ID=\"610002\" NAME=\"R\" SAMPLE_RATES=\"0 1\"></DEFINITION>"),
            boards ("<DEFINITION ID=\"600000\" NAME=\"M\"></DEFINITION><DEFINITION ID=\"601000\" NAME=\"D48\" SUPPORT_RATE=\"0\"></DEFINITION>"
                    "<DEFINITION ID=\"601001\" NAME=\"D96\" SUPPORT_RATE=\"1\"></DEFINITION>"),
            document ("TavrinGenericProtocolConf_xml", Manager::XkindGenericProtocol, "<DEFINITION ID=\"2000000\" NAME=\"P\"></DEFINITION>"),
            document ("TavrinDeviceModelComponentConf_xml", Manager::XkindDeviceModel, definition (240000, "Family", model) + moreModels),
            racks (definition (701001, "RACK", device)),
        };
    };

    // Proves the starting point first. A breach in the unchanged documents would turn up in the
    // cases below as well and hide what they are about.
    const auto clean = lintWithOneImage (documents (rack, family));
    EXPECT_TRUE (clean.isEmpty()) << clean.joinIntoString ("\n");

    const juce::String device = "TavrinDravikDeviceComponentConf_xml: ID 701001: ";
    const juce::String model = "TavrinDeviceModelComponentConf_xml: ID 240000: ";

    // One string is enough for expected, as each change leads to one breach. Empty braces for
    // either set of changes leave that definition as it is.
    struct Case { const char* name; Attributes deviceChanges; Attributes modelChanges; juce::String expected; };
    // Lists are checked token by token: in "D48 GPIO_8" only GPIO_8 is reported, and in "600000
    // 600999" only 600999. Some numbers lie one past the limit, such as 25 slots or proxy 300013.
    // The case of a model without BOOT_ID takes the attribute from the device too, because a
    // device still asking for 0x5020 would find no model and add a second message.
    const Case cases[] = {
        { "a processor no document holds", { { "PROCESSOR", "Q" } }, {}, device + "PROCESSOR \"Q\" names no processor" },
        { "a family no model has", { { "BOOT_ID", "0x5021" } }, {}, device + "BOOT_ID 0x5021 names no device model" },
        { "a master board no document holds", { { "MASTER_IO_CARD", "MASTER_X" } }, {}, device + "MASTER_IO_CARD \"MASTER_X\" names no IO board" },
        { "a slot card no document holds", { { "SLOT_TYPE_3", "D48 GPIO_8" } }, {}, device + "SLOT_TYPE_3 \"GPIO_8\" names no IO board" },
        { "a fixed card no document holds", { { "IOCARD_23", "GPIO_8" } }, {}, device + "IOCARD_23 \"GPIO_8\" names no IO board" },
        { "a network card no document holds", { { "NETWORK_LOGIC_TYPE", "NL" } }, {}, device + "NETWORK_LOGIC_TYPE \"NL\" names no IO board" },
        { "a hard-coded card that is no board", { { "IOCARD_HARDCODE", "600000 600999" } }, {},
          device + "IOCARD_HARDCODE \"600999\" is no IO board identifier" },
        { "a protocol that is none", { { "CTL_PCOL", "2000001" } }, {}, device + "CTL_PCOL \"2000001\" is neither a generic protocol nor 9999999" },
        { "more slots than a device has", { { "IOCARD_MAX", "25" } }, {}, device + "IOCARD_MAX \"25\" is not 0 to 24" },
        { "no default Dante board at one rate", { { "DANTE_DEFAULT_TYPE", "D48" } }, {},
          device + "DANTE_DEFAULT_TYPE has no Dante board for sampling rate 1 of R" },
        { "a CHILD no resource holds", { { "CHILD", "Gone_xml" } }, {}, device + "CHILD \"Gone_xml\" names no resource" },
        { "a CHILD of another element", { { "CHILD", "Panel_xml" } }, {},
          device + "CHILD \"Panel_xml\" holds no SCHEMATIC element, which the device loads" },
        { "a CHILD without the file header", { { "CHILD", "Plain_xml" } }, {}, device + "CHILD \"Plain_xml\" is no layout with the file header" },
        { "a proxy the factory lacks", {}, { { "PROXY_ID", "300013" } }, model + "PROXY_ID \"300013\" is not 300000 to 300012" },
        { "a canvas object for the network view", {}, { { "NV_GUI", "400008" } }, model + "NV_GUI \"400008\" is not 410000 to 410011" },
        { "a model without boot identifier", { { "BOOT_ID", "" } }, { { "BOOT_ID", "" } },
          model + "BOOT_ID absent or 0: no device finds the model" },
        { "a model name of no device", {}, { { "T_2", "RACK_2U" } }, model + "T_2 \"RACK_2U\" names no device of library kind 13" },
        { "a card type of no board", {}, { { "IO_BOARD_T_4", "600100" } }, model + "IO_BOARD_T_4 600100 is neither an IO board, 0 nor 9999999" },
    };

    for (const auto& c : cases)
    {
        // Both sets of changes start again from rack and family, so the cases are independent and
        // may be put in any order.
        const auto breaches = lintWithOneImage (documents (changed (rack, c.deviceChanges), changed (family, c.modelChanges)));
        EXPECT_EQ (breaches, juce::StringArray (c.expected)) << c.name << ":\n" << breaches.joinIntoString ("\n");
    }

    // The loaders index a family by its boot identifier once.
    const auto twice = lintWithOneImage (documents (rack, family, definition (240001, "Twin", changed (family, { { "T_1", "" } }))));
    // The later model is blamed and the message points to the earlier one. The twin keeps the
    // family's PROXY_ID, NV_GUI and board types, which brings no further breach: of what the two
    // still share, only the boot identifier has to be unique.
    EXPECT_EQ (twice, juce::StringArray ("TavrinDeviceModelComponentConf_xml: ID 240001: BOOT_ID 0x5020 is also the boot identifier of "
                                         "TavrinDeviceModelComponentConf_xml: ID 240000"))
        << twice.joinIntoString ("\n");

    // Only the classes that load a default layout take a CHILD.
    const auto dante = lintWithOneImage ({ racks (definition (701002, "DANTE", { { "CHILD", "Layout_xml" } })) });
    // Layout_xml is a valid layout and passes as the CHILD of device 701001, so the breach here
    // comes from the class of 701002 and not from the resource.
    EXPECT_EQ (dante, juce::StringArray ("TavrinDravikDeviceComponentConf_xml: ID 701002: CHILD \"Layout_xml\" on a class that loads no default layout"))
        << dante.joinIntoString ("\n");
}

// A module carries its costs twice, in DSP_HALVORAN_MIPS for compact processors and in
// DSP_DRAVIK_MIPS for rack ones. The rules are applied to each element by itself, and the message
// names the element, so a case usually spoils one of them and leaves the other bare.
TEST (DefinitionCatalogueLint, HoldsModulesToTheCostRulesTheCompileHonours)
{
    // Fits the cases built on module 1. The rules about fixed cost tables hang on particular
    // identifiers, so the cases for 65, 66 and 125 spell out their own prefix.
    const juce::String breach = "TavrinDSPComponentConf_xml: ID 1: ";

    /** A module with its own attributes, IO and band children and cost elements. */
    const auto withCosts = [] (int id, const std::string& attributes, const std::string& compact, const std::string& rack,
                               const std::string& content = {})
    {
        // The fixed name has the eight characters the naming rule asks for, whatever the
        // identifier. The attributes, compact and rack texts are each placed straight behind a tag
        // or a quote and so need a leading blank when they are not empty.
        return std::vector<Lint> { modules ("<DEFINITION ID=\"" + std::to_string (id) + "\" NAME=\"Module_0\"" + attributes + ">" + content
                                            + "<DSP_HALVORAN_MIPS" + compact + "></DSP_HALVORAN_MIPS><DSP_DRAVIK_MIPS" + rack
                                            + "></DSP_DRAVIK_MIPS></DEFINITION>") };
    };

    // Module 1 with two bare cost elements, so that parameter cases bring no breach about costs.
    // The elements end up ahead of the cost elements, whereas module places its content after
    // them.
    const auto parameters = [&] (const std::string& attributes, const std::string& elements)
    {
        return withCosts (1, attributes, {}, {}, elements);
    };

    // Offers 16 bands as the highest count, four more than the FIR table covers. The highest flag
    // that is set decides, not the number of flags: two are set here.
    const std::string firBands = "<IO IN_1_TO_64=\"TRUE\"></IO><DSP_FREQUENCY FRQ_1=\"TRUE\" FRQ_16=\"TRUE\"></DSP_FREQUENCY>";
    // CH_ONLY is part of it because a FIR table without that flag is a breach of its own; the case
    // of too many bands would otherwise report two.
    const std::string fir = " CH_ONLY=\"TRUE\" MIPS_HARDCODE=\"TRUE\"";
    // The highest counts are multiplied: 8 inputs * 2 outputs * 3 bands = 48, above the 32 entries
    // of the room-combiner table. In the case that uses this, the rack element sets CH_ONLY, which
    // leaves the bands out and gives 8 * 2 = 16, so only the compact element is reported.
    const std::string rooms = "<IO IN_8=\"TRUE\" OUT_2=\"TRUE\"></IO><DSP_FREQUENCY FRQ_3=\"TRUE\"></DSP_FREQUENCY>";

    struct Case { const char* name; std::vector<Lint> documents; juce::StringArray expected; };

    // In SINGLE_DM_BASE the first amount is the one for Data Mem A: "0 0 0 0 0 0 512" fails
    // although it holds an amount, while "512 0 8" passes in the test of the allowances. Rates
    // need blanks between them, as "12" is read as the single index 12. A limited module needs a
    // limit for both families: PER_CORE_LIMIT on the compact element does nothing for the rack
    // one, and there is no TOTAL_LIMIT to cover it. Excluding only R still leaves the FIR module
    // free to run on the compact processor C.
    const Case cases[] = {
        { "an exclusion one-sided",
          { modules (module (1, "Router_0", " EXCLUSIVE_MOD_ID=\"2\"") + module (2, "Mixer__0")) },
          { breach + "EXCLUSIVE_MOD_ID 2 is not answered: 2 does not exclude 1" } },
        { "excluded rates run together",
          { modules (module (1, "Router_0", " EXCLUDED_SAMPLING_RATE=\"12\"")) },
          { breach + "EXCLUDED_SAMPLING_RATE token \"12\" is no sampling-rate index 0 to 2" } },
        { "a shared MIPS flag without its group", withCosts (1, {}, " SINGLE_MIPS=\"TRUE\"", {}),
          { breach + "DSP_HALVORAN_MIPS SINGLE_MIPS without SINGLE_MIPS_GROUP" } },
        { "a shared MIPS group without the flag", withCosts (1, {}, {}, " SINGLE_MIPS_GROUP=\"3\""),
          { breach + "DSP_DRAVIK_MIPS SINGLE_MIPS_GROUP 3 without SINGLE_MIPS" } },
        { "a shared memory group whose base skips Data Mem A",
          withCosts (1, {}, " SINGLE_DM_GROUP=\"2\" SINGLE_DM_BASE=\"0 0 0 0 0 0 512\"", {}),
          { breach + "DSP_HALVORAN_MIPS SINGLE_DM_GROUP 2 without a Data Mem A amount in SINGLE_DM_BASE: the group is never paid for the others" } },
        { "a shared memory base without a group", withCosts (1, {}, {}, " SINGLE_DM_BASE=\"512\""),
          { breach + "DSP_DRAVIK_MIPS SINGLE_DM_BASE without SINGLE_DM_GROUP" } },
        { "a per-core limit of an unlimited module", withCosts (1, {}, {}, " PER_CORE_LIMIT=\"1\""),
          { breach + "DSP_DRAVIK_MIPS PER_CORE_LIMIT without LIMITED_OBJ limits nothing" } },
        { "a total limit of an unlimited module", withCosts (1, " TOTAL_LIMIT=\"2\"", {}, {}),
          { breach + "TOTAL_LIMIT without LIMITED_OBJ limits nothing" } },
        { "a limited module without a limit for one family", withCosts (1, " LIMITED_OBJ=\"TRUE\"", " PER_CORE_LIMIT=\"1\"", {}),
          { breach + "DSP_DRAVIK_MIPS neither PER_CORE_LIMIT nor TOTAL_LIMIT: the LIMITED_OBJ module can never be placed" } },
        { "a fixed table for a module that has none", withCosts (1, {}, " DM_HARDCODE=\"TRUE\"", {}),
          { breach + "DSP_HALVORAN_MIPS MIPS_HARDCODE or DM_HARDCODE on a module without a fixed cost table" } },
        { "a FIR priced per band and channel",
          withCosts (65, " IS_MULTI_FREQUENCY=\"TRUE\"", {}, " MIPS_HARDCODE=\"TRUE\"", "<DSP_FREQUENCY FRQ_2=\"TRUE\"></DSP_FREQUENCY>"),
          { "TavrinDSPComponentConf_xml: ID 65: DSP_DRAVIK_MIPS a FIR table without CH_ONLY: its entries are per channel, the bands would count twice" } },
        { "a FIR with more bands than its table", withCosts (66, " IS_MULTI_FREQUENCY=\"TRUE\"", {}, fir, firBands),
          { "TavrinDSPComponentConf_xml: ID 66: DSP_DRAVIK_MIPS DSP_FREQUENCY offers 16 bands, beyond the FIR table's 12" } },
        { "a room combiner beyond its table",
          withCosts (125, " IS_MULTI_FREQUENCY=\"TRUE\"", " MIPS_HARDCODE=\"TRUE\"", " MIPS_HARDCODE=\"TRUE\" CH_ONLY=\"TRUE\"", rooms),
          { "TavrinDSPComponentConf_xml: ID 125: DSP_HALVORAN_MIPS a channel product of up to 48, beyond the room-combiner table's 32" } },
        { "a FIR on every processor",
          { modules (module (65529, "CPU____0") + module (65531, "HW_____0") + module (65530, "SYS____0")
                     + module (65, "FIR____0", " EXCLUDED_PROCESSOR=\"(R)\"")),
            processors ("<DEFINITION ID=\"610001\" NAME=\"C\" CPU_MOD_DEF=\"65529\" HW_MOD_DEF=\"65531\" SYS_MOD_DEF=\"65530\"></DEFINITION>\n"
                        "<DEFINITION ID=\"610002\" NAME=\"R\"></DEFINITION>") },
          { "TavrinDSPComponentConf_xml: ID 65: may run on the compact processor C, where the FIR table prices it at nothing" } },
        { "a multi-frequency module without bands", withCosts (1, " IS_MULTI_FREQUENCY=\"TRUE\"", {}, {}),
          { breach + "IS_MULTI_FREQUENCY without DSP_FREQUENCY bands" } },
        { "bands no instance takes", withCosts (1, {}, {}, {}, "<DSP_FREQUENCY FRQ_4=\"TRUE\"></DSP_FREQUENCY>"),
          { breach + "DSP_FREQUENCY bands without IS_MULTI_FREQUENCY: no instance takes them" } },
        { "parameters per auxiliary index in a module without one",
          parameters ({}, "<DSP_PARAMETER ID=\"0\" DUPLICATE_POLICY=\"AUX\"></DSP_PARAMETER>"
                          "<DSP_PARAMETER ID=\"1\" DUPLICATE_POLICY=\"CHANNEL\"></DSP_PARAMETER>"
                          "<DSP_PARAMETER ID=\"2\" DUPLICATE_POLICY=\"CHANNEL_AUX\"></DSP_PARAMETER>"),
          { breach + "DSP_PARAMETER 0: DUPLICATE_POLICY AUX in a module without IS_USE_AUX",
            breach + "DSP_PARAMETER 2: DUPLICATE_POLICY CHANNEL_AUX in a module without IS_USE_AUX" } },
        { "a 3rd-party type beyond its two bits",
          parameters ({}, "<DSP_PARAMETER ID=\"0\" DUPLICATE_POLICY=\"MODULE\" THIRD_TYPE=\"4\"></DSP_PARAMETER>"),
          { breach + "DSP_PARAMETER 0: THIRD_TYPE \"4\" is not 0 to 3" } },
        { "a wall-panel control kind in lower case",
          parameters ({}, "<DSP_PARAMETER ID=\"0\" DUPLICATE_POLICY=\"MODULE\" MINI_CONTROL_TYPE=\"mini_control_dial\"></DSP_PARAMETER>"),
          { breach + "DSP_PARAMETER 0: MINI_CONTROL_TYPE \"mini_control_dial\" is none of MINI_CONTROL_DIAL, MINI_CONTROL_BUTTON, "
                     "MINI_CONTROL_DIAL_BUTTON" } },
    };

    for (const auto& c : cases)
    {
        const auto breaches = lintWithOneImage (c.documents);
        // Where a case expects two messages, they follow the order of the parameters; the CHANNEL
        // parameter between the two auxiliary ones has to stay out of the list.
        EXPECT_EQ (breaches, c.expected) << c.name << ":\n" << breaches.joinIntoString ("\n");
    }
}

// The lint accepts a CAT value only if it is one of these keys, so a key lost or misspelled here
// would turn valid definitions into breaches.
TEST (DefinitionCatalogueLint, KnowsTheFiftyCategoryKeys)
{
    const auto& keys = XDefinitionCatalogueLint::getCategoryKeys();
    // Fails as soon as a key is added or removed, so a change of the list has to be made here too.
    EXPECT_EQ (keys.size(), 50);

    // Works on a copy, since the keys come as a const reference and removeDuplicates changes the
    // array it is called on.
    juce::StringArray unique (keys);
    // false makes the comparison respect case, so two keys that differ only in case would count as
    // different and not be found here.
    unique.removeDuplicates (false);
    // The sizes agree only if nothing was removed. Together with the count above this shows fifty
    // distinct keys, where the count alone would also accept one key given twice in place of
    // another.
    EXPECT_EQ (unique.size(), keys.size());
}
