/*
 * Checks how device model, processor and IO board definitions turn XML attributes into values, and
 * how a model library keeps its boot identifier lookup in step with its entries. Single
 * definitions pass through a local loader that builds one element from an attribute string and
 * yields null on failure, so a test has to check the result before reading from it. Library tests
 * fetch whole documents by name from a fixture source instead. Where log output is compared, the
 * capture has to exist before the load that produces it.
 */
#include "model/XDefinitionLibraries.h"
#include "model/XDefinitionLibraryManager.h"
#include "XDefinitionTestDocuments.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // Wraps the attribute string and optional child markup in one DEFINITION element and lets a
    // fresh Definition read it. The parsed element goes out of scope on return, so the getters can
    // rely only on what the definition kept for itself.
    template <typename Definition>
    std::unique_ptr<Definition> load (const juce::String& attributes, const juce::String& children = {})
    {
        const auto element = parseElement ("<DEFINITION " + attributes + ">" + children + "</DEFINITION>");
        auto definition = std::make_unique<Definition>();

        // The null test has to stand first: the short circuit keeps markup that did not parse from
        // reaching XloadXML as a null pointer. A result of 0 from XloadXML counts as a failed
        // load, and both failures look the same to the caller.
        if (element == nullptr || definition->XloadXML (element.get()) == 0)
            return {};

        return definition;
    }
}

TEST (DeviceModelDefinition, ReadsModelNamesFirmwareAndCardTypes)
{
    const auto model = load<XDeviceModelDefinition> ("ID=\"240000\" NAME=\"DRAVIK 88\" MANUFACTURER=\"Tavrin\" "
                                                     "BOOT_ID=\"0x2021\" PROXY_ID=\"400000\" NV_GUI=\"410000\" "
                                                     "T_1=\"DRAVIK 88\" T_2=\"\" T_3=\"DRAVIK 88D\" T_17=\"Never\" "
                                                     "CPU_FW=\"4.1.0\" ANALOG_FW=\"2.0\" PANEL_FW=\"1.1\" "
                                                     "IO_BOARD_T_0=\"600000\" IO_BOARD_T_22=\"600001\" IO_BOARD_T_23=\"9\"");
    ASSERT_NE (model, nullptr);

    // T_2 is empty and drops out without leaving a blank entry, so the name from T_3 moves up to
    // second place. T_17 is given too but is not read.
    EXPECT_EQ (model->XgetModelNames(), juce::StringArray ({ "DRAVIK 88", "DRAVIK 88D" }));
    EXPECT_EQ (model->XgetModelNameList(), model->XgetModelNames());
    EXPECT_EQ (model->XgetManufacturer(), "Tavrin");
    // The attribute text is hexadecimal with a 0x prefix, so the value has to be parsed as such
    // and not as a decimal number.
    EXPECT_EQ ((int) model->XgetBootID(), 0x2021);
    EXPECT_EQ (model->XgetProxyTypeID(), 400000);
    EXPECT_EQ (model->XgetNetworkViewTypeID(), 410000);
    EXPECT_EQ (model->XgetCPUFirmware(), "4.1.0");
    EXPECT_EQ (model->XgetAnalogFirmware(), "2.0");
    EXPECT_EQ (model->XgetPanelFirmware(), "1.1");
    EXPECT_EQ (model->XgetIOBoardType (0), 600000);
    EXPECT_EQ (model->XgetIOBoardType (1), 0);
    EXPECT_EQ (model->XgetIOBoardType (22), 600001);
    // Slot 23 was given 9 in the XML and still reads 0, while slot 22 is honoured. Slot 1 shows
    // that an absent slot reads 0 as well, so a caller cannot tell the two apart.
    EXPECT_EQ (model->XgetIOBoardType (23), 0);
}

