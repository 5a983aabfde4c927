/*
 * Checks what a DSP module writes into netlists and presets, by building modules from small
 * definitions and reading the written bytes or entries back. The tests take a module from a
 * WriterFixture, as family 0 (compact) or 1 (rack), number its points' buffers where a record is
 * examined, and hand it a fresh netlist or preset object. Rack records are read back as raw 16-bit
 * words through recordWords, compact parameters as decoded entries through compactEntries and
 * channelsOf. The physical IO tests also install buffer allocators on the module class before the
 * write and clear them afterwards, because that setting belongs to the class and not to one
 * module.
 */
#include "model/XDSPDravikNetlist.h"
#include "model/XDSPDravikPreset.h"
#include "model/XDSPHalvoranNetlist.h"
#include "model/XDSPHalvoranPreset.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XUniqueAudioIOBufferID.h"
#include "model/XUniqueLogicIOBufferID.h"
#include "model/XUniqueName.h"
#include "schematic/XCompilableIO.h"

#include "XDSPModuleTestObjects.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

#include <vector>

namespace
{
    /** Writer definitions:
        - record (5): per channel an audio and a logic input and an audio output;
        - physical input (6): a physical IO source, per channel an audio input and output;
        - network IO (7): an expander network module, per channel an audio input and a control output;
        - parameters (8): P0 per module, P1 per channel, P2 never, P3 a microphone preamp per channel;
        - texts (9): P0 binary, P1 text, P2 numeric, each per module;
        - analog output (4): a DSP IO module with P0 per channel. */
    constexpr int analogOutputType = 4, recordType = 5, physicalInputType = 6, networkIOType = 7, parametersType = 8, textsType = 9;

    // The IDs in this text must match the type constants above. Several attributes are expected
    // values in disguise: DEFAULT="5" of the Texts Level comes back as the ":5" that ends a rack
    // segment, and DUPLICATE_POLICY decides whether a parameter is written once, per channel or
    // not at all. Changing one here changes the counts that the tests work out by hand.
    juce::String writerDefinitions()
    {
        return "<DEFINITION ID=\"5\" NAME=\"Record\" DESC=\"Record\">"
               "<IO G_1_T_0_IN=\"1\" G_1_T_1_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1=\"TRUE\"/></DEFINITION>"
               "<DEFINITION ID=\"6\" NAME=\"PhysIn\" DESC=\"PhysIn\" IS_PHYSICAL_IO=\"TRUE\" IS_SIGNAL_SOURCE=\"TRUE\">"
               "<IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>"
               "<DEFINITION ID=\"7\" NAME=\"XioNet\" DESC=\"XioNet\" IS_PHYSICAL_IO=\"TRUE\" IS_XIO_NETWORK_IO=\"TRUE\">"
               "<IO G_1_T_0_IN=\"1\" G_1_T_6_OUT=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>"
               "<DEFINITION ID=\"8\" NAME=\"Params\" DESC=\"Params\">"
               "<IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/>"
               "<DSP_PARAMETER ID=\"0\" NAME=\"Level\" VT=\"0\" DEFAULT=\"5\" MODTYPE=\"2\" DUPLICATE_POLICY=\"MODULE\"/>"
               "<DSP_PARAMETER ID=\"1\" NAME=\"Gain\" VT=\"0\" DEFAULT=\"3\" MODTYPE=\"2\" DUPLICATE_POLICY=\"CHANNEL\"/>"
               "<DSP_PARAMETER ID=\"2\" NAME=\"Off\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"2\" DUPLICATE_POLICY=\"NONE\"/>"
               "<DSP_PARAMETER ID=\"3\" NAME=\"Pre\" VT=\"0\" DEFAULT=\"1\" MODTYPE=\"2\" DUPLICATE_POLICY=\"CHANNEL\""
               " MIC_PRE_PARAM=\"TRUE\"/></DEFINITION>"
               "<DEFINITION ID=\"4\" NAME=\"AnalogOut\" DESC=\"AnalogOut\" IS_SIGNAL_OUTPUT=\"TRUE\">"
               "<IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/>"
               "<DSP_PARAMETER ID=\"0\" NAME=\"Gain\" VT=\"0\" DEFAULT=\"1\" MODTYPE=\"2\" DUPLICATE_POLICY=\"CHANNEL\"/>"
               "</DEFINITION>"
               "<DEFINITION ID=\"9\" NAME=\"Texts\" DESC=\"Texts\">"
               "<IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\"/>"
               "<DSP_PARAMETER ID=\"0\" NAME=\"Block\" VT=\"4\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
               "<DSP_PARAMETER ID=\"1\" NAME=\"Label\" VT=\"3\" DEFAULT=\"\" MODTYPE=\"4\" DUPLICATE_POLICY=\"MODULE\"/>"
               "<DSP_PARAMETER ID=\"2\" NAME=\"Level\" VT=\"0\" DEFAULT=\"5\" MODTYPE=\"2\" DUPLICATE_POLICY=\"MODULE\"/>"
               "</DEFINITION>";
    }

