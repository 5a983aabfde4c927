/*
 * Drives the pre-compile of compact and rack schematics and checks the module order, core
 * placement, module and buffer numbers, resource use and refusals it leaves behind. A document and
 * a definition library go into a fixture, which loads the schematic, gives its modules one channel
 * and sets the device limits; links are then added and the pre-compile is run. Every run installs
 * a pair of IO buffer allocators that the modules reach through static calls, so runs must not
 * overlap. Results stay in the fixture's fields and the schematic, and message boxes are answered
 * from a queue.
 */
#include "containers/XBaseDevice.h"
#include "foundation/XSystemSettings.h"
#include "model/XUniqueAudioIOBufferID.h"
#include "model/XUniqueLogicIOBufferID.h"
#include "schematic/RealNumberText.h"
#include "schematic/XCompilableIO.h"

#include "XFakeMessageBoxPresenter.h"
#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XSchematicTestFixture.h"

namespace
{
    using namespace SchematicTestModules;

    /** Cost definitions (the same cost in both families):
        - source (31): a signal source with one audio output, 10000 cycles;
        - pass (32): one audio input and output, 20000 cycles;
        - sink (33): a signal output with one audio input, 5000 cycles;
        - limited (34): LIMITED_OBJ, one per core, 100 cycles;
        - memory (35): one audio input and output, 10 cycles and 50 words of Data Mem B;
        - heavy (36): no points, the cycles and Data Mem B words each case gives. */
    constexpr int sourceType = 31, passType = 32, sinkType = 33, limitedType = 34, memoryType = 35, heavyType = 36;

    // Writes the same cost under both family tags, so a case can change family without changing
    // its numbers. Data Mem A stands first in the memory list although it is the last argument:
    // costs (10, 50) gives 10 cycles and "0 50 0 0 0 0 0".
    juce::String costs (int cycles, int dataMemB = 0, int dataMemA = 0)
    {
        const auto attributes = " MIPS_1_CH=\"" + juce::String (cycles) + "\" MEM_1_CH=\"" + juce::String (dataMemA) + " "
                                + juce::String (dataMemB) + " 0 0 0 0 0\"";
        return "<DSP_HALVORAN_MIPS" + attributes + "/><DSP_DRAVIK_MIPS" + attributes + "/>";
    }

    // The arguments change the heavy module and the memory module's words; the other costs are
    // fixed because the expected sums below are built on them.
    juce::String costDefinitions (int heavyCycles = 0, int heavyDataMemB = 0, int memoryWords = 50, int heavyDataMemA = 0)
    {
        return definitions()
               + "<DEFINITION ID=\"31\" NAME=\"Source\" DESC=\"Source\" IS_SIGNAL_SOURCE=\"TRUE\">"
                 "<IO G_1_T_0_OUT=\"1\" IN_1=\"TRUE\"/>" + costs (10000) + "</DEFINITION>"
                 "<DEFINITION ID=\"32\" NAME=\"Pass\" DESC=\"Pass\"><IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1=\"TRUE\"/>"
               + costs (20000) + "</DEFINITION>"
                 "<DEFINITION ID=\"33\" NAME=\"Sink\" DESC=\"Sink\" IS_SIGNAL_OUTPUT=\"TRUE\">"
                 "<IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\"/>" + costs (5000) + "</DEFINITION>"
                 "<DEFINITION ID=\"34\" NAME=\"Limited\" DESC=\"Limited Block\" LIMITED_OBJ=\"TRUE\">"
                 "<IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\"/>"
                 "<DSP_HALVORAN_MIPS MIPS_1_CH=\"100\" PER_CORE_LIMIT=\"1\"/><DSP_DRAVIK_MIPS MIPS_1_CH=\"100\" PER_CORE_LIMIT=\"1\"/>"
                 "</DEFINITION>"
                 "<DEFINITION ID=\"35\" NAME=\"Memory\" DESC=\"Memory\"><IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1=\"TRUE\"/>"
               + costs (10, memoryWords) + "</DEFINITION>"
                 "<DEFINITION ID=\"36\" NAME=\"Heavy\" DESC=\"Heavy\"><IO IN_1=\"TRUE\"/>"
               + costs (heavyCycles, heavyDataMemB, heavyDataMemA) + "</DEFINITION>";
    }

