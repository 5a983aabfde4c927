/*
 * Runs the arithmetic control blocks in a small simulated logic and compares what they report with
 * exact strings. A test wires constants or buttons to a block, calls start, changes inputs with
 * set, and lets round process them and return the reports. A report reads
 * block/channel/0/parameter=value, with 255 as the channel for values that belong to the whole
 * block. Outputs are also read from their buffers, because report text is rounded to six digits
 * and the buffer keeps the full value.
 */
#include "ControlBlockTestFixture.h"

#include "foundation/XGeneralNumberText.h"

#include <limits>

namespace
{
    // These are the type identifiers of the blocks in the definition library, so they have to
    // change together with it.
    constexpr int nrconv = 800301;
    constexpr int nadd = 800304;
    constexpr int nsub = 800305;
    constexpr int nmult = 800306;
    constexpr int ndiv = 800307;
    constexpr int ninc = 800309;
}

//==============================================================================
TEST (CTLArithmetic, AddWritesTheSumWhenEveryInputIsValidAndOneChanged)
{
    // Each test builds its own fixture, so stored inputs and pending work do not carry over from
    // one case to the next.
    ControlBlockFixture f;
    const int a = f.number(), b = f.number(), c = f.number();
    ASSERT_NE (f.block (nadd, 3, { a, b, c }), nullptr);
    f.start();
    EXPECT_EQ (f.firstRound, "9/255/0/1=0") << "the constants' first emission: all zero";

    // All three inputs change before the round, so the sum is reported once, after the three input
    // reports: 1 + 2 + 3 = 6.
    f.set (0, "1");
    f.set (1, "2");
    f.set (2, "3");
    EXPECT_EQ (f.round(), "9/0/0/0=1 9/1/0/0=2 9/2/0/0=3 9/255/0/1=6");
    EXPECT_TRUE (f.value (f.output (0)).isDouble());
    EXPECT_EQ ((double) f.value (f.output (0)), 6.0);

    // Shows the rounding of the reports: the input 1234564 is cut to 1.23456e+06, while the sum
    // 1234564 + 2 + 3 = 1234569 rounds up to 1.23457e+06.
    f.set (0, "1234564");
    EXPECT_EQ (f.round(), "9/0/0/0=1.23456e+06 9/255/0/1=1.23457e+06");

    f.set (1, "2");
    EXPECT_EQ (f.round(), "9/255/0/1=1.23457e+06") << "same value, changed flag: output again, no input report";
}

TEST (CTLArithmetic, TheFoldingBlocksComputeFromFirstToLast)
{
    // The number and the text are checked separately: 0.1 + 0.2 must match the double sum exactly,
    // although its report reads 0.3.
    struct Case { const char* name; int typeID; std::vector<const char*> inputs; double expected; const char* text; };
    const Case cases[] = {
        { "NSUB 10 - 3 - 2",  nsub,  { "10", "3", "2" },   5.0,   "5" },
        { "NSUB of one",      nsub,  { "-4.5" },           -4.5,  "-4.5" },
        { "NMULT 2 x 3 x 0.5", nmult, { "2", "3", "0.5" }, 3.0,   "3" },
        { "NADD 0.1 + 0.2",   nadd,  { "0.1", "0.2" },     0.1 + 0.2, "0.3" },
    };

    for (const auto& c : cases)
    {
        ControlBlockFixture f;
        std::vector<int> buffers;

        for (size_t i = 0; i < c.inputs.size(); ++i)
            buffers.push_back (f.number());

        // The count is the number of repeated channels. NSUB has one fixed input in front of them,
        // so three inputs need a count of 2, and a single input needs 0.
        auto* made = f.block (c.typeID, c.typeID == nsub ? (int) c.inputs.size() - 1 : (int) c.inputs.size());
        ASSERT_NE (made, nullptr) << c.name;
        ASSERT_EQ (made->getNumBufferedInputs(), (int) c.inputs.size()) << c.name;

        // The number of inputs varies by case, so the buffers are connected one by one here
        // instead of in the call to block.
        for (size_t i = 0; i < buffers.size(); ++i)
            made->setInputBuffer ((int) i, buffers[i]);

        f.start();

        for (size_t i = 0; i < c.inputs.size(); ++i)
            f.set ((int) i, c.inputs[i]);

        // The result is the last report of the round, so comparing the end is enough and the input
        // reports need no spelling out per case.
        EXPECT_TRUE (f.round().endsWith (juce::String ("=") + c.text)) << c.name;
        EXPECT_EQ ((double) f.value (f.output (0)), c.expected) << c.name;
    }
}

