#include "proxies/ProxyRetirement.h"

#include "foundation/XLog.h"
#include "proxies/XDeviceProxy.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace ProxyRetirement
{
    namespace
    {
        constexpr int runningCommandWarningMilliseconds = 1000;

        struct Retirement
        {
            ~Retirement()
            {
                if (thread.joinable())
                    thread.join();
            }

            std::mutex lock;
            std::condition_variable finished;
            std::deque<XDeviceProxy*> waiting;
            bool working = false;           // the thread has not yet left its loop
            std::thread thread;
        };

        Retirement& retirement()
        {
            static Retirement instance;
            return instance;
        }

        // A proxy goes only once no worker runs one of its commands: the device
        // proxy's own destructor waits too, but by then the parts its family
        // added are gone already.
        void deleteAfterRunningCommands (XDeviceProxy* proxy)
        {
            while (! proxy->waitForRunningCommands (runningCommandWarningMilliseconds))
                XUtility::XlogMessageString (XUtility::XlogWarning, "DeviceProxyManagerBase: waiting for "
                                                                        + juce::String (proxy->getNumRunningCommands())
                                                                        + " running command(s) before deleting a proxy");

            delete proxy;
        }

        void run()
        {
            auto& state = retirement();
            std::unique_lock<std::mutex> guard (state.lock);

            while (! state.waiting.empty())
            {
                auto* proxy = state.waiting.front();
                state.waiting.pop_front();

                guard.unlock();
                deleteAfterRunningCommands (proxy);
                guard.lock();
            }

            state.working = false;
            state.finished.notify_all();
        }
    }

    void deleteOnceIdle (XDeviceProxy* proxy)
    {
        if (proxy == nullptr)
            return;

        if (proxy->getNumRunningCommands() == 0)
        {
            deleteAfterRunningCommands (proxy);
            return;
        }

        // Its pauses end, and the message thread's ticks no longer reach a
        // proxy that another thread is about to take apart.
        proxy->retire();
        proxy->stopListeningToTimer();

        auto& state = retirement();
        std::thread ended;

        {
            const std::lock_guard<std::mutex> guard (state.lock);
            state.waiting.push_back (proxy);

            if (state.working)
                return;

            ended = std::move (state.thread);
            state.working = true;
            state.thread = std::thread (run);
        }

        // A thread that has left its loop ends at once.
        if (ended.joinable())
            ended.join();
    }

    void waitUntilAllDeleted()
    {
        auto& state = retirement();
        std::thread ended;

        {
            std::unique_lock<std::mutex> guard (state.lock);
            state.finished.wait (guard, [&state] { return ! state.working; });
            ended = std::move (state.thread);
        }

        if (ended.joinable())
            ended.join();
    }
}