    juce::String compactSchematic (const juce::String& children)
    {
        return "<ROOT><SCHEMATIC DSP_TYPE=\"0\" NUM_DSP_CORE=\"1\" CONTAINER_WIDTH=\"3000\" CONTAINER_HEIGHT=\"2000\">"
               + children
               + "<CPU_COMP>" + moduleElement (cpuModule, 1, "CPU") + "</CPU_COMP>"
               + "<HW_COMP>" + moduleElement (hardwareModule, 2, "HW") + "</HW_COMP>"
               + "<SYS_COMP>" + moduleElement (systemModule, 3, "SYS") + "</SYS_COMP></SCHEMATIC></ROOT>";
    }

    // Relies on the rack document containing NUM_DSP_CORE="2" in exactly this spelling. If that
    // text changed, the replacement would do nothing and the cases would run on two cores.
    juce::String singleCoreRack (const juce::String& children)
    {
        return rackSchematic (children).replace ("NUM_DSP_CORE=\"2\"", "NUM_DSP_CORE=\"1\"");
    }

    /** A device with the IO counts the pre-compile raises the next buffers to. */
    class ResourceDevice final : public XBaseDevice
    {
    public:
        juce::uint16 XgetMaxAudioIO() const override        { return maxAudio; }
        juce::uint16 XgetMaxNetworkIO() const override      { return 2; }
        juce::uint16 XgetMaxLogicIO() const override        { return maxLogic; }
        juce::uint16 XgetMaxControlPoints() const override  { return 1; }
        juce::uint16 XgetMaxTriggerIO() const override      { return 1; }

        // Left open to change so that a test can raise the limits above what the allocators in
        // run() were built for.
        juce::uint16 maxAudio = 8, maxLogic = 4;
    };

    // With 100000 cycles per core, 1000 cycles are one percent of MIPS use.
    constexpr juce::uint32 mipsPerCore = 100000;
    // The sizes follow the order of the memory kinds, with Data Mem A first and Data Mem B second.
    // Data Mem B holds 100 words, so a word count there is also its percentage.
    const std::array<juce::uint32, 7> largeMemory { 100000, 100, 0, 0, 0, 0, 0 };

    /** A schematic read from a document, the device's resources set, and a
        pre-compile run as the compile driver runs it. */
    struct PreCompileFixture
    {
        // The definition library is installed before the document is read, because the modules are
        // built from it. A failed load leaves the schematic null for the test to assert on.
        PreCompileFixture (const juce::String& definitionLibrary, const juce::String& document,
                           juce::uint32 cycles = mipsPerCore, const std::array<juce::uint32, 7>& sizes = largeMemory)
            : libraries ("TavrinDSPComponentConf_xml", definitionLibrary),
              schematic (XSchematicFixture::loadSchematic (document))
        {
            if (schematic == nullptr)
                return;

            // Modules read without channel counts or points get one channel and its points.
            for (juce::uint16 identifier = 10; identifier < 20; ++identifier)
                if (auto* loaded = module (identifier))
                    loaded->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);

            // Comes after the channel counts, since this call measures the resource use and has to
            // see the costs of modules that already have a channel. The empty list leaves the
            // allowed sampling rates open.
            schematic->XsetDSPResourceLimits (cycles, sizes, 1, 1, {});
        }

        // Gives null both for an unknown identifier and for a component of another type.
        XDSPCompilableComponent* module (juce::uint16 componentID) const
        {
            return dynamic_cast<XDSPCompilableComponent*> (schematic->XgetChildByComponentID (componentID));
        }

        // A failed assertion here leaves this helper and not the calling test, which goes on
        // without the link.
        void connect (juce::uint16 from, int out, juce::uint16 to, int in) const
        {
            auto* source = module (from);
            ASSERT_NE (source, nullptr);
            ASSERT_NE (source->XgetOutputPoint (out), nullptr);
            ASSERT_NE (source->XgetOutputPoint (out)->XcreateNewOutputLink (from, out, to, in), nullptr);
        }

