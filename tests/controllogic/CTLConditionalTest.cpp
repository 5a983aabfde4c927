/*
 * Tests the numeric and byte conditional blocks and the two constant blocks by comparing the text
 * of each round with the stored outputs. A conditional block compares its input with one constant
 * per condition, lets only the first match be true and also gives that condition's number, counted
 * from 1, with 0 for no match. Parameters are configured before the start as values and changed
 * afterwards by path and text; an accepted update makes the block evaluate again, while a path
 * that names nothing leaves it idle.
 */
#include "ControlBlockTestFixture.h"

namespace
{
    constexpr int nif = 800302;
    constexpr int bif = 800403;

    // The order matters, as the values are written to the block as its operator parameter and the
    // update text "1" below means notEqual.
    enum Operator { equal = 0, notEqual, greaterThan, greaterOrEqual, lessThan, lessOrEqual };

    // Configuring takes binary data, whereas updates take hexadecimal text, so only the configured
    // constants need this conversion.
    juce::MemoryBlock bytesOf (const char* hex)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (hex);
        return block;
    }

    /** An NIF with one numeric source and the conditions (operator, constant). */
    struct NumericIf : ControlBlockFixture
    {
        // A fatal test assertion cannot be used in a constructor, so a test that wants to be sure
        // of the block checks the tested pointer itself.
        NumericIf (std::initializer_list<std::pair<int, double>> conditions)
        {
            const int in = number();
            block (nif, (int) conditions.size(), { in });
            juce::uint8 k = 0;

            for (auto [op, constant] : conditions)
            {
                configure (0, k, 3, op);
                // The index moves on only here, after operator and constant have both gone to the
                // same condition.
                configure (0, k++, 4, constant);
            }

            start();
        }
    };
}

//==============================================================================
TEST (CTLConditional, EqualHoldsForInputsThatAgreeToAThousandth)
{
    struct Case { const char* input; bool holds; };
    // The results are those of comparing whole thousandths with the rest cut off: 2.5009 gives
    // 2500.9, cut to 2500, which equals 2.5. Rounding would give 2501 and fail.
    const Case cases[] = { { "2.5", true }, { "2.5004", true }, { "2.5009", true }, { "2.501", false }, { "2.499", false } };

    for (const auto& c : cases)
    {
        NumericIf f { { equal, 2.5 } };
        ASSERT_NE (f.tested, nullptr);
        // The input is missing from the text because it is reported only when it differs from the
        // stored one, and both are 0 here.
        EXPECT_EQ (f.firstRound, "9/0/0/2=0 9/255/0/1=0") << "0 tested on the first round";

        f.set (0, c.input);
        EXPECT_EQ (f.round(), juce::String ("9/255/0/0=") + c.input + (c.holds ? " 9/0/0/2=1 9/255/0/1=1" : " 9/0/0/2=0 9/255/0/1=0"))
            << c.input;
        EXPECT_EQ ((bool) f.value (f.output (1)), c.holds) << c.input;
        // Output 0 carries the number of the matching condition; the truth values start at output
        // 1.
        EXPECT_EQ ((double) f.value (f.output (0)), c.holds ? 1.0 : 0.0) << c.input;
    }
}

TEST (CTLConditional, OnlyTheFirstConditionThatHoldsIsTrue)
{
    NumericIf f { { greaterThan, 0.0 }, { greaterThan, 10.0 } };
    f.set (0, "20");
    // 20 also exceeds 10, but the second condition is false because the first already holds. Its
    // output is still written and valid.
    EXPECT_EQ (f.round(), "9/255/0/0=20 9/0/0/2=1 9/1/0/2=0 9/255/0/1=1");
    EXPECT_TRUE ((bool) f.value (f.output (1)));
    EXPECT_FALSE ((bool) f.value (f.output (2)));
    EXPECT_TRUE (f.isValid (f.output (2)));

    f.set (0, "-1");
    EXPECT_EQ (f.round(), "9/255/0/0=-1 9/0/0/2=0 9/1/0/2=0 9/255/0/1=0") << "nothing holds: all false, 0";
}

TEST (CTLConditional, OutOfRangeThousandfoldsSaturateAndNaNHoldsNoCondition)
{
    struct Case { const char* name; int op; double constant; const char* input; double number; };
    // 3e6 is 3e9 thousandths, beyond a 32-bit integer, so it ends at the same top value as 1e300
    // and the two compare equal. Plain floating-point comparison would call NaN unequal to 0; here
    // it must match nothing.
    const Case cases[] = {
        { "huge input above 0",       greaterThan, 0.0, "1e300", 1 },
        { "huge negative below 0",    lessThan, 0.0, "-1e300", 1 },
        { "huge equals the top",      equal, 3e6, "1e300", 1 },
        { "NaN not equal to 0",       notEqual, 0.0, "nan", 0 },
        { "NaN not below 0",          lessOrEqual, 0.0, "nan", 0 },
        { "an unknown operator",      9, 0.0, "1", 0 },
    };

    for (const auto& c : cases)
    {
        NumericIf f { { c.op, c.constant } };
        f.set (0, c.input);
        f.round();
        EXPECT_EQ ((double) f.value (f.output (0)), c.number) << c.name;
    }

    NumericIf f { { notEqual, 0.0 } };
    f.update ("0/0/0/4", "nan");
    f.set (0, "5");
    EXPECT_EQ (f.round(), "9/255/0/0=5 9/0/0/2=0 9/255/0/1=0") << "a NaN constant holds nothing";
}

