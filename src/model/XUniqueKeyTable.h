#pragma once

#include "model/XUniqueIDRegistry.h"

/**
    32-bit keys handed out to objects from 1 up, released keys reused first
    (connection numbers of the rack services and of the control-logic TCP
    input block, the key table of a container).

    Owned by whoever numbers its objects with it; used on that owner's thread.
    Logs as "XUniqueKeyTable::...".
*/
class XUniqueKeyTable final : public UniqueIDRegistry<juce::uint32>
{
public:
    XUniqueKeyTable() : UniqueIDRegistry ("XUniqueKeyTable", 1) {}
};
