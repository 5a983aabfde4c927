/*
 * Runs one thread that saves the latest queued list. Queuing a list raises queued; run notes that
 * number as it takes the list and stores it in finished after the save, which is what waitFor
 * compares its ticket with. One mutex guards this state, and one condition variable wakes the
 * thread and the waiters alike, so notifications go to all of them.
 */
#include "proxies/DeviceListWriter.h"

#include "proxies/RetiredWorkers.h"

DeviceListWriter::DeviceListWriter (Save saveToUse)
    : save (std::move (saveToUse)),
      thread ([this] { run(); })
{
}

DeviceListWriter::~DeviceListWriter()
{
    stop();
    thread.join();
}

void DeviceListWriter::stop()
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        stopping = true;
    }

    changed.notify_all();
}

void DeviceListWriter::retire (std::unique_ptr<DeviceListWriter> writer)
{
    if (writer == nullptr)
        return;

    writer->stop();
    RetiredWorkers<DeviceListWriter>::add (std::move (writer));
}

void DeviceListWriter::finishRetired()
{
    // Each destructor waits for its thread, which ends after its last list.
    RetiredWorkers<DeviceListWriter>::finish();
}

void DeviceListWriter::write (List list)
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        pending = std::move (list);
        ++queued;
    }

    changed.notify_all();
}

bool DeviceListWriter::writeAndWait (List list)
{
    std::unique_lock<std::mutex> guard (mutex);
    pending = std::move (list);
    const auto ticket = ++queued;
    waitFor (guard, ticket);
    return lastResult;
}

void DeviceListWriter::waitUntilWritten()
{
    std::unique_lock<std::mutex> guard (mutex);
    waitFor (guard, queued);
}

void DeviceListWriter::waitFor (std::unique_lock<std::mutex>& guard, juce::uint64 ticket)
{
    // A waiter ends the pause between writes.
    ++waiters;
    changed.notify_all();
    changed.wait (guard, [&] { return finished >= ticket; });
    --waiters;
}

void DeviceListWriter::run()
{
    juce::Thread::setCurrentThreadName ("Devices.xml out");
    std::unique_lock<std::mutex> guard (mutex);

    for (;;)
    {
        changed.wait (guard, [this] { return pending.has_value() || stopping; });

        // Tests for a list and not for stopping, so that one still pending at the stop is written
        // before the thread ends.
        if (! pending.has_value())
            return;

        changed.wait_until (guard, lastWriteEnded + pauseBetweenWrites, [this] { return stopping || waiters > 0; });

        // Everything queued up to here is covered by this list.
        auto list = std::move (*pending);
        pending.reset();
        // If lists 4, 5 and 6 were queued during the pause, only the last is left to save; the
        // ticket is 6, and its write also releases the waiters for 4 and 5.
        const auto ticket = queued;

        guard.unlock();
        const bool result = save (list);
        list.devices.clear();
        guard.lock();

        lastWriteEnded = std::chrono::steady_clock::now();
        lastResult = result;
        finished = ticket;
        changed.notify_all();
    }
}
