/*
 * Checks when a control block asks to be processed and how it reports being a source, an output or
 * part of a loop. A block asks while its pending flag is set or when the changed flag of one of
 * its input buffers is set; initialisation and parameter updates set the pending flag, and
 * processing clears it. Where a test needs another type number, it registers a test class under
 * that type's class name before adding the block.
 */
#include "XControlLogicTestObjects.h"

#include <gtest/gtest.h>

#include <vector>

TEST (CTLCompilableComponent, IsProcessRequiredByThePendingFlagOrAChangedInput)
{
    XControlLogicFixture fixture;
    // The inputs read buffers 3 and 4 and the output writes buffer 5. These numbers index the flag
    // and value arrays below, which therefore need at least six entries.
    auto* gate = fixture.gate (0, { 3, 4 }, 5);
    ASSERT_NE (gate, nullptr);

    std::vector<juce::uint8> flags (8, 0);
    EXPECT_FALSE (gate->XisProcessRequired (flags.data())) << "nothing pending, nothing changed";

    gate->XinitializeProcessControl();
    EXPECT_TRUE (gate->isProcessPending());
    EXPECT_TRUE (gate->XisProcessRequired (flags.data())) << "pending with every flag 0";

    juce::var storage[8];
    juce::var* values[8];

    for (int i = 0; i < 8; ++i)
        values[i] = &storage[i];

    juce::Array<const juce::String*> paths;
    juce::StringArray texts;
    // No input is valid or changed, so the call shows that processing clears the pending flag even
    // without usable data.
    std::vector<juce::uint8> valid (8, 0), changed (8, 0);
    gate->XprocessControlModule (values, valid.data(), changed.data(), 0, paths, texts);
    EXPECT_FALSE (gate->isProcessPending()) << "processing clears the flag";
    EXPECT_FALSE (gate->XisProcessRequired (flags.data()));

    flags[5] = 1;
    EXPECT_FALSE (gate->XisProcessRequired (flags.data())) << "its own output does not count";
    flags[4] = 1;
    EXPECT_TRUE (gate->XisProcessRequired (flags.data())) << "input 1 changed";

    gate->XupdateControlParameter (255, 0, 1, "1");
    // The flags set earlier are cleared, so only the pending flag can explain the result.
    flags.assign (8, 0);
    EXPECT_TRUE (gate->XisProcessRequired (flags.data())) << "a parameter set leaves it pending";
}

TEST (CTLCompilableComponent, ABlockWithoutInputsIsRequiredOnlyWhilePending)
{
    XControlLogicFixture fixture;
    XScopedClassRegistration timers { "XCTLLTIMER_CComponent", makePlainCreator<XTestLogicGate>() };
    auto* timer = fixture.add<XTestLogicGate> (800105);
    ASSERT_NE (timer, nullptr);
    ASSERT_EQ (timer->getInputCount(), 0);

    // Every flag is set, but a block without inputs has no buffer to look up, so none of them
    // counts.
    const juce::uint8 flags[] = { 1, 1, 1 };
    EXPECT_FALSE (timer->XisProcessRequired (flags));
    timer->XinitializeProcessControl();
    EXPECT_TRUE (timer->XisProcessRequired (flags));
}

TEST (CTLCompilableComponent, SourceAndOutputFlagsComeFromTheDefinition)
{
    XControlLogicFixture fixture;
    // Both names produce the same test class, so any difference between the two blocks must come
    // from their definitions.
    XScopedClassRegistration constants { "XCTLNCONST_CComponent", makePlainCreator<XTestLogicGate>() };
    XScopedClassRegistration clients { "XCTLBUDPOUTCComponent", makePlainCreator<XTestLogicGate>() };

    auto* constant = fixture.add<XTestLogicGate> (800300);
    auto* client = fixture.add<XTestLogicGate> (800005);
    auto* gate = fixture.add();
    auto* feedback = fixture.add<XTestFeedbackBlock> (TestBlocks::logicFeedback);
    ASSERT_TRUE (constant != nullptr && client != nullptr && gate != nullptr && feedback != nullptr);

    EXPECT_TRUE (constant->XisSourceModule());
    EXPECT_FALSE (constant->XisOutputModule());
    EXPECT_FALSE (client->XisSourceModule());
    EXPECT_TRUE (client->XisOutputModule());
    EXPECT_FALSE (gate->XisSourceModule() || gate->XisOutputModule());
    EXPECT_TRUE (feedback->XisSourceAndOutputModule());
}

TEST (CTLCompilableComponent, AFeedbackBlockEndsEveryLoopWalkAndNeverAsksToBeProcessed)
{
    XControlLogicFixture fixture;
    auto* feedback = fixture.add<XTestFeedbackBlock> (TestBlocks::logicFeedback);
    auto* gate = fixture.add();
    ASSERT_TRUE (feedback != nullptr && gate != nullptr);

    EXPECT_TRUE (feedback->XisLoopFree (feedback, 0, 1)) << "even when asked about itself";
    EXPECT_FALSE (gate->XisLoopFree (gate, 0, 2));

    // Pending and with every flag set, an ordinary block would ask for processing on both grounds;
    // this one must still refuse.
    feedback->XinitializeProcessControl();
    const juce::uint8 flags[] = { 1, 1, 1, 1 };
    EXPECT_FALSE (feedback->XisProcessRequired (flags));
}
