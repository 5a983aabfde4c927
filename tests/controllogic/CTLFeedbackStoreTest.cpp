/*
 * Checks two kinds of block that hold a value: feedback blocks, which capture their input in one
 * round and emit it in the next, and store blocks, which pass a new input on at once and report it
 * as their stored value. FeedbackFixture runs one block from test sources, with an adder behind it
 * that makes each emission visible, even one that repeats the old value. LoopFixture builds a real
 * schematic, links and compiles it, and the test then hands the blocks to a runner. In both,
 * blocks must be made and wired before the run starts.
 */
#include "controllogic/XCTLFeedbackStoreComponents.h"
#include "controllogic/XControlLogicClasses.h"
#include "controllogic/XControlSchematicContainer.h"
#include "schematic/XCompilableLink.h"
#include "text/XTextTableLookup.h"

#include "ControlBlockTestFixture.h"
#include "XTemporaryFolder.h"

namespace
{
    constexpr int lfb = 800600;
    constexpr int nfb = 800601;
    constexpr int bfb = 800602;
    constexpr int lstore = 800603;
    constexpr int nstore = 800604;
    constexpr int bstore = 800605;
    constexpr int adder = 800304;

    // Two hex digits make one byte, so 0102 gives two bytes.
    juce::MemoryBlock bytesOf (const char* hex)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (hex);
        return block;
    }

    /** The real feedback and store blocks beside the driver's sources, and an
        adder (component ID 40) that shows what output 0 of the block under
        test emits: it adds and reports whenever that output is written. */
    struct FeedbackFixture : ControlBlockFixture
    {
        // The classes have to be registered before a test asks for a block by type ID, which is
        // why they are members, set up before the test body runs.
        XScopedClassRegistration feedbackAndStores[6] {
            { "XCTLLFB____CComponent", makePlainCreator<XCTLLFB____CComponent>() },
            { "XCTLNFB____CComponent", makePlainCreator<XCTLNFB____CComponent>() },
            { "XCTLBFB____CComponent", makePlainCreator<XCTLBFB____CComponent>() },
            { "XCTLLSTORE_CComponent", makePlainCreator<XCTLLSTORE_CComponent>() },
            { "XCTLNSTORE_CComponent", makePlainCreator<XCTLNSTORE_CComponent>() },
            { "XCTLBSTORE_CComponent", makePlainCreator<XCTLBSTORE_CComponent>() },
        };

        /** The block under test with one channel per input buffer (0: unconnected), and the adder after it. */
        XCTLCompilableComponent* observed (int typeID, std::initializer_list<int> inputBuffers)
        {
            auto* made = block (typeID, (int) inputBuffers.size(), inputBuffers);
            // With a single channel the adder's sum equals its input, so what it reports is
            // exactly what the block emitted.
            auto* observer = add<XCTLCompilableComponent> (adder, 1);

            // The result is null if either block could not be made, so tests assert on it before
            // they go on.
            if (made == nullptr || observer == nullptr)
                return nullptr;

            observer->XsetComponentID (40);
            observer->setDynamicID (200);
            observer->setInputBuffer (0, output (0));
            // Buffer 10 of the output range keeps the adder's sum clear of the outputs of the
            // block under test.
            observer->setOutputBuffer (0, output (10));
            return made;
        }

        /** A round: the reports of the block under test, " | ", then the sums
            the adder reported (one per emission of output 0). */
        juce::String cycle()
        {
            // The reports are split by prefix: component 30 is the block under test and 40 the
            // adder, and reports of other blocks, such as the sources, are dropped. How the two
            // groups interleave is lost.
            runner->runRound();
            const auto own = "/CTL/" + tested->XgetModuleDefinitionName() + "/30/";
            const juce::String sum ("/CTL/NADD___C/40/9/255/0/1=");
            juce::StringArray mine, sums;

            for (auto& r : reports)
            {
                if (r.startsWith (own))
                    mine.add (r.substring (own.length()));
                else if (r.startsWith (sum))
                    sums.add (r.substring (sum.length()));
            }

            // Cleared so that the next cycle sees only its own reports. Trimming turns a silent
            // round into a lone bar, an input report alone into "9/0/0/0=3 |" and an emission
            // alone into "| 3".
            reports.clear();
            return (mine.joinIntoString (" ") + " | " + sums.joinIntoString (" ")).trim();
        }
    };
}

