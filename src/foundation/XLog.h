#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/**
    The system's one diagnostic log: "DravikSystem.log" in the application data
    folder, begun afresh by the first line written in a run as a regular file
    of its own (a link at its name is moved aside or replaced, never written
    through).

    The files are bounded: once a line takes the file past maximumLogFileBytes
    it is kept as "DravikSystem.log.1" (the one kept before becomes ".2", and
    so on up to numKeptLogFiles, the oldest being dropped) and a new file
    begins, so that nothing, a peer flooding the network included, can fill
    the disk through it. The first line of a run sets the run before's file
    aside the same way, so that a restart after a problem keeps the record of
    it.

    A line is written when its level is at or below the current level, the
    current level is not XlogTuning, and the setting LOG_TO_FILE is on. Each
    line is "YYYY-MM-DD hh:mm:ss.mmm *LEVEL  * text" ending in CR LF; a line
    feed inside the text becomes CR LF too. Message texts begin with their
    origin: "Class::method: text" or "Class->method: text".

    Every function may be called from any thread. The file stays open from the
    first line on and each line is handed to the system as it is written
    (nothing is buffered), so the file is complete up to the last call even
    if the process ends abruptly; appends from different threads never
    interleave. Nothing is reported: a line that cannot be written is lost.
*/
namespace XUtility
{
    /** Levels of messages and of the filter. */
    enum XLogLevel : int
    {
        XlogNone    = 0,
        XlogError   = 1,
        XlogWarning = 2,
        XlogInfo    = 3,
        XlogDebug   = 4,
        XlogTuning  = 5
    };

    /** The level names as they appear in a line, each seven characters wide. */
    extern const std::array<const char*, 6> XlogLevelNames;

    /** The current filter level; ERROR at start, never stored. Assigned directly
        by the debug preferences. */
    extern std::atomic<int> XcurrentLogLevel;

    /** Logs a UTF-8 text at a level. Levels outside 0-5 are ignored. Bytes
        that are not well-formed UTF-8 are written as U+FFFD. */
    void XlogMessage (int level, const char* text);

    /** Logs a text at a level. Levels outside 0-5 are ignored. */
    void XlogMessageString (int level, const juce::String& text);

    /** Makes sure this run's log file exists: the first call with LOG_TO_FILE
        on sets the previous run's file aside as the newest kept one and
        creates an empty one; every later call does nothing. Safe when several
        threads make it at once. */
    void XopenLogFile();

    /** The size past which the log file is set aside and a new one begun. */
    constexpr juce::int64 maximumLogFileBytes = 8 * 1024 * 1024;

    /** How many log files set aside (full, or of a run before) are kept beside the current one. */
    constexpr int numKeptLogFiles = 3;

    /** The log file of this run, or a default File before it was opened. */
    juce::File XgetLogFile();

    /** A log file kept, of this run or the runs before, age 1 the newest; a
        default File before the log was opened or for an age outside 1 to
        numKeptLogFiles (the file need not exist). */
    juce::File XgetKeptLogFile (int age);

    /** Counts an XlogError message on this thread's ScopedErrorCounts
        without logging it: for a line a rate limit drops (the writers count
        their own). */
    void countLoggedError() noexcept;

    /** The current local time as "YYYY-MM-DD hh:mm:ss.mmm". */
    juce::String XgetLogTimeStamp();

    /**
        Counts the XlogError messages logged on the thread that made it, while
        it lives, whether or not they are written (the filter and LOG_TO_FILE
        do not matter): an operation that must not report success past an
        error its steps only logged looks at the count at its end. Counters
        nest, each counting. Made and dropped on one thread, in stack order.
    */
    class ScopedErrorCount
    {
    public:
        ScopedErrorCount() noexcept;
        ~ScopedErrorCount();

        int getCount() const noexcept     { return count; }

    private:
        friend void countLoggedError() noexcept;

        ScopedErrorCount* outer;
        int count = 0;

        JUCE_DECLARE_NON_COPYABLE (ScopedErrorCount)
    };
}
