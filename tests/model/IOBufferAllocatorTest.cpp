/*
 * Checks how audio and logic buffer numbers are handed out from a 16-bit space: ranges per kind
 * first, then an empty input and an empty output buffer, then a general pool that ends below
 * 0xFFF4. Requests for a kind go to an allocator object, while general requests are static and
 * reach whichever allocator is installed as current. Tests that use the pool therefore install
 * their allocators first and clear them again on the way out. A refused request answers 0xFFFF and
 * logs an error, and much of the checking rests on those two signs.
 */
#include "model/XUniqueAudioIOBufferID.h"
#include "model/XUniqueLogicIOBufferID.h"

#include "foundation/XLog.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
    // 0xFFFF doubles as the answer for a refused request. It lies above the last number the
    // general pool can give, so it cannot be mistaken for one of those.
    constexpr juce::uint16 none = 0xFFFF;

    // Takes numbers until the allocator answers "none" (or a safety limit), in order.
    std::vector<int> drain (const std::function<juce::uint16()>& next, int limit = 70000)
    {
        std::vector<int> numbers;

        // The default limit of 70000 exceeds the 65536 values of a 16-bit number, so a full range
        // can be drained, while an allocator that never refuses still cannot hang the test.
        for (int i = 0; i < limit; ++i)
        {
            const auto number = next();

            if (number == none)
                break;

            numbers.push_back (number);
        }

        return numbers;
    }

    // Builds the expected sequence with both ends included, so run (0, 7) has eight entries.
    std::vector<int> run (int first, int last)
    {
        std::vector<int> numbers;

        for (int n = first; n <= last; ++n)
            numbers.push_back (n);

        return numbers;
    }

    // Installs an allocator pair for one test and clears it again.
    struct CurrentPair
    {
        // Either pointer may be null, which leaves that family without a current allocator.
        CurrentPair (XUniqueAudioIOBufferID* audio, XUniqueLogicIOBufferID* logic)
        {
            XUniqueAudioIOBufferID::setCurrent (audio);
            XUniqueLogicIOBufferID::setCurrent (logic);
        }

        // Sets both pointers to null and does not bring back what was installed before, so pairs
        // must not be nested. Tests declare the pair after its allocators, which makes it go first
        // and clears the pointers while the allocators still exist.
        ~CurrentPair()
        {
            XUniqueAudioIOBufferID::setCurrent (nullptr);
            XUniqueLogicIOBufferID::setCurrent (nullptr);
        }
    };

    juce::String exceeded (const char* origin)
    {
        return juce::String (origin) + ": Object ID exceed maximum count";
    }
}

//==============================================================================
TEST (IOBufferAllocator, CompactAudioLayoutGivesEachKindItsOwnRange)
{
    // The ranges take 8 + 16 inputs, 8 + 16 outputs and 4 reserved numbers, 52 together. The empty
    // buffers follow at 52 and 53, and the general pool begins at 54.
    XUniqueHalvoranAudioIOBufferID allocator (8, 16, 4);

    EXPECT_EQ (allocator.XgetEmptyInputIOBufferID(), 52);
    EXPECT_EQ (allocator.XgetEmptyOutputIOBufferID(), 53);
    EXPECT_EQ (allocator.XgetLargestIOBufferID(), 53);

    XLogCapture log (XUtility::XlogError);
    // Draining asks once more after the last number, and that extra request is the one refused.
    // This is why the log holds exactly one message for each of the four kinds.
    EXPECT_EQ (drain ([&] { return allocator.XgetNextAnalogInputID(); }), run (0, 7));
    EXPECT_EQ (drain ([&] { return allocator.XgetNextNetworkInputID(); }), run (8, 23));
    EXPECT_EQ (drain ([&] { return allocator.XgetNextAnalogOutputID(); }), run (24, 31));
    EXPECT_EQ (drain ([&] { return allocator.XgetNextNetworkOutputID(); }), run (32, 47));

    EXPECT_EQ (log.getMessages(), juce::StringArray (
                   exceeded ("XUniqueHalvoranAudioIOBufferID::XgetNextAnalogInputID"),
                   exceeded ("XUniqueHalvoranAudioIOBufferID::XgetNextNetworkInputID"),
                   exceeded ("XUniqueHalvoranAudioIOBufferID::XgetNextAnalogOutputID"),
                   exceeded ("XUniqueHalvoranAudioIOBufferID::XgetNextNetworkOutputID")));

    // Running out of a kind leaves the general pool alone.
    EXPECT_EQ (allocator.XgetLargestIOBufferID(), 53);
    // The allocator is installed only here because the per-kind calls above went straight to the
    // object, whereas XgetNextIOBufferID is static and needs a current one.
    CurrentPair pair (&allocator, nullptr);
    EXPECT_EQ (XUniqueAudioIOBufferID::XgetNextIOBufferID(), 54);
    EXPECT_EQ (allocator.XgetLargestIOBufferID(), 54);
}

