/*
 * Checks the input and output selector blocks in numeric and byte form. An input selector sends
 * the chosen channel to its one output; an output selector sends its one input to the chosen
 * output. The select value counts from 1 while reports count channels from 0, so select 2 goes
 * with channel 1 there. Parameter 0 reports the selection, 1 the inputs and 2 what was routed.
 * Tests write the sources with set(), run a pass with round() and compare the text it gives back.
 */
#include "TimedBlockTestFixture.h"

#include <limits>

namespace
{
    constexpr int ninsel = 800312;
    constexpr int noutsel = 800313;
    constexpr int binsel = 800406;
    constexpr int boutsel = 800407;

    /** An NINSEL with three channels, its select input and channels fed by constants. */
    struct NumericInputSelector : TimedBlockFixture
    {
        NumericInputSelector()
        {
            // Source 0 is the select input, 1 to 3 are the channels; start() is left to the tests.
            const int select = number(), a = number(), b = number(), c = number();
            block (ninsel, 3, { select, a, b, c });
        }
    };
}

//==============================================================================
TEST (CTLSelector, InputSelectorRoutesTheChannelOfTheTruncatedSelection)
{
    NumericInputSelector f;
    f.start();
    f.set (1, "10");
    f.set (2, "20");
    f.set (3, "30");
    f.set (0, "2.9");
    // 2.9 is cut to 2, so the second channel's 20 goes out. Reports follow the block's own order,
    // not that of the set() calls.
    EXPECT_EQ (f.round(), "9/255/0/0=2 9/0/0/1=10 9/1/0/1=20 9/2/0/1=30 9/255/0/2=20");
    EXPECT_EQ ((double) f.value (f.output (0)), 20.0);

    f.set (0, "2.1");
    EXPECT_EQ (f.round(), "") << "the same index is no change";

    f.set (0, "3");
    EXPECT_EQ (f.round(), "9/255/0/0=3 9/255/0/2=30") << "a new selection routes at once";

    f.set (1, "11");
    EXPECT_EQ (f.round(), "9/0/0/1=11") << "an unselected channel is reported, not routed";
    EXPECT_EQ ((double) f.value (f.output (0)), 30.0);

    // The value is the same as before, so the routed output is reported but the input is not.
    f.set (3, "30");
    EXPECT_EQ (f.round(), "9/255/0/2=30") << "the selected input written again routes again";
}

TEST (CTLSelector, NoSelectionRoutesNothingAndKeepsTheBlockPending)
{
    NumericInputSelector f;
    f.start();
    EXPECT_EQ (f.firstRound, "") << "select 0 from the constant";
    EXPECT_TRUE (f.tested->isProcessPending());

    // The 4 is kept as the selection although there are three channels; the 5 waits on its input
    // until select 1 routes it.
    f.set (0, "4");
    f.set (1, "5");
    EXPECT_EQ (f.round(), "9/255/0/0=4 9/0/0/1=5") << "above the channel count";
    EXPECT_TRUE (f.tested->isProcessPending());
    EXPECT_FALSE (f.isValid (f.output (0)));

    f.set (0, "1");
    EXPECT_EQ (f.round(), "9/255/0/0=1 9/255/0/2=5");
    EXPECT_FALSE (f.tested->isProcessPending());
}

TEST (CTLSelector, ASelectionBelowOneNotANumberOrBeyondRangeSelectsNothingAndReadsAsZero)
{
    struct Case { const char* text; };
    // 4294967296 is 2 to the power of 32, one above the largest unsigned 32-bit index, and 0.99 is
    // cut to 0.
    const Case cases[] = { { "-1" }, { "nan" }, { "1e20" }, { "-inf" }, { "4294967296" }, { "0.99" } };

    for (const auto& c : cases)
    {
        NumericInputSelector f;
        f.start();
        f.set (1, "10");
        f.set (0, "1");
        EXPECT_EQ (f.round(), "9/255/0/0=1 9/0/0/1=10 9/255/0/2=10") << c.text;

        f.set (0, c.text);
        f.set (1, "12");
        EXPECT_EQ (f.round(), "9/255/0/0=0 9/0/0/1=12") << c.text;
        EXPECT_EQ ((double) f.value (f.output (0)), 10.0) << c.text;
    }

    // Still in range: the fraction is cut off, not rounded up, which leaves the largest index.
    EXPECT_EQ (SelectorBlocks::selectionIndex (4294967295.5), 4294967295u);
    EXPECT_EQ (SelectorBlocks::selectionIndex (std::numeric_limits<double>::quiet_NaN()), 0u);
}

