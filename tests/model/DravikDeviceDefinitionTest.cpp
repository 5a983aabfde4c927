/*
 * Checks how a device definition is read from XML attributes and linked to other definitions
 * through its library manager. A test loads a small definition against fixture libraries and reads
 * the card choices per slot and rate class, the Dante choices, the linked device model and
 * processor, or the plain fields. Unresolved links are logged and leave fallback answers, while a
 * definition without an ID is rejected outright. Log captures are opened before the load, because
 * the messages are written while loading.
 */
#include "model/XDefinitionLibraries.h"
#include "model/XDefinitionLibraryManager.h"
#include "XDefinitionTestDocuments.h"
#include "XLogCapture.h"

#include "foundation/XLog.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    using Definition = XDravikDeviceDefinition;

    // Supplies the ID and name that the base load needs, so a test states only the attributes it
    // is about. The result is linked through the given libraries, which each test keeps alive
    // alongside it.
    std::unique_ptr<Definition> load (const XDefinitionLibraryManager& libraries, const juce::String& attributes)
    {
        return loadDeviceDefinition<Definition> (libraries, "ID=\"700001\" NAME=\"Test Rack\"", attributes);
    }

    /** The choices of a slot (or of the Dante card, slot -1) at a class, as one text per choice. */
    juce::StringArray choicesOf (const Definition& definition, int slot, int rateClass)
    {
        // Any negative slot selects the Dante accessors, so this helper cannot be used to try a
        // negative card slot.
        const auto& names = slot < 0 ? definition.XgetDanteOptionNames (rateClass)
                                     : definition.XgetCardOptionNames (slot, rateClass);
        const auto& descriptions = slot < 0 ? definition.XgetDanteOptionDescriptions (rateClass)
                                            : definition.XgetCardOptionDescriptions (slot, rateClass);
        const auto& codes = slot < 0 ? definition.XgetDanteOptionCodes (rateClass)
                                     : definition.XgetCardOptionCodes (slot, rateClass);

        // Names, descriptions and codes are parallel lists, joined by index. A difference in
        // length is reported here, and the loop then stops at the shortest list.
        EXPECT_EQ (names.size(), descriptions.size());
        EXPECT_EQ (names.size(), codes.size());
        juce::StringArray choices;

        for (int i = 0; i < juce::jmin (names.size(), descriptions.size(), codes.size()); ++i)
            choices.add (juce::String (codes[i]) + " " + names[i] + " (" + descriptions[i] + ")");

        return choices;
    }

    // Turns a number list into text so that it can stand in the same table of expected texts as
    // the other fields.
    juce::String joined (const juce::Array<int>& values)
    {
        juce::StringArray texts;

        for (const auto value : values)
            texts.add (juce::String (value));

        return texts.joinIntoString (",");
    }

    // Each text is code, name and description. The empty choice has code 1 and an empty name,
    // which is why two blanks follow its number.
    const juce::StringArray allFourChoices { "1  (None)", "2 P (Card P)", "3 Q (Card Q)", "4 W (Card W)" };
}

//==============================================================================
TEST (DravikDeviceDefinition, SlotsOfferTheCommonTypesThenTheirOwnWithPositionCodes)
{
    XDeviceTestLibraries libraries;
    // Slot 3 combines the common list with its own: P gets code 2, Q code 3 and W code 4. Slot 0
    // has no list of its own and ends after Q.
    const auto definition = load (libraries.manager, "SLOT_TYPE=\"P Q\" SLOT_TYPE_3=\"W\"");
    ASSERT_NE (definition, nullptr);

    for (int rateClass = 0; rateClass < Definition::XnumRateClasses; ++rateClass)
    {
        EXPECT_EQ (choicesOf (*definition, 3, rateClass), allFourChoices) << "class " << rateClass;
        EXPECT_EQ (choicesOf (*definition, 0, rateClass), juce::StringArray ({ "1  (None)", "2 P (Card P)", "3 Q (Card Q)" }))
            << "class " << rateClass;
    }

    // The type accessors return the attribute text of each source separately, not the combined
    // list.
    EXPECT_EQ (definition->XgetSlotTypes (3), "W");
    EXPECT_EQ (definition->XgetCommonSlotTypes(), "P Q");
}

