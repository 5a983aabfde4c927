#pragma once

#include "gui/views/XHalvoranDeviceGUIComponent.h"

/**
    The system-view blocks of the compact family's devices: each is the
    compact block under its own GUI type, so that the factory makes it for
    its device kind. The DSP block also marks itself: while marked in design
    mode it shows a red dot in a white ring at its top-left corner.
*/
class XHalvoranDSPDeviceGUIComponent final : public XHalvoranDeviceGUIComponent
{
public:
    static constexpr int typeID = 400002;

    using XHalvoranDeviceGUIComponent::XHalvoranDeviceGUIComponent;

    /** The block, then the mark. */
    void paint (juce::Graphics& g) override;
};

class XHalvoranMiniDeviceGUIComponent final : public XHalvoranDeviceGUIComponent
{
public:
    static constexpr int typeID = 400003;
    using XHalvoranDeviceGUIComponent::XHalvoranDeviceGUIComponent;
};

class XHalvoranTouchDeviceGUIComponent final : public XHalvoranDeviceGUIComponent
{
public:
    static constexpr int typeID = 400004;
    using XHalvoranDeviceGUIComponent::XHalvoranDeviceGUIComponent;
};

class XHalvoranPCDeviceGUIComponent final : public XHalvoranDeviceGUIComponent
{
public:
    static constexpr int typeID = 400005;
    using XHalvoranDeviceGUIComponent::XHalvoranDeviceGUIComponent;
};

class XHalvoranSMDeviceGUIComponent final : public XHalvoranDeviceGUIComponent
{
public:
    static constexpr int typeID = 400006;
    using XHalvoranDeviceGUIComponent::XHalvoranDeviceGUIComponent;
};
