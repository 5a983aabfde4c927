#include "services/PeriodicServiceThread.h"

namespace
{
    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }
}

PeriodicServiceThread::~PeriodicServiceThread()
{
    // A run still going here would step into a service already destroyed.
    jassert (poller == nullptr);
}

bool PeriodicServiceThread::startThread()
{
    if (running)
        return true;

    // A run that a step ended still has its place on the poller.
    stopThread();
    const std::lock_guard<std::mutex> guard (runLock);

    if (poller != nullptr)
        return true;

    poller = SocketPoller::getShared();
    running = true;
    nextDue = now() + juce::jmax (0, getFirstStepDelay());
    poller->add (*this, -1, { nextDue, false });
    return true;
}

void PeriodicServiceThread::stopThread()
{
    std::shared_ptr<SocketPoller> stopping;

    {
        const std::lock_guard<std::mutex> guard (runLock);
        stopping = std::move (poller);
        running = false;
    }

    // Outside the lock: a step under way may start or stop the run itself.
    if (stopping != nullptr)
        stopping->remove (*this);
}

void PeriodicServiceThread::stepSoon()
{
    const std::lock_guard<std::mutex> guard (runLock);

    if (poller != nullptr)
        poller->wake (*this);
}

SocketPoller::Next PeriodicServiceThread::servePass (bool)
{
    if (! running)
        return {};

    // Counted from when the step was due, so that a late wake-up (the poller
    // keeps time in steps) does not stretch every period; a step asked for
    // early counts from now.
    const auto stepTime = juce::jmin (nextDue, now());
    const int next = runStep();

    if (next < 0)
    {
        running = false;
        return {};
    }

    nextDue = juce::jmax (stepTime + next, now());
    return { nextDue, false };
}
