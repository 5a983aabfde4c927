/*
 * Checks that a physical device reads its Dante state through the registered request adaptor from
 * the proxy it was built on. The test feeds the proxy channel, latency and interface updates, then
 * asks the device for the same values. It also follows one action message to a status listener,
 * and a flag from the device back to the proxy.
 */
#include "app/DanteProxyRequests.h"

#include "containers/XPhysicalDanteDeviceStatusListener.h"
#include "dante/XDanteDeviceProxy.h"
#include "dante_api/DrChannelFormat.h"
#include "proxies/XPhysicalDevice.h"
#include "transport/XNetworkTimerManager.h"

#include "XMessageLoop.h"

#include <gtest/gtest.h>

namespace
{
    struct RateListener : public XPhysicalDanteDeviceStatusListener
    {
        void XdanteTransmitChannelSamplingRateChanged (int channel, juce::int64 rate) override
        {
            rates.add (juce::String (channel) + " " + juce::String (rate));
        }
        juce::StringArray rates;
    };

    /** The adaptor registered for one test, the role before put back after. */
    struct ScopedRequests
    {
        // The requests member is declared before previous, so it is already built when its address
        // is registered. The destructor body restores the old role before requests is destroyed.
        ScopedRequests() : previous (DanteProxyRequestRole::setInstance (&requests)) {}
        ~ScopedRequests() { DanteProxyRequestRole::setInstance (previous); }

        DanteProxyRequests requests;
        DanteProxyRequestRole* previous;
    };
}

TEST (DanteProxyRequests, APhysicalDeviceReadsWhatItsDanteProxyHolds)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ScopedRequests scoped;

    auto identity = std::make_unique<XDanteDeviceID>();
    identity->XsetName ("amp");
    identity->XsetDanteNumIn (2);
    identity->XsetDanteNumOut (4);
    identity->XsetDanteNumInterface (2);
    XDanteDeviceProxy proxy (std::move (identity));

    // The proxy keeps this pointer rather than a copy, as the sampling-rate check below compares
    // addresses, so the format must outlive its use there.
    dr_format_t format {};
    dr_format_init (&format, 96000);
    proxy.XdeviceDanteTransmitChannelNameChanged (1, "Out 2", "Left");
    proxy.XdeviceDanteTransmitChannelInfoChanged (2, &format, true, false);
    proxy.XdevicePropertyInfoUpdate (1000, 16, 250);
    proxy.XdeviceInterfaceOnlineStatusUpdateHandler (1, true, 1000);

    XDantePhysicalDevice device (&proxy);
    EXPECT_EQ (device.XgetDanteTransmitChannelName (1), "Out 2");
    EXPECT_EQ (device.XgetDanteTransmitChannelLabel (1), "Left");
    ASSERT_NE (device.XgetDanteTransmitChannelNameTable(), nullptr);
    EXPECT_EQ (device.XgetDanteTransmitChannelNameTable()->at (1), "Out 2");
    EXPECT_TRUE (device.XgetDanteTransmitChannelEnableState (2));
    EXPECT_EQ (device.XgetDanteTransmitChannelSamplingRate (2), &format);
    EXPECT_EQ (device.XgetDanteLatency(), 1000);
    EXPECT_EQ (device.XgetDanteFramesPerPacket(), 16);
    EXPECT_EQ (device.XgetDanteMinimumLatency(), 250);
    // No clock update was fed in, so the proxy still reports its starting state.
    EXPECT_EQ (device.XgetDanteClockStatus(), XDanteDeviceProxy::initialServoState);
    EXPECT_TRUE (device.XgetDanteInterfaceOnline (1));
    EXPECT_EQ (device.XgetDanteInterfaceSpeed (1), 1000u);

    RateListener listener;
    device.XaddDanteStatusListener (&listener);
    // The number after the @ is the channel: channel 2 holds the 96000 format set above, so the
    // listener records "2 96000".
    device.actionListenerCallback ("w@2");
    EXPECT_EQ (listener.rates, juce::StringArray ({ "2 96000" }));
    device.XremoveDanteStatusListener (&listener);

    device.XsetDanteProxyFlag (1);
    EXPECT_TRUE (proxy.isIfstatPollingEnabled());
    device.XsetDanteProxyFlag (0);
    EXPECT_FALSE (proxy.isIfstatPollingEnabled());

    // Delivers messages still queued while the device and proxy exist.
    dispatchPendingMessages();

    // The proxy started the process's network timer: it goes at the end, as in
    // the application, or its watchdog thread outlives the message manager.
    XNetworkTimerManager::XshutdownInstance();
}