TEST (DeviceModelDefinition, TheFirstModelOfABootIdentifierKeepsIt)
{
    XFixtureDocumentSource source;
    XLogCapture log (1);
    XDeviceModelDefinitionLibrary library;

    // A repeated boot identifier does not fail the load; it is reported in the log, and the later
    // model is still stored in the library.
    EXPECT_TRUE (library.XloadLibraryXML ("TavrinDeviceModelComponentConf_xml", source));
    // The message gives the boot identifier in decimal: 0x2021 is 8225. Comparing the whole list
    // also proves that nothing else was logged at this level.
    EXPECT_EQ (log.getMessages(), juce::StringArray ({
        "XDeviceModelDefinitionLibrary::xloadComponentDefinition: try to add in duplicate boot ID=8225" }));

    ASSERT_NE (library.XgetDefinitionByBootID (0x2021), nullptr);
    EXPECT_EQ (library.XgetDefinitionByBootID (0x2021)->XgetID(), 240000);
    EXPECT_NE (library.XfindDefinitionByID (240001), nullptr) << "the later model stays reachable by identifier";
    EXPECT_NE (library.XfindDefinitionByName ("DRAVIK 88 Rev B"), nullptr);
    EXPECT_EQ (library.XgetDefinitionByBootID (0x2022), nullptr);
}

// The second entry repeats identifier 1 but brings a boot identifier of its own, 0x20. If the boot
// index were filled before the library had accepted the entry, 0x20 would lead to a model that the
// library does not hold.
TEST (DeviceModelDefinition, ARefusedDuplicateIdentifierNeverEntersTheBootIndex)
{
    XFixtureDocumentSource source;
    source.setDocument ("Models_xml", makeLibraryDocument ("<DEFINITION ID=\"1\" NAME=\"A\" BOOT_ID=\"0x10\"/>"
                                                          "<DEFINITION ID=\"1\" NAME=\"B\" BOOT_ID=\"0x20\"/>"));
    XDeviceModelDefinitionLibrary library;

    EXPECT_TRUE (library.XloadLibraryXML ("Models_xml", source));
    EXPECT_EQ (library.XgetDefinitionByBootID (0x20), nullptr);
    ASSERT_NE (library.XgetDefinitionByBootID (0x10), nullptr);

    // Removal has to clear the boot index together with the entry, otherwise the lookup would go
    // on returning a model that has left the library.
    EXPECT_TRUE (library.XremoveDefinitionByID (1));
    EXPECT_EQ (library.XgetDefinitionByBootID (0x10), nullptr) << "a removed model is no longer found by boot identifier";
}

TEST (DeviceModelDefinition, TheManagerForwardsBootLookups)
{
    // The source is declared before the manager that is built on it, so it is destroyed after it.
    // The lookups below depend on XloadDefinitionLibraries having run.
    XFixtureDocumentSource source;
    XDefinitionLibraryManager manager (source);
    manager.XloadDefinitionLibraries();

    ASSERT_NE (manager.XgetDeviceModelByBootID (0x2021), nullptr);
    EXPECT_EQ (manager.XgetDeviceModelByBootID (0x2021)->XgetName(), "DRAVIK 88");
    EXPECT_EQ (manager.XgetDeviceModelByBootID (1), nullptr);
}

