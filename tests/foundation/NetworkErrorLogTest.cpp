#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    struct ScopedInterval
    {
        explicit ScopedInterval (int milliseconds)  { XUtility::XresetNetworkErrorLog (milliseconds); }
        ~ScopedInterval()                           { XUtility::XresetNetworkErrorLog(); }
    };
}

TEST (NetworkErrorLog, AFloodFromOneSourceWritesOneLinePerIntervalWithTheCountSuppressed)
{
    const ScopedInterval interval (200);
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

    // The count is the kind's: what both sources sent of it.
    juce::Thread::sleep (250);
    XUtility::XlogNetworkError (XUtility::XlogError, "10.0.0.9", "bad frame", "Service: bad frame from 10.0.0.9");
    EXPECT_EQ (log.getMessages()[3], "Service: bad frame from 10.0.0.9 (1998 similar suppressed)");
}

TEST (NetworkErrorLog, AKindWritesTheSameFewLinesHoweverManyHostsCauseIt)
{
    // Claims from a thousand hosts once wrote a line for each host.
    for (const int hosts : { 10, 1000, 5000 })
    {
        const ScopedInterval interval (60000);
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
    const ScopedInterval interval (60000);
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
