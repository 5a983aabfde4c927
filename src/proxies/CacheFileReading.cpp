/*
 * Runs the reading of cache files one after the other on a single background thread shared by the
 * whole process. queue marks the state as pending, takes a reference on the proxy and hands a
 * closure to the reader; the closure reads, reports completion and then drops the reference. The
 * state is shared between the object and the closure, and its lock and condition let other threads
 * ask for or wait on the end of the reading.
 */
#include "proxies/CacheFileReading.h"

#include "foundation/XLog.h"
#include "proxies/XDeviceProxy.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

struct CacheFileReading::State
{
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    bool pending = false;

    void finish()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            pending = false;
        }

        // Notified after the lock is released, so a woken waiter does not run straight into it.
        changed.notify_all();
    }
};

namespace
{
    /** The reader's thread and what waits for it: started for the first
        reading, ended when idle, and at exit once what is queued is done. */
    class Reader
    {
    public:
        ~Reader()
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                stopping = true;
            }

            // The thread may be lingering in its wait; this wakes it so that exit need not sit out
            // the rest of that time.
            changed.notify_all();

            if (thread.joinable())
                thread.join();
        }

        /** Throws std::system_error when no thread can be started. */
        void add (std::function<void()> reading)
        {
            {
                const std::lock_guard<std::mutex> guard (lock);

                if (! running)
                {
                    // An ended thread no longer takes the lock: it is joined at once.
                    if (thread.joinable())
                        thread.join();

                    // The new thread blocks on the lock until add has queued the reading. If the
                    // start throws, running stays false and nothing is queued, so the caller still
                    // has to deal with the reading.
                    thread = std::thread ([this] { run(); });
                    running = true;
                }

                waiting.push_back (std::move (reading));
            }

            changed.notify_all();
        }

    private:
        void run()
        {
            juce::Thread::setCurrentThreadName ("Cache Reader");
            std::unique_lock<std::mutex> guard (lock);

            for (;;)
            {
                changed.wait_for (guard, std::chrono::milliseconds (CacheFileReading::lingerMilliseconds),
                                  [this] { return ! waiting.empty() || stopping; });

                // Tested before stopping is considered, so queued readings are still run at exit.
                // An empty queue means the linger time ran out or the reader is stopping.
                if (waiting.empty())
                {
                    // Cleared under the same lock that add takes: add either queues before this
                    // test and is served, or sees false and starts a new thread.
                    running = false;
                    return;
                }

                auto reading = std::move (waiting.front());
                waiting.pop_front();

                // Released during the reading, so that add does not wait for a slow file.
                guard.unlock();
                reading();
                guard.lock();
            }
        }

        std::mutex lock;
        std::condition_variable changed;
        std::deque<std::function<void()>> waiting;
        bool running = false, stopping = false;
        std::thread thread;
    };

    Reader& reader()
    {
        static Reader instance;
        return instance;
    }
}

CacheFileReading::CacheFileReading() : state (std::make_shared<State>()) {}

CacheFileReading::~CacheFileReading() = default;

void CacheFileReading::queue (XDeviceProxy& proxy, std::function<void()> read)
{
    {
        const std::lock_guard<std::mutex> guard (state->lock);
        // Set before the hand-over, since the reading may finish before queue returns.
        state->pending = true;
    }

    proxy.XaddProxyReference();

    auto reading = [&proxy, read = std::move (read), finished = state]
    {
        // An exception leaving the thread would end the program, and the steps below must run even
        // when the reading fails.
        try
        {
            if (! proxy.isRetired())
                read();
        }
        catch (...)
        {
            XUtility::XlogMessage (XUtility::XlogError, "CacheFileReading: reading a device's cache files ended with an exception");
        }

        // Told before the proxy is let go: once it is, the proxy may be deleted.
        finished->finish();
        proxy.XreleaseProxyReference();
    };

    try
    {
        // Passed as a copy, because the handler below still needs the closure when no thread can
        // be started.
        reader().add (reading);
    }
    catch (const std::system_error&)
    {
        XUtility::XlogMessage (XUtility::XlogError, "CacheFileReading: no thread to read a device's cache files on; read here");
        reading();
    }
}

bool CacheFileReading::isDone() const
{
    const std::lock_guard<std::mutex> guard (state->lock);
    return ! state->pending;
}

void CacheFileReading::waitUntilDone() const
{
    std::unique_lock<std::mutex> guard (state->lock);
    state->changed.wait (guard, [this] { return ! state->pending; });
}