//==============================================================================
TEST (DeviceProcessorDefinition, ReadsBudgetsLimitsAndRates)
{
    // NUM_OF_DSP_CORE is left out to show its default, and MAX_MEM carries three tokens where
    // seven kinds can be asked for.
    const auto processor = load<XDeviceProcessorDefinition> (
        "ID=\"610001\" NAME=\"SHARC_2\" MAX_MIPS=\"400\" MAX_MEM=\"43520 0 28000\" MAX_AUDIO_IO=\"64\" "
        "MAX_NETWORK_IO=\"32\" MAX_RESERVED_IO=\"4\" MAX_LOGIC_IO=\"16\" MAX_CONTROL_IO=\"8\" MAX_TRIGGER_IO=\"65537\" "
        "HW_MOD_ID=\"1\" HW_MOD_DEF=\"100\" SYS_MOD_ID=\"2\" SYS_MOD_DEF=\"101\" CPU_MOD_ID=\"3\" CPU_MOD_DEF=\"102\" "
        "SAMPLE_RATES=\"0 1 2\"");
    ASSERT_NE (processor, nullptr);

    EXPECT_EQ (processor->XgetNumDSPCores(), 1) << "one core unless given";
    EXPECT_EQ (processor->XgetMaxMips(), 400);

    // The tokens are assigned by position: 43520, 0 and 28000 go to kinds 0 to 2, and the kinds
    // without a token stay 0.
    const int memory[] = { 43520, 0, 28000, 0, 0, 0, 0 };

    for (int kind = 0; kind < 7; ++kind)
        EXPECT_EQ (processor->XgetMaxMemory (kind), memory[kind]) << "kind " << kind;

    // Kind 7 is one past the last kind, and asking for it gives 0.
    EXPECT_EQ (processor->XgetMaxMemory (7), 0);
    EXPECT_EQ ((int) processor->XgetMaxAudioIO(), 64);
    EXPECT_EQ ((int) processor->XgetMaxNetworkIO(), 32);
    EXPECT_EQ ((int) processor->XgetMaxReservedIO(), 4);
    EXPECT_EQ ((int) processor->XgetMaxLogicIO(), 16);
    EXPECT_EQ ((int) processor->XgetMaxControlIO(), 8);
    // 65537 is 0x10001, and its low 16 bits are 1. A count above 65535 is therefore cut down
    // without failing the load.
    EXPECT_EQ ((int) processor->XgetMaxTriggerIO(), 1) << "16 bits kept";
    EXPECT_EQ ((int) processor->XgetHardwareModuleID(), 1);
    EXPECT_EQ ((int) processor->XgetHardwareModuleDefinition(), 100);
    EXPECT_EQ ((int) processor->XgetSystemModuleID(), 2);
    EXPECT_EQ ((int) processor->XgetSystemModuleDefinition(), 101);
    EXPECT_EQ ((int) processor->XgetCPUModuleID(), 3);
    EXPECT_EQ ((int) processor->XgetCPUModuleDefinition(), 102);
    EXPECT_EQ (processor->XgetSamplingRates(), juce::Array<int> ({ 0, 1, 2 }));

    // Eight tokens for seven kinds: kind 6 takes the 7, and the 8 has nowhere to go.
    const auto twoCores = load<XDeviceProcessorDefinition> ("ID=\"610002\" NUM_OF_DSP_CORE=\"2\" MAX_MEM=\"1 2 3 4 5 6 7 8\"");
    ASSERT_NE (twoCores, nullptr);
    EXPECT_EQ (twoCores->XgetNumDSPCores(), 2);
    EXPECT_EQ (twoCores->XgetMaxMemory (6), 7) << "tokens after the seventh are ignored";
}

//==============================================================================
TEST (IOBoardDefinition, OffersTheCountsFromTheMinimumToTheNumberOfPoints)
{
    // Choices run from the minimum to the number, both included, so 1 and 4 give four entries. The
    // list is empty when the minimum is 0, lies above the number, or is missing and so equals the
    // number. The last row reaches 4096, which is still accepted.
    const std::tuple<const char*, juce::Array<int>> cases[] =
    {
        { "MIN_NUM_OF_POINTS=\"1\" NUM_OF_POINTS=\"4\"", { 1, 2, 3, 4 } },
        { "NUM_OF_POINTS=\"4\"", {} },                              // the minimum defaults to the number
        { "MIN_NUM_OF_POINTS=\"0\" NUM_OF_POINTS=\"4\"", {} },
        { "MIN_NUM_OF_POINTS=\"5\" NUM_OF_POINTS=\"4\"", {} },
        { "MIN_NUM_OF_POINTS=\"4095\" NUM_OF_POINTS=\"4096\"", { 4095, 4096 } },
    };

    for (const auto& [attributes, counts] : cases)
    {
        const auto board = load<XIOBoardDefinition> (juce::String ("ID=\"600000\" ") + attributes);
        ASSERT_NE (board, nullptr) << attributes;
        EXPECT_EQ (board->XgetPointCountChoices(), counts) << attributes;
        // The texts run parallel to the counts, so an index chosen in one list is valid in the
        // other.
        EXPECT_EQ (board->XgetPointCountTexts().size(), counts.size()) << attributes;
    }

    const auto board = load<XIOBoardDefinition> ("ID=\"600000\" MIN_NUM_OF_POINTS=\"2\" NUM_OF_POINTS=\"3\"");
    EXPECT_EQ (board->XgetPointCountTexts(), juce::StringArray ({ "2", "3" }));
    EXPECT_EQ (board->XgetMinimumPoints(), 2);
    EXPECT_EQ (board->XgetNumPoints(), 3);
}