    constexpr juce::uint64 deviceKey = 0x1122334455667788ull;

    /** The words of a core's module records from the first one on. */
    std::vector<int> recordWords (const XDSPTavrinNetlist& netlist, int core, int count)
    {
        // Module records start 24 bytes into a core's area, which is also why the first test
        // expects its end position to be 24 plus the record's bytes.
        constexpr juce::uint32 firstRecordOffset = 24;
        constexpr juce::uint32 compactCoreAreaBytes = 4096;
        // The area size matters only for cores above 0, since core 0 starts at the buffer's
        // beginning whatever the family. The netlist's dynamic type picks the size, so callers can
        // pass either family through the base class.
        const auto areaBytes = dynamic_cast<const XDSPDravikNetlist*> (&netlist) != nullptr ? XDSPDravikNetlist::coreAreaBytes
                                                                                           : compactCoreAreaBytes;
        const auto area = (juce::uint32) core * areaBytes;
        std::vector<int> words;

        // The words are stored high byte first and are read unsigned, so a flagged logic buffer
        // shows up as 0x8006 and not as a negative number. No length is checked: core and count
        // must stay inside the netlist's buffer.
        for (int i = 0; i < count; ++i)
            words.push_back (juce::ByteOrder::bigEndianShort (netlist.getBufferData() + area + firstRecordOffset + 2 * i));

        return words;
    }

    // Holds the definitions and the schematic that one test's modules live in. The member order
    // matters: the libraries are constructed before the schematic and destroyed after it, so the
    // definitions are in place for as long as modules exist.
    struct WriterFixture
    {
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml",
                                               writerDefinitions() + DSPTestModules::card (DSPTestModules::danteOutCard, 14, true)
                                                   + DSPTestModules::card (DSPTestModules::danteInCard, 14, false) };
        XRecordingSchematic schematic;

        // Creates a module of the given type, gives it to the schematic and then sets its family
        // and channel count. The returned pointer does not own the module; it is good only while
        // the fixture lives. For the record type one channel means two inputs, one audio and one
        // logic.
        XDSPCompilableComponent* make (int typeID, int family, int channels)
        {
            auto created = createObjectAs<XDSPCompilableComponent> (typeID, &schematic);
            // ASSERT_NE can only be used in functions returning void, so the failure is recorded
            // here and null is returned below. Callers must check the result before using it.
            EXPECT_NE (created, nullptr) << "type " << typeID;

            if (created == nullptr)
                return nullptr;

            auto* module = schematic.add (std::move (created));
            module->XsetDSPType (family);
            module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, channels);
            return module;
        }

        static void setBuffer (XIO* point, juce::uint16 buffer)
        {
            // Only compilable points carry a buffer number. A failed assertion leaves just this
            // helper, so the calling test still runs on after the failure is recorded.
            auto* compilable = dynamic_cast<XCompilableIO*> (point);
            ASSERT_NE (compilable, nullptr);
            compilable->XsetIOBuffer (buffer);
        }
    };

    /** The rack allocator pair installed as the compile installs it. */
    struct RackAllocators
    {
        // The members are already constructed when this body runs, and still alive when the
        // destructor's body clears them, so the module class never holds the address of a dead
        // allocator. Declare this before the fixture, so that the modules are destroyed while the
        // allocators are still installed.
        RackAllocators()    { XDSPModuleComponent::XsetIOBufferAllocators (&audio, &logic); }
        ~RackAllocators()   { XDSPModuleComponent::XclearIOBufferAllocators(); }

        XUniqueDravikAudioIOBufferID audio { 4096 };
        XUniqueDravikLogicIOBufferID logic { 4096 };
    };

    // The core count has to cover the highest core a module is set to: the multi-core test asks
    // for 2 because its module sits on core 1.
    XDSPDravikNetlist::Ptr makeRack (juce::uint32 cores)
    {
        XDSPDravikNetlist::Ptr netlist (new XDSPDravikNetlist());
        netlist->XinitializeNetlistHeader (deviceKey, cores);
        return netlist;
    }

    XDSPHalvoranNetlist::Ptr makeCompact()
    {
        XDSPHalvoranNetlist::Ptr netlist (new XDSPHalvoranNetlist());
        netlist->XinitializeNetlistHeader (deviceKey, 1);
        return netlist;
    }

    // The address part of one parameter entry. The order of the fields must match the braces in
    // compactEntries, since all four are plain ints and a swap would compile unnoticed.
    struct Address { int mt, channel, aux, p; };

    /** Every parameter entry of a compact netlist, in order. */
    std::vector<std::pair<int, Address>> compactEntries (const XDSPHalvoranNetlist& netlist)
    {
        std::vector<std::pair<int, Address>> entries;
        // The loop below finds the end by asking for an index that does not exist; the capture
        // takes in whatever that last lookup logs.
        XLogCapture quiet;

        // Entries are numbered from 0 without gaps, so the first failed lookup ends the list. The
        // bound of 100 only keeps the loop finite; a test that writes more entries than that would
        // see a shortened list.
        for (int index = 0; index < 100; ++index)
        {
            XDSPTavrinParameterID identifier;

            if (! netlist.XobtainParamIDFromIndex (index, identifier))
                break;

            entries.push_back ({ identifier.XgetComponentID(),
                                 { identifier.XgetModType(), identifier.XgetChannelID(), identifier.XgetAuxID(),
                                   identifier.XgetParamID() } });
        }

        return entries;
    }

    /** The channels the entries of parameter p were written for. */
    std::vector<int> channelsOf (const std::vector<std::pair<int, Address>>& entries, int p)
    {
        // Order and repeats are kept, so callers can compare the exact sequence or just its size.
        // The component ID is not looked at, so the result is meaningful only for a netlist
        // written by a single module.
        std::vector<int> channels;

        for (const auto& entry : entries)
            if (entry.second.p == p)
                channels.push_back (entry.second.channel);

        return channels;
    }
}

