#pragma once

#include "proxies/XHalvoranDeviceProxy.h"

/**
    A compact-family proxy whose USB-serial transfer the test plays: it sets
    the status text and progress and sends the progress, success or failure
    action as the transfer would, and marks a transfer as running or not.
    The abort request the user makes is read back.

    Header only: the test program links the proxies library. Message thread.
*/
class XScriptedUSBProxy final : public XHalvoranDeviceProxy
{
public:
    XScriptedUSBProxy() : XHalvoranDeviceProxy (nullptr) {}

    /** Sets text and progress and sends the action (XProxyAction::upgradeProgress,
        upgradeSucceeded or upgradeFailed). */
    void report (const juce::String& text, double newProgress, int action)
    {
        setUsbStatus (text, newProgress, action);
    }

    /** Marks a transfer as running (true) or ended; an end clears the abort request. */
    void setRunning (bool running)
    {
        if (running)
        {
            claimUsbLoad();
        }
        else
        {
            releaseUsbLoad();
            clearUsbAbortRequest();
        }
    }

    using XHalvoranDeviceProxy::isUsbAbortRequested;
};
