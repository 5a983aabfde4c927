#pragma once

#include "identity/XDeviceID.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/**
    Writes the known-device list on a thread of its own, so that the message
    thread, which takes copies of the device records, neither formats them
    nor waits for the disk.

    Each write hands over copies of every record of the list, in list order.
    Lists that arrive while one is being written replace each other: only the
    latest is written next, so a burst of changes costs one or two writes.
    The save itself (formatting, atomic owner-only file) is the function
    given at construction; it runs on the writer's thread and logs its own
    failures.

    Thread: every function may be called from any thread. The destructor
    writes what is still pending, then ends the thread.
*/
class DeviceListWriter
{
public:
    using Records = std::vector<std::unique_ptr<XDeviceID>>;

    /** Saves one list; false when the save failed. */
    using Save = std::function<bool (const Records& records)>;

    explicit DeviceListWriter (Save save);
    ~DeviceListWriter();

    /** Queues the list, replacing one not yet written. Never waits. */
    void write (Records records);

    /** Queues the list and waits until it is written; the save's result. */
    bool writeAndWait (Records records);

    /** Waits until no list is pending or being written. */
    void waitUntilWritten();

private:
    void run();

    const Save save;
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Records> pending;
    juce::uint64 queued = 0, finished = 0;
    bool lastResult = true;
    bool stopping = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (DeviceListWriter)
};