//==============================================================================
TEST (ModuleWriters, ARecordHoldsTypeCountsBandsAndBufferWordsPaddedToFourBytes)
{
    WriterFixture fixture;
    auto* module = fixture.make (recordType, 1, 1);
    ASSERT_NE (module, nullptr);
    ASSERT_EQ (module->getInputCount(), 2);
    fixture.setBuffer (module->XgetInputPoint (0), 5);
    fixture.setBuffer (module->XgetInputPoint (1), 6);
    fixture.setBuffer (module->XgetOutputPoint (0), 7);
    auto netlist = makeRack (1);

    const auto end = module->XwriteNetlistData (netlist.get(), false, {}, {});

    // The first four words are the type 5, two inputs, one output and a 0. Then come audio input
    // 5, logic input 6 with the 0x8000 flag, and audio output 7. These seven words take 14 bytes,
    // so one zero word pads the record to 16 and the end is 24 + 16 = 40.
    EXPECT_EQ (recordWords (*netlist, 0, 8), (std::vector<int> { recordType, 2, 1, 0, 5, 0x8006, 7, 0 }));
    EXPECT_EQ (end, 24 + 8 * 2);
}

// With several cores, buffers from 4096 up are looked up in the remap of their kind, and lower
// numbers pass through unchanged. A number that is absent from its remap becomes 0, while a logic
// input keeps its flag even then.
TEST (ModuleWriters, AMultiCoreRecordWritesBuffersThroughTheRemaps)
{
    struct Case { const char* name; juce::uint16 audioIn, logicIn, audioOut; std::vector<int> words; };

    // In the first case both inputs use 4200, yet the audio word becomes 4098 and the logic word
    // 4101, which is 0x1005 and reads 0x9005 with the flag. This shows that each kind uses its own
    // remap. In the last case logic buffer 18 is 0x12, hence 0x8012.
    const Case cases[] =
    {
        { "renumbered", 4200, 4200, 4097, { 4098, 0x9005, 4097 } },
        { "missing from the remaps", 4300, 4300, 4096, { 0, 0x8000, 4096 } },
        { "below 4096", 17, 18, 19, { 17, 0x8012, 19 } },
    };

    const XIOBufferRemap audioRemap { { 4200, 4098 }, { 4096, 4096 }, { 4097, 4097 } };
    const XIOBufferRemap logicRemap { { 4200, 4101 }, { 4096, 4096 }, { 4097, 4097 } };

    for (const auto& c : cases)
    {
        WriterFixture fixture;
        auto* module = fixture.make (recordType, 1, 1);
        ASSERT_NE (module, nullptr);
        module->setCore (1);
        fixture.setBuffer (module->XgetInputPoint (0), c.audioIn);
        fixture.setBuffer (module->XgetInputPoint (1), c.logicIn);
        fixture.setBuffer (module->XgetOutputPoint (0), c.audioOut);
        auto netlist = makeRack (2);

        EXPECT_NE (module->XwriteNetlistData (netlist.get(), true, audioRemap, logicRemap), 0) << c.name;

        // The module is on core 1, so its record is the first one in the second core's area. The
        // four leading words are skipped and only the three buffer words are compared.
        const auto words = recordWords (*netlist, 1, 7);
        EXPECT_EQ (std::vector<int> (words.begin() + 4, words.end()), c.words) << c.name;
    }
}

