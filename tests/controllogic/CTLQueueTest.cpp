/*
 * Checks the numeric and byte forms of the queue and holder blocks by running them pass by pass. A
 * test makes its sources first, then the block that reads them, then calls start(); set()
 * addresses a source by the order in which it was made. Each round() runs a pass and gives back
 * the reports as text, where the second number is the channel counted from 0, or 255 for the block
 * itself, and the last is the parameter. The final test checks which classes the registration
 * provides.
 */
#include "TimedBlockTestFixture.h"

#include "controllogic/XControlLogicClasses.h"

namespace
{
    // Class numbers of the numeric and byte forms; the registration test at the end pairs the same
    // numbers with their classes.
    constexpr int nqueue = 800314;
    constexpr int bqueue = 800409;
    constexpr int nbuffer = 800311;
    constexpr int bbuffer = 800405;
}

//==============================================================================
TEST (CTLQueue, ValuesArrivingTogetherLeaveOnePerPassInChannelOrder)
{
    TimedBlockFixture f;
    const int a = f.number(), b = f.number(), c = f.number();
    f.block (nqueue, 3, { a, b, c });
    f.start();
    // All three zeros enter the queue in the first pass and one leaves at once. The next two
    // rounds drain the others, so later reports come only from the values set below.
    EXPECT_EQ (f.firstRound, "9/0/0/0=0 9/1/0/0=0 9/2/0/0=0 9/255/0/1=0") << "the constants' first values, changed";
    f.round();
    f.round();
    EXPECT_EQ (f.round(), "");

    f.set (0, "1");
    f.set (1, "2");
    f.set (2, "3");
    // Inputs are reported in the pass that brings them, the output once per pass: 1 leaves now, 2
    // and 3 in the next two passes.
    EXPECT_EQ (f.round(), "9/0/0/0=1 9/1/0/0=2 9/2/0/0=3 9/255/0/1=1");
    EXPECT_EQ (f.round(), "9/255/0/1=2");
    EXPECT_EQ (f.round(), "9/255/0/1=3");
    EXPECT_EQ (f.round(), "");
    EXPECT_EQ ((double) f.value (f.output (0)), 3.0);

    // The second input already holds 2, so it is the write, not a new value, that queues it.
    f.set (1, "2");
    EXPECT_EQ (f.round(), "9/1/0/0=2 9/255/0/1=2") << "the same value written again is queued again";
}

TEST (CTLQueue, ReInitialisationKeepsNumbersStillQueuedAndDropsBytes)
{
    struct Case { const char* name; int type; bool bytes; const char* after; };
    // When the block stops, the first value has left and the second still waits. The numeric queue
    // gives that 2 next, ahead of the constants' new zeros; the byte queue has lost 02, so the
    // empty first value comes out.
    const Case cases[] = {
        { "numbers", nqueue, false, "9/0/0/0=0 9/1/0/0=0 9/255/0/1=2" },
        { "bytes", bqueue, true, "9/0/0/0= 9/1/0/0= 9/255/0/1=" },
    };

    for (const auto& c : cases)
    {
        TimedBlockFixture f;
        const int a = c.bytes ? f.bytes() : f.number();
        const int b = c.bytes ? f.bytes() : f.number();
        f.block (c.type, 2, { a, b });
        f.start();
        f.round();

        f.set (0, c.bytes ? "01" : "1");
        f.set (1, c.bytes ? "02" : "2");
        EXPECT_EQ (f.round(), c.bytes ? "9/0/0/0=01 9/1/0/0=02 9/255/0/1=01" : "9/0/0/0=1 9/1/0/0=2 9/255/0/1=1") << c.name;
        f.runner->stop();
        ASSERT_TRUE (f.runner->prepare().wasOk()) << c.name;

        // The constants start again too: their first values follow what is kept.
        EXPECT_EQ (f.round(), c.after) << c.name;
    }
}

TEST (CTLQueue, ANotANumberStayingOnAnInputIsQueuedOnce)
{
    TimedBlockFixture f;
    const int a = f.number();
    f.block (nqueue, 1, { a });
    f.start();
    f.round();

    f.set (0, "nan");
    const auto first = f.round();
    EXPECT_TRUE (first.startsWith ("9/0/0/0=") && first.contains ("9/255/0/1=")) << first;
    // A plain comparison finds a NaN unequal to itself, so a queue relying on it could take the
    // same input for a new value in each pass.
    EXPECT_EQ (f.round(), "") << "a NaN equals the NaN before it";
    EXPECT_EQ (f.round(), "");
}

TEST (CTLQueue, AByteQueueSkipsAValueHoldingNoBytes)
{
    TimedBlockFixture f;
    const int a = f.number(), b = f.bytes();
    f.block (bqueue, 2, { a, b });
    f.start();
    EXPECT_EQ (f.firstRound, "9/1/0/0= 9/255/0/1=");

    f.set (0, "5");
    f.set (1, "0a");
    EXPECT_EQ (f.round(), "9/1/0/0=0a 9/255/0/1=0a");
    EXPECT_EQ (f.round(), "");
}

//==============================================================================
namespace
{
    /** An NBUFFER with two channels fed by constants and its enable by a button. */
    struct NumericHolder : TimedBlockFixture
    {
        // Source 0 is the enable, 1 and 2 are the channels. The extra round gets the first values
        // out of the way before a test sets its own.
        NumericHolder()
        {
            const int enable = button(), a = number(), b = number();
            block (nbuffer, 2, { enable, a, b });
            start();
            round();
        }
    };
}

