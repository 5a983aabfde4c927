#pragma once

#include "model/XHalvoranPanelConfig.h"
#include "proxies/XDravikDeviceProxy.h"

#include <functional>
#include <memory>

/**
    The requests the Lumora and Pelma panel proxies make of their panel. The
    standard link passes each to XDravikService with the identity as the
    device; tests give the proxy a recording one. Shared by the proxies that
    use it; any thread.
*/
class RackPanelLink
{
public:
    virtual ~RackPanelLink() = default;

    virtual bool loadDeviceFile (const XDeviceID& device, const juce::String& path, const void* data, juce::int32 length) = 0;
    virtual bool deleteDeviceFile (const XDeviceID& device, const juce::String& path) = 0;
    virtual bool sendStringCommand (const XDeviceID& device, int command, const juce::String& target,
                                    const juce::String& value) = 0;

    /** Before a load's first request: waits (bounded) while the device's
        connection is one left inactive for the network timer to retire, as
        going back to design mode leaves it, since every request fails until
        then; pause pauses the caller and answers false when the wait must
        end (XDravikService::awaitRetiredControlConnection). */
    virtual void awaitRetiredConnection (const XDeviceID& device, const std::function<bool (int milliseconds)>& pause) = 0;

    /** The link to the rack service. */
    static std::shared_ptr<RackPanelLink> makeServiceLink();
};

//==============================================================================
/**
    The proxy of a rack-protocol panel: the Lumora touch panel (type 300011,
    firmware archive at "/./Firmware.zip") or the Pelma wall panel (300012,
    the rack default). Command 19 uploads the panel file and the
    generic-protocol file (or deletes the latter when the design has none),
    names the panel and starts it; going online (6) puts it in step (load
    state 1), offline (7) changes nothing.

    Ownership: the rack proxy manager owns it. Thread: the load runs on the
    remote command's worker. Failures are logged, answered false and give
    load state 2.
*/
class RackPanelProxyBase : public XDravikDeviceProxy
{
public:
    ~RackPanelProxyBase() override;

    using XDravikDeviceProxy::XperformRemoteCommand;

    /** 6: load state 1; 7: nothing; others go to the rack base. */
    bool XperformRemoteCommand (int command) override;

    /** 19: panel config, device name. */
    bool XperformRemoteCommand (int command, juce::var a1, juce::var a2) override;

    bool xloadDevicePanelConfig (const XHalvoranPanelConfig* config, const juce::String& name);

    /** Replaces the panel link (tests record the requests). */
    void setLink (std::shared_ptr<RackPanelLink> newLink);

protected:
    RackPanelProxyBase (std::unique_ptr<XDeviceID> identity, const char* className, const juce::String& firmwareOnDevice,
                        const char* protocolPath);

private:
    std::shared_ptr<RackPanelLink> getLink() const;

    const char* const className;
    const char* const protocolPath;

    mutable juce::CriticalSection linkLock;
    std::shared_ptr<RackPanelLink> link;

    JUCE_DECLARE_NON_COPYABLE (RackPanelProxyBase)
};

class XLumoraDeviceProxy : public RackPanelProxyBase
{
public:
    explicit XLumoraDeviceProxy (std::unique_ptr<XDeviceID> identity);
};

class XPelmaDeviceProxy : public RackPanelProxyBase
{
public:
    explicit XPelmaDeviceProxy (std::unique_ptr<XDeviceID> identity);
};
