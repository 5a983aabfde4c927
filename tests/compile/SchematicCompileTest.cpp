/*
 * Compiles small schematics built from XML text and checks the netlist bytes, the preset and
 * configuration data, the return codes and the error text. A compile fixture loads a document, and
 * its compile() hands back the result together with the data written; some tests call the
 * schematic's own functions to choose the arguments themselves. The audio and logic ID allocators
 * are reached through static getCurrent() calls, so several tests check that both are gone after
 * success and after failure. The limit tests build modules of exact size, with channel counts
 * applied after loading and before compiling.
 */
#include "foundation/XSystemSettings.h"
#include "model/XUniqueAudioIOBufferID.h"
#include "model/XUniqueLogicIOBufferID.h"
#include "model/XUniqueName.h"

#include "XLogCapture.h"
#include "XSchematicCompileTestObjects.h"

#include <algorithm>
#include <vector>

namespace
{
    using namespace CompileTestModules;

    juce::uint16 wordAt (const XDSPTavrinNetlist& netlist, juce::uint32 offset)
    {
        // Netlist words are big-endian 16-bit values and offset counts bytes: 0x01 0x2C reads as
        // 300. The caller keeps offset and the byte after it inside the buffer.
        return juce::ByteOrder::bigEndianShort (netlist.getBufferData() + offset);
    }

    std::vector<int> bytesAt (const XDSPTavrinNetlist& netlist, juce::uint32 offset, int count)
    {
        // Held as int so that expected lists can be written as plain numbers, 0xFF included, and a
        // failed comparison prints numbers and not characters.
        std::vector<int> bytes;

        for (int i = 0; i < count; ++i)
            bytes.push_back (netlist.getBufferData()[offset + (juce::uint32) i]);

        return bytes;
    }

    bool pairIsEmpty()
    {
        return XUniqueAudioIOBufferID::getCurrent() == nullptr && XUniqueLogicIOBufferID::getCurrent() == nullptr;
    }

    juce::String row (int number)
    {
        return "message row " + juce::String (number);
    }

    /** "Wide" (39): one audio input and output per channel, 1 to 64 channels. */
    constexpr int wideType = 39, manyType = 41, oneType = 42;

    /** "Many" (41) with that many per-channel parameters, "One" (42) with one; 1 to 64 channels. */
    juce::String limitDefinitions (int manyParameters)
    {
        juce::String text ("<DEFINITION ID=\"39\" NAME=\"Wide\" DESC=\"Wide\">"
                           "<IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>");

        // Both types share one template. The CHANNEL policy gives a parameter one entry per
        // channel, so 63 parameters on 64 channels make 64 x 63 = 4032 entries.
        for (auto [id, count] : { std::pair<int, int> { manyType, manyParameters }, { oneType, 1 } })
        {
            text << "<DEFINITION ID=\"" << id << "\" NAME=\"Params\" DESC=\"Params\"><IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/>";

            for (int p = 0; p < count; ++p)
                text << "<DSP_PARAMETER ID=\"" << p << "\" NAME=\"P" << p
                     << "\" VT=\"0\" DEFAULT=\"1\" MODTYPE=\"2\" DUPLICATE_POLICY=\"CHANNEL\"/>";

            text << "</DEFINITION>";
        }

        // Appended to the common test definitions, so a document can mix these types with the
        // ordinary ones.
        return compileDefinitions() + text;
    }

    /** Modules of a type from component identifier 10 on, and their channel counts. */
    struct LimitModules
    {
        juce::String elements;
        std::vector<std::pair<int, int>> channels;

        void add (int typeID, int channelCount)
        {
            // Taken before push_back, so the first module gets 10 and the next 11; apply() finds
            // the modules again by the same numbers.
            const auto identifier = 10 + (int) channels.size();
            elements << moduleElement (typeID, identifier, "M" + juce::String (identifier));
            channels.push_back ({ identifier, channelCount });
        }

        // Runs after the fixture has loaded the document, because the elements are written with a
        // type, an identifier and a name but no channel count. A module that did not load is
        // skipped here and shows up later as a wrong total.
        void apply (XCompileFixture& fixture) const
        {
            for (auto [identifier, count] : channels)
                if (auto* module = fixture.module ((juce::uint16) identifier))
                    module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, count);
        }
    };

    constexpr int compactCoreBytes = 4096;
}