TEST (IOBufferAllocator, CompactLogicLayoutGivesEachKindItsOwnRange)
{
    // The order differs from audio: inputs and outputs of one kind lie side by side. Logic takes 0
    // to 3 and 4 to 7, control 8 to 9 and 10 to 11, triggers 12 to 14, so the empty buffers land
    // on 15 and 16.
    XUniqueHalvoranLogicIOBufferID allocator (4, 2, 3);

    XLogCapture log (XUtility::XlogError);
    EXPECT_EQ (drain ([&] { return allocator.XgetNextLogicInputID(); }), run (0, 3));
    EXPECT_EQ (drain ([&] { return allocator.XgetNextLogicOutputID(); }), run (4, 7));
    EXPECT_EQ (drain ([&] { return allocator.XgetNextControlInputID(); }), run (8, 9));
    EXPECT_EQ (drain ([&] { return allocator.XgetNextControlOutputID(); }), run (10, 11));
    EXPECT_EQ (drain ([&] { return allocator.XgetNextTriggerOutputID(); }), run (12, 14));
    EXPECT_TRUE (log.hasMessage (exceeded ("XUniqueHalvoranLogicIOBufferID::XgetNextTriggerOutputID")));

    EXPECT_EQ (allocator.XgetEmptyInputIOBufferID(), 15);
    EXPECT_EQ (allocator.XgetEmptyOutputIOBufferID(), 16);
    EXPECT_EQ (allocator.XgetLargestIOBufferID(), 16);
}

TEST (IOBufferAllocator, AKindWithCountZeroHandsOutNothing)
{
    XUniqueHalvoranLogicIOBufferID allocator (0, 0, 0);
    XLogCapture log (XUtility::XlogError);

    // A range of length zero is exhausted from the start, so the very first request is refused as
    // an overrun. It must not hand out 0, which is the empty input buffer in this layout.
    EXPECT_EQ (allocator.XgetNextLogicInputID(), none);
    EXPECT_EQ (allocator.XgetNextControlOutputID(), none);
    EXPECT_TRUE (log.hasMessage (exceeded ("XUniqueHalvoranLogicIOBufferID::XgetNextLogicInputID")));
    EXPECT_EQ (allocator.XgetEmptyInputIOBufferID(), 0);
    EXPECT_EQ (allocator.XgetEmptyOutputIOBufferID(), 1);
    EXPECT_EQ (allocator.XgetLargestIOBufferID(), 1);
}

//==============================================================================
TEST (IOBufferAllocator, RackAllocatorsRefuseEveryPerKindRequest)
{
    // The single argument is the number of the empty input buffer. These allocators keep no ranges
    // per kind, so such a request is reported as a wrong call and not as an exhausted range.
    XUniqueDravikAudioIOBufferID audio (4096);
    XUniqueDravikLogicIOBufferID logic (4096);

    // The lambdas hold audio and logic by reference, so both allocators have to outlive the table.
    struct Case { const char* origin; std::function<juce::uint16()> request; };
    const Case cases[] = {
        { "XUniqueDravikAudioIOBufferID::XgetNextAnalogInputID",    [&] { return audio.XgetNextAnalogInputID(); } },
        { "XUniqueDravikAudioIOBufferID::XgetNextNetworkInputID",   [&] { return audio.XgetNextNetworkInputID(); } },
        { "XUniqueDravikAudioIOBufferID::XgetNextAnalogOutputID",   [&] { return audio.XgetNextAnalogOutputID(); } },
        { "XUniqueDravikAudioIOBufferID::XgetNextNetworkOutputID",  [&] { return audio.XgetNextNetworkOutputID(); } },
        { "XUniqueDravikLogicIOBufferID::XgetNextLogicInputID",     [&] { return logic.XgetNextLogicInputID(); } },
        { "XUniqueDravikLogicIOBufferID::XgetNextControlInputID",   [&] { return logic.XgetNextControlInputID(); } },
        { "XUniqueDravikLogicIOBufferID::XgetNextLogicOutputID",    [&] { return logic.XgetNextLogicOutputID(); } },
        { "XUniqueDravikLogicIOBufferID::XgetNextControlOutputID",  [&] { return logic.XgetNextControlOutputID(); } },
        { "XUniqueDravikLogicIOBufferID::XgetNextTriggerOutputID",  [&] { return logic.XgetNextTriggerOutputID(); } },
    };

    for (const auto& c : cases)
    {
        XLogCapture log (XUtility::XlogError);
        EXPECT_EQ (c.request(), none) << c.origin;
        EXPECT_EQ (log.getMessages(), juce::StringArray (juce::String (c.origin) + ": Should not be called. Error"))
            << c.origin;
    }
}