        // Builds the allocators of the schematic's family, installs them for the modules and takes
        // the next free numbers from them. The pre-compile receives most fields by reference, so
        // its results can be read from the fixture afterwards. Error text is appended to what the
        // field already holds.
        bool run (bool interactive, XBaseDevice* withDevice)
        {
            const bool rack = schematic->getDSPType() == 1;
            std::unique_ptr<XUniqueAudioIOBufferID> audio;
            std::unique_ptr<XUniqueLogicIOBufferID> logic;

            if (rack)
            {
                audio = std::make_unique<XUniqueDravikAudioIOBufferID> (rackStart);
                logic = std::make_unique<XUniqueDravikLogicIOBufferID> (rackStart);
            }
            else
            {
                audio = std::make_unique<XUniqueHalvoranAudioIOBufferID> (8, 2, 0);
                logic = std::make_unique<XUniqueHalvoranLogicIOBufferID> (4, 1, 1);
            }

            // The allocators are owned by this function while the modules see plain pointers, so
            // the pair has to be withdrawn before the function returns.
            XDSPModuleComponent::XsetIOBufferAllocators (audio.get(), logic.get());
            nextAudio = (juce::uint16) (audio->XgetLargestIOBufferID() + 1);
            nextLogic = (juce::uint16) (logic->XgetLargestIOBufferID() + 1);
            // The pre-compile may raise nextAudio through its reference, so the starting number is
            // kept apart as the base for checking renumbered buffers.
            firstAudio = nextAudio;

            const bool accepted = schematic->xpreCompileSchematic (withDevice, ordered, modules, points, nextAudio,
                                                                   nextLogic, lastAudio, lastLogic, multiCore,
                                                                   audioRemap, logicRemap, interactive, code, error);
            // Must be read before the clearing call below; after it the pair would be gone in
            // every case and the flag would say nothing about the pre-compile itself.
            pairClearedByRun = XUniqueAudioIOBufferID::getCurrent() == nullptr
                               && XUniqueLogicIOBufferID::getCurrent() == nullptr;
            XDSPModuleComponent::XclearIOBufferAllocators();
            return accepted;
        }

        bool run (bool interactive = false)     { return run (interactive, &device); }

        // Members are built in this order and destroyed in reverse. The library therefore exists
        // before the schematic is loaded, and the schematic goes before the device, the fakes and
        // the library it was built with.
        XScopedDefinitionLibraries libraries;
        XFakeTextLookup texts;
        XFakeMessageBoxPresenter boxes;
        ResourceDevice device;
        std::unique_ptr<XSchematicContainer> schematic;

        // First number given to both rack allocators. It can be changed between construction and
        // run(), and a value near the end of the 16-bit range makes the numbers run out.
        juce::uint16 rackStart = 4096;
        juce::Array<XDSPCompilableComponent*> ordered;
        juce::uint16 modules = 0, points = 0, nextAudio = 0, nextLogic = 0, lastAudio = 0, lastLogic = 0, firstAudio = 0;
        bool multiCore = false, pairClearedByRun = false;
        XIOBufferRemap audioRemap, logicRemap;
        int code = 0;
        juce::String error;
    };

    /** The card modules of a schematic, found by their component identifiers. */
    juce::Array<XDSPPhysicalIOCardComponent*> cardsOf (const XSchematicContainer& schematic)
    {
        juce::Array<XDSPPhysicalIOCardComponent*> cards;

        // The counter is an int because a 16-bit one would wrap to 0 before reaching 0x10000 and
        // the loop would not end. It covers all nonzero identifiers, and a card reached through
        // more than one of them is listed once.
        for (int identifier = 1; identifier < 0x10000; ++identifier)
            if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (schematic.XgetChildByComponentID ((juce::uint16) identifier)))
                cards.addIfNotAlreadyThere (card);

        return cards;
    }
}

//==============================================================================
TEST (SchematicPreCompile, AnEmptySchematicShowsOnlyTheBaseReserveOfEachCore)
{
    struct Case { const char* name; juce::String document; int cores; double reserve; };

    // With 100000 cycles per core, the compact reserve of 12999 cycles reads 12.999 percent and
    // the rack reserve of 15000 reads 15 percent.
    const Case cases[] =
    {
        { "compact", compactSchematic ({}), 1, 12.999 },
        { "rack, two cores", rackSchematic ({}), 2, 15.0 },
    };

    for (const auto& c : cases)
    {
        PreCompileFixture fixture (costDefinitions(), c.document);
        ASSERT_NE (fixture.schematic, nullptr) << c.name;

        // Runs interactively so that an unwanted message box would show; a silent run would leave
        // the box list empty in any case.
        EXPECT_TRUE (fixture.run (true)) << c.name << ": " << fixture.error;
        EXPECT_TRUE (fixture.ordered.isEmpty()) << c.name;
        EXPECT_TRUE (fixture.boxes.shown.empty()) << c.name;
        EXPECT_EQ (fixture.multiCore, c.cores > 1) << c.name;

        for (int core = 0; core < c.cores; ++core)
        {
            EXPECT_DOUBLE_EQ (fixture.schematic->getMipsUse (core), c.reserve) << c.name << " core " << core;
            EXPECT_DOUBLE_EQ (fixture.schematic->getMemoryUse (core, 1), 0.0) << c.name << " core " << core;
        }
    }
}