//==============================================================================
TEST (CTLFeedback, AnOutputWithoutValueGetsTheInitialValueOnce)
{
    struct Case { const char* name; int typeID; juce::var initial; juce::var emitted; };
    // For the logic block, 2 gives false, so the initial value is compared with 1 and not tested
    // for being non-zero.
    const Case cases[] = {
        { "LFB: 1 is true",         lfb, 1, true },
        { "LFB: only 1 is true",    lfb, 2, false },
        { "NFB",                    nfb, 5.0, 5.0 },
        { "BFB",                    bfb, bytesOf ("0102"), bytesOf ("0102") },
    };

    for (const auto& c : cases)
    {
        FeedbackFixture f;
        // The input is left unconnected, so the value found on the output can only come from the
        // stored initial value.
        ASSERT_NE (f.observed (c.typeID, { 0 }), nullptr) << c.name;
        f.configure (0, 0, 2, c.initial);
        f.start();

        EXPECT_EQ (f.firstRound, "") << c.name << ": processing never reports";
        EXPECT_TRUE (f.isValid (f.output (0))) << c.name;
        EXPECT_EQ (f.value (f.output (0)), c.emitted) << c.name;
        // The adder would report a second emission even with the same value, so the lone bar shows
        // that the initial value went out once.
        EXPECT_EQ (f.cycle(), "|") << c.name << ": the output is valid now";
        EXPECT_FALSE (f.tested->XisProcessRequired (nullptr)) << c.name;
    }
}

TEST (CTLFeedback, ACapturedValueReachesTheOutputAtTheNextRound)
{
    FeedbackFixture f;
    const int in = f.number();
    ASSERT_NE (f.observed (nfb, { in }), nullptr);
    f.configure (0, 0, 2, 5.0);
    f.start();
    EXPECT_EQ (f.firstRound, "") << "the source's 0 equals the stored input: captured, not reported";
    EXPECT_EQ ((double) f.value (f.output (0)), 5.0);

    // The first round emitted the initial 5 and captured the source's 0, and this round emits that
    // 0.
    EXPECT_EQ (f.cycle(), "| 0");
    EXPECT_EQ (f.cycle(), "|") << "a valid but unchanged input is not captured";

    f.set (0, "3");
    EXPECT_EQ (f.cycle(), "9/0/0/0=3 |") << "captured at the end of the round";
    EXPECT_EQ (f.cycle(), "| 3") << "emitted at the next, without a report";
    EXPECT_EQ (f.cycle(), "|");

    // Writing 3 again marks the input as changed although the value is equal. Capturing depends on
    // that mark and reporting on a different value, so the block emits again without reporting its
    // input.
    f.set (0, "3");
    EXPECT_EQ (f.cycle(), "|") << "captured again, the same value: no report";
    EXPECT_EQ (f.cycle(), "| 3") << "but emitted again";
}

TEST (CTLFeedback, ByteFeedbackCapturesOnlyByteStreams)
{
    FeedbackFixture f;
    const int numbers = f.number();
    const int bytes = f.bytes();
    ASSERT_NE (f.block (bfb, 2, { numbers, bytes }), nullptr);
    f.start();

    f.set (0, "4");
    f.set (1, "beef");
    EXPECT_EQ (f.round(), "9/1/0/0=beef");
    // The first round only captured the bytes, and this second one brings them to the output.
    f.round();
    EXPECT_EQ (f.hex (f.output (0)), "") << "channel 0 keeps its empty initial value";
    EXPECT_EQ (f.hex (f.output (1)), "beef");
}

