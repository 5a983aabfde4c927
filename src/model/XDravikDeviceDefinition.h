#pragma once

#include "model/XObjectDefinition.h"

/**
    The definition of a rack-family or 3rd party device. For now it reads the
    attributes of its base and nothing of its own: the device's processor, card
    slots and boot identifier are not loaded yet. Same ownership and threading
    as every definition.
*/
class XDravikDeviceDefinition final : public XDragableDefinition
{
public:
    XDravikDeviceDefinition() = default;
};