TEST (SchematicPreCompile, GivesTheSystemModulesTheirFamilysNumbers)
{
    {
        PreCompileFixture fixture (costDefinitions(), compactSchematic ({}));
        ASSERT_TRUE (fixture.run());
        EXPECT_EQ (fixture.schematic->getHardwareModule()->getModuleNumber(), 513);
        EXPECT_EQ (fixture.schematic->getSystemModule()->getModuleNumber(), 511);
        EXPECT_EQ (fixture.schematic->getCPUModule()->getModuleNumber(), 514);
    }

    // The second core's system module repeats the first core's number one core further on: 1023 +
    // 4096 = 5119.
    PreCompileFixture fixture (costDefinitions(),
                               rackSchematic ("<SYS_COMP_CORE2>" + moduleElement (systemModule, 4, "SYS2") + "</SYS_COMP_CORE2>"));
    ASSERT_NE (fixture.schematic->getSystemCore2Module(), nullptr);
    ASSERT_TRUE (fixture.run());
    EXPECT_EQ (fixture.schematic->getHardwareModule()->getModuleNumber(), 1025);
    EXPECT_EQ (fixture.schematic->getSystemModule()->getModuleNumber(), 1023);
    EXPECT_EQ (fixture.schematic->getCPUModule()->getModuleNumber(), 1026);
    EXPECT_EQ (fixture.schematic->getSystemCore2Module()->getModuleNumber(), 5119);
}

TEST (SchematicPreCompile, OrdersByFlowAndPutsTheOutputModuleOnTheLastCore)
{
    // The modules are listed against the signal flow, sink first, so the expected order can come
    // from the links alone and not from the document or the identifiers.
    PreCompileFixture fixture (costDefinitions(), rackSchematic (moduleElement (sinkType, 12, "Sink")
                                                                + moduleElement (passType, 11, "Pass")
                                                                + moduleElement (sourceType, 10, "Source")));
    fixture.connect (10, 0, 11, 0);
    fixture.connect (11, 0, 12, 0);

    ASSERT_TRUE (fixture.run()) << fixture.error;

    auto* source = fixture.module (10);
    auto* pass = fixture.module (11);
    auto* sink = fixture.module (12);
    ASSERT_EQ (fixture.ordered, (juce::Array<XDSPCompilableComponent*> { source, pass, sink }));
    EXPECT_EQ (fixture.modules, 3);
    EXPECT_EQ (fixture.points, 3 + 3 + 3);    // a side without points counts as the other side

    // Everything fits on core 0, yet the output module runs on the last core.
    EXPECT_EQ (source->XgetCoreNumber(), 0);
    EXPECT_EQ (source->getModuleNumber(), 0);
    EXPECT_EQ (pass->getModuleNumber(), 1);
    EXPECT_EQ (sink->XgetCoreNumber(), 1);
    // Numbers on the second core start at 4096, so the first module there gets exactly that number
    // although two modules come before it in the order.
    EXPECT_EQ (sink->getModuleNumber(), 4096);

    // (reserve + booked cycles + 300 per inter-core buffer) x 100 / cycles per core.
    EXPECT_TRUE (fixture.multiCore);
    // The buffer between pass and sink is charged on both cores: 45300 cycles give 45.3 percent on
    // core 0, and 20300 give 20.3 percent on core 1.
    EXPECT_DOUBLE_EQ (fixture.schematic->getMipsUse (0), (15000 + 10000 + 20000 + 300) * 100.0 / mipsPerCore);
    EXPECT_DOUBLE_EQ (fixture.schematic->getMipsUse (1), (15000 + 5000 + 300) * 100.0 / mipsPerCore);

    // The buffer read on the other core is renumbered first, the rest after it.
    const auto crossing = dynamic_cast<XCompilableIO*> (pass->XgetOutputPoint (0))->getIOBuffer();
    const auto local = dynamic_cast<XCompilableIO*> (source->XgetOutputPoint (0))->getIOBuffer();
    EXPECT_EQ (fixture.audioRemap.at (crossing), fixture.firstAudio);
    EXPECT_EQ (fixture.audioRemap.at (local), fixture.firstAudio + 1);
    // One buffer crosses between the cores, so the last shared number equals the first one handed
    // out.
    EXPECT_EQ (fixture.lastAudio, fixture.firstAudio);
}