TEST (ModuleWriters, RackPhysicalModulesWriteChannelWordsBesideTheirBuffers)
{
    RackAllocators allocators;

    {
        // This block ends the first fixture, and with it the scoped definition libraries, before
        // the second one is made. The allocators outside it serve both.
        WriterFixture fixture;
        auto* module = fixture.make (physicalInputType, 1, 4);
        ASSERT_NE (module, nullptr);

        // Inputs and outputs get separate number ranges, so a word in the record shows at once
        // which point and which channel it came from.
        for (int i = 0; i < 4; ++i)
        {
            fixture.setBuffer (module->XgetInputPoint (i), (juce::uint16) (100 + i));
            fixture.setBuffer (module->XgetOutputPoint (i), (juce::uint16) (200 + i));
        }

        auto netlist = makeRack (1);
        EXPECT_NE (module->XwriteNetlistData (netlist.get(), false, {}, {}), 0);

        // Nothing connected: every channel word falls back to the empty buffers.
        const auto words = recordWords (*netlist, 0, 4 + 16);
        EXPECT_EQ (std::vector<int> (words.begin(), words.begin() + 4), (std::vector<int> { physicalInputType, 4, 4, 0 }));
        // Each channel takes four words after the four leading ones, so channel 3 starts at word 4
        // + 3 * 4 = 16. Its input buffer 103 and output buffer 203 enclose the two fallback words.
        EXPECT_EQ (std::vector<int> (words.begin() + 16, words.end()), (std::vector<int> { 103, 4097, 4096, 203 }));
    }

    WriterFixture fixture;
    auto* module = fixture.make (networkIOType, 1, 2);
    ASSERT_NE (module, nullptr);

    for (int i = 0; i < 2; ++i)
    {
        fixture.setBuffer (module->XgetInputPoint (i), (juce::uint16) (100 + i));
        fixture.setBuffer (module->XgetOutputPoint (i), (juce::uint16) (200 + i));
    }

    auto netlist = makeRack (1);
    EXPECT_NE (module->XwriteNetlistData (netlist.get(), false, {}, {}), 0);
    // Network modules do not use the fallbacks 4097 and 4096: the two middle words count up with
    // the channel, 64 and 320 for channel 0, 65 and 321 for channel 1. The output is a control
    // point, so its buffer carries the 0x8000 flag as a logic buffer does.
    EXPECT_EQ (recordWords (*netlist, 0, 12),
               (std::vector<int> { networkIOType, 2, 2, 0, 100, 64, 320, 0x8000 | 200, 101, 65, 321, 0x8000 | 201 }));
}

