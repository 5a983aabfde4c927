#pragma once

#include "model/XObjectDefinition.h"

/**
    The definition of a generic control protocol (shipped or the user's own).
    For now it reads and writes the attributes of its base and nothing of its
    own: the protocol's messages are not loaded yet. Same ownership and
    threading as every definition; custom protocol definitions change through
    the setters on the message thread.
*/
class XGenericProtocolDefinition final : public XManufacturerDefinition
{
public:
    XGenericProtocolDefinition() = default;
};