TEST (SchematicPreCompile, RaisesTheNextBuffersAndStoresTheBufferFigures)
{
    PreCompileFixture fixture (costDefinitions(), compactSchematic ({}));
    // Both limits lie above the 8 audio and 4 logic buffers the compact allocators are built with,
    // so the next numbers have to be raised to the device's counts.
    fixture.device.maxAudio = 40;
    fixture.device.maxLogic = 20;

    ASSERT_TRUE (fixture.run());

    // 40 audio and 2 network buffers put the next audio number at 43. The logic side adds one
    // control point and one trigger to its 20, which gives 23. The stored figures are one higher,
    // 44 and 24.
    EXPECT_EQ (fixture.nextAudio, 40 + 2 + 1);
    EXPECT_EQ (fixture.nextLogic, 20 + 1 + 1 + 1);
    EXPECT_EQ (fixture.schematic->getAudioIOBuffer(), 44);
    EXPECT_EQ (fixture.schematic->getLogicIOBuffer(), 24);
    // Without a second core no buffer is shared or renumbered, so the last number stays at the
    // next free one and the remap stays empty.
    EXPECT_EQ (fixture.lastAudio, fixture.nextAudio);
    EXPECT_FALSE (fixture.multiCore);
    EXPECT_TRUE (fixture.audioRemap.empty());
}

TEST (SchematicPreCompile, MemoryThatReachesTheCapacityExactlyOpensTheNextCore)
{
    struct Case { const char* name; int words; int secondCore; };

    // 50 + 50 reaches the 100 words and already counts as full, so B moves to core 1. 48 + 48 = 96
    // stays below, and both modules share core 0.
    const Case cases[] =
    {
        { "50 + 50 of 100 words", 50, 1 },
        { "48 + 48 of 100 words", 48, 0 },
    };

    for (const auto& c : cases)
    {
        PreCompileFixture fixture (costDefinitions (0, 0, c.words),
                                   rackSchematic (moduleElement (memoryType, 10, "A") + moduleElement (memoryType, 11, "B")));
        // The link puts B after A in the flow, so B is the module that meets the partly filled
        // core.
        fixture.connect (10, 0, 11, 0);

        ASSERT_TRUE (fixture.run()) << c.name << ": " << fixture.error;

        EXPECT_EQ (fixture.module (10)->XgetCoreNumber(), 0) << c.name;
        EXPECT_EQ (fixture.module (11)->XgetCoreNumber(), c.secondCore) << c.name;
        EXPECT_EQ (fixture.module (11)->getModuleNumber(), c.secondCore == 1 ? 4096 : 1) << c.name;
        // Core 0 holds one module's words when B has moved and both when it has not: 50 percent in
        // the first case, 96 in the second.
        EXPECT_DOUBLE_EQ (fixture.schematic->getMemoryUse (0, 1), (c.secondCore == 1 ? 1 : 2) * c.words) << c.name;
    }
}

TEST (SchematicPreCompile, DataMemAIsMeasuredAgainstItsSizeLessTheBufferReserve)
{
    // The heavy module takes 100 words of Data Mem A out of 10000. A percentage of exactly 1 would
    // mean that the buffer reserve had not been subtracted.
    PreCompileFixture fixture (costDefinitions (10, 0, 50, 100), compactSchematic (moduleElement (heavyType, 10, "Heavy")),
                               mipsPerCore, { 10000, 100, 0, 0, 0, 0, 0 });

    ASSERT_TRUE (fixture.run (true)) << fixture.error;

    // 64 words per audio buffer, one per logic buffer.
    const int reserve = 64 * fixture.schematic->getAudioIOBuffer() + fixture.schematic->getLogicIOBuffer();
    // Makes sure the reserve is more than a single audio buffer's words, as the next check would
    // prove little with a reserve near zero.
    ASSERT_GT (reserve, 64);
    EXPECT_DOUBLE_EQ (fixture.schematic->getMemoryUse (0, 0), 100 * 100.0 / (10000 - reserve));
}

TEST (SchematicPreCompile, ALimitedTypeBeyondItsPerCoreLimitOnTheLastCoreIsRefused)
{
    const auto children = moduleElement (limitedType, 10, "L1") + moduleElement (limitedType, 11, "L2");

    {
        PreCompileFixture fixture (costDefinitions(), rackSchematic (children));
        EXPECT_TRUE (fixture.run (true)) << fixture.error;
        // A sum of 1 means one module on each core, whichever of the two was moved.
        EXPECT_EQ (fixture.module (10)->XgetCoreNumber() + fixture.module (11)->XgetCoreNumber(), 1);
    }

    // With one core there is nowhere to move the second module, so the same pair is refused. This
    // happens in a silent run too, unlike the refusals for MIPS and memory.
    PreCompileFixture fixture (costDefinitions(), singleCoreRack (children));
    EXPECT_FALSE (fixture.run (false));
    EXPECT_EQ (fixture.code, 2);
    EXPECT_EQ (fixture.error, "Too Many DSP module of type :Limited Block. Please reduce the number of DSP module of this type.");
}

