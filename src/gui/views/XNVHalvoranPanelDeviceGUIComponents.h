#pragma once

#include "gui/views/XNVHalvoranDeviceGUIComponent.h"

/** The compact mini panel's tile (410003): the compact tile as it is. */
class XNVHalvoranMiniDeviceGUIComponent : public XNVHalvoranDeviceGUIComponent
{
public:
    static constexpr int typeID = 410003;
    using XNVHalvoranDeviceGUIComponent::XNVHalvoranDeviceGUIComponent;
};

/** The compact touch panel's tile (410004): the compact tile as it is. */
class XNVHalvoranTouchDeviceGUIComponent : public XNVHalvoranDeviceGUIComponent
{
public:
    static constexpr int typeID = 410004;
    using XNVHalvoranDeviceGUIComponent::XNVHalvoranDeviceGUIComponent;
};

/** The PC panel's tile (410005): the compact tile as it is. */
class XNVHalvoranPCDeviceGUIComponent : public XNVHalvoranDeviceGUIComponent
{
public:
    static constexpr int typeID = 410005;
    using XNVHalvoranDeviceGUIComponent::XNVHalvoranDeviceGUIComponent;
};

/** The site manager's tile (410006): the compact tile as it is. */
class XNVHalvoranSMDeviceGUIComponent : public XNVHalvoranDeviceGUIComponent
{
public:
    static constexpr int typeID = 410006;
    using XNVHalvoranDeviceGUIComponent::XNVHalvoranDeviceGUIComponent;
};