// A code is the card's position in the token list, counted from 2 after the empty choice, and not
// its position among the choices shown. The same code therefore means the same card at every rate
// class.
TEST (DravikDeviceDefinition, ACardForOneRateClassIsLeftOutOfTheOthersAndLaterCodesKeepTheirPlace)
{
    XDeviceTestLibraries libraries;
    const auto definition = load (libraries.manager, "SLOT_TYPE=\"P Q96\" SLOT_TYPE_3=\"W\"");
    ASSERT_NE (definition, nullptr);

    // Q96 holds code 3 although classes 0 and 2 do not offer it, so W stays at 4 instead of moving
    // up.
    const juce::StringArray without96 { "1  (None)", "2 P (Card P)", "4 W (Card W)" };
    EXPECT_EQ (choicesOf (*definition, 3, 0), without96);
    EXPECT_EQ (choicesOf (*definition, 3, 1),
               juce::StringArray ({ "1  (None)", "2 P (Card P)", "3 Q96 (Card Q, 96 kHz only)", "4 W (Card W)" }));
    EXPECT_EQ (choicesOf (*definition, 3, 2), without96);
}

TEST (DravikDeviceDefinition, TokensThatNameNoCardAreSkippedButKeepTheirPosition)
{
    XDeviceTestLibraries libraries;
    // Opened before the load, since the failed name lookup is logged while the slot types are
    // resolved.
    XLogCapture log (XUtility::XlogWarning);
    // "SHARC_2" is a processor, "Nothing" names no definition; the double blank is an empty token.
    const auto definition = load (libraries.manager, "SLOT_TYPE=\"P SHARC_2  Nothing\tW\"");
    ASSERT_NE (definition, nullptr);

    // The tokens count as P 2, SHARC_2 3, the empty one 4, Nothing 5 and W 6; the tab separates
    // just as a blank does. Slot 7 has no types of its own, so it shows the common list alone.
    EXPECT_EQ (choicesOf (*definition, 7, 0), juce::StringArray ({ "1  (None)", "2 P (Card P)", "6 W (Card W)" }));
    EXPECT_TRUE (log.hasMessage ("XDefinitionLibraryManager->XgetDefinition: Definition Name not found: Nothing"));
}

TEST (DravikDeviceDefinition, AFixedCardIsTheSlotsOnlyChoiceAtEveryClass)
{
    XDeviceTestLibraries libraries;
    XLogCapture log (XUtility::XlogWarning);
    // Slot 2 has a fixed card as well as common and own types, to show that the fixed card
    // displaces both. Slot 4 names a card that no library holds.
    const auto definition = load (libraries.manager, "SLOT_TYPE=\"P\" IOCARD_2=\"Q96\" SLOT_TYPE_2=\"W\" "
                                                     "IOCARD_4=\"Unknown Card\"");
    ASSERT_NE (definition, nullptr);

    for (int rateClass = 0; rateClass < Definition::XnumRateClasses; ++rateClass)
    {
        // The only choice takes code 1, which an open slot uses for its empty choice. Q96 is
        // offered at classes 0 and 2 as well, unlike in a type list.
        EXPECT_EQ (choicesOf (*definition, 2, rateClass), juce::StringArray ({ "1 Q96 (Card Q, 96 kHz only)" }))
            << "the card's rate is not checked, class " << rateClass;
        // An unknown fixed card still yields a choice: the name from the attribute is kept and the
        // description falls back to None.
        EXPECT_EQ (choicesOf (*definition, 4, rateClass), juce::StringArray ({ "1 Unknown Card (None)" }))
            << "class " << rateClass;
    }

    EXPECT_EQ (definition->XgetFixedCard (2), "Q96");
    EXPECT_TRUE (definition->XgetSlotTypes (2).isEmpty()) << "a fixed slot's own types are not read";
    EXPECT_TRUE (log.hasMessage ("XDefinitionLibraryManager->XgetDefinition: Definition Name not found: Unknown Card"));
}

