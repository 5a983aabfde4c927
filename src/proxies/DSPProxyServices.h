#pragma once

#include "proxies/DeviceProxyManagerBase.h"
#include "transport/DSPParameterView.h"

#include <juce_core/juce_core.h>

class ThirdPartyParameter;
class XDeviceID;
class XDSPGenericParameterID;
class XDSPTavrinParameterID;
class XGenericMessageDescription;
class XGenericProtocolDescription;

/**
    Everything the DSP parameter proxies and their manager ask of the world
    outside them: the requests of the four DSP-capable services, the device
    proxies that own the identities, and the clock and pauses of the write
    pacing.

    The default object forwards each call to the process's services, device
    proxy managers and wall clock; tests register a recording one in its place
    (setInstance), so that a proxy's requests can be checked without devices.

    Thread: called from any thread (workers, service threads, the message
    thread); an implementation must cope with that. Failures are the
    services' own: false results, logged by the service.
*/
class DSPProxyServices
{
public:
    virtual ~DSPProxyServices() = default;

    //==============================================================================
    // Compact devices. A write with onConnection (not 0) goes only on the
    // device's connection of that serial (XHalvoranService::XsendDSPWriteCommand).
    virtual bool compactWrite (const XDeviceID* identity, DSPParameterView* parameter, juce::uint32 value,
                               juce::uint64 onConnection);
    virtual bool compactRead (const XDeviceID* identity, DSPParameterView* parameter, int& value);
    virtual void addCompactPollDevice (juce::uint64 deviceKey);
    virtual void removeCompactPollDevice (juce::uint64 deviceKey);

    // Rack devices. A write with onConnection (not 0) goes only on the device's
    // control connection of that serial (XDravikService::XsendDSPWrite).
    virtual bool rackWrite (const XDeviceID* identity, const juce::String& targetPath, juce::int32 value,
                            juce::uint64 onConnection);
    virtual bool rackTextWrite (const XDeviceID* identity, const juce::String& targetPath, const juce::String& text,
                                juce::uint64 onConnection);
    virtual bool rackRead (const XDeviceID* identity, const juce::String& targetPath, juce::uint64 key, juce::int32& value);
    virtual bool rackTextRead (const XDeviceID* identity, const juce::String& targetPath, juce::uint64 key, juce::String& text);
    virtual bool rackSubscribe (const XDeviceID* identity, const juce::StringArray& targetPaths);
    virtual bool rackUnsubscribe (const XDeviceID* identity, const juce::StringArray& targetPaths);

    // Generic-protocol devices
    virtual bool genericTCP (const XGenericProtocolDescription* description, const XGenericMessageDescription* message,
                             const XGenericMessageDescription* reply, XDSPGenericParameterID* parameter,
                             const juce::Array<juce::var>* fieldValues, const juce::var& value);
    virtual bool genericUDP (const XGenericProtocolDescription* description, const XGenericMessageDescription* message,
                             XDSPGenericParameterID* parameter, const juce::Array<juce::var>* fieldValues,
                             const juce::var& value);

    // Third-party devices
    virtual bool thirdPartyWrite (ThirdPartyParameter* parameter, const juce::MemoryBlock& request);
    virtual bool thirdPartyRead (ThirdPartyParameter* parameter, const juce::MemoryBlock& request, int& value);
    virtual bool thirdPartyTestWrite (ThirdPartyParameter* parameter, const juce::MemoryBlock& request);
    virtual bool thirdPartyTestRead (ThirdPartyParameter* parameter, const juce::MemoryBlock& request, int& value);
    virtual bool thirdPartyTestConnection (ThirdPartyParameter* parameter);

    //==============================================================================
    /** The device proxy of the key: the compact manager's, else the rack
        manager's (each made when missing); null when neither knows the key. */
    virtual DeviceProxyManagerBase::ProxyPointer findDeviceProxy (juce::uint64 deviceKey);

    /** Milliseconds of a monotonic clock, for the write pacing: a wall clock
        set back would make every write pause. */
    virtual juce::int64 currentTimeMilliseconds();

    /** Sleeps the calling worker. */
    virtual void pause (int milliseconds);

    //==============================================================================
    /** The registered object, or the default one. Any thread. */
    static DSPProxyServices& get();

    /** Registers an object (null: the default again) and returns the one
        before. The object must outlive its use. */
    static DSPProxyServices* setInstance (DSPProxyServices* services) noexcept;
};

//==============================================================================
/**
    Shows a device-parameter identifier to the device services, which read and
    write parameters through DSPParameterView. Refers to the identifier, which
    must outlive it; one thread at a time.
*/
class TavrinParameterView final : public DSPParameterView
{
public:
    explicit TavrinParameterView (XDSPTavrinParameterID& parameterToShow) : parameter (parameterToShow) {}

    bool isDeviceParameter() const override                  { return true; }
    juce::String getTargetPath() override;
    juce::int64 XgetUniqueKey() override;

    juce::uint16 XgetModuleID() const override;
    juce::String XgetModuleDefinitionName() const override;
    juce::uint8 XgetModuleType() const override;
    juce::uint8 XgetChannelID() const override;
    juce::uint8 XgetAuxID() const override;
    juce::uint8 XgetParamID() const override;

    void XsetModuleID (juce::uint16 moduleID) override;
    void XsetModuleDefinitionName (const juce::String& name) override;
    void XsetModuleType (juce::uint8 moduleType) override;
    void XsetChannelID (juce::uint8 channel) override;
    void XsetAuxID (juce::uint8 aux) override;
    void XsetParamID (juce::uint8 parameter) override;

private:
    XDSPTavrinParameterID& parameter;
};
