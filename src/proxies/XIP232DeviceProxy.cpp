/*
 * Adds a serial bridge's own command and online announcement to the general device proxy, whose
 * answer decides the rest: whether another command is accepted and whether the online flag has
 * really changed.
 */
#include "proxies/XIP232DeviceProxy.h"

#include "identity/XIP232DeviceID.h"
#include "services/XIP232Service.h"

XIP232DeviceProxy::XIP232DeviceProxy (std::unique_ptr<XDeviceID> identityToOwn)
    : XDeviceProxy (std::move (identityToOwn))
{
    setHeartbeatGrace (bridgeHeartbeatGrace);
}

XIP232DeviceProxy::~XIP232DeviceProxy() = default;

bool XIP232DeviceProxy::XperformRemoteCommand (int command, juce::var a1)
{
    if (command != sendConfigurationCommand)
        return XDeviceProxy::XperformRemoteCommand (command, a1);

    // A value that holds no object gives a null pointer here, and the cast keeps it null, so both
    // an empty argument and a foreign record end in false.
    if (auto* configuration = dynamic_cast<XIP232DeviceID*> (a1.getObject()))
        return XsendIP232Config (*configuration);

    return false;
}

bool XIP232DeviceProxy::XsetOnlineFlag (bool online)
{
    // The network timer registration follows in XsetDeviceOnlineStatus.
    if (! XDeviceProxy::XsetOnlineFlag (online))
        return false;

    XsendProxyActionCode (XProxyAction::serialBridgeOnline);
    return true;
}

juce::String XIP232DeviceProxy::XgetDeviceTypeName() const
{
    return "device_ip232_png";
}

bool XIP232DeviceProxy::XsendIP232Config (const XIP232DeviceID& configuration)
{
    return XIP232Service::getInstance().XsendIP232Config (&configuration);
}
