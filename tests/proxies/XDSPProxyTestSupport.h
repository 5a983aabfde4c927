#pragma once

#include "model/XDSPTavrinParameterID.h"
#include "proxies/XDSPProxyManager.h"
#include "proxies/XDSPTavrinProxy.h"
#include "proxies/XProxyClasses.h"
#include "proxies/XProxyProcessorPool.h"

#include "XMessageLoop.h"
#include "XProxyTestSupport.h"
#include "XRecordingDSPServices.h"

#include <gtest/gtest.h>

/** What the DSP proxy tests share: identifiers and a fixture that gives each
    test a fresh DSP proxy manager with the recording services. */
namespace XDSPProxyTest
{
    constexpr juce::uint64 rackKey = 0x0000a1b2c3d4e5f6ULL;
    constexpr juce::uint64 otherRackKey = 0x0000a1b2c3d4e5f7ULL;
    constexpr juce::uint64 compactKey = 0x0000b1b2c3d4e5f6ULL;

    /** Processing kinds of rack parameters. */
    constexpr int dspKind = 0, ctlKind = 1, binaryKind = 2;

    /** A parameter of a rack (dspType 1) or compact (0) device. */
    inline std::unique_ptr<XDSPTavrinParameterID> deviceParameter (juce::uint64 deviceKey, int dspType, int kind,
                                                                   int moduleType, int parameter,
                                                                   const juce::String& moduleName = "Gain")
    {
        auto identifier = std::make_unique<XDSPTavrinParameterID>();
        identifier->XsetDeviceID (deviceKey);
        identifier->setProcessingKind (kind);
        identifier->XsetModuleName (moduleName);
        identifier->XsetComponentID (7);
        identifier->XsetModType ((juce::uint8) moduleType);
        identifier->XsetChannelID (1);
        identifier->XsetAuxID (0);
        identifier->XsetParamID ((juce::uint8) parameter);
        identifier->XsetDSPType (dspType);
        return identifier;
    }

    class Fixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            XregisterProxyClasses();
            manager = XDSPProxyManager::XgetInstance();
        }

        void TearDown() override
        {
            // Workers hold their proxy while they run: let them end first.
            XProxyProcessorPool::XdeleteInstance();
            XDSPProxyManager::XdeleteInstance();
            dispatchPendingMessages();
        }

        /** The proxy of the identifier, held as a user as a bound control holds it. */
        XDSPProxy* bind (juce::uint64 deviceKey, XDSPParameterID& identifier)
        {
            auto* proxy = manager->XobtainDSPProxy (deviceKey, &identifier);

            if (proxy != nullptr)
                proxy->XaddProxyReference();

            return proxy;
        }

        /** Waits until the proxy's writes have ended (back to idle, no worker). */
        static bool settled (XDSPProxy& proxy, int users = 1)
        {
            return XProxyTestSupport::waitUntil ([&] { return proxy.getValueState() == XDSPProxy::stateIdle
                                                              && proxy.getUsers() == users; });
        }

        XRecordingDSPServices services;
        XDSPProxyManager* manager = nullptr;
    };
}