TEST (CTLSelector, ANumericSelectorStartsFromItsCurrentSelection)
{
    TimedBlockFixture f;
    const int select = f.button(), a = f.number();
    f.block (ninsel, 1, { select, a });
    // Sets the stored selection to 1 before the start, so the button's true, read as 1, is no
    // change later.
    f.configure (9, 255, 0, 1.0);
    f.start();
    EXPECT_TRUE (f.tested->isProcessPending()) << "no select value yet";

    f.set (0, "1");
    EXPECT_EQ (f.round(), "") << "1 is no change: nothing routed until channel 1 changes";
    EXPECT_FALSE (f.tested->isProcessPending());

    f.set (1, "7");
    EXPECT_EQ (f.round(), "9/0/0/1=7 9/255/0/2=7");
}

TEST (CTLSelector, OutputSelectorSendsItsInputToANewlySelectedOutputAtOnce)
{
    TimedBlockFixture f;
    const int select = f.number(), in = f.number();
    f.block (noutsel, 2, { select, in });
    f.start();

    f.set (1, "5");
    f.set (0, "1");
    EXPECT_EQ (f.round(), "9/255/0/0=1 9/255/0/1=5 9/0/0/2=5");

    // The input has not changed and is not reported, but its 5 goes to the output just selected.
    f.set (0, "2");
    EXPECT_EQ (f.round(), "9/255/0/0=2 9/1/0/2=5");
    EXPECT_EQ ((double) f.value (f.output (0)), 5.0) << "the deselected output keeps its value";
    EXPECT_EQ ((double) f.value (f.output (1)), 5.0);

    f.set (1, "7");
    EXPECT_EQ (f.round(), "9/255/0/1=7 9/1/0/2=7");
    EXPECT_EQ ((double) f.value (f.output (0)), 5.0);

    // Select 0 routes nowhere: the 8 is reported as an input only, and the second output stays at
    // 7.
    f.set (0, "0");
    f.set (1, "8");
    EXPECT_EQ (f.round(), "9/255/0/0=0 9/255/0/1=8");
    EXPECT_EQ ((double) f.value (f.output (1)), 7.0);
}

TEST (CTLSelector, AByteInputSelectorsFirstSelectionIsAChange)
{
    TimedBlockFixture f;
    const int select = f.number(), a = f.bytes(), b = f.bytes();
    f.block (binsel, 2, { select, a, b });
    f.start();

    f.set (1, "0a0b");
    f.set (0, "1");
    EXPECT_EQ (f.round(), "9/255/0/0=1 9/0/0/1=0a0b 9/255/0/2=0a0b");
    EXPECT_EQ (f.hex (f.output (0)), "0a0b");

    f.set (2, "0c");
    EXPECT_EQ (f.round(), "9/1/0/1=0c");
    // 0c arrived while the first channel was selected; choosing the second routes it now without a
    // new write.
    f.set (0, "2");
    EXPECT_EQ (f.round(), "9/255/0/0=2 9/255/0/2=0c");
}

TEST (CTLSelector, AByteOutputSelectorWithAnInputHoldingNoBytesRoutesNothingButIsDone)
{
    TimedBlockFixture f;
    const int select = f.number(), in = f.number();
    f.block (boutsel, 2, { select, in });
    f.start();

    f.set (0, "1");
    f.set (1, "3");
    EXPECT_EQ (f.round(), "9/255/0/0=1");
    // A valid selection is enough to finish the pass even with no bytes to send, unlike a missing
    // selection, which keeps a block pending.
    EXPECT_FALSE (f.tested->isProcessPending());
    EXPECT_FALSE (f.isValid (f.output (0)));
}

TEST (CTLSelector, AByteOutputSelectorRoutesACopyOfItsInputBytes)
{
    TimedBlockFixture f;
    const int select = f.number(), in = f.bytes();
    f.block (boutsel, 2, { select, in });
    f.start();

    f.set (0, "2");
    f.set (1, "ff00");
    EXPECT_EQ (f.round(), "9/255/0/0=2 9/255/0/1=ff00 9/1/0/2=ff00");
    EXPECT_EQ (f.hex (f.output (1)), "ff00");
    // Only the selected output is written, so the first one has no value at all.
    EXPECT_FALSE (f.isValid (f.output (0)));
}
