#include "foundation/XLog.h"
#include "foundation/XFileSaving.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XUtf8Decoding.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace XUtility
{
const std::array<const char*, 6> XlogLevelNames { "NONE   ", "ERROR  ", "WARNING", "INFO   ", "DEBUG  ", "TUNING " };

std::atomic<int> XcurrentLogLevel { XlogError };

namespace
{
    constexpr const char* logFileName = "DravikSystem.log";

    // Guards the log file's creation and every append, so the file is created
    // once per run and lines from different threads never interleave.
    std::mutex& logLock()
    {
        static std::mutex lock;
        return lock;
    }

    juce::File logFile;
    bool logFileCreated = false;

    // Kept open from the first line on: opening and closing the file for
    // every line costs more than the line. Unbuffered, so each line reaches
    // the system at once. Made by the first line, after the stream classes'
    // own bookkeeping, so at exit it goes before that does.
    std::unique_ptr<juce::FileOutputStream>& openLogStream()
    {
        static auto stream = std::make_unique<juce::FileOutputStream> (logFile, 0);

        if (! stream->openedOk())
            stream = std::make_unique<juce::FileOutputStream> (logFile, 0);

        return stream;
    }

    thread_local ScopedErrorCount* innermostErrorCount = nullptr;

    bool passesFilter (int level) noexcept
    {
        const int current = XcurrentLogLevel.load (std::memory_order_relaxed);
        return level >= XlogNone && level <= XlogTuning && current != XlogTuning && level <= current;
    }

    // Every line feed not already preceded by a carriage return becomes CR LF.
    juce::String withCarriageReturns (const juce::String& text)
    {
        // Most texts hold none: they are taken as they are.
        if (std::strchr (text.toRawUTF8(), '\n') == nullptr)
            return text;

        juce::String result;
        result.preallocateBytes (text.getNumBytesAsUTF8() + 16);
        juce::juce_wchar previous = 0;

        for (auto c : text)
        {
            if (c == '\n' && previous != '\r')
                result << '\r';

            result << juce::String::charToString (c);
            previous = c;
        }

        return result;
    }

    juce::File keptFileLocked (int age)
    {
        if (logFile == juce::File() || age < 1 || age > numKeptLogFiles)
            return {};

        return logFile.getSiblingFile (logFile.getFileName() + "." + juce::String (age));
    }

    // Whatever has the log's name is replaced by an empty file: a link itself,
    // never the file it leads to.
    void startEmptyLogLocked()
    {
        XwriteWholeFile (logFile, [] (juce::OutputStream&) { return true; }, false);
    }

    // The current file is set aside as the newest kept one, the oldest
    // dropped, and a new file begins.
    void setAsideLocked()
    {
        // With none to set aside (the first run), the kept files stay as they are.
        if (logFile.exists())
        {
            keptFileLocked (numKeptLogFiles).deleteFile();

            for (int age = numKeptLogFiles - 1; age >= 1; --age)
                keptFileLocked (age).moveFileTo (keptFileLocked (age + 1));

            // A file that cannot be moved aside is emptied: the bound holds either way.
            if (! logFile.moveFileTo (keptFileLocked (1)))
                logFile.deleteFile();
        }

        startEmptyLogLocked();
    }

    void openLogFileLocked()
    {
        if (logFileCreated)
            return;

        const auto& settings = XSystemSettings::XgetSystemSettings();

        // Without a folder yet there is nowhere to put the log; a later line tries again.
        if (! settings.logToFile || settings.applicationDataFolder.isEmpty())
            return;

        logFileCreated = true;
        logFile = juce::File (settings.applicationDataFolder).getChildFile (logFileName);

        // The run before may have ended in the trouble a restart is meant to
        // mend: its files stay, as the newest kept ones.
        setAsideLocked();
    }

    void rotateLocked (std::unique_ptr<juce::FileOutputStream>& stream)
    {
        stream.reset();
        setAsideLocked();
        stream = std::make_unique<juce::FileOutputStream> (logFile, 0);
    }

    void writeLine (int level, const juce::String& text)
    {
        if (! passesFilter (level))
            return;

        if (! XSystemSettings::XgetSystemSettings().logToFile)
            return;

        const auto line = XgetLogTimeStamp() + " *" + XlogLevelNames[(size_t) level] + "* " + withCarriageReturns (text)
                        + (text.endsWithChar ('\r') ? "\n" : "\r\n");

        const std::lock_guard<std::mutex> lock (logLock());
        openLogFileLocked();

        if (logFile == juce::File())
            return;

        // A stream that failed is opened again for the next line.
        auto& stream = openLogStream();

        if (stream->openedOk() && ! stream->writeText (line, false, false, nullptr))
            stream = std::make_unique<juce::FileOutputStream> (logFile, 0);
        else if (stream->openedOk() && stream->getPosition() > maximumLogFileBytes)
            rotateLocked (stream);
    }
}

void countLoggedError() noexcept
{
    for (auto* counter = innermostErrorCount; counter != nullptr; counter = counter->outer)
        ++counter->count;
}

ScopedErrorCount::ScopedErrorCount() noexcept : outer (innermostErrorCount)
{
    innermostErrorCount = this;
}

ScopedErrorCount::~ScopedErrorCount()
{
    innermostErrorCount = outer;
}

void XlogMessage (int level, const char* text)
{
    if (level == XlogError)
        countLoggedError();

    // Callers pass texts that devices and files sent: checked before JUCE reads them as UTF-8.
    if (passesFilter (level))
        writeLine (level, textFromUtf8Bytes (text, text != nullptr ? std::strlen (text) : 0));
}

void XlogMessageString (int level, const juce::String& text)
{
    if (level == XlogError)
        countLoggedError();

    writeLine (level, text);
}

void XopenLogFile()
{
    const std::lock_guard<std::mutex> lock (logLock());
    openLogFileLocked();
}

juce::File XgetLogFile()
{
    const std::lock_guard<std::mutex> lock (logLock());
    return logFile;
}

juce::File XgetKeptLogFile (int age)
{
    const std::lock_guard<std::mutex> lock (logLock());
    return keptFileLocked (age);
}

juce::String XgetLogTimeStamp()
{
    const auto millis = juce::Time::currentTimeMillis();
    const juce::Time now (millis);

    return juce::String::formatted ("%4d-%02d-%02d %02d:%02d:%02d.%03d",
                                    now.getYear(), now.getMonth() + 1, now.getDayOfMonth(),
                                    now.getHours(), now.getMinutes(),
                                    (int) ((millis / 1000) % 60), (int) (millis % 1000));
}
}
