#pragma once

#include "proxies/XDeviceProxy.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/**
    Writes the known-device list on a thread of its own, so that the message
    thread neither formats the device records, nor waits for the locks that
    guard them, nor waits for the disk.

    Each write hands over the file and the shared records of every device of
    the list, in list order; the save reads each record under its own lock.
    Lists that arrive while one is being written replace each other: only the
    latest is written next, so a burst of changes costs one or two writes.
    While the list keeps changing (a site coming online changes it many times
    a second, and every write formats every record), a write starts at the
    earliest pauseBetweenWrites after the last one ended; a caller waiting
    for the write, or the writer's end, cuts the pause short.
    The save itself (formatting, atomic owner-only file) is the function
    given at construction; it runs on the writer's thread and logs its own
    failures.

    A writer whose owner goes may be retired instead of deleted: it writes
    what is still pending and ends by itself, and finishRetired waits for
    that (before the list is read again, and before the process ends).

    Thread: every function may be called from any thread. The destructor
    writes what is still pending, then ends the thread.
*/
class DeviceListWriter
{
public:
    struct Device
    {
        juce::uint64 key;
        std::shared_ptr<const XDeviceProxy::GuardedIdentity> identity;

        /** A list holding more than maxDevices keeps the user's devices
            first, then the others in the order they came (addedAs). */
        bool usersDevice = false;
        juce::uint64 addedAs = 0;
    };

    struct List
    {
        juce::File file;
        std::vector<Device> devices;

        /** The most device elements the list may hold (the next start refuses more). */
        int maxDevices = 0;
    };

    /** The least time from the end of one write to the start of the next,
        unless somebody waits for it. */
    static constexpr std::chrono::milliseconds pauseBetweenWrites { 1000 };

    /** Saves one list; false when the save failed. */
    using Save = std::function<bool (const List& list)>;

    explicit DeviceListWriter (Save save);
    ~DeviceListWriter();

    /** Queues the list, replacing one not yet written. Never waits. */
    void write (List list);

    /** Queues the list and waits until it is written; the save's result. */
    bool writeAndWait (List list);

    /** Waits until no list is pending or being written. */
    void waitUntilWritten();

    /** Lets the writer finish what is pending without waiting for it. */
    static void retire (std::unique_ptr<DeviceListWriter> writer);

    /** Waits until every retired writer has finished. */
    static void finishRetired();

private:
    void run();
    void stop();

    /** Waits, under the guard, until the list of the ticket is written. */
    void waitFor (std::unique_lock<std::mutex>& guard, juce::uint64 ticket);

    const Save save;
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<List> pending;
    juce::uint64 queued = 0, finished = 0;
    bool lastResult = true;
    bool stopping = false;
    int waiters = 0;
    std::chrono::steady_clock::time_point lastWriteEnded;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (DeviceListWriter)
};