TEST (DravikDeviceDefinition, SlotAndClassAccessorsStayWithinTheirRanges)
{
    XDeviceTestLibraries libraries;
    const auto definition = load (libraries.manager, "SLOT_TYPE=\"P Q\" SLOT_TYPE_3=\"W\" IOCARD_23=\"P\"");
    ASSERT_NE (definition, nullptr);

    EXPECT_EQ (choicesOf (*definition, 3, 7), allFourChoices) << "a class outside 0 to 2 answers for class 0";
    EXPECT_EQ (choicesOf (*definition, 3, -1), allFourChoices);
    // Slot 23 is the last valid one, as slots run from 0 to 23.
    EXPECT_EQ (definition->XgetFixedCard (23), "P");

    // Calls the accessors directly because choicesOf would read -1 as the Dante card. A slot out
    // of range gives empty results, unlike a rate class out of range, which falls back to class 0.
    for (const auto slot : { -1, 24, 1000 })
    {
        EXPECT_TRUE (definition->XgetCardOptionNames (slot, 0).isEmpty()) << slot;
        EXPECT_TRUE (definition->XgetCardOptionCodes (slot, 0).isEmpty()) << slot;
        EXPECT_TRUE (definition->XgetFixedCard (slot).isEmpty()) << slot;
    }
}

TEST (DravikDeviceDefinition, TheCardSlotCountIsKeptWithinTheSlotArrays)
{
    XDeviceTestLibraries libraries;
    // The count is held to 0 to 24. 25 and the largest 32-bit integer come down to 24, -3 goes up
    // to 0, and text that is no number reads as 0.
    const std::pair<const char*, int> cases[] = { { "5", 5 }, { "24", 24 }, { "25", 24 }, { "2147483647", 24 },
                                                  { "-3", 0 }, { "many", 0 } };

    for (const auto& [text, expected] : cases)
    {
        const auto definition = load (libraries.manager, juce::String ("IOCARD_MAX=\"") + text + "\"");
        ASSERT_NE (definition, nullptr) << text;
        EXPECT_EQ (definition->XgetCardSlotCount(), expected) << text;
    }
}

//==============================================================================
TEST (DravikDeviceDefinition, TheDefaultDanteCardIsTheFirstListedCardThatSuitsTheClass)
{
    XDeviceTestLibraries libraries;
    const auto definition = load (libraries.manager, "DANTE_DEFAULT_TYPE=\"DANTE48 DANTE96\"");
    ASSERT_NE (definition, nullptr);

    // DANTE48 suits class 0 only and DANTE96 class 1 only, so class 2 finds no card and gets an
    // empty name.
    EXPECT_EQ (definition->XgetDefaultDanteCard (0), "DANTE48");
    EXPECT_EQ (definition->XgetDefaultDanteCard (1), "DANTE96");
    EXPECT_EQ (definition->XgetDefaultDanteCard (2), "");
    EXPECT_EQ (definition->XgetDefaultDanteCard (9), "DANTE48") << "a class outside 0 to 2 answers for class 0";

    // The list order decides among suitable cards. Nothing is skipped because it names no
    // definition; class 1 takes DANTE96 before DANTE_ANY, while classes 0 and 2 pass over DANTE96
    // and reach DANTE_ANY.
    const auto anyRate = load (libraries.manager, "DANTE_DEFAULT_TYPE=\"Nothing DANTE96 DANTE_ANY\"");
    ASSERT_NE (anyRate, nullptr);
    EXPECT_EQ (anyRate->XgetDefaultDanteCard (0), "DANTE_ANY");
    EXPECT_EQ (anyRate->XgetDefaultDanteCard (1), "DANTE96");
    EXPECT_EQ (anyRate->XgetDefaultDanteCard (2), "DANTE_ANY");
}

TEST (DravikDeviceDefinition, DanteChoicesExistOnlyWithTheDanteOption)
{
    XDeviceTestLibraries libraries;
    const auto offered = load (libraries.manager, "DANTE_OPTION_AVAILABLE=\"TRUE\" DANTE_TYPE=\"DANTE48 DANTE96 DANTE_ANY\"");
    ASSERT_NE (offered, nullptr);
    EXPECT_TRUE (offered->XisDanteOptionAvailable());
    // Dante codes are list positions too: the three cards hold 2, 3 and 4, so leaving out DANTE96
    // at class 0 makes the codes jump from 2 to 4.
    EXPECT_EQ (choicesOf (*offered, -1, 0), juce::StringArray ({ "1  (None)", "2 DANTE48 (Dante card, 48 kHz only)",
                                                                 "4 DANTE_ANY (Dante card, every rate)" }));
    EXPECT_EQ (choicesOf (*offered, -1, 1), juce::StringArray ({ "1  (None)", "3 DANTE96 (Dante card, 96 kHz only)",
                                                                 "4 DANTE_ANY (Dante card, every rate)" }));
    EXPECT_EQ (choicesOf (*offered, -1, 2), juce::StringArray ({ "1  (None)", "4 DANTE_ANY (Dante card, every rate)" }));

    // A missing flag and one in the wrong case both withhold the option. The lists are then
    // completely empty, without even the empty choice, although DANTE_TYPE names valid cards.
    for (const auto* flag : { "", "DANTE_OPTION_AVAILABLE=\"True\" " })
    {
        const auto withheld = load (libraries.manager, juce::String (flag) + "DANTE_TYPE=\"DANTE48 DANTE_ANY\"");
        ASSERT_NE (withheld, nullptr) << flag;
        EXPECT_FALSE (withheld->XisDanteOptionAvailable()) << flag;

        for (int rateClass = 0; rateClass < Definition::XnumRateClasses; ++rateClass)
            EXPECT_TRUE (choicesOf (*withheld, -1, rateClass).isEmpty()) << flag << " class " << rateClass;
    }
}

