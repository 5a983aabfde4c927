#pragma once

#include "gui/views/XNVHalvoranDeviceGUIComponent.h"

/** The rack family's tile base: the compact tile as it is. */
class XNVDravikDeviceGUIComponent : public XNVHalvoranDeviceGUIComponent
{
public:
    using XNVHalvoranDeviceGUIComponent::XNVHalvoranDeviceGUIComponent;
};
