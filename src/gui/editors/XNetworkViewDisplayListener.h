#pragma once

class XBaseObject;

/**
    What the network view's canvas tells the panel that shows it: whether
    devices are selected, and that the user asked to control a device.
    Called on the message thread, the last registered listener first.
*/
class XNetworkViewDisplayListener
{
public:
    virtual ~XNetworkViewDisplayListener() = default;

    /** The selection changed; hasSelection tells whether any tile is selected. */
    virtual void XnetworkViewSelectionChanged (bool hasSelection) = 0;

    /** The user asked to control a discovered device (a physical device);
        x and y are its tile's position on the canvas. */
    virtual void XopenDeviceControlRequest (XBaseObject* device, int x, int y) = 0;
};
