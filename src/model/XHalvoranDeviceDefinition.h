#pragma once

#include "model/XConnectivityObjectDefinition.h"

/**
    The definition of a compact-family device. For now it reads the
    connectivity data of its base and nothing of its own: the device's own
    attributes (processor, boot identifier, panel data) are not loaded yet.
    Same ownership and threading as every definition.
*/
class XHalvoranDeviceDefinition final : public XConnectivityObjectDefinition
{
public:
    XHalvoranDeviceDefinition() = default;
};