TEST (IOBufferAllocator, RackGeneralNumbersStartAboveTheEmptyBuffersAndComeBackLowestFirst)
{
    XUniqueDravikAudioIOBufferID audio (4096);
    XUniqueDravikLogicIOBufferID logic (4096);
    CurrentPair pair (&audio, &logic);

    EXPECT_EQ (audio.XgetEmptyInputIOBufferID(), 4096);
    EXPECT_EQ (audio.XgetEmptyOutputIOBufferID(), 4097);
    EXPECT_EQ (audio.XgetLargestIOBufferID(), 4097);

    EXPECT_EQ (XUniqueAudioIOBufferID::XgetNextIOBufferID(), 4098);
    EXPECT_EQ (XUniqueAudioIOBufferID::XgetNextIOBufferID(), 4099);
    EXPECT_EQ (XUniqueAudioIOBufferID::XgetNextIOBufferID(), 4100);

    // 4099 and 4100 are still taken when 4098 is given back. The scan for the largest number
    // climbs from the bottom of the pool and halts at the gap, so it answers 4097 and not 4100.
    XUniqueAudioIOBufferID::XreleaseIOBufferID (4098);
    EXPECT_EQ (audio.XgetLargestIOBufferID(), 4097) << "the scan stops at the first free number";
    EXPECT_EQ (XUniqueAudioIOBufferID::XgetNextIOBufferID(), 4098);

    // 4096 is an empty buffer and 12 lies below the pool, so both releases change nothing. With
    // 4098 to 4100 in use, the next number has to be 4101.
    XUniqueAudioIOBufferID::XreleaseIOBufferID (4096);
    XUniqueAudioIOBufferID::XreleaseIOBufferID (12);
    EXPECT_EQ (XUniqueAudioIOBufferID::XgetNextIOBufferID(), 4101) << "only general numbers come back";

    EXPECT_EQ (XUniqueLogicIOBufferID::XgetNextIOBufferID(), 4098) << "logic numbers are counted apart";
}

TEST (IOBufferAllocator, GeneralNumbersEndBelow0xFFF4)
{
    // Starting at 0xFFF0, the empty buffers use 0xFFF0 and 0xFFF1, which leaves 0xFFF2 and 0xFFF3
    // as the whole pool.
    XUniqueDravikAudioIOBufferID audio (0xFFF0);
    XUniqueDravikLogicIOBufferID logic (0xFFF0);
    CurrentPair pair (&audio, &logic);
    XLogCapture log (XUtility::XlogError);

    EXPECT_EQ (drain ([] { return XUniqueAudioIOBufferID::XgetNextIOBufferID(); }), run (0xFFF2, 0xFFF3));
    // With no gap left, the scan for the largest number runs off the end, so it answers none and
    // logs an error of its own.
    EXPECT_EQ (audio.XgetLargestIOBufferID(), none);
    EXPECT_EQ (drain ([] { return XUniqueLogicIOBufferID::XgetNextIOBufferID(); }), run (0xFFF2, 0xFFF3));
    EXPECT_EQ (logic.XgetLargestIOBufferID(), none);

    EXPECT_EQ (log.getMessages(), juce::StringArray (
                   exceeded ("XUniqueAudioIOBufferID::XgetNextIOBufferID"),
                   exceeded ("XUniqueAudioIOBufferID::XgetLargestIOBufferID"),
                   exceeded ("XUniqueLogicIOBufferID::XgetNextIOBufferID"),
                   exceeded ("XUniqueLogicIOBufferID::XgetLargestIOBufferID")));
}

