#include "app/QuitWakeUp.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
    /** Wakes the loop after a time unless told that it has ended: the test's own way out. */
    class Rescue
    {
    public:
        explicit Rescue (int afterMs)
            : thread ([this, afterMs]
              {
                  std::unique_lock<std::mutex> lock (mutex);

                  if (! ended.wait_for (lock, std::chrono::milliseconds (afterMs), [this] { return loopEnded; }))
                  {
                      needed = true;
                      wakeUp.wake();
                  }
              })
        {
        }

        /** Call once the loop has returned; true when the rescue had to end it. */
        bool loopHasEnded()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                loopEnded = true;
            }

            ended.notify_all();
            thread.join();
            return needed;
        }

    private:
        QuitWakeUp wakeUp;
        std::mutex mutex;
        std::condition_variable ended;
        bool loopEnded = false;
        bool needed = false;
        std::thread thread;
    };
}

TEST (QuitWakeUp, TheLoopEndsWhenItsQuitIsTakenInADispatchThatRanAModalLoop)
{
    juce::ScopedJuceInitialiser_GUI framework;
    auto& messages = *juce::MessageManager::getInstance();
    QuitWakeUp wakeUp;

    juce::MessageManager::callAsync ([&]
    {
        // As a question box answered just before the quit: a loop inside this dispatch.
        messages.runDispatchLoopUntil (30);
        juce::JUCEApplicationBase::quit();
        wakeUp.wake();
    });

    Rescue rescue (5000);
    const auto start = juce::Time::getMillisecondCounter();
    messages.runDispatchLoop();
    const auto elapsedMs = juce::Time::getMillisecondCounter() - start;

    EXPECT_FALSE (rescue.loopHasEnded()) << "the loop slept on after its quit";
    EXPECT_LT (elapsedMs, 2000u);
}
