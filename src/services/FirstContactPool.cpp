#include "services/FirstContactPool.h"

FirstContactPool::~FirstContactPool()
{
    stop();
}

void FirstContactPool::start()
{
    const std::lock_guard<std::mutex> guard (mutex);

    if (running)
        return;

    running = true;

    for (int i = 0; i < numWorkers; ++i)
        workers.emplace_back ([this] { work(); });
}

void FirstContactPool::stop()
{
    std::vector<std::thread> ending;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        running = false;

        for (auto& job : waiting)
            busyEndpoints.erase (job.endpoint);

        waiting.clear();
        ending.swap (workers);
    }

    changed.notify_all();

    for (auto& worker : ending)
        worker.join();
}

bool FirstContactPool::queue (const juce::String& endpoint, std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> guard (mutex);

        if (! running || (int) waiting.size() >= maximumQueued || ! busyEndpoints.insert (endpoint).second)
            return false;

        waiting.push_back ({ endpoint, std::move (job) });
    }

    changed.notify_one();
    return true;
}

int FirstContactPool::getNumPending() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return (int) busyEndpoints.size();
}

void FirstContactPool::work()
{
    std::unique_lock<std::mutex> guard (mutex);

    for (;;)
    {
        changed.wait (guard, [this] { return ! running || ! waiting.empty(); });

        if (! running)
            return;

        auto job = std::move (waiting.front());
        waiting.pop_front();

        guard.unlock();
        job.run();
        guard.lock();

        busyEndpoints.erase (job.endpoint);
    }
}