TEST (IOBufferAllocator, LayoutsBeyondSixteenBitsNeverWrapIntoSmallNumbers)
{
    // a, b and r are the constructor arguments in order. They are held as int so that sums such as
    // emptyInput + 2 cannot wrap within the test itself.
    struct Case { const char* name; int a, b, r; int emptyInput; std::vector<int> networkInputs; };
    // The empty input buffer belongs at 2a + 2b + r. For 0x7FF8 that is 0xFFF0, which still fits.
    // For 0x7FF0 and 0x20 it is 0x10020, so it is refused, although the 32 network inputs from
    // 0x7FF0 to 0x800F stay available.
    const Case cases[] = {
        // 2a is 0x10000: in 16 bits the empty buffers and the pool would wrap to 0, 1 and 2.
        { "outputs reach 0x10000", 0x8000, 0, 0, none, {} },
        { "largest counts",        0xFFFF, 0xFFFF, 0xFFFF, none, {} },
        { "pool just fits",        0x7FF8, 0, 0, 0xFFF0, {} },
        { "network inputs cut",    0x7FF0, 0x20, 0, none, run (0x7FF0, 0x800F) },
    };

    for (const auto& c : cases)
    {
        XUniqueHalvoranAudioIOBufferID audio ((juce::uint16) c.a, (juce::uint16) c.b, (juce::uint16) c.r);
        CurrentPair pair (&audio, nullptr);
        XLogCapture log (XUtility::XlogError);

        EXPECT_EQ (audio.XgetEmptyInputIOBufferID(), c.emptyInput) << c.name;
        EXPECT_EQ (drain ([&] { return audio.XgetNextNetworkInputID(); }), c.networkInputs) << c.name;

        const auto general = drain ([] { return XUniqueAudioIOBufferID::XgetNextIOBufferID(); });

        // When the empty input is none, the lower bound becomes 0x10001, so a single number from
        // the pool would fail here.
        for (auto number : general)
            ASSERT_TRUE (number >= c.emptyInput + 2 && number < 0xFFF4) << c.name << ": " << number;

        if (c.emptyInput == none)
        {
            EXPECT_TRUE (general.empty()) << c.name;
            EXPECT_TRUE (log.hasMessage (exceeded ("XUniqueAudioIOBufferID::XgetNextIOBufferID"))) << c.name;
        }
    }

    // Analog outputs start at 0x7FF0 + 0x20 = 0x8010 and would run to 0xFFFF, but they are cut at
    // 0xFFF3, leaving 32740. Network outputs would begin at 0x10000 and get nothing, while the
    // analog inputs at the bottom keep their full range.
    XUniqueHalvoranAudioIOBufferID cut (0x7FF0, 0x20, 0);
    const auto analogOutputs = drain ([&] { return cut.XgetNextAnalogOutputID(); });
    EXPECT_EQ (analogOutputs.size(), 0xFFF4u - 0x8010u) << "analog outputs stop at 0xFFF3";
    EXPECT_TRUE (drain ([&] { return cut.XgetNextNetworkOutputID(); }).empty());
    EXPECT_EQ (drain ([&] { return cut.XgetNextAnalogInputID(); }), run (0, 0x7FEF));
}

//==============================================================================
TEST (IOBufferAllocator, WithoutACurrentAllocatorGeneralNumbersAreRefused)
{
    XLogCapture log (XUtility::XlogError);

    EXPECT_EQ (XUniqueAudioIOBufferID::getCurrent(), nullptr);
    EXPECT_EQ (XUniqueAudioIOBufferID::XgetNextIOBufferID(), none);
    EXPECT_EQ (XUniqueLogicIOBufferID::XgetNextIOBufferID(), none);
    XUniqueAudioIOBufferID::XreleaseIOBufferID (4098);
    XUniqueLogicIOBufferID::XreleaseIOBufferID (4098);

    // Four calls give four messages, so releasing a number without an allocator is reported as
    // well and not silently dropped.
    EXPECT_EQ (log.getMessages().size(), 4);
    EXPECT_TRUE (log.hasMessage ("XUniqueAudioIOBufferID::XgetNextIOBufferID: No allocator is installed"));
}

TEST (IOBufferAllocator, AnAllocatorThatGoesAwayIsNoLongerCurrent)
{
    {
        // The allocators are installed directly and not through CurrentPair, so that nothing but
        // their own destruction at the end of this block can clear the pointers.
        XUniqueDravikAudioIOBufferID audio (4096);
        XUniqueDravikLogicIOBufferID logic (4096);
        XUniqueAudioIOBufferID::setCurrent (&audio);
        XUniqueLogicIOBufferID::setCurrent (&logic);
        EXPECT_EQ (XUniqueAudioIOBufferID::getCurrent(), &audio);
    }

    EXPECT_EQ (XUniqueAudioIOBufferID::getCurrent(), nullptr);
    EXPECT_EQ (XUniqueLogicIOBufferID::getCurrent(), nullptr);

    // The destructor has to compare itself with the current allocator before clearing. If it
    // cleared unconditionally, the short-lived one below would uninstall this one.
    XUniqueDravikAudioIOBufferID installed (0);
    CurrentPair pair (&installed, nullptr);
    { XUniqueDravikAudioIOBufferID unrelated (8); }
    EXPECT_EQ (XUniqueAudioIOBufferID::getCurrent(), &installed) << "only the current one clears it";
}