TEST (CTLFeedback, OnlyTheInitialValueOfAnExistingChannelCanBeSet)
{
    FeedbackFixture f;
    ASSERT_NE (f.observed (nfb, { 0 }), nullptr);
    f.start();

    // In turn: a parameter that is not the initial value, the initial value on 255, which is no
    // channel here, a channel beyond the single one made, and an unknown parameter.
    for (auto [channel, parameter] : { std::pair<int, int> { 0, 0 }, { 255, 2 }, { 1, 2 }, { 0, 9 } })
    {
        // The block is called directly, so its pending flag can be read before a round has a
        // chance to clear it.
        f.tested->XupdateControlParameter ((juce::uint8) channel, 0, (juce::uint8) parameter, "7");
        EXPECT_FALSE (f.tested->isProcessPending()) << channel << "/" << parameter;
    }

    // An accepted update makes the block pending. The round that follows clears the flag but emits
    // nothing, because the initial value is used only while the output has none.
    f.tested->XupdateControlParameter (0, 0, 2, "7");
    EXPECT_TRUE (f.tested->isProcessPending());
    EXPECT_EQ (f.cycle(), "|") << "the output already has a value";
    EXPECT_FALSE (f.tested->isProcessPending());

    // Arrays of a restarted run, where the output has no value yet.
    std::vector<juce::var> store ((size_t) f.output (1));
    std::vector<juce::var*> values;
    // The flags start as zero, so the output counts as having no value, and the block has to
    // supply its initial one.
    std::vector<juce::uint8> valid (store.size()), changed (store.size());

    // The pointers refer to elements of the store, so it must not be resized after this.
    for (auto& v : store)
        values.push_back (&v);

    juce::Array<const juce::String*> paths;
    juce::StringArray texts;
    // Bypasses the driver, whose own buffers already hold a valid output. The empty list of paths
    // afterwards shows that emitting the initial value makes no report.
    f.tested->XprocessControlModule (values.data(), valid.data(), changed.data(), 0, paths, texts);
    EXPECT_EQ ((double) store[(size_t) f.output (0)], 7.0) << "the updated initial value";
    EXPECT_TRUE (paths.isEmpty());
}

//==============================================================================
TEST (CTLStore, ANewInputValuePassesAndIsRecorded)
{
    FeedbackFixture f;
    const int in = f.button();
    ASSERT_NE (f.observed (lstore, { in }), nullptr);
    f.start();
    EXPECT_EQ (f.firstRound, "") << "the stored value is not emitted at start";
    EXPECT_FALSE (f.isValid (f.output (0)));

    f.set (0, "1");
    // One new value gives three results in the same round: the last input under 9/0/0/0, the
    // stored value under 5/0/0/2, and the emission that the adder sees.
    EXPECT_EQ (f.cycle(), "9/0/0/0=1 5/0/0/2=1 | 1");
    EXPECT_TRUE ((bool) f.value (f.output (0)));

    f.set (0, "1");
    EXPECT_EQ (f.cycle(), "|") << "the same value again";

    // Changes the stored value behind an input that still holds 1. The block neither emits the
    // given 0 nor writes the 1 back.
    f.update ("5/0/0/2", "0");
    EXPECT_EQ (f.cycle(), "|") << "pending, the input valid and unchanged: nothing";

    // The stored value is already 0, yet this 0 counts as new: the input is compared with the last
    // input, which was 1, and not with the stored value.
    f.set (0, "0");
    EXPECT_EQ (f.cycle(), "9/0/0/0=0 5/0/0/2=0 | 0");
}

TEST (CTLStore, NumericAndByteStoresStartFromTheirStoredInput)
{
    {
        // The inner scope ends this fixture, and with it its class registrations, before the
        // second one registers the same names.
        FeedbackFixture f;
        const int in = f.number();
        ASSERT_NE (f.observed (nstore, { in }), nullptr);
        // This key is the last input. The source starts at 0, which differs from 4, so the first
        // round already records a value. With nothing configured, a 0 would have been no change.
        f.configure (9, 0, 0, 4.0);
        f.start();
        EXPECT_EQ (f.firstRound, "9/0/0/0=0 5/0/0/2=0") << "the source's 0 differs from the stored 4";

        f.set (0, "2.5");
        EXPECT_EQ (f.cycle(), "9/0/0/0=2.5 5/0/0/2=2.5 | 2.5");
    }

    FeedbackFixture f;
    const int numbers = f.number();
    const int bytes = f.bytes();
    // Channels and sources are numbered in opposite order here: source 1, the bytes, feeds channel
    // 0, and source 0, the number, feeds channel 1.
    ASSERT_NE (f.block (bstore, 2, { bytes, numbers }), nullptr);
    f.configure (9, 0, 0, bytesOf ("0a"));
    f.start();
    EXPECT_EQ (f.firstRound, "9/0/0/0= 5/0/0/2=") << "empty bytes differ from the stored 0a; channel 1 holds a number";

    f.set (1, "0a0b");
    f.set (0, "6");
    EXPECT_EQ (f.round(), "9/0/0/0=0a0b 5/0/0/2=0a0b");
    EXPECT_EQ (f.hex (f.output (0)), "0a0b");
    // A number is not a byte stream, so channel 1 is neither reported nor given an output.
    EXPECT_FALSE (f.isValid (f.output (1)));
}