TEST (CTLHolder, RisingEdgeModeSamplesAllChannelsOnlyWhenEnableIsWrittenTrue)
{
    NumericHolder f;
    f.set (1, "1");
    f.set (2, "2");
    f.set (0, "1");
    EXPECT_EQ (f.round(), "9/255/0/0=1 9/0/0/1=1 9/0/0/2=1 9/1/0/1=2 9/1/0/2=2");

    f.set (1, "3");
    EXPECT_EQ (f.round(), "9/0/0/1=3") << "enable true but not written";
    EXPECT_EQ ((double) f.value (f.output (0)), 1.0);

    // Enable is already 1, so its value is not reported, yet the write alone samples both
    // channels, including the 3 that had been waiting.
    f.set (0, "1");
    EXPECT_EQ (f.round(), "9/0/0/2=3 9/1/0/2=2");

    f.set (0, "0");
    f.set (1, "4");
    EXPECT_EQ (f.round(), "9/255/0/0=0 9/0/0/1=4");
    EXPECT_EQ ((double) f.value (f.output (0)), 3.0) << "outputs keep their values when disabled";
    EXPECT_EQ ((double) f.value (f.output (1)), 2.0);
}

TEST (CTLHolder, LevelModePassesEveryChannelWithAValueInEachPassWhileEnabled)
{
    NumericHolder f;
    f.update ("0/255/0/3", "1");
    f.set (0, "1");
    f.set (1, "1");
    EXPECT_EQ (f.round(), "9/255/0/0=1 9/0/0/1=1 9/0/0/2=1 9/1/0/2=0");

    f.set (1, "5");
    EXPECT_EQ (f.round(), "9/0/0/1=5 9/0/0/2=5 9/1/0/2=0") << "unchanged channel 2 re-emitted";

    f.set (0, "0");
    f.set (1, "6");
    EXPECT_EQ (f.round(), "9/255/0/0=0 9/0/0/1=6");
    EXPECT_EQ ((double) f.value (f.output (0)), 5.0);
}

TEST (CTLHolder, OnlyTheTextOneSelectsLevelMode)
{
    struct Case { const char* path; const char* text; bool level; };
    // The rows share one fixture and build on each other, so their order matters. A 1 before each
    // rejected text turns level mode on again; the rows for parameter 2 and channel 7 leave it on,
    // and the last row turns it off through channel 1.
    const Case cases[] = {
        { "0/255/0/3", "1", true }, { "0/255/0/3", "0", false }, { "0/255/0/3", "1", true },
        { "0/255/0/3", "1.0", false }, { "0/255/0/3", "1", true }, { "0/255/0/3", "true", false },
        { "0/255/0/3", "1", true }, { "0/255/0/2", "0", true }, { "0/7/0/3", "0", true },
        { "0/1/0/3", "0", false },
    };
    NumericHolder f;
    f.set (0, "1");
    f.round();
    double value = 10;

    for (const auto& c : cases)
    {
        f.update (c.path, c.text);
        // Enable was written once, before the loop, so only level mode can pass a value here. The
        // counter gives 11, 12 and so on, which keeps each value new.
        f.set (1, juce::String (++value));
        const auto r = f.round();
        EXPECT_EQ (r.contains ("9/0/0/2="), c.level) << c.path << " " << c.text << ": " << r;
    }
}

TEST (CTLHolder, AByteHolderSamplesCopiesAndSkipsValuesHoldingNoBytes)
{
    TimedBlockFixture f;
    const int enable = f.button(), a = f.bytes(), b = f.number();
    f.block (bbuffer, 2, { enable, a, b });
    f.start();

    f.set (1, "abcd");
    f.set (0, "1");
    EXPECT_EQ (f.round(), "9/255/0/0=1 9/0/0/1=abcd 9/0/0/2=abcd");
    EXPECT_EQ (f.hex (f.output (0)), "abcd");
    EXPECT_FALSE (f.isValid (f.output (1)));
}

TEST (ControlLogicClasses, TheRegistrationMakesTheDelaySelectorQueueAndHolderBlocks)
{
    XScopedShippedDefinitions definitions;
    XregisterControlLogicClasses();

    EXPECT_NE (createObjectAs<XCTLLDELAY_CComponent> (800104), nullptr);
    EXPECT_NE (createObjectAs<XCTLLTIMER_CComponent> (800105), nullptr);
    EXPECT_NE (createObjectAs<XCTLLTRIG__CComponent> (800106), nullptr);
    EXPECT_NE (createObjectAs<XCTLLFLICK_CComponent> (800107), nullptr);
    EXPECT_NE (createObjectAs<XCTLLFLIPF_CComponent> (800108), nullptr);
    EXPECT_NE (createObjectAs<XCTLNDELAY_CComponent> (800303), nullptr);
    EXPECT_NE (createObjectAs<XCTLNBUFFERCComponent> (800311), nullptr);
    EXPECT_NE (createObjectAs<XCTLNINSEL_CComponent> (800312), nullptr);
    EXPECT_NE (createObjectAs<XCTLNOUTSELCComponent> (800313), nullptr);
    EXPECT_NE (createObjectAs<XCTLNQUEUE_CComponent> (800314), nullptr);
    EXPECT_NE (createObjectAs<XCTLBDELAY_CComponent> (800404), nullptr);
    EXPECT_NE (createObjectAs<XCTLBBUFFERCComponent> (800405), nullptr);
    EXPECT_NE (createObjectAs<XCTLBINSEL_CComponent> (800406), nullptr);
    EXPECT_NE (createObjectAs<XCTLBOUTSELCComponent> (800407), nullptr);
    EXPECT_NE (createObjectAs<XCTLBQUEUE_CComponent> (800409), nullptr);
}
