#pragma once

#include "model/DSPProxyRoles.h"
#include "proxies/DeviceProxyReferenceRole.h"
#include "proxies/XDSPTavrinProxy.h"
#include "schematic/DSPParameterValueSource.h"
#include "services/X3rdPartyDSPServiceListener.h"
#include "services/XDravikServiceListeners.h"
#include "services/XGenericDSPServiceListener.h"
#include "services/XHalvoranServiceListeners.h"
#include "transport/XNetworkListeners.h"

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

/**
    The one owner of every DSP parameter proxy: hands out the proxy of a
    (device, parameter) pair, making it on first request; passes the values the
    DSP services report to the proxies; keeps per rack device the target paths
    subscribed for pushed values; deletes, on the network timer, the proxies
    nobody uses any more; caches the value type of every module parameter;
    and, while the project is online, reads the parameters of third-party and
    generic-protocol devices every DSP_3RD_PARTY_PERIODIC_READ seconds.

    It is the DSP proxy manager and the parameter value source the model side
    asks through its roles.

    Ownership: a process-wide singleton made by XgetInstance; the shell
    registers it (XregisterManager) after the services and the device proxy
    managers, unregisters and deletes it at shut-down.

    Thread: services report on their threads, workers apply values and obtain
    field proxies, the timer and the controls run on the message thread. One
    re-entrant lock guards the tables; it is released before proxies are made,
    initialised, read, given values or deleted. A proxy found for a report is
    held as a user while it is used, so the reaper cannot delete it meanwhile.
*/
class XDSPProxyManager final : public XDravikDSPServiceListener,
                               public XHalvoranDSPServiceListener,
                               public X3rdPartyDSPServiceListener,
                               public XGenericDSPServiceListener,
                               public XDSPTavrinProxyListener,
                               public XNetworkTimerListener,
                               public DSPProxyManagerRole,
                               public DSPParameterValueSource,
                               public DeviceProxyReferenceRole
{
public:
    /** The manager, made on first use. Any thread. */
    static XDSPProxyManager* XgetInstance();

    /** The manager when one exists; never makes one. */
    static XDSPProxyManager* findInstance();

    /** Deletes the manager with every proxy. Message thread, after XunregisterManager. */
    static void XdeleteInstance();

    /** Raised whenever a proxy loses its last user. Any thread. */
    static void raiseReleaseFlag() noexcept;

    ~XDSPProxyManager() override;

    //==============================================================================
    /** Periodic read off, countdown set, the data-type cache built, then joins
        the rack, compact and generic services' DSP listeners and the network
        timer. Message thread. */
    void XregisterManager();

    /** Leaves the lists XregisterManager joined. Message thread. */
    void XunregisterManager();

    /** Periodic reads on or off; the countdown restarts. */
    void XsetPeriodicRead (bool on);
    bool isPeriodicReadOn() const noexcept                   { return periodicReadOn.load(); }

    //==============================================================================
    /** The proxy of the pair, made on first request (no user yet: the caller
        adds itself at once); null for an identifier of no known kind or a
        factory failure. */
    XDSPProxy* XobtainDSPProxy (juce::uint64 deviceKey, XDSPParameterID* identifier);

    XDSPProxy* XfindDSPProxy (juce::uint64 deviceKey, juce::uint64 uniqueKey);
    XDSPProxy* XfindDSPProxy (juce::uint64 deviceKey, XDSPParameterID* identifier);
    bool XhasDSPProxy (juce::uint64 deviceKey, XDSPParameterID* identifier);

    /** As XobtainDSPProxy, with the caller counted as a user (release it with
        XreleaseProxyReference after use); null when none can be had. */
    XDSPProxy* obtainHeldProxy (juce::uint64 deviceKey, XDSPParameterID* identifier);

    /** Every proxy of the device forgets its cached identity. Called by the
        device proxy managers before a device proxy goes. */
    void XreleaseDeviceID (juce::uint64 deviceKey);

    /** Drops one user of each of these proxies of the device that this
        manager still holds; a pointer it does not hold (a proxy gone, or made
        by a manager deleted since) is never touched. For a device proxy that
        goes while it holds users of the parameter proxies it had made: at
        shut-down the manager may go first, or a new one have replaced it. */
    void releaseUsers (juce::uint64 deviceKey, const std::vector<XDSPProxy*>& proxies);

    /** The same, as the device proxy managers above this library ask it. */
    void XreleaseDeviceProxyReferences (juce::uint64 deviceKey) override   { XreleaseDeviceID (deviceKey); }

    /** Every proxy of the device takes the online flag. */
    void XsetDeviceDSPProxiesOnline (juce::uint64 deviceKey, bool online);

    /** Appends the identifiers of the device's proxies that have a user and
        are sync-readable (device parameters of module type other than 1). */
    void XgetActiveParameterIDs (juce::uint64 deviceKey, juce::Array<XDSPParameterID*>& identifiers);

    /** A current value read during an online check, applied as a device report. */
    void XapplyTextValue (XDSPParameterID* identifier, const juce::String& text);
    void XapplyIntValue (XDSPParameterID* identifier, int value);

    /** The cached value-type code of a module parameter; 0 when unknown. */
    int XgetParameterDataType (const juce::String& ownerName, int parameterNumber) const;

    /** Rebuilds the value-type cache from the DSP and control-logic module definitions. */
    void XconstructParamDataTypeCache();

    /** Starts a read of every third-party and generic proxy. */
    void XreadPeriodicParameters();

    /** Proxies held, over all devices. */
    int getNumProxies() const;

    //==============================================================================
    void XDSPDravikDataUpdated (juce::uint64 deviceKey, juce::uint64 uniqueKey, const juce::String& value) override;
    void XgetDeviceSubscriptionList (juce::uint64 deviceKey, juce::StringArray& targets) override;
    void XDSPHalvoranDataUpdated (juce::uint64 deviceKey, DSPParameterView* identifier, juce::uint32 value) override;

    /** Whether the device has any proxy. */
    void XisDeviceValueWanted (juce::uint64 deviceKey, bool& wanted) override;
    void XDSP3rdPartyDataUpdated (ThirdPartyParameter* parameter, const juce::MemoryBlock& reply) override;
    void XDSPGenericDataUpdated (XDSPGenericParameterID* identifier, juce::var& value, bool create) override;
    void XDSPSubscriptionStateChangedHandler (juce::uint64 deviceKey, const juce::String& targetPath,
                                              bool subscribed) override;

    /** Reaping, then the periodic read. Message thread. */
    void XnetworkTimerCallback() override;

    //==============================================================================
    // DSPProxyManagerRole, DSPParameterValueSource
    DSPParameterProxy* XobtainDSPProxy (juce::uint64 deviceKey, XDSPParameterID& identifier) override;
    void requestPurge() override                             { raiseReleaseFlag(); }
    std::optional<juce::var> getCachedValue (juce::uint64 deviceID, juce::int64 parameterKey) override;

private:
    XDSPProxyManager();

    using ProxyTable = std::unordered_map<juce::uint64, std::unique_ptr<XDSPProxy>>;

    struct DeviceEntry
    {
        ProxyTable proxies;
        juce::StringArray subscriptions;
    };

    std::unique_ptr<XDSPProxy> createProxy (juce::uint64 deviceKey, XDSPParameterID& identifier);
    XDSPProxy* findHeld (juce::uint64 deviceKey, juce::uint64 uniqueKey);
    void applyReport (XDSPProxy& proxy, const juce::var& value);
    void applyText (XDSPProxy& proxy, const juce::String& text);
    int periodicSeconds() const;
    void restartCountdown();

    mutable juce::CriticalSection lock;
    std::unordered_map<juce::uint64, DeviceEntry> devices;
    std::unordered_map<juce::int64, int> dataTypes;
    std::atomic<bool> periodicReadOn { false };
    std::atomic<int> periodicCountdown { 0 };

    JUCE_DECLARE_NON_COPYABLE (XDSPProxyManager)
};