// The second word of a channel follows the module's output to the card input it feeds, and the
// third follows the module's input back to the card output that feeds it. An end without a link
// keeps its fallback, 4097 or 4096.
TEST (ModuleWriters, RackChannelWordsOfLinkedPointsAreTheCardBuffersBehindThem)
{
    RackAllocators allocators;
    WriterFixture fixture;
    auto* module = fixture.make (physicalInputType, 1, 2);
    ASSERT_NE (module, nullptr);

    auto makeCard = [&] (int typeID)
    {
        auto* card = fixture.schematic.add (createObjectAs<XDSPPhysicalIOCardComponent> (typeID, &fixture.schematic));
        card->XsetCardSlot (31, 4);    // the Dante block's slot
        card->setIOBase (64);
        return card;
    };

    auto* sink = makeCard (DSPTestModules::danteOutCard);
    auto* source = makeCard (DSPTestModules::danteInCard);

    // Output 1 feeds card input 2; card output 3 feeds input 0.
    ASSERT_NE (module->XgetOutputPoint (1)->XcreateNewOutputLink (module->XgetComponentID(), 1, sink->XgetComponentID(), 2), nullptr);
    // The links must exist before the record is written, because the channel words are taken from
    // them at that moment. They are crossed on purpose, different channels and different card
    // points, so that a mix-up of module and card indices would show.
    ASSERT_NE (source->XgetOutputPoint (3)->XcreateNewOutputLink (source->XgetComponentID(), 3, module->XgetComponentID(), 0), nullptr);

    for (int i = 0; i < 2; ++i)
    {
        fixture.setBuffer (module->XgetInputPoint (i), (juce::uint16) (100 + i));
        fixture.setBuffer (module->XgetOutputPoint (i), (juce::uint16) (200 + i));
    }

    auto netlist = makeRack (1);
    ASSERT_NE (module->XwriteNetlistData (netlist.get(), false, {}, {}), 0);

    // The expected words are asked from the cards themselves and not written as numbers. Ruling
    // out 0xFFFF first keeps the comparison below from passing on that value.
    const int cardInput = sink->XgetIOBufferForPhysicalPoint (2);
    const int cardOutput = source->XgetIOBufferForPhysicalPoint (3);
    ASSERT_NE (cardInput, 0xFFFF);
    ASSERT_NE (cardOutput, 0xFFFF);

    const auto words = recordWords (*netlist, 0, 12);
    // Channel 0 has only its input linked, so it reads 100, 4097, cardOutput, 200. Channel 1 has
    // only its output linked and reads 101, cardInput, 4096, 201.
    EXPECT_EQ (std::vector<int> (words.begin() + 4, words.end()),
               (std::vector<int> { 100, 4097, cardOutput, 200, 101, cardInput, 4096, 201 }));
}

// On a compact device, a physical channel for which no buffer can be allocated makes the whole
// write answer 0 and log the reason, instead of giving a record with a gap in it.
TEST (ModuleWriters, ACompactChannelTheAllocatorCannotGiveFailsTheRecord)
{
    WriterFixture fixture;
    XUniqueHalvoranAudioIOBufferID audio (1, 0, 0);
    XUniqueHalvoranLogicIOBufferID logic (1, 0, 0);
    XDSPModuleComponent::XsetIOBufferAllocators (&audio, &logic);

    auto* module = fixture.make (physicalInputType, 0, 2);
    ASSERT_NE (module, nullptr);

    for (int i = 0; i < 2; ++i)
    {
        fixture.setBuffer (module->XgetInputPoint (i), (juce::uint16) (10 + i));
        fixture.setBuffer (module->XgetOutputPoint (i), (juce::uint16) (20 + i));
    }

    auto netlist = makeCompact();
    XLogCapture log;
    const auto end = module->XwriteNetlistData (netlist.get(), false, {}, {});
    // The allocators are locals of this test, so they are taken off the module class before they
    // go out of scope. It is done ahead of the checks, which need only the stored result and the
    // log.
    XDSPModuleComponent::XclearIOBufferAllocators();

    // One analog output and one analog input for two channels.
    EXPECT_EQ (end, 0);
    EXPECT_TRUE (log.hasMessage ("XDSPCompilableComponent::XwriteNetlistData: IO buffer not allocated"));
}

TEST (ModuleWriters, ARecordWithoutNetlistIsLoggedAndAnswersZero)
{
    WriterFixture fixture;
    auto* module = fixture.make (recordType, 1, 1);
    ASSERT_NE (module, nullptr);
    XLogCapture log;

    EXPECT_EQ (module->XwriteNetlistData (nullptr, false, {}, {}), 0);
    EXPECT_TRUE (log.hasMessage ("XDSPCompilableComponent::XwriteNetlistData: null netlist parameter"));
}