TEST (CTLArithmetic, AnInputThatIsNotValidHoldsTheOutputBackAndKeepsTheStoredValues)
{
    for (int typeID : { nadd, nsub, nmult, ndiv })
    {
        ControlBlockFixture f;
        const int a = f.number();
        // Gives every type two inputs: NADD and NMULT need two channels, NSUB and NDIV one channel
        // beside their fixed input. Buffer 0 leaves the second input unconnected.
        auto* made = f.block (typeID, typeID == nadd || typeID == nmult ? 2 : 1, { a, 0 });
        ASSERT_NE (made, nullptr) << typeID;
        f.start();
        EXPECT_EQ (f.firstRound, "") << typeID;

        f.set (0, "5");
        const auto firstReport = f.round();
        // No space means a single report, the changed input's; an output report would have added a
        // second one.
        EXPECT_TRUE (firstReport.endsWith ("=5") && ! firstReport.contains (" ")) << typeID << ": " << firstReport;

        f.set (0, "5");
        EXPECT_EQ (f.round(), "") << typeID << ": the stored 5 is kept, nothing written";

        // Covers all outputs of the block, since NDIV has two.
        for (int o = 0; o < made->getNumBufferedOutputs(); ++o)
            EXPECT_FALSE (f.isValid (f.output (o))) << typeID;
    }
}

//==============================================================================
TEST (CTLArithmetic, DivideGivesAnIntegerQuotientAndTheRemainder)
{
    struct Case { const char* name; const char* dividend; const char* divisor; const char* reports; int result; double remainder; };
    // The quotient is cut towards zero and the remainder follows from it: -7 / 2 gives -3, and -7
    // - (-3 * 2) = -1. A quotient outside the int range is held at its end, so 1e12 / 1 gives
    // 2147483647 and the large rest lands in the remainder.
    const Case cases[] = {
        { "-7 / 2",  "-7",  "2", "9/255/0/0=-7 9/0/0/1=2 9/255/0/2=-3 9/255/0/3=-1",     -3, -1.0 },
        { "7.5 / 2", "7.5", "2", "9/255/0/0=7.5 9/0/0/1=2 9/255/0/2=3 9/255/0/3=1.5",     3, 1.5 },
        { "1e12 saturates", "1e12", "1", "9/255/0/0=1e+12 9/0/0/1=1 9/255/0/2=2147483647 9/255/0/3=9.97853e+11",
          2147483647, 1e12 - 2147483647.0 },
        { "-inf saturates", "-inf", "3", "9/255/0/0=-inf 9/0/0/1=3 9/255/0/2=-2147483648 9/255/0/3=-inf",
          -2147483647 - 1, -std::numeric_limits<double>::infinity() },
    };

    for (const auto& c : cases)
    {
        ControlBlockFixture f;
        const int a = f.number(), b = f.number();
        ASSERT_NE (f.block (ndiv, 1, { a, b }), nullptr) << c.name;
        f.start();

        f.set (0, c.dividend);
        f.set (1, c.divisor);
        EXPECT_EQ (f.round(), c.reports) << c.name;
        // The quotient is stored as an int even for a fractional dividend such as 7.5, while the
        // remainder stays a double.
        EXPECT_TRUE (f.value (f.output (0)).isInt()) << c.name;
        EXPECT_EQ ((int) f.value (f.output (0)), c.result) << c.name;
        EXPECT_EQ ((double) f.value (f.output (1)), c.remainder) << c.name;
    }
}

TEST (CTLArithmetic, DivideWithoutDivisorInputsGivesTheDividend)
{
    ControlBlockFixture f;
    const int a = f.number();
    // A count of 0 leaves just the dividend. The product of no divisors acts as 1, so 7 gives
    // quotient 7 and remainder 0.
    auto* made = f.block (ndiv, 0, { a });
    ASSERT_NE (made, nullptr);
    ASSERT_EQ (made->getNumBufferedInputs(), 1);
    f.start();

    f.set (0, "7");
    EXPECT_EQ (f.round(), "9/255/0/0=7 9/255/0/2=7 9/255/0/3=0");
    EXPECT_EQ ((int) f.value (f.output (0)), 7);
    EXPECT_EQ ((double) f.value (f.output (1)), 0.0);
}