TEST (CTLStore, OnlyTheStoredValueOfAnExistingChannelCanBeSet)
{
    FeedbackFixture f;
    const int in = f.number();
    ASSERT_NE (f.block (nstore, 1, { in }), nullptr);
    f.start();
    ASSERT_FALSE (f.tested->isProcessPending());

    // The first pair aims at parameter 0, the last input, which configure can preset but an update
    // may not change.
    for (auto [channel, parameter] : { std::pair<int, int> { 0, 0 }, { 255, 2 }, { 1, 2 }, { 0, 1 } })
    {
        f.tested->XupdateControlParameter ((juce::uint8) channel, 0, (juce::uint8) parameter, "7");
        EXPECT_FALSE (f.tested->isProcessPending()) << channel << "/" << parameter;
    }

    f.tested->XupdateControlParameter (0, 0, 2, "7");
    EXPECT_TRUE (f.tested->isProcessPending());
    f.tested->XupdateControlParameter (0, 0, 0, "1");
    EXPECT_TRUE (f.tested->isProcessPending()) << "an ignored update leaves the flag as it was";

    // Had the ignored update set the last input to 1, this 0 would differ from it and be reported.
    f.set (0, "0");
    EXPECT_EQ (f.round(), "") << "parameter 0 did not set the last input: 0 is no new value";
}

//==============================================================================
namespace
{
    /** Blocks compiled in a real control schematic and run by the driver. */
    struct LoopFixture : XControlLogicFixture
    {
        LoopFixture()
        {
            XTextTableLookup::XregisterWithFoundation();
        }

        // The registrations stand before the schematic because members are built in this order,
        // and creating the schematic by type ID needs its class registered. Destruction runs the
        // other way, so the schematic goes first.
        XScopedClassRegistration adders { "XCTLNADD___CComponent", makePlainCreator<XCTLNADD___CComponent>() };
        XScopedClassRegistration constants { "XCTLNCONST_CComponent", makePlainCreator<XCTLNCONST_CComponent>() };
        XScopedClassRegistration feedbacks { "XCTLNFB____CComponent", makePlainCreator<XCTLNFB____CComponent>() };
        XScopedClassRegistration schematics { "XControlSchematicContainer", makePlainCreator<XControlSchematicContainer>() };

        std::unique_ptr<XControlSchematicContainer> owned = createObjectAs<XControlSchematicContainer> (130022);
        XTemporaryFolder folder;

        // The schematic takes ownership, so the plain pointer returned is valid only as long as
        // the fixture keeps the schematic. It is fetched before the move, which empties the owning
        // pointer.
        XCTLCompilableComponent* make (int typeID, int inputs)
        {
            auto made = createObjectAs<XCTLCompilableComponent> (typeID, owned.get());

            if (made == nullptr)
                return nullptr;

            made->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, inputs);
            auto* b = made.get();
            owned->XaddChild (std::move (made));
            return b;
        }

        // Links output 0 of one block to the given input of another, and returns false if there is
        // no output point or no compilable link results. It does not look for loops, so tests can
        // build one.
        static bool connect (XCTLCompilableComponent& from, XCTLCompilableComponent& to, int in)
        {
            auto* point = from.XgetOutputPoint (0);
            return point != nullptr
                && dynamic_cast<XCompilableLink*> (point->XcreateNewOutputLink (from.XgetComponentID(), 0,
                                                                                to.XgetComponentID(), in)) != nullptr;
        }

        // Writes into the temporary folder. The error level and text are left in the members
        // below, for tests to read after a failure.
        bool compile()
        {
            juce::String hash;
            return owned->XsaveCompiledSchematic (folder.getFolder().getChildFile ("ControlSchematic.xml"), hash,
                                                  level, errorText);
        }