//==============================================================================
TEST (DravikDeviceDefinition, TheBootIdentifierIsHexadecimalAndLinksItsDeviceModel)
{
    XDeviceTestLibraries libraries;

    {
        // The inner block ends this capture before the next one opens, so the messages of the two
        // loads stay apart.
        XLogCapture log (XUtility::XlogDebug);
        const auto linked = load (libraries.manager, "BOOT_ID=\"0x5021\"");
        ASSERT_NE (linked, nullptr);
        // A successful link is silent even at debug level.
        EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");

        ASSERT_NE (linked->XgetDeviceModelDefinition(), nullptr);
        EXPECT_EQ (linked->XgetDeviceModelDefinition()->XgetID(), 240100);
        EXPECT_EQ (linked->XgetNetworkViewGUIObjectID(), 410003);
        EXPECT_EQ (linked->XgetProxyTypeID(), 300001);
        EXPECT_EQ (linked->XgetCPUFirmware(), "5.0");
        EXPECT_EQ (linked->XgetAnalogFirmware(), "1.2");
        EXPECT_EQ (linked->XgetIOBoardType (1), 600100);
        // Here 0 comes from the linked model; without a model the same kind of question is
        // answered with 9999999 below.
        EXPECT_EQ (linked->XgetIOBoardType (2), 0) << "the model's own answer for a type it does not give";
    }

    XLogCapture log (XUtility::XlogDebug);
    const auto unlinked = load (libraries.manager, "BOOT_ID=\"0x5020\"");
    ASSERT_NE (unlinked, nullptr) << "a missing device model does not reject the definition";
    // The text is read as hexadecimal: 0x5020 is 5 * 4096 + 2 * 16 = 20512, and the warning prints
    // that decimal value.
    EXPECT_EQ ((int) unlinked->XgetBootID(), 20512);
    EXPECT_EQ (log.getMessages(), juce::StringArray ({
        "XDravikDeviceDefinition->XloadXML: cannot locate BootID for device= 700001 ID=20512" }));
    EXPECT_TRUE (log.getLines()[0].contains ("*WARNING*")) << log.getLines()[0];

    // Without a model each accessor must give its own fallback rather than follow the null link.
    // These differ: 410000 for the view object, 0 for the proxy type, 9999999 for the board type
    // and empty firmware texts.
    EXPECT_EQ (unlinked->XgetDeviceModelDefinition(), nullptr);
    EXPECT_EQ (unlinked->XgetNetworkViewGUIObjectID(), 410000);
    EXPECT_EQ (unlinked->XgetProxyTypeID(), 0);
    EXPECT_EQ (unlinked->XgetIOBoardType (1), 9999999);
    EXPECT_TRUE (unlinked->XgetCPUFirmware().isEmpty());
    EXPECT_TRUE (unlinked->XgetAnalogFirmware().isEmpty());
}