TEST (CTLArithmetic, DivideByZeroOrToNaNWritesNothingAndStaysPending)
{
    struct Case { const char* name; const char* dividend; const char* divisor2; };
    const Case cases[] = {
        { "divisor product 0", "7", "0" },
        { "divisor product -0", "7", "-0" },
        { "NaN dividend", "nan", "1" },
    };

    for (const auto& c : cases)
    {
        ControlBlockFixture f;
        const int a = f.number(), b = f.number(), d = f.number();
        auto* made = f.block (ndiv, 2, { a, b, d });
        ASSERT_NE (made, nullptr) << c.name;
        f.start();

        f.set (0, c.dividend);
        // The first divisor is 2 in every case, so the second one decides the product: 2 * 0 and 2
        // * -0 are both zero, and with 1 the product is a usable 2, which leaves the NaN dividend
        // as the sole reason to write nothing.
        f.set (1, "2");
        f.set (2, c.divisor2);
        const auto reports = f.round();
        EXPECT_FALSE (reports.contains ("9/255/0/2=") || reports.contains ("9/255/0/3=")) << c.name << ": " << reports;
        EXPECT_TRUE (reports.contains ("9/0/0/1=2")) << c.name << ": the input reports stand";
        EXPECT_FALSE (f.isValid (f.output (0))) << c.name;
        EXPECT_FALSE (f.isValid (f.output (1))) << c.name;
        EXPECT_TRUE (made->isProcessPending()) << c.name;
    }

    ControlBlockFixture f;
    const int a = f.number(), b = f.number();
    auto* made = f.block (ndiv, 1, { a, b });
    ASSERT_NE (made, nullptr);
    f.start();
    // The divisor is still the constant's zero in this round, so the block stays pending. Once 2
    // arrives, the stored 7 is used without being reported again: 7 / 2 gives 3, remainder 1.
    f.set (0, "7");
    f.round();
    f.set (1, "2");
    EXPECT_EQ (f.round(), "9/0/0/1=2 9/255/0/2=3 9/255/0/3=1") << "a usable divisor later writes at once";
    EXPECT_FALSE (made->isProcessPending());
}

//==============================================================================
namespace
{
    /** A counter on three buttons (reset, inc, dec): step 2, limits -3 and 5, initial 1. */
    struct CounterFixture : ControlBlockFixture
    {
        CounterFixture()
        {
            // Initialised from left to right, which fixes the numbers used by set and click: 0 is
            // reset, 1 is inc, 2 is dec.
            const int reset = button(), inc = button(), dec = button();
            block (ninc, 1, { reset, inc, dec });
            // Parameters 4 to 7 are step, lower limit, upper limit and initial value. They are
            // configured before start, because the first round already writes the initial value.
            configure (0, 255, 4, 2.0);
            configure (0, 255, 5, -3.0);
            configure (0, 255, 6, 5.0);
            configure (0, 255, 7, 1.0);
            start();
        }

        juce::String click (int n)
        {
            set (n, "1");
            // Press and release need a round each, as the block counts on the release. Both
            // reports are returned, parted by " | ", so a test sees in which half the count
            // happened.
            auto pressed = round();
            set (n, "0");
            return pressed + " | " + round();
        }
    };
}

TEST (CTLArithmetic, CounterStartsAtItsInitialValueAndCountsOnRelease)
{
    CounterFixture f;
    EXPECT_EQ (f.firstRound, "9/255/0/3=1");
    EXPECT_EQ ((double) f.value (f.output (0)), 1.0);

    EXPECT_EQ (f.click (1), "9/255/0/1=1 | 9/255/0/1=0 9/255/0/3=3") << "press reported, release counts";
    EXPECT_EQ (f.click (1), "9/255/0/1=1 | 9/255/0/1=0 9/255/0/3=5");
    EXPECT_EQ (f.click (1), "9/255/0/1=1 | 9/255/0/1=0 9/255/0/3=5") << "held at the upper limit, still written";
    EXPECT_EQ ((double) f.value (f.output (0)), 5.0);

    // Four steps of 2 lead from 5 over 3, 1 and -1 to -3, the lower limit.
    for (int i = 0; i < 4; ++i)
        f.click (2);

    EXPECT_EQ ((double) f.value (f.output (0)), -3.0) << "held at the lower limit";
    EXPECT_EQ (f.click (0), "9/255/0/0=1 | 9/255/0/0=0 9/255/0/3=1") << "reset";
}

