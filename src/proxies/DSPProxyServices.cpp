/*
 * Passes each request of the DSP parameter proxies straight to the singleton service of its device
 * family and hands the service's bool back unchanged, with no retry, lock or logging here. Callers
 * reach these virtual methods through get(), which picks the object registered with setInstance or
 * else a default one built on first use, so swapping the object redirects later calls together.
 * TavrinParameterView works the other way round: the services receive it as a DSPParameterView,
 * and its getters and setters act directly on the identifier it refers to, without keeping a copy.
 */
#include "proxies/DSPProxyServices.h"

#include "model/XDSPTavrinParameterID.h"
#include "proxies/XDravikDeviceProxyManager.h"
#include "proxies/XHalvoranDeviceProxyManager.h"
#include "services/X3rdPartyService.h"
#include "services/XDravikService.h"
#include "services/XGenericDSPService.h"
#include "services/XHalvoranService.h"

#include <atomic>

namespace
{
    // Null means that the default object serves. The pointer is not owned: replacing it deletes
    // nothing.
    std::atomic<DSPProxyServices*> registered { nullptr };
}

bool DSPProxyServices::compactWrite (const XDeviceID* identity, DSPParameterView* parameter, juce::uint32 value,
                                     juce::uint64 onConnection)
{
    return XHalvoranService::getInstance().XsendDSPWriteCommand (identity, parameter, value, onConnection);
}

// The caller's variable goes through by reference, and this layer neither initialises it nor
// resets it when the result is false. The other reads here work the same way.
bool DSPProxyServices::compactRead (const XDeviceID* identity, DSPParameterView* parameter, int& value)
{
    return XHalvoranService::getInstance().XsendDSPReadCommand (identity, parameter, value);
}

void DSPProxyServices::addCompactPollDevice (juce::uint64 deviceKey)
{
    XHalvoranService::getInstance().XaddDSPPollDevice (deviceKey);
}

void DSPProxyServices::removeCompactPollDevice (juce::uint64 deviceKey)
{
    XHalvoranService::getInstance().XremoveDSPPollDevice (deviceKey);
}

bool DSPProxyServices::rackWrite (const XDeviceID* identity, const juce::String& targetPath, juce::int32 value,
                                  juce::uint64 onConnection)
{
    return XDravikService::getInstance().XsendDSPWrite (identity, targetPath, value, onConnection);
}

// Text goes through the service's CTL requests, whereas numbers go through its DSP requests;
// rackRead and rackTextRead are split in the same way, so a value's type decides which pair to
// use.
bool DSPProxyServices::rackTextWrite (const XDeviceID* identity, const juce::String& targetPath, const juce::String& text,
                                      juce::uint64 onConnection)
{
    return XDravikService::getInstance().XsendCTLWrite (identity, targetPath, text, onConnection);
}

bool DSPProxyServices::rackRead (const XDeviceID* identity, const juce::String& targetPath, juce::uint64 key,
                                 juce::int32& value)
{
    return XDravikService::getInstance().XsendDSPRead (identity, targetPath, key, value);
}

bool DSPProxyServices::rackTextRead (const XDeviceID* identity, const juce::String& targetPath, juce::uint64 key,
                                     juce::String& text)
{
    return XDravikService::getInstance().XsendCTLRead (identity, targetPath, key, text);
}

bool DSPProxyServices::rackSubscribe (const XDeviceID* identity, const juce::StringArray& targetPaths)
{
    return XDravikService::getInstance().XsendDSPSubscriptionMessage (identity, targetPaths);
}

bool DSPProxyServices::rackUnsubscribe (const XDeviceID* identity, const juce::StringArray& targetPaths)
{
    return XDravikService::getInstance().XsendDSPUnsubscriptionMessage (identity, targetPaths);
}

bool DSPProxyServices::genericTCP (const XGenericProtocolDescription* description, const XGenericMessageDescription* message,
                                   const XGenericMessageDescription* reply, XDSPGenericParameterID* parameter,
                                   const juce::Array<juce::var>* fieldValues, const juce::var& value)
{
    return XGenericDSPService::getInstance().XsendDSPTCPCommand (description, message, reply, parameter, fieldValues, value);
}

// Unlike genericTCP, this takes no reply description, so a caller cannot state here what answer it
// expects.
bool DSPProxyServices::genericUDP (const XGenericProtocolDescription* description, const XGenericMessageDescription* message,
                                   XDSPGenericParameterID* parameter, const juce::Array<juce::var>* fieldValues,
                                   const juce::var& value)
{
    return XGenericDSPService::getInstance().XsendDSPUDPCommand (description, message, parameter, fieldValues, value);
}