        int level = 0;
        juce::String errorText;
    };
}

TEST (CTLFeedback, ALoopThroughAFeedbackBlockCompilesAndMovesOneValuePerRound)
{
    LoopFixture f;
    ASSERT_NE (f.owned, nullptr);
    auto* one = f.make (ControlBlockFixture::numericConstant, 1);
    auto* sum = f.make (adder, 2);
    auto* feedback = f.make (nfb, 1);
    ASSERT_TRUE (one != nullptr && sum != nullptr && feedback != nullptr);
    // Sets the constant to 1, the amount that the loop adds in each round.
    ASSERT_TRUE (one->XsetCurrentValue (XModulePresetValue::makeKey (9, 0, 0, 0), 1.0));

    ASSERT_TRUE (LoopFixture::connect (*one, *sum, 0));
    ASSERT_TRUE (LoopFixture::connect (*sum, *feedback, 0));
    // The check runs before the closing link exists and asks whether the feedback block's output 0
    // may feed input 1 of the adder.
    EXPECT_TRUE (sum->XisLoopFree (feedback, 0, 1)) << "the walk stops at the feedback block";
    ASSERT_TRUE (LoopFixture::connect (*feedback, *sum, 1));

    ASSERT_TRUE (f.compile()) << f.errorText;
    EXPECT_EQ (f.level, 0);
    // Compiling has given both ends of each link the same buffer, which is how the values travel
    // round the loop.
    EXPECT_EQ (sum->getInputBuffer (1), feedback->getOutputBuffer (0));
    EXPECT_EQ (feedback->getInputBuffer (0), sum->getOutputBuffer (0));

    juce::Array<XCTLCompilableComponent*> blocks { one, sum, feedback };
    ControlSchematicRunner runner (blocks, f.owned->getMaxIOBuffer(), {});
    ASSERT_TRUE (runner.prepare().wasOk());

    // Each round adds 1 to the sum captured in the round before, giving 1, 2, 3 and 4. Without the
    // one-round delay, a sum would depend on itself within the same round.
    for (int n = 1; n <= 4; ++n)
    {
        runner.runRound();
        EXPECT_EQ ((double) runner.getValue (sum->getOutputBuffer (0)), (double) n) << "round " << n;
    }

    runner.stop();
}

TEST (CTLFeedback, TheSameLoopWithoutTheFeedbackBlockFailsToCompile)
{
    LoopFixture f;
    ASSERT_NE (f.owned, nullptr);
    auto* one = f.make (ControlBlockFixture::numericConstant, 1);
    auto* sum = f.make (adder, 2);
    ASSERT_TRUE (one != nullptr && sum != nullptr);
    ASSERT_TRUE (LoopFixture::connect (*one, *sum, 0));

    EXPECT_FALSE (sum->XisLoopFree (sum, 0, 1)) << "a link from the adder into itself closes a loop";
    // Making the link succeeds although the check above rejects it. The loop is refused only when
    // the schematic is compiled.
    ASSERT_TRUE (LoopFixture::connect (*sum, *sum, 1));

    EXPECT_FALSE (f.compile());
    // The loop that compiles leaves this level at 0, and this one raises it to 2 and names the
    // error in the text.
    EXPECT_EQ (f.level, 2);
    EXPECT_TRUE (f.errorText.contains ("CTL0002")) << f.errorText;
}

TEST (CTLFeedback, TheRegistrationMakesTheFeedbackAndStoreBlocks)
{
    XScopedShippedDefinitions definitions;
    // Uses the real registration function in place of the fixtures' own entries, so a block that
    // it leaves out would show up here as a null pointer.
    XregisterControlLogicClasses();

    EXPECT_NE (createObjectAs<XCTLLFB____CComponent> (lfb), nullptr);
    EXPECT_NE (createObjectAs<XCTLNFB____CComponent> (nfb), nullptr);
    EXPECT_NE (createObjectAs<XCTLBFB____CComponent> (bfb), nullptr);
    EXPECT_NE (createObjectAs<XCTLLSTORE_CComponent> (lstore), nullptr);
    EXPECT_NE (createObjectAs<XCTLNSTORE_CComponent> (nstore), nullptr);
    EXPECT_NE (createObjectAs<XCTLBSTORE_CComponent> (bstore), nullptr);
}
