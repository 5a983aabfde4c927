#pragma once

#include <juce_core/juce_core.h>

#include <set>

/**
    Numbers connections: hands out IDs from 1, re-using released ones first
    (the lowest), otherwise the lowest unused number from the last one handed
    out upward. 0 means that no ID is left (IDs stay within the positive int
    range that connections carry them in).

    Ownership: a member of the service that numbers its connections. Thread:
    not thread-safe; the owner's lock guards it. It never fails beyond
    returning 0.
*/
class ConnectionIdPool
{
public:
    /** The next ID, now in use; 0 when none is left. */
    int takeNextId();

    /** Lets an ID in use be handed out again; any other number is ignored. */
    void release (int id);

private:
    std::set<int> inUse;
    std::set<int> released;
    int next = 1;
};