TEST (IOBoardDefinition, CountsOutsideTheBoundReadAsAbsent)
{
    const juce::String minimumMessage ("XIOBoardDefinition->XloadXML: Point count out of range for :MIN_NUM_OF_POINTS. Skipping!");
    const juce::String numberMessage ("XIOBoardDefinition->XloadXML: Point count out of range for :NUM_OF_POINTS. Skipping!");

    // The messages are listed in the order they are logged. The first case reports the number
    // before the minimum, because the minimum needs the number as its default.
    struct Case { const char* attributes; int minimum, number; juce::StringArray messages; };
    const Case cases[] =
    {
        // Once four billion choices.
        { "MIN_NUM_OF_POINTS=\"-2147483648\" NUM_OF_POINTS=\"2147483647\"", 0, 0, { numberMessage, minimumMessage } },
        { "MIN_NUM_OF_POINTS=\"-1\" NUM_OF_POINTS=\"4\"", 4, 4, { minimumMessage } },
        { "MIN_NUM_OF_POINTS=\"1\" NUM_OF_POINTS=\"4097\"", 1, 0, { numberMessage } },
        { "NUM_OF_POINTS=\"-4\"", 0, 0, { numberMessage } },
    };

    // A rejected number reads 0, and a rejected minimum falls back to the number. With -1 and 4
    // the minimum becomes 4; with 1 and 4097 the number becomes 0 while the minimum stays 1.
    // Neither outcome offers a choice.
    for (const auto& c : cases)
    {
        // A new capture for each case keeps the messages of earlier cases out of the comparison.
        XLogCapture log (1);
        const auto board = load<XIOBoardDefinition> (juce::String ("ID=\"600000\" ") + c.attributes);
        ASSERT_NE (board, nullptr) << c.attributes;
        EXPECT_EQ (board->XgetMinimumPoints(), c.minimum) << c.attributes;
        EXPECT_EQ (board->XgetNumPoints(), c.number) << c.attributes;
        EXPECT_TRUE (board->XgetPointCountChoices().isEmpty()) << c.attributes;
        EXPECT_EQ (log.getMessages(), c.messages) << c.attributes;
    }
}

TEST (IOBoardDefinition, ReadsItsFlagsRateAffiliatesAndOrderCode)
{
    const auto board = load<XIOBoardDefinition> ("ID=\"600000\" DESC=\"Four analog inputs\" IOFIX=\"TRUE\" MASTER=\"TRUE\" "
                                                 "CARD_MODULE_ID=\"66000\" SUPPORT_RATE=\"1\" AFFELIATES=\"600001 600002\" "
                                                 "SKU=\"AI-4\"",
                                                 "<IO G_3_T_14_IN=\"4\" G_3_T_14_IN_0=\"Analog 1\"/>");
    ASSERT_NE (board, nullptr);

    EXPECT_TRUE (board->XisIOFixed());
    EXPECT_TRUE (board->XisMaster());
    EXPECT_EQ (board->XgetCardModuleID(), 66000);
    EXPECT_EQ (board->XgetSupportedRate(), 1);
    EXPECT_TRUE (board->XisAffiliatedWith (600002));
    // A board does not count as affiliated with itself unless its own identifier is listed.
    EXPECT_FALSE (board->XisAffiliatedWith (600000));
    EXPECT_EQ (board->XgetOrderCodeText(), "AI-4");
    // The arguments follow the attribute name: G_3 and T_14 give 3 and 14, and the final 0 selects
    // the IN side. The label lookup adds the zero-based suffix of G_3_T_14_IN_0.
    EXPECT_EQ (board->XgetIOCount (3, 14, 0), 4);
    EXPECT_EQ (board->XgetIOLabel (3, 14, 0, 0), "Analog 1");

    const auto plain = load<XIOBoardDefinition> ("ID=\"600001\" DESC=\"Master board\"");
    ASSERT_NE (plain, nullptr);
    // Without SUPPORT_RATE the board reports the XeveryRate constant, and without CARD_MODULE_ID
    // the getter below returns 9999999, so neither absence reads as 0.
    EXPECT_EQ (plain->XgetSupportedRate(), XIOBoardDefinition::XeveryRate);
    EXPECT_EQ (plain->XgetCardModuleID(), 9999999);
    EXPECT_EQ (plain->XgetOrderCodeText(), "Master board") << "no SKU: the description";
    EXPECT_FALSE (plain->XisMaster());
}
