#include "proxies/DesignConfirmation.h"

#include "foundation/XLog.h"

// A report is withdrawn before its connection changes, and made only once the
// connection is in place: a writer that reads the connection first, then the
// report, never pairs an earlier report with a newer connection.
void DesignConfirmation::reported (bool holdsRecordedDesign, juce::uint64 readOn)
{
    designReported = false;
    reportedOn = readOn;
    designReported = holdsRecordedDesign && readOn != 0 && processor.currentConnection() == readOn;
}

void DesignConfirmation::loaded (const Hashes& design, juce::uint64 confirmedOn)
{
    designReported = false;
    reportedOn = confirmedOn;
    designReported = true;
    watchedDesign.loaded (design);
}

juce::uint64 DesignConfirmation::confirmedConnection() const
{
    const auto confirmed = reportedOn.load();
    return designReported && confirmed != 0 && confirmed == processor.currentConnection() ? confirmed : 0;
}

//==============================================================================
void DesignConfirmation::follow (bool mapped)
{
    if (mapped)
    {
        ++followers;
        return;
    }

    // A device mapped before the processor's proxy was made is let go of without having followed it.
    for (auto count = followers.load(); count > 0;)
        if (followers.compare_exchange_weak (count, count - 1))
            break;
}

void DesignConfirmation::watch (bool watched, const Hashes& reportedNow)
{
    if (! watched)
    {
        watchedDesign.stop();
        return;
    }

    watchedDesign.start (designReported ? reportedNow : Hashes());
}

void DesignConfirmation::judge (const Hashes& reportedDesign)
{
    const auto change = watchedDesign.judge (reportedDesign);

    if (change == WatchedDesign::Change::none)
        return;

    if (change == WatchedDesign::Change::lost)
        processor.setParametersOnline (false);

    processor.announceDesignChange();
}

//==============================================================================
void DesignConfirmation::connectionFormed()
{
    if (! isReadCalledFor())
        return;

    designReported = false;

    if (isWatched())
        processor.setParametersOnline (false);

    readAgain ("DesignConfirmation::connectionFormed");
}

void DesignConfirmation::processorReturned()
{
    if (isReadCalledFor())
        readAgain ("DesignConfirmation::processorReturned");
}

bool DesignConfirmation::isReadCalledFor() const
{
    return (isWatched() || isFollowed()) && ! processor.isLoadUnderWay() && ! isConfirmedOnCurrentConnection();
}

void DesignConfirmation::readAgain (const char* origin)
{
    // Offline, the processor's coming online reads it the way a due read goes.
    if (! readDue.exchange (true) && processor.isProcessorOnline() && ! processor.queueDesignRead())
    {
        readDue = false;
        XUtility::XlogMessageString (XUtility::XlogError, juce::String (origin) + ": Cannot queue the read of the device's design");
    }
}

bool DesignConfirmation::admitWrite (juce::uint64& connection)
{
    connection = 0;

    if (! isWatched())
        return true;

    if (! isLost() && ! isConfirmedOnCurrentConnection() && processor.readDesignNow() && ! isLost())
        processor.setParametersOnline (true);

    if (isLost())
        return false;

    connection = confirmedConnection();
    return connection != 0;
}
