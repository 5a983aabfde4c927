/*
 * Loads a panel design onto a rack-protocol panel and turns the outcome into the proxy's load
 * state. Command 19 takes the config and the device name from its two arguments and runs the load,
 * which uses one link for a fixed sequence: wait for a retired connection, panel file, protocol
 * file or its deletion, local cache, name, run. The first failure ends the sequence, and nothing
 * already sent is undone. The two concrete proxies differ only in the name used in log messages
 * and the paths they pass to the base.
 */
#include "proxies/XRackPanelProxies.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "identity/XDravikDeviceID.h"
#include "services/XDravikService.h"
#include "transport/rack/XDravikTables.h"

namespace
{
    constexpr int loadStateInStep = 1;
    constexpr int loadStateFailed = 2;

    // The proxy stores a protocol path as a bare pointer, so it has to point at text that outlives
    // the proxy; these constants point at string literals, which do.
    constexpr const char* panelFilePath = "/./ControlPanelConfig.xml";
    constexpr const char* lumoraProtocolPath = "/./ConfigXML/CustomGenericProtocolConf.xml";
    constexpr const char* pelmaProtocolPath = "/root/data/CustomGenericProtocolConf.xml";
    constexpr const char* lumoraFirmwarePath = "/./Firmware.zip";

    class ServiceLink final : public RackPanelLink
    {
    public:
        bool loadDeviceFile (const XDeviceID& d, const juce::String& path, const void* data, juce::int32 length) override
        { return XDravikService::getInstance().XloadDeviceFile (&d, path, data, length); }

        bool deleteDeviceFile (const XDeviceID& d, const juce::String& path) override
        { return XDravikService::getInstance().XdeleteDeviceFile (&d, path); }

        bool sendStringCommand (const XDeviceID& d, int command, const juce::String& target, const juce::String& value) override
        { return XDravikService::getInstance().XsendTCPStringCommand (&d, command, target, value); }