bool DSPProxyServices::thirdPartyWrite (ThirdPartyParameter* parameter, const juce::MemoryBlock& request)
{
    return X3rdPartyService::getInstance().XsendDSPWriteCommand (parameter, request);
}

bool DSPProxyServices::thirdPartyRead (ThirdPartyParameter* parameter, const juce::MemoryBlock& request, int& value)
{
    return X3rdPartyService::getInstance().XsendDSPReadCommand (parameter, request, value);
}

bool DSPProxyServices::thirdPartyTestWrite (ThirdPartyParameter* parameter, const juce::MemoryBlock& request)
{
    return X3rdPartyService::getInstance().XsendDSPTestWriteCommand (parameter, request);
}

bool DSPProxyServices::thirdPartyTestRead (ThirdPartyParameter* parameter, const juce::MemoryBlock& request, int& value)
{
    return X3rdPartyService::getInstance().XsendDSPTestReadCommand (parameter, request, value);
}

bool DSPProxyServices::thirdPartyTestConnection (ThirdPartyParameter* parameter)
{
    return X3rdPartyService::getInstance().XtestTCPConnection (parameter);
}

DeviceProxyManagerBase::ProxyPointer DSPProxyServices::findDeviceProxy (juce::uint64 deviceKey)
{
    // The compact manager is asked first, so a key known to both managers gives the compact proxy.
    // A miss here must fall through instead of returning null, or rack devices would never be
    // found.
    if (auto* compact = XHalvoranDeviceProxyManager::XgetInstance())
        if (auto proxy = compact->findDeviceProxy (deviceKey))
            return proxy;

    // The last place to look, so its result is returned even when it is null.
    if (auto* rack = XDravikDeviceProxyManager::XgetInstance())
        return rack->findDeviceProxy (deviceKey);

    return {};
}

juce::int64 DSPProxyServices::currentTimeMilliseconds()
{
    // The counter is a double with fractions of a millisecond, and the cast drops them: 10.9
    // becomes 10 and 11.1 becomes 11, so readings 0.2 ms apart can differ by 1. Use only
    // differences between readings, since the value is not a date.
    return (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

void DSPProxyServices::pause (int milliseconds)
{
    juce::Thread::sleep (milliseconds);
}

DSPProxyServices& DSPProxyServices::get()
{
    // Built once, on the first call, even when another object is registered; C++ makes this
    // initialisation safe when several threads arrive together.
    static DSPProxyServices defaultServices;

    // Loaded once into a local, so the pointer tested is the one dereferenced even if setInstance
    // runs in between. The reference returned does not follow a later change.
    if (auto* services = registered.load())
        return *services;

    return defaultServices;
}

DSPProxyServices* DSPProxyServices::setInstance (DSPProxyServices* services) noexcept
{
    // The swap is one atomic step, so two threads registering at once cannot both receive the same
    // earlier object. Passing the result back later restores the earlier state, including null for
    // the default.
    return registered.exchange (services);
}

//==============================================================================
juce::String TavrinParameterView::getTargetPath()
{
    // The refresh must come before the read, or the path returned could be one from before the
    // identifier last changed.
    parameter.xrefreshTargetPath();
    return parameter.getTargetPath();
}

juce::int64 TavrinParameterView::XgetUniqueKey()                  { return parameter.XgetUniqueKey(); }
// The view's module ID is the identifier's component ID; XsetModuleID writes the same field, so
// the pair must stay matched.
juce::uint16 TavrinParameterView::XgetModuleID() const            { return parameter.XgetComponentID(); }
juce::String TavrinParameterView::XgetModuleDefinitionName() const { return parameter.XgetModuleName(); }
juce::uint8 TavrinParameterView::XgetModuleType() const           { return parameter.XgetModType(); }
juce::uint8 TavrinParameterView::XgetChannelID() const            { return parameter.XgetChannelID(); }
juce::uint8 TavrinParameterView::XgetAuxID() const                { return parameter.XgetAuxID(); }
juce::uint8 TavrinParameterView::XgetParamID() const              { return parameter.XgetParamID(); }

// The setters write through to the identifier, so a change made by a service remains after the
// view is gone.
void TavrinParameterView::XsetModuleID (juce::uint16 moduleID)                 { parameter.XsetComponentID (moduleID); }
void TavrinParameterView::XsetModuleDefinitionName (const juce::String& name)  { parameter.XsetModuleName (name); }
void TavrinParameterView::XsetModuleType (juce::uint8 moduleType)              { parameter.XsetModType (moduleType); }
void TavrinParameterView::XsetChannelID (juce::uint8 channel)                  { parameter.XsetChannelID (channel); }
void TavrinParameterView::XsetAuxID (juce::uint8 aux)                          { parameter.XsetAuxID (aux); }
void TavrinParameterView::XsetParamID (juce::uint8 value)                      { parameter.XsetParamID (value); }