TEST (CTLConditional, NumericIfUpdatesReEvaluateAndIgnoreChannelsThatNameNoCondition)
{
    NumericIf f { { equal, 1.0 }, { equal, 2.0 } };
    f.set (0, "2");
    EXPECT_EQ (f.round(), "9/255/0/0=2 9/0/0/2=0 9/1/0/2=1 9/255/0/1=2");

    // Channel 255, a condition that does not exist and an unknown parameter are ignored and must
    // not leave the block pending.
    for (auto path : { "0/255/0/4", "0/3/0/4", "0/0/0/9" })
    {
        f.update (path, "2");
        EXPECT_EQ (f.round(), "") << path;
        EXPECT_FALSE (f.tested->isProcessPending()) << path;
    }

    // Both constants are now 2, so both conditions would hold and the first one wins.
    f.update ("0/0/0/4", "2");
    EXPECT_EQ (f.round(), "9/0/0/2=1 9/1/0/2=0 9/255/0/1=1") << "pending: re-evaluated, the input unchanged";

    f.update ("0/0/0/3", "1");
    f.update ("9/255/0/0", "7");
    EXPECT_EQ (f.round(), "9/255/0/0=2 9/0/0/2=0 9/1/0/2=1 9/255/0/1=2")
        << "operator 1 (Not Equal) fails for 2; the stored input was set to 7, so 2 is reported again";
}

//==============================================================================
TEST (CTLConditional, ByteIfMatchesTheConstantOfTheSameLengthAndBytes)
{
    ControlBlockFixture f;
    const int in = f.bytes();
    ASSERT_NE (f.block (bif, 3, { in }), nullptr);
    // The third constant stays unset and therefore empty. The first is a prefix of the second,
    // which shows that a shared beginning is not a match.
    f.configure (0, 0, 3, bytesOf ("0102"));
    f.configure (0, 1, 3, bytesOf ("010203"));
    f.start();
    EXPECT_EQ (f.firstRound, "9/255/0/0= 9/0/0/2=0 9/1/0/2=0 9/2/0/2=1 9/255/0/1=3")
        << "the empty first input equals the empty third constant";

    f.set (0, "010203");
    EXPECT_EQ (f.round(), "9/255/0/0=010203 9/0/0/2=0 9/1/0/2=1 9/2/0/2=0 9/255/0/1=2");
    EXPECT_EQ ((double) f.value (f.output (0)), 2.0);

    // Writing to the path of the result number only triggers a new evaluation; the 0 is replaced
    // by the computed 2.
    f.update ("9/255/0/1", "0");
    EXPECT_EQ (f.round(), "9/255/0/0=010203 9/0/0/2=0 9/1/0/2=1 9/2/0/2=0 9/255/0/1=2")
        << "the input is reported on every valid call";

    // Without the other characters the text is 010203, the same as the second constant, so the
    // first condition now takes the match.
    f.update ("0/0/0/3", "zz01g02h03");
    EXPECT_EQ (f.round(), "9/255/0/0=010203 9/0/0/2=1 9/1/0/2=0 9/2/0/2=0 9/255/0/1=1")
        << "hexadecimal text: other characters skipped";

    f.update ("0/255/0/3", "0102");
    EXPECT_EQ (f.round(), "") << "channel 255 names no condition";
}

//==============================================================================
TEST (CTLConditional, NumericConstantsAreEmittedOnceAndAfterEachUpdate)
{
    ControlBlockFixture f;
    ASSERT_NE (f.block (ControlBlockFixture::numericConstant, 3), nullptr);
    f.configure (9, 0, 0, 1.5);
    f.configure (9, 1, 0, 2.0);
    f.configure (9, 2, 0, -3.0);
    f.start();
    EXPECT_EQ (f.firstRound, "9/0/0/0=1.5 9/1/0/0=2 9/2/0/0=-3");
    EXPECT_EQ ((double) f.value (f.output (2)), -3.0);

    // Nothing is pending after the first round, so the constants are not sent again.
    EXPECT_EQ (f.round(), "");

    // Changing one constant sends all three again, not just the changed one.
    f.update ("9/1/0/0", "7");
    EXPECT_EQ (f.round(), "9/0/0/0=1.5 9/1/0/0=7 9/2/0/0=-3");

    // These name channel 255, a fourth constant that does not exist and a wrong last path element;
    // each is ignored.
    for (auto path : { "9/255/0/0", "9/3/0/0", "9/0/0/1" })
    {
        f.update (path, "9");
        EXPECT_EQ (f.round(), "") << path;
    }
}

TEST (CTLConditional, AByteConstantWithoutStoredValueEmitsAnEmptyBlock)
{
    ControlBlockFixture f;
    ASSERT_NE (f.block (ControlBlockFixture::byteConstant, 2), nullptr);
    // Only the first constant gets a value; the second must still be sent, as an empty block.
    f.configure (9, 0, 0, bytesOf ("0aff"));
    f.start();
    EXPECT_EQ (f.firstRound, "9/0/0/0=0aff 9/1/0/0=");
    EXPECT_EQ (f.hex (f.output (1)), "");

    // The space is skipped and upper-case digits are accepted; the report shows them in lower
    // case.
    f.update ("9/1/0/0", "BE EF");
    EXPECT_EQ (f.round(), "9/0/0/0=0aff 9/1/0/0=beef");
    EXPECT_EQ (f.hex (f.output (1)), "beef");
}
