#pragma once

class XBaseDevice;

/**
    Told by a Dante connection detail device that one of its Dante channels
    changed: a receive channel (event codes 0 to 6) or a transmit channel
    (codes 7 to 15), with the device and the channel index its physical device
    reported. The connection detail container and the Dante set-up screens
    are listeners.

    The device keeps the listeners (not owned) and calls them, the last added
    first, on the message thread; a listener removes itself before it goes.
*/
class XDanteConnectionListener
{
public:
    virtual ~XDanteConnectionListener() = default;

    virtual void XdanteConnectionInputModifiedHandler (int eventCode, XBaseDevice* device, int channelIndex) = 0;
    virtual void XdanteConnectionOutputModifiedHandler (int eventCode, XBaseDevice* device, int channelIndex) = 0;
};

/**
    What the connection detail container asks of a Dante connection detail
    device beyond XBaseDevice: its list of connection listeners. The Dante
    connection detail device of the devices library implements it; the
    container recognises such a device by it.

    Adding ignores null and a listener already there; removing takes the
    first equal entry. Message thread only.
*/
class DanteConnectionDetailDevice
{
public:
    virtual ~DanteConnectionDetailDevice() = default;

    virtual void addConnectionListener (XDanteConnectionListener* listener) = 0;
    virtual void removeConnectionListener (XDanteConnectionListener* listener) = 0;
};
