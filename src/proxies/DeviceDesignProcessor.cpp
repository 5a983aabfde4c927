/*
 * Answers the design confirmation by passing its questions and requests on to the served proxy, or
 * to the DSP proxy manager under that proxy's device key; beyond the reference to the proxy it
 * keeps no state.
 */
#include "proxies/DeviceDesignProcessor.h"

#include "proxies/XDSPProxyManager.h"
#include "proxies/XDeviceProxy.h"

void DeviceDesignProcessor::setParametersOnline (bool online)
{
    if (auto* manager = XDSPProxyManager::XgetInstance())
        manager->XsetDeviceDSPProxiesOnline (servedProxy.XgetDeviceKey(), online);
}

void DeviceDesignProcessor::announceDesignChange()
{
    servedProxy.XsendProxyActionCode (XProxyAction::onlineCheckChanged);
}

bool DeviceDesignProcessor::isProcessorOnline() const
{
    return servedProxy.XgetOnlineFlag();
}

bool DeviceDesignProcessor::isLoadUnderWay() const
{
    return servedProxy.isLoading() || servedProxy.getDesignLoadOutcome().state == DesignLoadOutcome::State::pending;
}
