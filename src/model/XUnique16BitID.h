#pragma once

#include "model/XUniqueIDRegistry.h"

/**
    The component identifiers of a container's children: 16-bit, handed out
    from 1 up to 0xFFFE, released identifiers reused first. A child loaded with
    its identifier is registered with XaddID.

    Owned by its container (one each), for as long as the container lives;
    used on the container's thread. Logs as "XUnique16BitID::...".
*/
class XUnique16BitID final : public UniqueIDRegistry<juce::uint16>
{
public:
    XUnique16BitID() : UniqueIDRegistry ("XUnique16BitID", 1) {}

    using UniqueIDRegistry::XaddID;
    using UniqueIDRegistry::XisIDUnavailable;
};
