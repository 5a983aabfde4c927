#include "proxies/DeviceListWriter.h"

DeviceListWriter::DeviceListWriter (Save saveToUse)
    : save (std::move (saveToUse)),
      thread ([this] { run(); })
{
}

DeviceListWriter::~DeviceListWriter()
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        stopping = true;
    }

    changed.notify_all();
    thread.join();
}

void DeviceListWriter::write (Records records)
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        pending = std::move (records);
        ++queued;
    }

    changed.notify_all();
}

bool DeviceListWriter::writeAndWait (Records records)
{
    std::unique_lock<std::mutex> guard (mutex);
    pending = std::move (records);
    const auto ticket = ++queued;
    changed.notify_all();
    changed.wait (guard, [&] { return finished >= ticket; });
    return lastResult;
}

void DeviceListWriter::waitUntilWritten()
{
    std::unique_lock<std::mutex> guard (mutex);
    const auto ticket = queued;
    changed.wait (guard, [&] { return finished >= ticket; });
}

void DeviceListWriter::run()
{
    std::unique_lock<std::mutex> guard (mutex);

    for (;;)
    {
        changed.wait (guard, [this] { return pending.has_value() || stopping; });

        if (! pending.has_value())
            return;

        // Everything queued up to here is covered by this list.
        auto records = std::move (*pending);
        pending.reset();
        const auto ticket = queued;

        guard.unlock();
        const bool result = save (records);
        records.clear();
        guard.lock();

        lastResult = result;
        finished = ticket;
        changed.notify_all();
    }
}
