#pragma once

#include "model/XUniqueIDRegistry.h"

/**
    64-bit identifiers handed out to objects, released ones reused first.
    New identifiers start at the highest value given at construction (1 by
    default; the Dante lists start at 2^48, above every real device key).

    Owned by the list that numbers its objects with it; used on that owner's
    thread. Logs as "XUnique64BitID::...".
*/
class XUnique64BitID final : public UniqueIDRegistry<juce::uint64>
{
public:
    explicit XUnique64BitID (juce::uint64 highestAtStart = 1)
        : UniqueIDRegistry ("XUnique64BitID", highestAtStart) {}
};