TEST (CTLArithmetic, CounterResetAndIncrementReleasedTogetherGiveInitialPlusStep)
{
    CounterFixture f;
    f.set (0, "1");
    f.set (1, "1");
    f.round();
    f.set (0, "0");
    f.set (1, "0");
    // The buttons are handled in input order, each with its own result report: the reset sets 1
    // and the increment then makes it 3. The other order would have ended at 1.
    EXPECT_EQ (f.round(), "9/255/0/0=0 9/255/0/3=1 9/255/0/1=0 9/255/0/3=3");
    EXPECT_EQ ((double) f.value (f.output (0)), 3.0);
}

TEST (CTLArithmetic, CounterTakesConfigurationUpdates)
{
    CounterFixture f;
    // An update takes effect in the next round, hence the extra round before the click. The step
    // of 0.5 then moves the counter from 1 to 1.5.
    f.update ("0/255/0/4", "0.5");
    f.update ("0/3/0/6", "9");      // no such input channel: ignored
    f.round();
    EXPECT_EQ (f.click (1), "9/255/0/1=1 | 9/255/0/1=0 9/255/0/3=1.5");

    // The counter already stands at the new limit, so 1.5 + 0.5 = 2 is cut back to 1.5.
    f.update ("0/255/0/6", "1.5");
    f.round();
    EXPECT_EQ (f.click (1), "9/255/0/1=1 | 9/255/0/1=0 9/255/0/3=1.5") << "the new upper limit";
}

//==============================================================================
TEST (CTLArithmetic, RangeConverterMapsAndHoldsAtTheEnds)
{
    // P2 and P3 are the input ends, P4 and P5 the outputs that belong to them.
    struct Case { const char* name; double p2, p3, p4, p5; std::vector<const char*> inputs; const char* outputs; };
    // The last two rows fix the order of the checks. An input at or below P2 gives P4 before P3 is
    // looked at: with P2 = 10 and P3 = 0, -3 gives 1 and 11 gives 2. With both ends at 4, no input
    // reaches a division by the empty range.
    const Case cases[] = {
        { "0..100 to 0..10", 0, 100, 0, 10, { "50", "-5", "150" }, "5 0 10" },
        { "P2 above P3",    10, 0, 1, 2, { "10", "11", "-3" }, "1 2 1" },
        { "empty input range", 4, 4, -1, 1, { "4", "4.001", "3" }, "-1 1 -1" },
    };

    for (const auto& c : cases)
    {
        ControlBlockFixture f;
        const int a = f.number(), b = f.number(), d = f.number();
        ASSERT_NE (f.block (nrconv, 3, { a, b, d }), nullptr) << c.name;
        f.configure (0, 255, 2, c.p2);
        f.configure (0, 255, 3, c.p3);
        f.configure (0, 255, 4, c.p4);
        f.configure (0, 255, 5, c.p5);
        f.start();

        for (int i = 0; i < 3; ++i)
            f.set (i, c.inputs[(size_t) i]);

        f.round();
        juce::StringArray outputs;

        for (int i = 0; i < 3; ++i)
            outputs.add (XUtility::XformatGeneralNumber ((double) f.value (f.output (i))));

        EXPECT_EQ (outputs.joinIntoString (" "), c.outputs) << c.name;
    }
}

TEST (CTLArithmetic, RangeConverterRecomputesEveryValidChannelAfterARangeUpdate)
{
    ControlBlockFixture f;
    const int a = f.number(), b = f.number();
    // The third channel has no buffer, so its output must stay invalid through all the rounds
    // below.
    ASSERT_NE (f.block (nrconv, 3, { a, b, 0 }), nullptr);
    f.configure (0, 255, 2, 0.0);
    f.configure (0, 255, 3, 100.0);
    f.configure (0, 255, 4, 0.0);
    f.configure (0, 255, 5, 10.0);
    f.start();
    EXPECT_EQ (f.firstRound, "9/0/0/1=0 9/1/0/1=0")
        << "first round: the constants' zeros converted; the unconnected channel skipped";

    f.set (0, "50");
    EXPECT_EQ (f.round(), "9/0/0/0=50 9/0/0/1=5") << "only the changed channel";

    // A new range concerns every channel with a valid input, changed or not: the stored 50 now
    // maps to 10, and the second channel's 0 is written again as 0.
    f.update ("0/255/0/5", "20");
    EXPECT_EQ (f.round(), "9/0/0/1=10 9/1/0/1=0");

    f.update ("9/255/0/0", "1");        // names no channel: ignored
    EXPECT_EQ (f.round(), "");
    EXPECT_FALSE (f.isValid (f.output (2)));
}