TEST (SchematicPreCompile, RefusesWithoutADeviceAndForModulesThatNeverOrder)
{
    {
        PreCompileFixture fixture (costDefinitions(), compactSchematic ({}));
        XLogCapture log;
        // Text placed in the error beforehand shows that the refusal is appended and does not
        // replace it.
        fixture.error = "before\n";

        EXPECT_FALSE (fixture.run (false, nullptr));
        EXPECT_EQ (fixture.code, 2);
        EXPECT_EQ (fixture.error, "before\nmessage row 71SCH0001\n");
        EXPECT_TRUE (log.hasMessage ("XSchematicContainer::xpreCompileSchematic: Null device passed in. Abort!"));
    }

    // Two modules feeding each other: neither starts a signal, so neither is ordered.
    PreCompileFixture fixture (costDefinitions(), compactSchematic (moduleElement (passType, 10, "A")
                                                                    + moduleElement (passType, 11, "B")));
    fixture.connect (10, 0, 11, 0);
    fixture.connect (11, 0, 10, 0);
    XLogCapture log;

    EXPECT_FALSE (fixture.run (false));
    EXPECT_EQ (fixture.code, 2);
    EXPECT_EQ (fixture.error, "message row 71SCH0002\n");
    EXPECT_TRUE (log.hasMessage ("XSchematicContainer::xpreCompileSchematic: Invalid Sequence!"));
    // The pre-compile withdraws the allocator pair on this refusal as well, before the fixture
    // does so itself.
    EXPECT_TRUE (fixture.pairClearedByRun);
}

TEST (SchematicPreCompile, APointTheAllocatorsCouldNotNumberFailsTheCompile)
{
    PreCompileFixture fixture (costDefinitions(), rackSchematic (moduleElement (sourceType, 10, "Source")
                                                                + moduleElement (sinkType, 11, "Sink")));
    fixture.connect (10, 0, 11, 0);

    // The empty buffers take the last two numbers: no general number is left.
    fixture.rackStart = 0xFFF2;
    XLogCapture log;

    EXPECT_FALSE (fixture.run (false));
    EXPECT_EQ (fixture.code, 2);
    EXPECT_EQ (fixture.error, "message row 71SCH0009\n");
    EXPECT_TRUE (log.hasMessage ("XSchematicContainer::xpreCompileSchematic: IO buffer not allocated!"));
    EXPECT_TRUE (fixture.pairClearedByRun);

    // With numbers to spare the same schematic passes.
    PreCompileFixture roomy (costDefinitions(), rackSchematic (moduleElement (sourceType, 10, "Source")
                                                              + moduleElement (sinkType, 11, "Sink")));
    roomy.connect (10, 0, 11, 0);
    EXPECT_TRUE (roomy.run (false)) << roomy.error;
}

TEST (SchematicPreCompile, InteractiveCompilesAskOrRefuseByTheirMipsUse)
{
    enum Expect { noBox, question, warning };
    struct Case { const char* name; int family; bool superUser; int cycles; bool answer; Expect box; bool accepted; };

    // The compact reserve is 12999 cycles of 100000, the rack reserve 15000.
    const Case cases[] =
    {
        { "exactly 100 %", 0, false, 87001, false, noBox, true },
        { "107 %, confirmed", 0, false, 94001, true, question, true },
        { "107 %, cancelled", 0, false, 94001, false, question, false },
        { "exactly the hard limit", 0, false, 107001, true, question, true },
        { "above the hard limit", 0, false, 107002, true, warning, false },
        { "rack at 250 %", 1, false, 235000, true, warning, false },
        { "rack at 250 % for a super user", 1, true, 235000, true, question, true },
        { "rack above 300 % for a super user", 1, true, 285001, true, warning, false },
    };

    auto& settings = XSystemSettings::XgetSystemSettings();
    // The settings object is shared by the whole process, so its flag is saved here and put back
    // right after each run, before an assertion can leave the test.
    const bool wasSuperUser = settings.superUser;

    for (const auto& c : cases)
    {
        const auto children = moduleElement (heavyType, 10, "Heavy");
        PreCompileFixture fixture (costDefinitions (c.cycles), c.family == 0 ? compactSchematic (children)
                                                                             : singleCoreRack (children));
        settings.superUser = c.superUser;
        // The answer is queued before the run because the box asks during it. In the case without
        // a box it stays unused.
        fixture.boxes.answers.push_back (c.answer);

        const bool accepted = fixture.run (true);
        settings.superUser = wasSuperUser;

        EXPECT_EQ (accepted, c.accepted) << c.name;
        // Has to stop the test on a mismatch, since the first box is read below and an empty list
        // has none.
        ASSERT_EQ (fixture.boxes.shown.size(), c.box == noBox ? 0u : 1u) << c.name;

        if (c.box != noBox)
        {
            const auto& box = fixture.boxes.shown.front();
            // The figure is formatted by the shared number formatter from the stored MIPS use, so
            // the check does not depend on a fixed count of decimals.
            const auto figure = formatRealNumber (fixture.schematic->getMipsUse (0));
            EXPECT_EQ (box.icon, c.box == question ? XMessageBoxPresenter::Icon::question
                                                   : XMessageBoxPresenter::Icon::warning) << c.name;
            EXPECT_EQ (box.message, "message row 264" + figure + "%\n\nmessage row "
                                        + (c.box == question ? "265" : "268")) << c.name;
        }

        // A cancelled question and a warning end alike, with code 2 and the same error text; just
        // the box tells them apart.
        EXPECT_EQ (fixture.code, accepted ? 0 : 2) << c.name;
        EXPECT_EQ (fixture.error, accepted ? "" : "message row 267") << c.name;
    }
}

