#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
    // The framework's own step of its dispatch loop (declared in its Linux
    // messaging code): dispatches what is pending and, when asked to, returns
    // false instead of waiting when nothing is.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/**
    For test programs whose objects post messages (change broadcasters, async
    updaters): gives the process a message manager on the main thread, the
    thread the tests run on, and deletes it when the program ends.

    Register it once per test program:
        static auto* const environment = ::testing::AddGlobalTestEnvironment (new XMessageManagerEnvironment());
*/
class XMessageManagerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        juce::MessageManager::getInstance();
    }

    void TearDown() override
    {
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    }
};

/** Delivers the messages posted so far on the calling (message) thread and
    returns how many events were dispatched; stops when nothing is pending. */
inline int dispatchPendingMessages (int maximumEvents = 1000)
{
    int dispatched = 0;

    while (dispatched < maximumEvents && juce::dispatchNextMessageOnSystemQueue (true))
        ++dispatched;

    return dispatched;
}

/** Runs the message loop, timers' messages included, until the condition
    holds or the time is up; whether it holds. */
inline bool runUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        dispatchPendingMessages();

        if (condition())
            return true;

        juce::Thread::sleep (2);
    }

    return condition();
}