        void awaitRetiredConnection (const XDeviceID& d, const std::function<bool (int)>& pause) override
        {
            // The wait is bounded by the load step timeout, read from the settings on each call,
            // so a changed setting counts from the next load on.
            XDravikService::getInstance().awaitRetiredControlConnection (
                &d, XSystemSettings::XgetSystemSettings().loadStepTimeoutMilliseconds(), pause);
        }
    };

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

std::shared_ptr<RackPanelLink> RackPanelLink::makeServiceLink()
{
    return std::make_shared<ServiceLink>();
}

//==============================================================================
RackPanelProxyBase::RackPanelProxyBase (std::unique_ptr<XDeviceID> identityToOwn, const char* name,
                                        const juce::String& firmwareOnDevice, const char* protocol)
    : XDravikDeviceProxy (std::move (identityToOwn), firmwareOnDevice),
      className (name),
      protocolPath (protocol),
      link (RackPanelLink::makeServiceLink())
{
}

// Each pass waits up to 1000 ms and logs a warning while commands still run, with no limit on the
// number of passes. Members are destroyed only after this body, so a load that is still finishing
// can use the link and the paths.
RackPanelProxyBase::~RackPanelProxyBase()
{
    // The load runs on a worker and uses this object: let it end first.
    while (! waitForRunningCommands (1000))
        XUtility::XlogMessageString (XUtility::XlogWarning, juce::String (className) + ": waiting for "
                                                                + juce::String (getNumRunningCommands()) + " running command(s)");
}

void RackPanelProxyBase::setLink (std::shared_ptr<RackPanelLink> newLink)
{
    const juce::ScopedLock sl (linkLock);
    link = std::move (newLink);
}

std::shared_ptr<RackPanelLink> RackPanelProxyBase::getLink() const
{
    // The copy is taken under the lock and used outside it, so setLink can swap the link during a
    // load without waiting for the load's network requests.
    const juce::ScopedLock sl (linkLock);
    return link;
}

bool RackPanelProxyBase::XperformRemoteCommand (int command)
{
    if (command == 6)
    {
        // Going online sends nothing to the panel; it only records the state.
        XsetDeviceLoadState (loadStateInStep);
        return true;
    }

    if (command == 7)
        return true;

    return XDravikDeviceProxy::XperformRemoteCommand (command);
}

bool RackPanelProxyBase::XperformRemoteCommand (int command, juce::var a1, juce::var a2)
{
    if (command != 19)
        return XDravikDeviceProxy::XperformRemoteCommand (command, a1, a2);

    // A var without an object gives a null pointer and dynamic_cast gives null for an object of
    // another type, so the one test below covers both.
    auto* config = dynamic_cast<XHalvoranPanelConfig*> (a1.getObject());

    if (config == nullptr)
        return false;

    const bool loaded = xloadDevicePanelConfig (config, a2.toString());
    XsetDeviceLoadState (loaded ? loadStateInStep : loadStateFailed);
    return loaded;
}

bool RackPanelProxyBase::xloadDevicePanelConfig (const XHalvoranPanelConfig* config, const juce::String& name)
{
    const auto origin = juce::String (className) + "::xloadDevicePanelConfig: ";

    if (config == nullptr)
    {
        logError (origin + "Null panel config  passed in!");
        return false;
    }

    auto* device = getRackIdentity();

    if (device == nullptr)
    {
        logError (origin + "Invalid Device ID object");
        return false;
    }

    // Held for the whole load: every request goes through the same link, which stays alive even if
    // setLink replaces it meanwhile.
    auto panelLink = getLink();
    const auto& file = config->getDeviceFile();
    const auto& protocol = config->getProtocolFile();
    // Must come before the first upload, since requests fail while the old connection is still
    // there. The pause callback lets the wait stop early when the proxy is ending.
    panelLink->awaitRetiredConnection (*device, [this] (int milliseconds) { return pauseUnlessEnding (milliseconds); });

    if (! panelLink->loadDeviceFile (*device, panelFilePath, file.getData(), (juce::int32) file.getSize()))
    {
        logError (origin + "error updating device Panel Config!");
        return false;
    }

    // An empty protocol file means the design has none. The one on the panel is then deleted,
    // because a file from an earlier load would otherwise stay beside the new panel file.
    if (protocol.getSize() > 0)
    {
        if (! panelLink->loadDeviceFile (*device, protocolPath, protocol.getData(), (juce::int32) protocol.getSize()))
        {
            logError (origin + "error updating device generic protocol definition!");
            return false;
        }
    }
    else if (! panelLink->deleteDeviceFile (*device, protocolPath))
    {
        logError (origin + "error deleting device generic protocol definition!");
        return false;
    }

    // Reached only once the panel has accepted both file steps, so a failed upload leaves the
    // cache file unwritten. A failure here ends the load before the panel is renamed or started.
    if (! config->XwriteToCacheFile())
    {
        logError (juce::String (className) + "->xloadDevicePanelConfig: error writing Schematic to cache file!");
        return false;
    }

    if (! panelLink->sendStringCommand (*device, XdravikCommandSetStr, "/Dev/Name", name))
    {
        logError (origin + "error setting device name!");
        return false;
    }

    // Sent last, so that the panel starts with the new files and name already in place.
    if (! panelLink->sendStringCommand (*device, XdravikCommandRun, "/Dev/NetlistRun", "1"))
    {
        logError (origin + "error sending netwlist run command to device!");
        return false;
    }

    return true;
}

//==============================================================================
XLumoraDeviceProxy::XLumoraDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn)
    : RackPanelProxyBase (std::move (identityToOwn), "XLumoraDeviceProxy", lumoraFirmwarePath, lumoraProtocolPath)
{
}

XPelmaDeviceProxy::XPelmaDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn)
    : RackPanelProxyBase (std::move (identityToOwn), "XPelmaDeviceProxy", XDravikDeviceProxy::defaultFirmwarePath,
                          pelmaProtocolPath)
{
}