TEST (SchematicPreCompile, MemoryAboveTheDeviceIsRefusedWithEveryKindListed)
{
    // The 10 cycles keep MIPS use low so that memory alone causes the refusal: 150 words of 100
    // are 150 percent. The kinds with size 0 have no use and are listed with 0 percent.
    PreCompileFixture fixture (costDefinitions (10, 150), compactSchematic (moduleElement (heavyType, 10, "Heavy")),
                               mipsPerCore, { 0, 100, 0, 0, 0, 0, 0 });

    EXPECT_FALSE (fixture.run (true));
    EXPECT_EQ (fixture.code, 2);
    EXPECT_EQ (fixture.error, "message row 267");
    ASSERT_EQ (fixture.boxes.shown.size(), 1u);
    EXPECT_EQ (fixture.boxes.shown.front().icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_EQ (fixture.boxes.shown.front().message,
               "message row 266Data Mem A 0% : Data Mem B 150% : Program Mem A 0% : Program Mem B 0% : "
               "Instruction Mem A 0% : Instruction Mem B 0% : External Mem 0%\n\nmessage row 268");
}

TEST (SchematicPreCompile, NonInteractiveRunsNeverAskAndNeverRefuseForResources)
{
    // The load is far over on both counts, 512999 cycles of 100000 and 150 words of 100. The run
    // still succeeds, and the figures are stored on the schematic for later display.
    PreCompileFixture fixture (costDefinitions (500000, 150), compactSchematic (moduleElement (heavyType, 10, "Heavy")),
                               mipsPerCore, { 0, 100, 0, 0, 0, 0, 0 });

    EXPECT_TRUE (fixture.run (false)) << fixture.error;
    EXPECT_TRUE (fixture.boxes.shown.empty());
    EXPECT_GT (fixture.schematic->getMipsUse (0), 500.0);
    EXPECT_DOUBLE_EQ (fixture.schematic->getMemoryUse (0, 1), 150.0);
}

TEST (SchematicPreCompile, ACoreWithoutCapacityCountsAsOverTheLimitInsteadOfDividingByZero)
{
    struct Case { const char* name; juce::uint32 cycles; std::array<juce::uint32, 7> sizes; const char* boxStart; };

    // The module costs just 10 cycles and no memory, so a refusal can come only from the missing
    // capacity. The box's opening row shows which resource was blamed, 264 for MIPS and 266 for
    // memory.
    const Case cases[] =
    {
        // No cycles per core at all.
        { "no MIPS per core", 0, largeMemory, "message row 264" },
        // The buffer reserve (64 per audio buffer) eats all of Data Mem A.
        { "buffer reserve above Data Mem A", mipsPerCore, { 100, 100, 0, 0, 0, 0, 0 }, "message row 266" },
    };

    for (const auto& c : cases)
    {
        {
            PreCompileFixture fixture (costDefinitions (10), compactSchematic (moduleElement (heavyType, 10, "Heavy")),
                                       c.cycles, c.sizes);
            EXPECT_FALSE (fixture.run (true)) << c.name;
            EXPECT_EQ (fixture.code, 2) << c.name;
            ASSERT_EQ (fixture.boxes.shown.size(), 1u) << c.name;
            // Compares the opening alone, because the figure that follows has no meaningful value
            // without a capacity.
            EXPECT_TRUE (fixture.boxes.shown.front().message.startsWith (c.boxStart)) << c.name;
        }

        // A fresh fixture repeats the case silently: the missing capacity must neither show a box
        // nor stop the run.
        PreCompileFixture fixture (costDefinitions (10), compactSchematic (moduleElement (heavyType, 10, "Heavy")),
                                   c.cycles, c.sizes);
        EXPECT_TRUE (fixture.run (false)) << c.name;
        EXPECT_TRUE (fixture.boxes.shown.empty()) << c.name;
    }
}

TEST (SchematicPreCompile, ResourceLimitsKeepTheSamplingRateInsideTheAllowedCodes)
{
    PreCompileFixture fixture (costDefinitions (1000), compactSchematic (moduleElement (heavyType, 10, "Heavy")));
    // Accepted at first because the fixture passed no list of allowed codes. The list { 0, 1 }
    // given below excludes code 2, and the schematic falls back to 0.
    fixture.schematic->setSamplingRate (2);

    // Set by hand so that the cleared flag further down can be credited to the resource call.
    fixture.schematic->setResourceDirty (true);
    fixture.schematic->XsetDSPResourceLimits (mipsPerCore, largeMemory, 1, 1, { 0, 1 });

    EXPECT_EQ (fixture.schematic->getSamplingRate(), 0);
    EXPECT_EQ (fixture.schematic->getAllowedSamplingRates(), (juce::Array<int> { 0, 1 }));
    EXPECT_FALSE (fixture.schematic->isResourceDirty());
    // 12999 + 1000 cycles give 13.999 percent. The plain cost of 1000 shows that the use was
    // measured at the corrected rate, not at code 2, where costs are higher.
    EXPECT_DOUBLE_EQ (fixture.schematic->getMipsUse (0), (12999 + 1000) * 100.0 / mipsPerCore);
}

TEST (SchematicPreCompile, AddedAndRebuiltModulesHaveTheirCostAtOnce)
{
    PreCompileFixture fixture (costDefinitions(), rackSchematic ({}));
    fixture.schematic->setResourceDirty (false);

    auto created = createObjectAs<XDSPCompilableComponent> (passType, fixture.schematic.get());
    ASSERT_NE (created, nullptr);
    // The plain pointer is taken before ownership moves to the schematic, which keeps the module
    // alive for the checks that follow.
    auto* module = created.get();
    fixture.schematic->XaddChild (std::move (created));

    // The cost is there without another call to set the limits or a pre-compile: 20000 of 100000
    // cycles, or 20 percent. Adding the module also marks the resources as changed.
    EXPECT_EQ (module->getMipsCost(), 20000u);
    EXPECT_DOUBLE_EQ (module->getMips(), 20.0);
    EXPECT_TRUE (fixture.schematic->isResourceDirty());

    fixture.schematic->setSamplingRate (2);
    fixture.schematic->setResourceDirty (false);
    // Writing the channel count rebuilds the module, which then takes its cost at the current
    // rate. At code 2 that is four times the base, 4 x 20000 = 80000.
    module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);

    EXPECT_EQ (module->getMipsCost(), 80000u);
    EXPECT_TRUE (fixture.schematic->isResourceDirty());
}