//==============================================================================
TEST (ModuleWriters, ParametersAreWrittenByTheirScope)
{
    WriterFixture fixture;
    auto* module = fixture.make (parametersType, 0, 4);
    ASSERT_NE (module, nullptr);
    module->XsetComponentID (7);
    auto netlist = makeCompact();
    juce::uint32 parameters = 0, meters = 0;

    ASSERT_TRUE (module->XwriteNetlistParam (parameters, meters, netlist.get()));

    // A parameter that exists once per module is stored with channel 0xFF, one per channel with
    // channels 0 to 3, and the policy NONE gives no entry. The counter passed in must advance by
    // one per entry, as the comparison with the list's size checks.
    const auto entries = compactEntries (*netlist);
    ASSERT_FALSE (entries.empty());
    EXPECT_EQ (entries.front().first, 7);
    EXPECT_EQ (channelsOf (entries, 0), (std::vector<int> { 0xFF }));
    EXPECT_EQ (channelsOf (entries, 1), (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_TRUE (channelsOf (entries, 2).empty());
    EXPECT_EQ (parameters, entries.size());

    // The module's identifiers and name, as a reader of the netlist finds them again.
    netlist->XsetNetlistSize (netlist->getNetlistSize());
    EXPECT_EQ (netlist->getModuleNameFor (7), "Params");
    EXPECT_EQ (netlist->getPermIDCount(), 1);
}

// An active count above 0 limits the per-channel parameters to that many channels. 0 means that
// the count is not known, and then all eight channels of the module are written.
TEST (ModuleWriters, CompactIOModulesWriteParametersForTheChannelsTheDeviceHas)
{
    struct Case { const char* name; int active; int channels; };

    const Case cases[] =
    {
        { "three of eight channels on the device", 3, 3 },
        { "all eight on the device", 8, 8 },
        { "none known", 0, 8 },
    };

    for (const auto& c : cases)
    {
        WriterFixture fixture;
        auto* module = dynamic_cast<XDSPIOModuleComponent*> (fixture.make (analogOutputType, 0, 8));
        ASSERT_NE (module, nullptr) << c.name;
        ASSERT_EQ (module->getInputCount(), 8) << c.name;
        module->setActivePhysicalCount (c.active);
        auto netlist = makeCompact();
        juce::uint32 parameters = 0, meters = 0;

        ASSERT_TRUE (module->XwriteNetlistParam (parameters, meters, netlist.get())) << c.name;
        EXPECT_EQ (channelsOf (compactEntries (*netlist), 0).size(), (size_t) c.channels) << c.name;
    }
}

// The limit of 4 cuts the preamp parameter to channels 0 to 3 of six in the netlist. The preset
// ignores it and holds 1 + 6 + 6 = 13 values, so preset and netlist positions must not be assumed
// to match for such a module.
TEST (ModuleWriters, MicrophonePreampParametersStopAtTheChannelLimitInTheNetlistOnly)
{
    WriterFixture fixture;
    auto* module = fixture.make (parametersType, 0, 6);
    ASSERT_NE (module, nullptr);
    module->setChannelLimits (4, 0xFFFF);
    auto netlist = makeCompact();
    juce::uint32 parameters = 0, meters = 0;

    ASSERT_TRUE (module->XwriteNetlistParam (parameters, meters, netlist.get()));
    EXPECT_EQ (channelsOf (compactEntries (*netlist), 3), (std::vector<int> { 0, 1, 2, 3 }));

    XDSPHalvoranPreset::Ptr presets (new XDSPHalvoranPreset());
    presets->XinitializePresets (deviceKey);
    ASSERT_TRUE (presets->XenablePreset (2, "P", false));
    ASSERT_TRUE (module->XwritePresetData (2, presets.get()));

    // Level once, Gain and Pre on all six channels.
    EXPECT_EQ (presets->getDataCount (2), 1 + 6 + 6);
}

TEST (ModuleWriters, PastTheParameterLimitTheNetlistIsRefused)
{
    struct Case { const char* name; int family; juce::uint32 counter; bool accepted; };

    // The module takes three values from the counter on. Starting at 4092 they are 4092, 4093 and
    // 4094, which still fits; starting at 4093 the last would be 4095 and the write is refused.
    // The rack limit of 16384 works the same way.
    const Case cases[] =
    {
        { "compact, last allowed", 0, 4094 - 2, true },
        { "compact, one past", 0, 4094 - 1, false },
        { "rack, last allowed", 1, 16384 - 2, true },
        { "rack, one past", 1, 16384 - 1, false },
    };

    for (const auto& c : cases)
    {
        WriterFixture fixture;
        auto* module = fixture.make (parametersType, c.family, 1);
        ASSERT_NE (module, nullptr);
        // The casts give both branches the same type. The helper's temporary pointer lives until
        // this declaration is complete, so the netlist is already held here when the temporary
        // lets go of it.
        XDSPTavrinNetlist::Ptr netlist (c.family == 0 ? (XDSPTavrinNetlist*) makeCompact().get()
                                                       : (XDSPTavrinNetlist*) makeRack (1).get());
        juce::uint32 parameters = c.counter, meters = 0;

        // Level, Gain and Pre on one channel: three counted values are taken.
        EXPECT_EQ (module->XwriteNetlistParam (parameters, meters, netlist.get()), c.accepted) << c.name;
    }
}

TEST (ModuleWriters, RackParametersWriteNumbersAndTexts)
{
    WriterFixture fixture;
    auto* module = fixture.make (textsType, 1, 1);
    ASSERT_NE (module, nullptr);
    module->setModuleNumber (4097);
    auto netlist = makeRack (1);
    juce::uint32 parameters = 0, meters = 0;
    // The header is already in the buffer, so the size before the write marks where the parameter
    // text begins.
    const auto sectionStart = netlist->getNetlistSize();

    ASSERT_TRUE (module->XwriteNetlistParam (parameters, meters, netlist.get()));

    // Segments end with ";" or a carriage return; text values also with a zero byte.
    const std::string image ((const char*) netlist->getBufferData() + sectionStart,
                             netlist->getNetlistSize() - sectionStart);
    // The image is built with an explicit length and may contain zero bytes, which are dropped
    // here. Text after the last terminator would stay in the working string and not be counted, so
    // the count of 3 also requires that the last segment is terminated.
    juce::StringArray segments;
    std::string segment;

    for (auto ch : image)
    {
        if (ch == ';' || ch == '\r')
        {
            segments.add (juce::String (segment));
            segment.clear();
        }
        else if (ch != '\0')
        {
            segment += ch;
        }
    }

    ASSERT_EQ (segments.size(), 3) << segments.joinIntoString ("|");

    // The binary block goes to the block prefix; an empty text becomes one blank; numbers stay numbers.
    EXPECT_TRUE (segments[0].startsWith ("/D_B/")) << segments[0];
    EXPECT_TRUE (segments[1].startsWith ("/DSP/")) << segments[1];
    EXPECT_TRUE (segments[1].endsWith (": ")) << segments[1];
    EXPECT_TRUE (segments[2].endsWith (":5")) << segments[2];
    EXPECT_EQ (netlist->getPermIDCount(), 1);
    EXPECT_EQ (netlist->getDynamicIDCount(), 1);
}

//==============================================================================
TEST (ModuleWriters, APresetWrittenAfterTheModuleChangedFollowsTheModuleAsItIsNow)
{
    // The positions of a module's preset values are worked out once and kept:
    // a change to its channels or its identifier must not leave them stale.
    WriterFixture fixture;

    auto* compact = fixture.make (parametersType, 0, 4);
    ASSERT_NE (compact, nullptr);
    XDSPHalvoranPreset::Ptr compactPresets (new XDSPHalvoranPreset());
    compactPresets->XinitializePresets (deviceKey);
    ASSERT_TRUE (compactPresets->XenablePreset (1, "Before", false));
    ASSERT_TRUE (compactPresets->XenablePreset (2, "After", false));

    // The first write makes the module work out its value positions for four channels, giving 9
    // values. The change to six channels comes between the two writes, so a kept list that was not
    // renewed would give 9 again instead of 13.
    ASSERT_TRUE (compact->XwritePresetData (1, compactPresets.get()));
    compact->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 6);
    ASSERT_TRUE (compact->XwritePresetData (2, compactPresets.get()));

    // Level once, Gain and Pre on every channel.
    EXPECT_EQ (compactPresets->getDataCount (1), 1 + 4 + 4);
    EXPECT_EQ (compactPresets->getDataCount (2), 1 + 6 + 6);

    auto* rack = fixture.make (parametersType, 1, 4);
    ASSERT_NE (rack, nullptr);
    // A rack module writes only values that were stored, so each preset needs one, or there would
    // be no text to find the identifier in. The arguments are preset, modulation type 2, channel
    // 1, auxiliary 0, parameter 1 and the value 42.
    ASSERT_TRUE (rack->XsetPresetValue (1, 2, 1, 0, 1, 42));
    ASSERT_TRUE (rack->XsetPresetValue (2, 2, 1, 0, 1, 42));
    XDSPDravikPreset::Ptr rackPresets (new XDSPDravikPreset());
    rackPresets->XinitializePresets (deviceKey);
    ASSERT_TRUE (rackPresets->XenablePreset (1, "Before", false));
    ASSERT_TRUE (rackPresets->XenablePreset (2, "After", false));

    // The identifier is part of the address text in every rack segment. Writing once as 71 and
    // once as 72 shows whether the second write builds its addresses anew.
    rack->XsetComponentID (71);
    ASSERT_TRUE (rack->XwritePresetData (1, rackPresets.get()));
    rack->XsetComponentID (72);
    ASSERT_TRUE (rack->XwritePresetData (2, rackPresets.get()));

    // Skips the fixed header and returns the rest of the record as text, or an empty string if
    // there is no record. Since empty text would also satisfy the last check, the check for "/72/"
    // before it is what proves that there is something to search.
    const auto recordText = [&] (juce::uint16 index)
    {
        int size = 0;
        const auto* record = rackPresets->XgetFilledPresetBuffer (index, size);
        return record != nullptr ? juce::String::fromUTF8 ((const char*) record + XDSPDravikPreset::headerSize,
                                                           size - XDSPDravikPreset::headerSize)
                                 : juce::String();
    };

    EXPECT_TRUE (recordText (1).contains ("/71/")) << recordText (1);
    EXPECT_TRUE (recordText (2).contains ("/72/")) << recordText (2);
    EXPECT_FALSE (recordText (2).contains ("/71/")) << recordText (2);
}

//==============================================================================
TEST (ModuleWriters, MissingPresetSlotsGivePlaceholdersOnCompactDevicesAndNothingOnRacks)
{
    struct Case { const char* name; int family; bool withPreset; int expectedCount; };

    // A compact preset has a place for every parameter the module could have, 1 + 4 + 4 = 9,
    // whether or not a value is stored. A rack preset has only the stored values, and its count
    // depends on the length of the text; -1 marks the case where it just has to be above 0.
    const Case cases[] =
    {
        { "compact, no preset", 0, false, 1 + 4 + 4 },
        { "compact, one value", 0, true, 1 + 4 + 4 },
        { "rack, no preset", 1, false, 0 },
        { "rack, one value", 1, true, -1 },    // some bytes: the value's segment
    };

    for (const auto& c : cases)
    {
        WriterFixture fixture;
        auto* module = fixture.make (parametersType, c.family, 4);
        ASSERT_NE (module, nullptr);

        if (c.withPreset)
        {
            ASSERT_TRUE (module->XsetPresetValue (3, 2, 1, 0, 1, 42));
        }

        XDSPTavrinPreset::Ptr presets (c.family == 0 ? (XDSPTavrinPreset*) new XDSPHalvoranPreset()
                                                     : (XDSPTavrinPreset*) new XDSPDravikPreset());
        presets->XinitializePresets (deviceKey);
        ASSERT_TRUE (presets->XenablePreset (3, "P", false)) << c.name;

        ASSERT_TRUE (module->XwritePresetData (3, presets.get())) << c.name;
        if (c.expectedCount >= 0)
        {
            EXPECT_EQ (presets->getDataCount (3), c.expectedCount) << c.name;
        }
        else
        {
            EXPECT_GT (presets->getDataCount (3), 0) << c.name;
        }

        if (c.family == 0)
        {
            auto* compact = dynamic_cast<XDSPHalvoranPreset*> (presets.get());
            int value = 0;
            EXPECT_FALSE (compact->XgetPresetDataValue (3, 0, value)) << c.name << ": the placeholder holds no value";
            // Values are laid out parameter by parameter: Level at 0, Gain of channel 0 at 1, Gain
            // of channel 1 at 2. The stored value is for Gain on channel 1, so it is found at
            // index 2, and without it that place is an empty one too.
            EXPECT_EQ (compact->XgetPresetDataValue (3, 2, value), c.withPreset) << c.name;

            if (c.withPreset)
            {
                EXPECT_EQ (value, 42) << c.name;
            }
        }
    }
}

// A null list is accepted as long as the module has no entries, because then nothing is written to
// it. Once an entry has been added, the same call must fail and log.
TEST (ModuleWriters, ThirdPartyEntriesAreWrittenOnlyWhenTheModuleHasSome)
{
    WriterFixture fixture;
    auto* module = fixture.make (parametersType, 1, 1);
    ASSERT_NE (module, nullptr);

    EXPECT_TRUE (module->Xwrite3rdPartyControlConfigData (nullptr)) << "no list, nothing to write";

    XUniqueName registry;
    int count = 0;
    // The key is made from modulation type 2, channel 0, auxiliary 0 and parameter 1, which is the
    // Gain parameter of this definition.
    ASSERT_TRUE (module->XaddModule3rdPartyControl ((int) XModulePresetValue::makeKey (2, 0, 0, 1), "Gain", registry, count));

    XLogCapture log;
    EXPECT_FALSE (module->Xwrite3rdPartyControlConfigData (nullptr));
    EXPECT_TRUE (log.hasMessage ("XDSPCompilableComponent::Xwrite3rdPartyControlConfigData: Cannot obtain Module "
                                 "Definition. 3rd party control config build failed"));
}
