/*
 * Checks the timing of DeviceListWriter with a save function that records names and times instead
 * of writing files. Lists handed over in quick succession end in one save of the latest, a pause
 * after the save before. A waiter or the writer's destruction brings a pending save forward. Saves
 * and checks may run on different threads, so the log they share is guarded by a lock.
 */
#include "proxies/DeviceListWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    /** What the writer saved: each list's file name, and when its save began and ended. */
    struct SaveLog
    {
        struct Save
        {
            juce::String name;
            Clock::time_point began, ended;
        };

        // The returned function keeps a pointer to this log, so the log has to outlive the writer.
        // The tests declare the log first for that reason.
        DeviceListWriter::Save function()
        {
            return [this] (const DeviceListWriter::List& list)
            {
                const auto began = Clock::now();
                const std::lock_guard<std::mutex> guard (lock);
                saves.push_back ({ list.file.getFileName(), began, Clock::now() });
                return true;
            };
        }

        // Returns a copy made under the lock, so a test can look through it while more saves
        // arrive.
        std::vector<Save> taken()
        {
            const std::lock_guard<std::mutex> guard (lock);
            return saves;
        }

        std::mutex lock;
        std::vector<Save> saves;
    };

    // Builds a path without creating a file; the name alone is what the log records.
    DeviceListWriter::List listNamed (const char* name)
    {
        return { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name), {} };
    }

    std::chrono::milliseconds between (Clock::time_point from, Clock::time_point to)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (to - from);
    }
}

TEST (DeviceListWriter, ListsThatKeepComingAreWrittenOncePerPauseAndTheLatestWins)
{
    SaveLog log;
    DeviceListWriter writer (log.function());

    EXPECT_TRUE (writer.writeAndWait (listNamed ("first")));

    // Changes that come soon after a write wait for the pause.
    for (auto name : { "second", "third", "fourth" })
    {
        // The three changes come about 20 ms apart, meant to fall within one pause, so only
        // "fourth" should be saved.
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        writer.write (listNamed (name));
    }

    // Not a waiter: a waiter would cut the pause short.
    const auto giveUpAt = Clock::now() + std::chrono::seconds (10);

    while (log.taken().size() < 2 && Clock::now() < giveUpAt)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    const auto saves = log.taken();
    ASSERT_EQ (saves.size(), 2u);
    EXPECT_EQ (saves[0].name, "first");
    EXPECT_EQ (saves[1].name, "fourth");
    // Measured from the end of one save to the start of the next, so the time a save takes does
    // not count towards the pause.
    EXPECT_GE (between (saves[0].ended, saves[1].began), DeviceListWriter::pauseBetweenWrites);
}

TEST (DeviceListWriter, AWaiterOrTheEndOfTheWriterDoesNotWaitOutThePause)
{
    // Both ways out must save "second" without waiting out the pause.
    for (const bool byWaiter : { true, false })
    {
        SCOPED_TRACE (byWaiter ? "waiter" : "end of the writer");
        SaveLog log;
        auto writer = std::make_unique<DeviceListWriter> (log.function());

        EXPECT_TRUE (writer->writeAndWait (listNamed ("first")));
        writer->write (listNamed ("second"));
        const auto asked = Clock::now();

        if (byWaiter)
            writer->waitUntilWritten();
        else
            writer.reset();

        const auto saves = log.taken();
        ASSERT_EQ (saves.size(), 2u);
        EXPECT_EQ (saves[1].name, "second");
        // Half the pause leaves room for a slow machine, while a save that waited out the pause
        // would still fail.
        EXPECT_LT (between (asked, saves[1].ended), DeviceListWriter::pauseBetweenWrites / 2);
    }
}
