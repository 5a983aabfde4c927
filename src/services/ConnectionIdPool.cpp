/*
 * Keeps an ID in at most one of two sets, in use or released, so releasing it twice offers it only
 * once.
 */
#include "services/ConnectionIdPool.h"

#include <limits>

int ConnectionIdPool::takeNextId()
{
    if (! released.empty())
    {
        const int id = *released.begin();
        released.erase (released.begin());
        inUse.insert (id);
        next = juce::jmax (next, id);
        return id;
    }

    // With 1 to 3 in use, the search starts at 3, finds it taken and gives 4.
    for (int id = next; id > 0 && id < std::numeric_limits<int>::max(); ++id)
    {
        if (inUse.count (id) == 0)
        {
            inUse.insert (id);
            next = id;
            return id;
        }
    }

    return 0;
}

void ConnectionIdPool::release (int id)
{
    if (inUse.erase (id) > 0)
        released.insert (id);
}