TEST (DravikDeviceDefinition, TheProcessorIsLinkedByNameAndAnsweredThrough)
{
    XDeviceTestLibraries libraries;

    {
        XLogCapture log (XUtility::XlogDebug);
        // An absent PROCESSOR attribute means the name NO_PROCESSOR, which the fixture libraries
        // do define, so a real link is made and nothing is logged.
        const auto absent = load (libraries.manager, {});
        ASSERT_NE (absent, nullptr);
        EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
        EXPECT_EQ (absent->XgetProcessorName(), "NO_PROCESSOR");
        ASSERT_NE (absent->XgetProcessorDefinition(), nullptr);
        EXPECT_EQ (absent->XgetProcessorDefinition()->XgetID(), 610000);
        EXPECT_EQ (absent->XgetCoreCount(), 0) << "the fixture's NO_PROCESSOR has no cores";

        // An empty PROCESSOR is different from an absent one: no link is made, yet that is not
        // reported as an error.
        const auto empty = load (libraries.manager, "PROCESSOR=\"\"");
        ASSERT_NE (empty, nullptr);
        EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
        EXPECT_EQ (empty->XgetProcessorDefinition(), nullptr);
        // The fallback without a link is one core, whereas the linked NO_PROCESSOR above answers
        // 0. The other values fall back to zero or empty.
        EXPECT_EQ (empty->XgetCoreCount(), 1);
        EXPECT_EQ (empty->XgetMaxMips(), 0);
        // The extra parentheses keep the comma in the template arguments from splitting the
        // macro's arguments.
        EXPECT_EQ (empty->XgetMaxMemory(), (std::array<int, 7> {}));
        EXPECT_TRUE (empty->XgetSamplingRates().isEmpty());
        EXPECT_EQ ((int) empty->XgetMaxAudioIO(), 0);
    }

    const auto sharc = load (libraries.manager, "PROCESSOR=\"SHARC_2\"");
    ASSERT_NE (sharc, nullptr);
    EXPECT_EQ (sharc->XgetCoreCount(), 2);
    EXPECT_EQ (sharc->XgetMaxMips(), 400);
    EXPECT_EQ (sharc->XgetMaxMemory(), (std::array<int, 7> { { 43520, 0, 28000, 0, 0, 0, 0 } }));
    EXPECT_EQ (sharc->XgetSamplingRates(), juce::Array<int> ({ 0, 1 }));

    // Missing names nothing at all, while P names a card. A definition of the wrong kind must be
    // treated like an unknown name: no link, one core as the fallback and a message with the name.
    for (const auto* name : { "Missing", "P" })
    {
        XLogCapture log (XUtility::XlogDebug);
        const auto unresolved = load (libraries.manager, juce::String ("PROCESSOR=\"") + name + "\"");
        ASSERT_NE (unresolved, nullptr) << name;
        EXPECT_EQ (unresolved->XgetProcessorDefinition(), nullptr) << name;
        EXPECT_EQ (unresolved->XgetCoreCount(), 1) << name;
        EXPECT_TRUE (log.hasMessage (juce::String ("XDravikDeviceDefinition->XloadXML: cannot locate Device Processor "
                                                   "for device. Processor=") + name)) << name;
    }
}

TEST (DravikDeviceDefinition, ProcessorValuesAreReadThroughTheLink)
{
    // Replaces only the processor document with one that sets every limit and module ID. It must
    // be in the source before the libraries are loaded, and the source is declared first so that
    // it outlives the manager.
    XFixtureDocumentSource source;
    source.setDocument ("TavrinDeviceProcessorConf_xml", makeLibraryDocument (
        "<DEFINITION ID=\"610005\" NAME=\"DSP_X\" MAX_AUDIO_IO=\"64\" MAX_NETWORK_IO=\"32\" MAX_RESERVED_IO=\"4\" "
        "MAX_LOGIC_IO=\"16\" MAX_CONTROL_IO=\"8\" MAX_TRIGGER_IO=\"2\" HW_MOD_ID=\"11\" SYS_MOD_ID=\"12\" CPU_MOD_ID=\"13\"/>"));
    XDefinitionLibraryManager manager (source);
    manager.XloadDefinitionLibraries();

    const auto definition = load (manager, "PROCESSOR=\"DSP_X\"");
    ASSERT_NE (definition, nullptr);

    // The casts to int give all the getters one signature, so they can share a table whatever
    // their own return types are.
    const std::pair<const char*, std::function<int (const Definition&)>> cases[] =
    {
        { "MAX_AUDIO_IO",    [] (const Definition& d) { return (int) d.XgetMaxAudioIO(); } },
        { "MAX_NETWORK_IO",  [] (const Definition& d) { return (int) d.XgetMaxNetworkIO(); } },
        { "MAX_RESERVED_IO", [] (const Definition& d) { return (int) d.XgetMaxReservedIO(); } },
        { "MAX_LOGIC_IO",    [] (const Definition& d) { return (int) d.XgetMaxLogicIO(); } },
        { "MAX_CONTROL_IO",  [] (const Definition& d) { return (int) d.XgetMaxControlIO(); } },
        { "MAX_TRIGGER_IO",  [] (const Definition& d) { return (int) d.XgetMaxTriggerIO(); } },
        { "HW_MOD_ID",       [] (const Definition& d) { return (int) d.XgetHardwareModuleID(); } },
        { "SYS_MOD_ID",      [] (const Definition& d) { return (int) d.XgetSystemModuleID(); } },
        { "CPU_MOD_ID",      [] (const Definition& d) { return (int) d.XgetCPUModuleID(); } },
    };

    // In the same order as the cases above. All nine values differ, so a getter that reads a
    // neighbouring attribute fails.
    const int expected[] = { 64, 32, 4, 16, 8, 2, 11, 12, 13 };
    // The empty processor name leaves the link null, and each of the same getters must then answer
    // 0.
    const auto unlinked = load (manager, "PROCESSOR=\"\"");

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        EXPECT_EQ (cases[i].second (*definition), expected[i]) << cases[i].first;
        EXPECT_EQ (cases[i].second (*unlinked), 0) << cases[i].first << " without a processor";
    }
}

