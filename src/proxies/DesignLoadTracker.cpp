/*
 * Keeps the commands of begun loads in a list under one lock and folds their ends into a single
 * outcome: begin adds a command, finish removes it and records the result, and getOutcome answers
 * pending while the list holds anything.
 */
#include "proxies/DesignLoadTracker.h"

#include <algorithm>

void DesignLoadTracker::begin (int command)
{
    const std::lock_guard<std::mutex> guard (lock);
    pendingCommands.push_back (command);
    lastEnded = {};
    noted.reset();
}

void DesignLoadTracker::noteFailure (const DesignLoadFailure& failure)
{
    const std::lock_guard<std::mutex> guard (lock);
    noted = failure;
}

bool DesignLoadTracker::carries (int command) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return std::find (pendingCommands.begin(), pendingCommands.end(), command) != pendingCommands.end();
}

bool DesignLoadTracker::finish (int command, bool loaded)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = std::find (pendingCommands.begin(), pendingCommands.end(), command);

    if (found == pendingCommands.end())
        return false;

    pendingCommands.erase (found);
    lastEnded.state = loaded ? DesignLoadOutcome::State::loaded : DesignLoadOutcome::State::failed;
    lastEnded.failure = loaded ? DesignLoadFailure() : noted.value_or (DesignLoadFailure());
    // Cleared after a success too, so that a reason noted during this load cannot explain the
    // failure of the next one that ends.
    noted.reset();
    return true;
}

DesignLoadOutcome DesignLoadTracker::getOutcome() const
{
    const std::lock_guard<std::mutex> guard (lock);

    if (! pendingCommands.empty())
        return { DesignLoadOutcome::State::pending, {} };

    return lastEnded;
}