TEST (SchematicPreCompile, CardModulesGetTheIOBaseOfTheirKind)
{
    PreCompileFixture fixture (costDefinitions(), rackSchematic ({}));
    ASSERT_TRUE (fixture.schematic->XreplaceCardModuleToSchematic (DSPTestModules::analogInCard, 1, 8));
    ASSERT_TRUE (fixture.schematic->XreplaceNetworkCardModuleToSchematic (DSPTestModules::danteInCard,
                                                                         XSchematicContainer::danteSlot, 8));

    const auto cards = cardsOf (*fixture.schematic);
    ASSERT_GE (cards.size(), 2);

    // Starts every card from a value that is neither expected result, so a card skipped by the
    // reset would be noticed.
    for (auto* card : cards)
        card->setIOBase (999);

    fixture.schematic->xresetPhysicalIOCardOffsets();

    bool sawNetwork = false;

    for (auto* card : cards)
    {
        const bool network = dynamic_cast<XDSPNetworkPhysicalIOCardComponent*> (card) != nullptr;
        sawNetwork = sawNetwork || network;
        // A network card's channels start at 64 and the other cards' at 0, whatever base was set
        // before.
        EXPECT_EQ (card->getIOBase(), network ? 64 : 0);
    }

    // Without this the loop would also pass if no network card had been found.
    EXPECT_TRUE (sawNetwork);
}