//==============================================================================
TEST (DravikDeviceDefinition, EveryOtherFieldReadsItsValueOrItsDefault)
{
    using Field = DefinitionFieldCase<Definition>;
    // These two wrap a getter so that numeric and text fields are compared in one form; flags show
    // up as 1 or 0.
    const auto number = [] (auto getter) { return Field::number (getter); };
    const auto text = [] (auto getter) { return Field::text (getter); };

    // Each row gives the attribute, its text, the getter, the expected value and the default.
    // NUM_OUT shows a value wrapping at 16 bits: 70000 - 65536 = 4464. In IOCARD_HARDCODE and
    // SERIES_MODEL, repeated blanks and tabs yield no empty entries, unlike in SLOT_TYPE, where an
    // empty token takes up a position.
    const Field cases[] =
    {
        { "IOCARD_CONFIGURABLE", "TRUE", number ([] (const Definition& d) { return d.XareCardSlotsConfigurable(); }), "1", "0" },
        { "MASTER_IO_CARD", "Master Board", text ([] (const Definition& d) { return d.XgetMasterCard(); }), "Master Board", "" },
        { "NETWORK_GPIO_AVAILABLE", "TRUE", number ([] (const Definition& d) { return d.XisNetworkGPIOAvailable(); }), "1", "0" },
        { "NETWORK_LOGIC_TYPE", "NLC", text ([] (const Definition& d) { return d.XgetNetworkLogicCard(); }), "NLC", "" },
        { "NETWORK_VOLTAGE_TYPE", "NVC", text ([] (const Definition& d) { return d.XgetNetworkVoltageCard(); }), "NVC", "" },
        { "IOCARD_HARDCODE", "600100\t600101", number ([] (const Definition& d) { return d.XhasHardcodedCards(); }), "1", "0" },
        { "IOCARD_HARDCODE", "600100  600101", text ([] (const Definition& d) { return joined (d.XgetHardcodedCardList()); }),
          "600100,600101", "" },
        { "SERIES_MODEL", " A  B\tC ", text ([] (const Definition& d) { return d.XgetSeriesModels().joinIntoString ("|"); }), "A|B|C", "" },
        { "PHYSICAL_MODEL", "DRAVIK 88", text ([] (const Definition& d) { return d.XgetPhysicalModel(); }), "DRAVIK 88", "" },
        { "CHILD", "Rack_xml", text ([] (const Definition& d) { return d.XgetChild(); }), "Rack_xml", "" },
        { "NUM_IN", "8", number ([] (const Definition& d) { return d.XgetNumInputs(); }), "8", "0" },
        { "NUM_OUT", "70000", number ([] (const Definition& d) { return d.XgetNumOutputs(); }), "4464", "0" },
        { "NUM_NET_IN", "16", number ([] (const Definition& d) { return d.XgetNumNetworkInputs(); }), "16", "0" },
        { "NUM_NET_OUT", "17", number ([] (const Definition& d) { return d.XgetNumNetworkOutputs(); }), "17", "0" },
        { "NUM_LOG_IN", "4", number ([] (const Definition& d) { return d.XgetNumLogicInputs(); }), "4", "0" },
        { "NUM_LOG_OUT", "5", number ([] (const Definition& d) { return d.XgetNumLogicOutputs(); }), "5", "0" },
        { "MAX_HW_MIC_PRE_CHNL", "6", number ([] (const Definition& d) { return d.XgetMaxHardwareMicPreChannels(); }), "6", "0" },
        { "MAX_HW_LOGIC_OUT_CHNL", "7", number ([] (const Definition& d) { return d.XgetMaxHardwareLogicOutChannels(); }), "7", "0" },
        { "MAX_HW_CHNL", "9", number ([] (const Definition& d) { return d.XgetMaxHardwareChannels(); }), "9", "0" },
        { "HW_PANEL_NAME", "HW", text ([] (const Definition& d) { return d.XgetHardwarePanelName(); }), "HW", "" },
        { "MAX_SYS_CHNL", "10", number ([] (const Definition& d) { return d.XgetMaxSystemChannels(); }), "10", "0" },
        { "SYS_PANEL_NAME", "SYS", text ([] (const Definition& d) { return d.XgetSystemPanelName(); }), "SYS", "" },
        { "MAX_CPU_CHNL", "11", number ([] (const Definition& d) { return d.XgetMaxCPUChannels(); }), "11", "0" },
        { "MAX_ANALOG_IN", "12", number ([] (const Definition& d) { return d.XgetMaxAnalogInputs(); }), "12", "0" },
        { "MAX_ANALOG_OUT", "13", number ([] (const Definition& d) { return d.XgetMaxAnalogOutputs(); }), "13", "0" },
        { "CPU_PANEL_NAME", "CPU", text ([] (const Definition& d) { return d.XgetCPUPanelName(); }), "CPU", "" },
        { "DEVICE_CHILD_DRAG_TYPE", "RACK", text ([] (const Definition& d) { return d.XgetDeviceChildDragType(); }), "RACK", "" },
        { "BASE_NAME", "DRAVIK", text ([] (const Definition& d) { return d.XgetBaseName(); }), "DRAVIK", "" },
        { "CTL_PCOL", "12", number ([] (const Definition& d) { return d.XgetControlProtocol(); }), "12", "9999999" },
        { "DSP_D_TYPE", "1", number ([] (const Definition& d) { return d.XgetDSPDeviceType(); }), "1", "0" },
        { "EXCLUDE_PROJECT_TYPE", "(1)(3)", text ([] (const Definition& d) { return d.XgetExcludedProjectTypes(); }), "(1)(3)", "" },
        { "IMAGE", "rack.png", text ([] (const Definition& d) { return d.XgetImage(); }), "rack.png", "" },
        { "MANUFACTURER", "Tavrin", text ([] (const Definition& d) { return d.XgetManufacturer(); }), "Tavrin", "" },
    };

    XDeviceTestLibraries libraries;
    // The loader captures the libraries by reference, so they must stay in scope until all the
    // rows have been checked.
    expectFieldsRead (cases, [&libraries] (const juce::String& attribute) { return load (libraries.manager, attribute); });
}

