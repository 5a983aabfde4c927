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

    juce::Thread::sleep (250);
    XUtility::XlogNetworkError (XUtility::XlogError, "10.0.0.9", "bad frame", "Service: bad frame from 10.0.0.9");
    EXPECT_EQ (log.getMessages()[3], "Service: bad frame from 10.0.0.9 (999 similar suppressed)");
}

TEST (NetworkErrorLog, ForgedSourcesBeyondTheTableShareOneEntry)
{
    const ScopedInterval interval (60000);
    const XLogCapture log (1);

    for (int i = 0; i < 5000; ++i)
        XUtility::XlogNetworkError (XUtility::XlogError, "source " + juce::String (i), "bad frame", "bad frame");

    EXPECT_EQ (log.getMessages().size(), 1025);
}