//==============================================================================
TEST (SchematicCompile, CompilesTheSameBytesTwiceAndAfterASaveWithValuesAndReload)
{
    for (const bool rack : { false, true })
    {
        const char* name = rack ? "rack, two cores" : "compact";
        XCompileFixture fixture (rack ? rackDocument() : compactDocument());
        ASSERT_NE (fixture.schematic, nullptr) << name;
        XCompileFixture::connectChain (*fixture.schematic);

        const auto first = fixture.compile();
        ASSERT_TRUE (first.accepted) << name << ": " << first.error;
        EXPECT_TRUE (pairIsEmpty()) << name;

        // The second run uses the same schematic, so state left behind by the first would change
        // the bytes, the hash or the digest.
        const auto second = fixture.compile();
        ASSERT_TRUE (second.accepted) << name << ": " << second.error;
        EXPECT_EQ (first.netlistBytes(), second.netlistBytes()) << name;
        EXPECT_EQ (first.netlist->XgetHash(), second.netlist->XgetHash()) << name;
        EXPECT_EQ (first.presetAndConfigDigest(), second.presetAndConfigDigest()) << name;

        // The hash covers the core areas, closed by their trailers.
        const auto coreBytes = (size_t) fixture.schematic->getCoreCount() * (rack ? XDSPDravikNetlist::coreAreaBytes : compactCoreBytes);
        // Recomputes the hash over the core areas alone: one area of 4096 bytes for the compact
        // schematic, two of coreAreaBytes for the rack. What follows them, such as the ID tables
        // of the rack netlist, does not enter the hash.
        EXPECT_EQ (first.netlist->XgetHash(), XUtility::XgetMD5HexString (first.netlist->getBufferData(), coreBytes)) << name;
        EXPECT_EQ (first.netlist->XgetHash().length(), 32) << name;

        const auto file = fixture.sandbox.getApplicationFolder().getChildFile ("Saved.xml");
        ASSERT_TRUE (fixture.schematic->XsaveSchematicXML (file.getFullPathName(), true)) << name;

        auto reloaded = XSchematicFixture::makeSchematic();
        ASSERT_NE (reloaded, nullptr);
        ASSERT_TRUE (reloaded->XloadSchematicXML (file.getFullPathName())) << name;
        // The reloaded schematic is not the one this fixture created, so it is prepared
        // separately, after its load and before its compile.
        fixture.prepare (*reloaded);

        const auto third = fixture.compile (*reloaded);
        ASSERT_TRUE (third.accepted) << name << ": " << third.error;
        EXPECT_EQ (first.netlistBytes(), third.netlistBytes()) << name;
        EXPECT_EQ (first.netlist->XgetHash(), third.netlist->XgetHash()) << name;
        EXPECT_EQ (first.presetAndConfigDigest(), third.presetAndConfigDigest()) << name;
    }
}