TEST (DravikDeviceDefinition, EveryCapabilityFlagIsTrueOnlyForTheExactTextTrue)
{
    XDeviceTestLibraries libraries;

    // Walks the flags by index, so a flag added to the enumeration and its count is covered
    // without a change here.
    for (int index = 0; index < DeviceDefinitionFields::numFlags; ++index)
    {
        const auto flag = (DeviceFlag) index;
        const juce::String name (DeviceDefinitionFields::getFlagName (flag));

        // Only the exact upper-case text sets a flag. Another case, a misspelling or the number 1
        // reads as false and is not an error.
        for (const auto& [value, expected] : { std::pair<const char*, bool> { "TRUE", true }, { "True", false },
                                               { "FLASE", false }, { "1", false } })
        {
            const auto definition = load (libraries.manager, name + "=\"" + value + "\"");
            ASSERT_NE (definition, nullptr) << name;
            EXPECT_EQ (definition->XhasFlag (flag), expected) << name << "=" << value;

            // Setting one flag must leave all the others false, which would catch two flags
            // sharing one attribute name or one storage place.
            for (int other = 0; other < DeviceDefinitionFields::numFlags; ++other)
            {
                if (other != index)
                {
                    EXPECT_FALSE (definition->XhasFlag ((DeviceFlag) other)) << name << " sets flag " << other;
                }
            }
        }
    }

    // The loop takes its names from getFlagName itself, so it cannot tell whether a name is the
    // intended one. These literals tie three enumerators to their attribute text.
    EXPECT_STREQ (DeviceDefinitionFields::getFlagName (DeviceFlag::checkSchematic), "CHECK_SCHEMATIC");
    EXPECT_STREQ (DeviceDefinitionFields::getFlagName (DeviceFlag::can), "CAN");
    EXPECT_STREQ (DeviceDefinitionFields::getFlagName (DeviceFlag::controlMap), "CTL_MAP");
}

