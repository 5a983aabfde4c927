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
    poller->add (occupant, handle, first);
}

void SocketPollerSeat::wake()
{
    if (poller != nullptr)
        poller->wake (occupant);
}

void SocketPollerSeat::unwatch()
{
    if (poller != nullptr)
        poller->unwatch (occupant);
}

void SocketPollerSeat::leave()
{
    if (poller != nullptr)
        poller->remove (occupant);
}
