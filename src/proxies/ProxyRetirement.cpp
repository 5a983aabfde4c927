#include "proxies/ProxyRetirement.h"

#include "foundation/MessageThreadMailbox.h"
#include "foundation/XLog.h"
#include "proxies/XDeviceProxy.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace ProxyRetirement
{
    namespace
    {
        constexpr int runningCommandWarningMilliseconds = 1000;

        /** References to retire and drop, or a proxy to delete after its commands. */
        struct Job
        {
            std::vector<std::shared_ptr<XDeviceProxy>> references;
            XDeviceProxy* proxy = nullptr;
        };

        /** Proxies whose last step, the deletion, waits for the message thread. */
        class MessageThreadDeletions
        {
        public:
            void add (XDeviceProxy* proxy)
            {
                bool first = false;

                {
                    const std::lock_guard<std::mutex> guard (lock);
                    first = waiting.empty();
                    waiting.push_back (proxy);
                }

                if (first)
                    MessageThreadMailbox::post ([this] { deleteWaiting(); });
            }

            /** On the message thread. */
            void deleteWaiting()
            {
                std::vector<XDeviceProxy*> taken;

                {
                    const std::lock_guard<std::mutex> guard (lock);
                    taken.swap (waiting);
                }

                for (auto* proxy : taken)
                    delete proxy;
            }

        private:
            std::mutex lock;
            std::vector<XDeviceProxy*> waiting;
        };

        MessageThreadDeletions& messageThreadDeletions()
        {
            static MessageThreadDeletions instance;
            return instance;
        }

        bool isOnMessageThreadOrWithoutOne()
        {
            auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
            return messageManager == nullptr || messageManager->isThisTheMessageThread();
        }

        // A proxy goes only once no worker runs one of its commands: the device
        // proxy's own destructor waits too, but by then the parts its family
        // added are gone already. A proxy is an action broadcaster, and the
        // framework's messages it posted read their reference to it on the
        // message thread, which its deletion clears: so it is deleted there.
        void deleteAfterRunningCommands (XDeviceProxy* proxy)
        {
            while (! proxy->waitForRunningCommands (runningCommandWarningMilliseconds))
                XUtility::XlogMessageString (XUtility::XlogWarning, "DeviceProxyManagerBase: waiting for "
                                                                        + juce::String (proxy->getNumRunningCommands())
                                                                        + " running command(s) before deleting a proxy");

            if (isOnMessageThreadOrWithoutOne())
                delete proxy;
            else
                messageThreadDeletions().add (proxy);
        }

        // Its pauses end, and the message thread's ticks no longer reach a
        // proxy that this thread is about to take apart: once it no longer
        // listens, no tick runs on it or will come.
        void stopUsing (XDeviceProxy& proxy)
        {
            proxy.retire();
            proxy.stopListeningToTimer();
        }

        void carryOut (Job& job)
        {
            for (auto& proxy : job.references)
                if (proxy != nullptr)
                    stopUsing (*proxy);

            // A proxy whose commands still run comes back as a job of its own.
            job.references.clear();

            if (job.proxy != nullptr)
                deleteAfterRunningCommands (job.proxy);
        }

        /** The thread and its queue: started once, ended at exit. */
        class Retirement
        {
        public:
            ~Retirement()
            {
                {
                    const std::lock_guard<std::mutex> guard (lock);
                    stopping = true;
                }

                changed.notify_all();

                if (thread.joinable())
                    thread.join();
            }

            void start()
            {
                const std::lock_guard<std::mutex> guard (lock);

                if (! thread.joinable())
                    thread = std::thread ([this] { run(); });
            }

            void handOver (Job job)
            {
                start();

                {
                    const std::lock_guard<std::mutex> guard (lock);
                    waiting.push_back (std::move (job));
                }

                changed.notify_all();
            }

            void waitUntilIdle()
            {
                std::unique_lock<std::mutex> guard (lock);
                changed.wait (guard, [this] { return waiting.empty() && ! busy; });
            }

        private:
            void run()
            {
                juce::Thread::setCurrentThreadName ("Proxy Retire");
                std::unique_lock<std::mutex> guard (lock);

                for (;;)
                {
                    changed.wait (guard, [this] { return ! waiting.empty() || stopping; });

                    // What is still queued at exit is done before the thread ends.
                    if (waiting.empty())
                        return;

                    auto job = std::move (waiting.front());
                    waiting.pop_front();
                    busy = true;

                    guard.unlock();
                    carryOut (job);
                    guard.lock();

                    busy = false;
                    changed.notify_all();
                }
            }

            std::mutex lock;
            std::condition_variable changed;
            std::deque<Job> waiting;
            bool busy = false, stopping = false;
            std::thread thread;
        };

        Retirement& retirement()
        {
            static Retirement instance;
            return instance;
        }
    }

    void startThread()
    {
        retirement().start();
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

        stopUsing (*proxy);
        retirement().handOver ({ {}, proxy });
    }

    void letGo (std::vector<std::shared_ptr<XDeviceProxy>> proxies)
    {
        if (! proxies.empty())
            retirement().handOver ({ std::move (proxies), nullptr });
    }

    void waitUntilAllDeleted()
    {
        retirement().waitUntilIdle();

        if (isOnMessageThreadOrWithoutOne())
            messageThreadDeletions().deleteWaiting();
    }
}