TEST (DravikDeviceDefinition, TheFirmwareTypeIsOneOfFourExactTexts)
{
    XDeviceTestLibraries libraries;
    // The comparison is exact: a lower-case first letter, a trailing blank or the code written as
    // a number all give 0, as does an absent attribute.
    const std::pair<const char*, int> cases[] = {
        { "FWTYPE=\"Halvoran_img\"", 1 }, { "FWTYPE=\"Halvoran_zip\"", 2 }, { "FWTYPE=\"Android_zip\"", 3 },
        { "FWTYPE=\"Dravik_xfw\"", 4 }, { "FWTYPE=\"dravik_xfw\"", 0 }, { "FWTYPE=\"Dravik_xfw \"", 0 },
        { "FWTYPE=\"4\"", 0 }, { "", 0 },
    };

    for (const auto& [attribute, code] : cases)
    {
        const auto definition = load (libraries.manager, attribute);
        ASSERT_NE (definition, nullptr) << attribute;
        EXPECT_EQ (definition->XgetFirmwareType(), code) << attribute;
    }
}

TEST (DravikDeviceDefinition, OnlyTheBaseLoadRejectsADefinition)
{
    XDeviceTestLibraries libraries;
    // The missing ID is what rejects the element. The boot ID and processor are chosen because
    // each would log a warning of its own if it were read, so a single message proves that loading
    // stopped at the base.
    const auto element = parseElement ("<DEFINITION NAME=\"No ID\" BOOT_ID=\"0x5020\" PROCESSOR=\"Missing\"/>");
    // Created directly rather than through the helper, so that the return value and the state
    // after a failed load can both be checked.
    Definition definition (libraries.manager);

    XLogCapture log (XUtility::XlogDebug);
    EXPECT_EQ (definition.XloadXML (element.get()), 0);
    EXPECT_EQ (log.getMessages(), juce::StringArray ({
        "XObjectDeifnition->XloadXML: Cannot find definition ID. Definition Skipped!" })) << "nothing else is read";
    // The boot ID keeps its initial 0 instead of 20512.
    EXPECT_EQ (definition.XgetBootID(), 0);
}

TEST (DravikDeviceDefinition, TheLibraryLinksThroughItsOwnManager)
{
    // Uses the fixture documents as they are, so the rack is created and linked by the library
    // load itself and not by the helper.
    XFixtureDocumentSource source;
    XDefinitionLibraryManager manager (source);
    manager.XloadDefinitionLibraries();

    // Looking up by ID gives a general definition, and the cast also confirms that the library
    // created the right type.
    auto* rack = dynamic_cast<XDravikDeviceDefinition*> (manager.XgetDefinition (700000));
    ASSERT_NE (rack, nullptr);
    ASSERT_NE (rack->XgetProcessorDefinition(), nullptr);
    EXPECT_EQ (rack->XgetProcessorDefinition()->XgetName(), "SHARC_2");
    ASSERT_NE (rack->XgetDeviceModelDefinition(), nullptr);
    EXPECT_EQ (rack->XgetDeviceModelDefinition()->XgetID(), 240000);
    // The rack's slot 0 has a fixed card, so even class 2 shows one choice with code 1.
    EXPECT_EQ (choicesOf (*rack, 0, 2), juce::StringArray ({ "1 Master Board (Master board)" }));

    // Relies on the process-wide manager holding no processors when this runs. The SHARC_2 link
    // found above can then only have come from the local manager.
    EXPECT_TRUE (XDefinitionLibraryManager::XgetInstance().XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindProcessor)
                     .isEmpty()) << "the process's manager was not asked";
}