TEST (SchematicCompile, CompactNetlistListsSystemModulesFirstThenModulesByComponentIDAndFillsTheHeader)
{
    XCompileFixture fixture (compactDocument());
    ASSERT_NE (fixture.schematic, nullptr);
    XCompileFixture::connectChain (*fixture.schematic);

    const auto output = fixture.compile();
    ASSERT_TRUE (output.accepted) << output.error;
    EXPECT_EQ (output.code, 0);
    const auto& netlist = *output.netlist;

    // Six big-endian words: the system modules 1, 2 and 3, then the modules 10, 11 and 12.
    const std::vector<int> permanent { 0, 1, 0, 2, 0, 3, 0, 10, 0, 11, 0, 12 };
    EXPECT_EQ (bytesAt (netlist, XDSPHalvoranNetlist::permIDArray, 12), permanent);
    EXPECT_EQ (bytesAt (netlist, XDSPHalvoranNetlist::dynamicIDArray, 6), (std::vector<int> { 2, 2, 2, 1, 1, 0xFF }));

    // Skips the three system words (6 bytes) and steps two bytes per module: identifier 12 is read
    // at 6 + 2 x 2 = 10. The word there has to be the module number that the compiled module
    // itself reports.
    for (juce::uint16 identifier : { 10, 11, 12 })
        EXPECT_EQ (wordAt (netlist, XDSPHalvoranNetlist::dynamicIDArray + 6u + 2u * (identifier - 10u)),
                   fixture.module (identifier)->getModuleNumber()) << identifier;

    // Three modules of three IO pins each (one point, counted on both sides, plus one).
    EXPECT_EQ (wordAt (netlist, 0), 3);
    // The module count just before, 3, leaves out the three system modules, although the ID arrays
    // list them. The audio buffer figure stands twice, at byte 2 and again at byte 14.
    EXPECT_EQ (wordAt (netlist, 2), fixture.schematic->getAudioIOBuffer());
    EXPECT_EQ (wordAt (netlist, 4), 9);
    EXPECT_EQ (bytesAt (netlist, 6, 6), (std::vector<int> { 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (wordAt (netlist, 14), fixture.schematic->getAudioIOBuffer());
    EXPECT_EQ (bytesAt (netlist, 16, 4), (std::vector<int> { 0, 0, 0, 0 }));
    EXPECT_EQ (wordAt (netlist, 20), fixture.schematic->getLogicIOBuffer());
    EXPECT_EQ (netlist.getBufferData()[23], 0);

    // The first record is the source's (execution order), the type word first.
    EXPECT_EQ (wordAt (netlist, 24), sourceType);
}

TEST (SchematicCompile, TwoCoreRackHeaderCarriesEachCoresCountsAndTheRateByte)
{
    // The chain and a sink whose input is not connected (it reads the empty input buffer).
    XCompileFixture fixture (rackDocument (chainModules() + moduleElement (sinkType, 13, "Sink 13")));
    ASSERT_NE (fixture.schematic, nullptr);
    XCompileFixture::connectChain (*fixture.schematic);

    const auto output = fixture.compile();
    ASSERT_TRUE (output.accepted) << output.error;

    // Which core a module lands on is not fixed by this test, so the counts are summed over both:
    // four modules of three pins give 12.
    int modules = 0, pins = 0;
    std::vector<int> sinkInputs;

    for (juce::uint32 core = 0; core < 2; ++core)
    {
        // Each core has an area of its own with the same header layout, so the offsets of the
        // compact test apply again from here. The word four bytes before the area's end bounds the
        // scan for sink records further down.
        const auto area = core * XDSPDravikNetlist::coreAreaBytes;
        modules += wordAt (*output.netlist, area);
        pins += wordAt (*output.netlist, area + 4);
        EXPECT_EQ (wordAt (*output.netlist, area + 2), fixture.schematic->getAudioIOBuffer()) << core;
        EXPECT_EQ (wordAt (*output.netlist, area + 20), fixture.schematic->getLogicIOBuffer()) << core;
        EXPECT_EQ (output.netlist->getBufferData()[area + 23], 1) << core;
        EXPECT_EQ (bytesAt (*output.netlist, area + 6, 6), (std::vector<int> { 0, 0, 0, 0, 0, 0 })) << core;

        // Sink records: type, one input, no output, no bands, then the input's buffer word.
        for (juce::uint32 at = area + 24; at + 10 <= area + wordAt (*output.netlist, area + XDSPDravikNetlist::coreAreaBytes - 4); at += 2)
            if (wordAt (*output.netlist, at) == sinkType && wordAt (*output.netlist, at + 2) == 1
                && wordAt (*output.netlist, at + 4) == 0 && wordAt (*output.netlist, at + 6) == 0)
                sinkInputs.push_back (wordAt (*output.netlist, at + 8));
    }

    EXPECT_EQ (modules, 4);
    EXPECT_EQ (pins, 12);

    // The empty input buffer keeps its number through the two-core renumbering; the linked one is renumbered.
    ASSERT_EQ (sinkInputs.size(), 2u);
    // 4096 is the empty input buffer, read by the unconnected sink. It must appear exactly once:
    // twice would mean that the linked sink had lost its connection.
    EXPECT_EQ (std::count (sinkInputs.begin(), sinkInputs.end(), 4096), 1);
    EXPECT_EQ (std::count (sinkInputs.begin(), sinkInputs.end(), 0), 0);

    // The ID tables follow both core areas. The word 1026 is the byte pair 4, 2, where the compact
    // netlist starts with 2, 2.
    const auto regions = 2 * XDSPDravikNetlist::coreAreaBytes;
    EXPECT_EQ (bytesAt (*output.netlist, regions + XDSPDravikNetlist::permIDOffset, 6),
               (std::vector<int> { 0, 1, 0, 2, 0, 3 }));
    EXPECT_EQ (wordAt (*output.netlist, regions + XDSPDravikNetlist::dynamicIDOffset), 1026);
}

TEST (SchematicCompile, WithoutANetlistRefusesWithSCH0003AndLeavesNoAllocatorPair)
{
    XCompileFixture fixture (compactDocument());
    ASSERT_NE (fixture.schematic, nullptr);
    XLogCapture log;

    int code = 0;
    // The text starts non-empty to show that the refusal appends to it and does not replace it.
    juce::String error ("before\n");
    EXPECT_FALSE (fixture.schematic->XcompileSchematic (&fixture.device, nullptr, nullptr, nullptr, code, error));

    EXPECT_EQ (code, 2);
    EXPECT_EQ (error, "before\n" + row (71) + "SCH0003\n");
    EXPECT_TRUE (log.hasMessage ("XSchematicContainer::XcompileSchematic: Null device or netlist passed in. Abort!"));
    EXPECT_TRUE (pairIsEmpty());
}

TEST (SchematicCompile, EveryWayOutLeavesTheAllocatorPairEmpty)
{
    struct Case { const char* name; juce::String document; bool withDevice; bool accepted; const char* code; };

    const Case cases[] =
    {
        { "success", compactDocument(), true, true, "" },
        { "no device (pre-compile refuses)", compactDocument(), false, false, "SCH0001" },
        { "family 2", schematicDocument (2, 1, 0, chainModules()), true, false, "SCH0004" },
    };

    for (const auto& c : cases)
    {
        XCompileFixture fixture (c.document);
        ASSERT_NE (fixture.schematic, nullptr) << c.name;
        // Detaches the schematic from its project, which a compile does not need: without one it
        // writes no presets.
        fixture.schematic->XsetParentObject (nullptr);
        XDSPHalvoranNetlist::Ptr netlist (new XDSPHalvoranNetlist());
        netlist->XinitializeNetlistHeader (XCompileFixture::deviceKey, 1);
        XDSPHalvoranPreset::Ptr presets (new XDSPHalvoranPreset());
        XDSPHalvoran3rdPartyControlConfig::Ptr config (new XDSPHalvoran3rdPartyControlConfig());

        int code = 0;
        juce::String error;
        // Calls the schematic directly so that the device can be null. The netlist is already
        // initialised with a device key, which leaves the case's own condition as the reason for a
        // refusal.
        EXPECT_EQ (fixture.schematic->XcompileSchematic (c.withDevice ? &fixture.device : nullptr, netlist.get(),
                                                         presets.get(), config.get(), code, error),
                   c.accepted) << c.name << ": " << error;
        EXPECT_TRUE (pairIsEmpty()) << c.name;

        if (! c.accepted)
        {
            EXPECT_EQ (code, 2) << c.name;
            EXPECT_TRUE (error.contains (row (71) + c.code + "\n")) << c.name << ": " << error;
        }
    }
}

//==============================================================================
TEST (SchematicCompile, IOPinsPerCoreStopAbove1536)
{
    // A module of c channels has 2c + 1 pins: eleven of 64 channels give 1419.
    struct Case { const char* name; std::vector<int> lastChannels; bool accepted; };

    // Eleven modules of 129 pins give 1419. One of 58 channels adds 117 and reaches 1536 exactly;
    // two of 29 add 59 each, 118 together, and reach 1537. The limit itself is allowed.
    const Case cases[] =
    {
        { "1536 pins", { 58 }, true },
        { "1537 pins", { 29, 29 }, false },
    };

    for (const auto& c : cases)
    {
        LimitModules modules;

        for (int i = 0; i < 11; ++i)
            modules.add (wideType, 64);

        for (auto channels : c.lastChannels)
            modules.add (wideType, channels);

        XCompileFixture fixture (rackDocument (modules.elements, 1, 0), limitDefinitions (1));
        ASSERT_NE (fixture.schematic, nullptr) << c.name;
        modules.apply (fixture);

        const auto output = fixture.compile();
        EXPECT_EQ (output.accepted, c.accepted) << c.name << ": " << output.error;

        if (c.accepted)
        {
            EXPECT_EQ (wordAt (*output.netlist, 4), 1536) << c.name;
        }
        else
        {
            EXPECT_EQ (output.code, 2) << c.name;
            EXPECT_EQ (output.error, row (399) + "1537\n" + row (164) + "1536\n") << c.name;
        }
    }
}

TEST (SchematicCompile, ACompactParameterThatTheNetlistRefusesReportsTheCountAndTheLimit)
{
    // One entry per system module, 64 x 63 and then 60 of the modules: the 4095th has no room.
    LimitModules modules;
    // The 3 system entries, 64 x 63 = 4032 and 60 make 4095. With 59 channels on the second module
    // the total would be the limit, 4094.
    modules.add (manyType, 64);
    modules.add (oneType, 60);

    XCompileFixture fixture (compactDocument (modules.elements), limitDefinitions (63));
    ASSERT_NE (fixture.schematic, nullptr);
    modules.apply (fixture);

    const auto output = fixture.compile();
    EXPECT_FALSE (output.accepted);
    EXPECT_EQ (output.code, 2);
    EXPECT_EQ (output.error, row (65) + "4095\n" + row (164) + "4094\n");
    EXPECT_TRUE (pairIsEmpty());
}

TEST (SchematicCompile, AModuleRecordReachingTheCompactLimitIsTooLarge)
{
    // Records of 4 + 2c words: fifteen of 64 channels and one of 25 end at byte 24 + 4068 = 4092.
    LimitModules modules;

    // A 64-channel record has 4 + 128 = 132 words or 264 bytes, fifteen make 3960, and 25 channels
    // add 54 words or 108 bytes. With the 24 header bytes the end is 4092, four short of the
    // 4096-byte area, and reaching that point already counts as overflow.
    for (int i = 0; i < 15; ++i)
        modules.add (wideType, 64);

    modules.add (wideType, 25);

    XCompileFixture fixture (compactDocument (modules.elements), limitDefinitions (1));
    ASSERT_NE (fixture.schematic, nullptr);
    modules.apply (fixture);
    XLogCapture log;

    const auto output = fixture.compile();
    EXPECT_FALSE (output.accepted);
    EXPECT_EQ (output.code, 2);
    EXPECT_EQ (output.error, row (64) + "\n");
    EXPECT_TRUE (log.hasMessage ("XSchematicContainer::xgenerateSchematicNetlist: Netlist overflow"));
}

TEST (SchematicCompile, ARecordTheWriterCannotMakeStopsWithSCH0009)
{
    XCompileFixture fixture (compactDocument());
    ASSERT_NE (fixture.schematic, nullptr);

    // Calls the generator directly, with a single module in both lists, to skip the steps of a
    // full compile that would have prepared it.
    juce::Array<XDSPCompilableComponent*> ordered { fixture.module (10) };
    XDSPHalvoranNetlist::Ptr netlist (new XDSPHalvoranNetlist());
    netlist->XinitializeNetlistHeader (XCompileFixture::deviceKey, 1);

    // No allocator installed and no compile reset: the module's points carry no buffers.
    int code = 0;
    juce::String error;
    EXPECT_FALSE (fixture.schematic->xgenerateSchematicNetlist (ordered, ordered, netlist.get(), 1, 1, 1, 1, false,
                                                                {}, {}, code, error));
    EXPECT_EQ (code, 2);
    EXPECT_EQ (error, row (71) + "SCH0009\n");
}

//==============================================================================
TEST (SchematicCompile, ActionTriggerChannelsOfARackCPUModuleGoToTheNetlist)
{
    const auto document = schematicDocument (1, 1, 0, chainModules(), triggerCPUType);
    XCompileFixture fixture (document);
    ASSERT_NE (fixture.schematic, nullptr);
    auto* cpu = fixture.schematic->getCPUModule();
    // Without this type the triggers would be skipped and the byte checks below would fail for
    // another reason.
    ASSERT_NE (dynamic_cast<XDSPActionTriggerCompilableComponent*> (cpu), nullptr);

    cpu->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 3);
    // The value list is rebuilt after the channel count changes, because the keys below address
    // channels 0 to 2.
    cpu->xreGenerateCurrentValueList (true, false, 0);

    // The key packs 7 into the top byte, the channel into the next and the parameter into the low
    // 16 bits: channel 2, parameter 8 is 0x07020008.
    const auto key = [] (int channel, int parameter) { return (juce::uint32) (7 << 24 | channel << 16 | parameter); };
    ASSERT_TRUE (cpu->XsetCurrentValue (key (0, 7), 1));
    ASSERT_TRUE (cpu->XsetCurrentValue (key (0, 8), 300));
    ASSERT_TRUE (cpu->XsetCurrentValue (key (1, 7), 0));
    ASSERT_TRUE (cpu->XsetCurrentValue (key (1, 8), 77));
    ASSERT_TRUE (cpu->XsetCurrentValue (key (2, 7), 1));
    ASSERT_TRUE (cpu->XsetCurrentValue (key (2, 8), 5));

    const auto output = fixture.compile();
    ASSERT_TRUE (output.accepted) << output.error;

    const auto triggers = XDSPDravikNetlist::coreAreaBytes + XDSPDravikNetlist::triggerOffset;
    const auto channel = [&] (juce::uint32 c) { return bytesAt (*output.netlist, triggers + c * XDSPDravikNetlist::triggerChannelBytes, 3); };

    // Parameter 7 enables a channel and parameter 8 is its value. Channel 0 writes 1 and then 300
    // as 0x01, 0x2C; channel 1 is off, so its 77 is dropped and the three bytes are 0xFF.
    EXPECT_EQ (channel (0), (std::vector<int> { 1, 0x01, 0x2C }));
    EXPECT_EQ (channel (1), (std::vector<int> { 0xFF, 0xFF, 0xFF }));
    EXPECT_EQ (channel (2), (std::vector<int> { 1, 0, 5 }));
}

TEST (SchematicCompile, ActionTriggersAreSkippedUnlessARackCPUModuleIsATriggerModule)
{
    // An enabled channel on a compact schematic: asking its compact netlist would refuse.
    const auto document = schematicDocument (0, 1, 0, chainModules(), triggerCPUType);
    XCompileFixture fixture (document);
    ASSERT_NE (fixture.schematic, nullptr);
    auto* cpu = fixture.schematic->getCPUModule();
    ASSERT_NE (cpu, nullptr);
    cpu->xreGenerateCurrentValueList (true, false, 0);
    ASSERT_TRUE (cpu->XsetCurrentValue ((juce::uint32) (7 << 24 | 7), 1));

    const auto output = fixture.compile();
    EXPECT_TRUE (output.accepted) << output.error;
}

TEST (SchematicCompile, ARefusedActionTriggerChannelStopsWithSCH0008)
{
    // The netlist has trigger room for 64 channels: an enabled 65th is refused.
    XCompileFixture fixture (schematicDocument (1, 1, 0, chainModules(), triggerCPUType));
    ASSERT_NE (fixture.schematic, nullptr);
    auto* cpu = fixture.schematic->getCPUModule();
    ASSERT_NE (cpu, nullptr);
    // 65 channels are numbered 0 to 64. The key enabling the last one is 0x07400007, and channel
    // 64 is the first beyond the room for 0 to 63.
    cpu->setDeviceInputChannels (65);
    cpu->xreGenerateCurrentValueList (true, false, 0);
    ASSERT_TRUE (cpu->XsetCurrentValue ((juce::uint32) (7 << 24 | 64 << 16 | 7), 1));
    XLogCapture log;

    const auto output = fixture.compile();
    EXPECT_FALSE (output.accepted);
    EXPECT_EQ (output.code, 2);
    EXPECT_EQ (output.error, row (71) + "SCH0008\n");
    EXPECT_TRUE (log.hasMessage ("XSchematicContainer::xgenerateSchematicNetlist: error generating action trigger parameter!"));
    EXPECT_TRUE (pairIsEmpty());
}

//==============================================================================
TEST (SchematicCompile, PresetsGoOnlyToTheSlotsTheProjectNames)
{
    XCompileFixture fixture (compactDocument());
    ASSERT_NE (fixture.schematic, nullptr);
    ASSERT_NE (fixture.project, nullptr);
    // Preset 120 must neither fail the compile nor fill another slot: below, data is found in
    // slots 0 and 5 alone.
    ASSERT_TRUE (fixture.project->XgetPresetContainer()->XaddProjectPresetData (120, "Beyond compact", true));
    XCompileFixture::connectChain (*fixture.schematic);

    const auto output = fixture.compile();
    ASSERT_TRUE (output.accepted) << output.error;

    for (int slot = 0; slot < XDSPTavrinPreset::maxPresetCount; ++slot)
    {
        const auto count = output.presets->getDataCount ((juce::uint16) slot);

        if (slot == 0 || slot == 5)
        {
            EXPECT_GT (count, 0) << slot;
        }
        else
        {
            EXPECT_EQ (count, 0) << slot;
        }
    }
}

TEST (SchematicCompile, OutsideAProjectNoPresetIsWrittenAndTheCompileSucceeds)
{
    XCompileFixture fixture (compactDocument());
    ASSERT_NE (fixture.schematic, nullptr);
    // With the parent gone there is no project to name presets, so even slots 0 and 5, filled in
    // the test above, stay empty.
    fixture.schematic->XsetParentObject (nullptr);

    const auto output = fixture.compile();
    ASSERT_TRUE (output.accepted) << output.error;

    for (int slot = 0; slot < XDSPTavrinPreset::maxPresetCount; ++slot)
        EXPECT_EQ (output.presets->getDataCount ((juce::uint16) slot), 0) << slot;
}

TEST (SchematicCompile, RefusedPresetOrThirdPartyDataAppendTheirRowWithoutLineFeed)
{
    XCompileFixture fixture (compactDocument());
    ASSERT_NE (fixture.schematic, nullptr);
    XLogCapture log;

    const juce::Array<XDSPCompilableComponent*> sorted { fixture.module (10) };
    int code = 0;
    // The start text again proves appending. These two generators add the bare message row,
    // whereas the netlist refusals above end theirs with a line feed.
    juce::String error ("x");

    EXPECT_FALSE (fixture.schematic->xgeneratePresetData (sorted, nullptr, code, error));
    EXPECT_EQ (code, 2);
    EXPECT_EQ (error, "x" + row (94));
    EXPECT_TRUE (log.hasMessage ("XSchematicContainer::xgeneratePresetData: Error generating system module preset"));

    // A module with third-party entries and no data to write them to.
    XUniqueName registry;
    int entryCount = 0;
    ASSERT_TRUE (fixture.schematic->XaddModule3rdPartyControl ((int) (2u << 24), 10, "Gain", registry, entryCount));

    // Reset, since the first refusal left 2 here and the check below would pass without the second
    // call setting it.
    code = 0;
    error = "y";
    EXPECT_FALSE (fixture.schematic->xgenerate3rdPartyConfigData (sorted, nullptr, code, error));
    EXPECT_EQ (code, 2);
    EXPECT_EQ (error, "y" + row (157));
    EXPECT_TRUE (log.hasMessage ("XSchematicContainer::xgenerate3rdPartyConfigData: Error generating DSP  module config"));
}

//==============================================================================
TEST (SchematicCompile, DebugFilesAreWrittenOnlyWhenLoggingIsOnAndLeaveTheHashAlone)
{
    XCompileFixture fixture (rackDocument());
    ASSERT_NE (fixture.schematic, nullptr);
    XCompileFixture::connectChain (*fixture.schematic);
    const juce::File folder (XSystemSettings::XgetSystemSettings().applicationDataFolder);
    const char* const files[] = { "DSP_debug_0.txt", "DSP_debug_1.txt", "DSP_paramDebug.txt" };

    // The quiet compile comes first; files written by a logged one would still be in the folder
    // and hide a stray write.
    const auto quiet = fixture.compile();
    ASSERT_TRUE (quiet.accepted) << quiet.error;

    for (auto* file : files)
        EXPECT_FALSE (folder.getChildFile (file).exists()) << file;

    XSystemSettings::XgetSystemSettings().logDSPDebug = true;
    const auto logged = fixture.compile();
    // Switched off before the assertion, because a failed ASSERT leaves the test at once and the
    // flag lives in a shared settings object.
    XSystemSettings::XgetSystemSettings().logDSPDebug = false;
    ASSERT_TRUE (logged.accepted) << logged.error;

    for (auto* file : files)
        EXPECT_TRUE (folder.getChildFile (file).existsAsFile()) << file;

    EXPECT_FALSE (folder.getChildFile ("DSP_debug_2.txt").exists());
    EXPECT_EQ (quiet.netlist->XgetHash(), logged.netlist->XgetHash());
}
