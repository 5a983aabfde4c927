/*
 * Puts one connection on a poller at most once and passes later calls on through an atomic
 * pointer, without a lock.
 */
#include "transport/SocketPollerSeat.h"

void SocketPollerSeat::take (std::shared_ptr<SocketPoller> toServeOn, SocketPoller::Next first)
{
    if (toServeOn == nullptr || taken.exchange (true))
        return;

    const int handle = occupant.getSocketHandle();

    if (handle < 0)
    {
        occupant.logNotAbleToRun();
        return;
    }

    occupant.prepareFirstPass();
    poller = std::move (toServeOn);
    // Set before add, so a pass that begins at once already reaches the poller through wake or
    // unwatch.
    seatedOn = poller.get();
    poller->add (occupant, handle, first);
}

void SocketPollerSeat::wake()
{
    if (auto* current = seatedOn.load())
        current->wake (occupant);
}

void SocketPollerSeat::unwatch()
{
    if (auto* current = seatedOn.load())
        current->unwatch (occupant);
}

void SocketPollerSeat::leave()
{
    if (auto* current = seatedOn.load())
        current->remove (occupant);
}
