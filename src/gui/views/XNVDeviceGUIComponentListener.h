#pragma once

class XNVDeviceGUIComponent;
class XPhysicalDevice;

/**
    What a network-view tile asks of the display that shows it: requests only
    the owner can carry out. The display registers itself with each tile it
    shows; a tile calls its listeners, the last registered first, on the
    message thread.
*/
class XNVDeviceGUIComponentListener
{
public:
    virtual ~XNVDeviceGUIComponentListener() = default;

    /** The user asked to forget the tile's device; the display removes an
        offline device from the known devices. */
    virtual void XnvDeviceRemoveRequestHandler (XNVDeviceGUIComponent* tile) = 0;

    /** The user asked to open the device for control; x and y are the tile's
        position on the canvas. */
    virtual void XnvDeviceOpenRequestHandler (XPhysicalDevice* device, int x, int y) = 0;
};
