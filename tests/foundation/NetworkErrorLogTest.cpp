#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    /** The limiter on a clock the test moves, with the interval given, while
        it lives; the defaults come back when it goes. */
    struct ScopedLimiterClock
    {
        explicit ScopedLimiterClock (int intervalMilliseconds)
        {
            XUtility::XresetNetworkErrorLog (intervalMilliseconds, [this] { return now.load(); });
        }

        ~ScopedLimiterClock()                       { XUtility::XresetNetworkErrorLog(); }

        void advance (juce::uint32 milliseconds)    { now += milliseconds; }

        std::atomic<juce::uint32> now { 5000 };
    };
}

TEST (NetworkErrorLog, AFloodFromOneSourceWritesOneLinePerIntervalWithTheCountSuppressed)
{
    ScopedLimiterClock clock (200);
    const XLogCapture log (1);

    for (int i = 0; i < 1000; ++i)
    {
        XUtility::XlogNetworkError (XUtility::XlogError, "10.0.0.9", "bad frame", "Service: bad frame from 10.0.0.9");
        XUtility::XlogNetworkError (XUtility::XlogError, "10.0.0.9", "bad length", "Service: bad length from 10.0.0.9");
        XUtility::XlogNetworkError (XUtility::XlogError, "10.0.0.7", "bad frame", "Service: bad frame from 10.0.0.7");
    }

    EXPECT_EQ (log.getMessages(), juce::StringArray ({ "Service: bad frame from 10.0.0.9",
                                                       "Service: bad length from 10.0.0.9",
                                                       "Service: bad frame from 10.0.0.7" }));

    // Within the interval the source has had its line.
    clock.advance (199);
    XUtility::XlogNetworkError (XUtility::XlogError, "10.0.0.9", "bad frame", "Service: bad frame from 10.0.0.9");
    EXPECT_EQ (log.getMessages().size(), 3);

    // The count is the kind's: what both sources sent of it.
    clock.advance (1);
    XUtility::XlogNetworkError (XUtility::XlogError, "10.0.0.9", "bad frame", "Service: bad frame from 10.0.0.9");
    EXPECT_EQ (log.getMessages()[3], "Service: bad frame from 10.0.0.9 (1999 similar suppressed)");
    EXPECT_EQ (log.getMessages().size(), 4);
}

TEST (NetworkErrorLog, ASuppressedErrorStillCountsOnItsThreadsErrorCount)
{
    // An operation that looks at its errors must see those the limit kept out of the file.
    const ScopedLimiterClock clock (60000);
    const XLogCapture log (1);
    XUtility::ScopedErrorCount errors;

    // Ten from one source (the source has its line), then ten from as many (the kind has its lines).
    for (int i = 0; i < 10; ++i)
        XUtility::XlogNetworkError (XUtility::XlogError, "10.0.0.9", "bad frame", "Service: bad frame");

    for (int i = 0; i < 10; ++i)
        XUtility::XlogNetworkError (XUtility::XlogError, "10.0.1." + juce::String (i), "bad frame", "Service: bad frame");

    EXPECT_EQ (log.getMessages().size(), XUtility::networkErrorLinesPerKind);
    EXPECT_EQ (errors.getCount(), 20);

    // Only errors count, and only on the thread that met them.
    XUtility::XlogNetworkError (XUtility::XlogWarning, "10.0.0.9", "bad frame", "Service: bad frame");
    std::thread elsewhere ([] { XUtility::XlogNetworkError (XUtility::XlogError, "10.0.0.9", "bad frame", "Service: bad frame"); });
    elsewhere.join();
    EXPECT_EQ (errors.getCount(), 20);
}

TEST (NetworkErrorLog, AKindWritesTheSameFewLinesHoweverManyHostsCauseIt)
{
    // Claims from a thousand hosts once wrote a line for each host.
    for (const int hosts : { 10, 1000, 5000 })
    {
        const ScopedLimiterClock clock (60000);
        const XLogCapture log (1);

        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < hosts; ++i)
                XUtility::XlogNetworkError (XUtility::XlogError, "10.1." + juce::String (i / 250) + "." + juce::String (i % 250),
                                            "claim", "Service: claim");

        EXPECT_EQ (log.getMessages().size(), XUtility::networkErrorLinesPerKind) << hosts << " hosts";
    }
}

TEST (NetworkErrorLog, KindsAreCountedApart)
{
    const ScopedLimiterClock clock (60000);
    const XLogCapture log (1);

    for (int i = 0; i < 100; ++i)
    {
        XUtility::XlogNetworkError (XUtility::XlogError, "host " + juce::String (i), "first kind", "first");
        XUtility::XlogNetworkError (XUtility::XlogError, "host " + juce::String (i), "second kind", "second");
    }

    // Kinds made of a peer's text cannot grow the table without bound either.
    for (int i = 0; i < 5000; ++i)
        XUtility::XlogNetworkError (XUtility::XlogError, "one host", "kind " + juce::String (i), "text");

    const auto messages = log.getMessages();
    EXPECT_EQ (messages.joinIntoString ("|").indexOf ("first|second|first|second|first|second|first|second|text"), 0);
    EXPECT_LT (messages.size(), 300);
}
