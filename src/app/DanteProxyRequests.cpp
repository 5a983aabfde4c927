/*
 * Passes reads and configuration requests for a general XDeviceProxy on to the XDanteDeviceProxy
 * behind it. Each call that takes a proxy first casts it with asDante. For a proxy of another
 * type, reads answer with a neutral value and requests do nothing. Single channel values are read
 * one by one, while getChannelTables, getInterfaceState and getDeviceState collect several in one
 * call. The class code here keeps no state of its own, so an answer reflects what the proxy holds
 * at the time of the call.
 */
#include "app/DanteProxyRequests.h"

#include "dante/XDanteBase.h"
#include "dante/XDanteDeviceProxy.h"
#include "dante_api/DrChannelFormat.h"

namespace
{
    // The cast gives null for a proxy of another type, and every user of it has to test for that.
    // The const overload serves the reads and the other one serves the requests, so a read cannot
    // change the proxy by accident.
    const XDanteDeviceProxy* asDante (const XDeviceProxy& proxy)   { return dynamic_cast<const XDanteDeviceProxy*> (&proxy); }
    XDanteDeviceProxy* asDante (XDeviceProxy& proxy)               { return dynamic_cast<XDanteDeviceProxy*> (&proxy); }

    // The source must hold at least size bytes, since the length cannot be checked here. A null
    // source gives an empty optional, which a caller can tell apart from an address made of zeros.
    template <size_t size>
    std::optional<std::array<juce::uint8, size>> copyBytes (const juce::uint8* bytes)
    {
        if (bytes == nullptr)
            return {};

        std::array<juce::uint8, size> copy {};
        std::copy (bytes, bytes + size, copy.begin());
        return copy;
    }

    /** Runs the request on the proxy when it is a Dante proxy. */
    template <typename Request>
    void ask (XDeviceProxy& dante, Request&& request)
    {
        // A request for another kind of proxy is dropped without a sign to the caller. The request
        // runs before this returns, which is why the lambdas below may capture their arguments by
        // reference.
        if (auto* proxy = asDante (dante))
            request (*proxy);
    }
}

//==============================================================================
juce::String DanteProxyRequests::XgetDanteTransmitChannelName (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    // An empty name can mean either that the proxy is not a Dante one or that the proxy itself
    // returned an empty name. The channel number is passed on unchecked here and in the other
    // channel calls.
    return proxy != nullptr ? proxy->XgetDanteTransmitChannelName (channel) : juce::String();
}

juce::String DanteProxyRequests::XgetDanteTransmitChannelLabel (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    return proxy != nullptr ? proxy->XgetDanteTransmitChannelLabel (channel) : juce::String();
}

bool DanteProxyRequests::XgetDanteTransmitChannelMuteState (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    // Without a Dante proxy the channel counts as muted, so the fallback is true here, whereas the
    // enable state below falls back to false.
    return proxy == nullptr || proxy->XgetDanteTransmitChannelMuteState (channel);
}

bool DanteProxyRequests::XgetDanteTransmitChannelEnableState (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    return proxy != nullptr && proxy->XgetDanteTransmitChannelEnableState (channel);
}

const dr_format_t* DanteProxyRequests::XgetDanteTransmitChannelSamplingRate (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    // The result may be null, and callers must test it or pass it to getSampleRate, which accepts
    // null.
    return proxy != nullptr ? proxy->XgetDanteTransmitChannelSamplingRate (channel) : nullptr;
}

juce::String DanteProxyRequests::XgetDanteReceiveChannelName (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    return proxy != nullptr ? proxy->XgetDanteReceiveChannelName (channel) : juce::String();
}

juce::String DanteProxyRequests::XgetDanteReceiveConnectionName (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    // This is the name of the connection, a different value from the receive channel's own name
    // returned above.
    return proxy != nullptr ? proxy->XgetDanteReceiveConnectionName (channel) : juce::String();
}

bool DanteProxyRequests::XgetDanteReceiveChannelMuteState (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    // As on the transmit side, a proxy of another type reads as muted.
    return proxy == nullptr || proxy->XgetDanteReceiveChannelMuteState (channel);
}

const dr_format_t* DanteProxyRequests::XgetDanteReceiveChannelSamplingRate (const XDeviceProxy& dante, int channel) const
{
    auto* proxy = asDante (dante);
    return proxy != nullptr ? proxy->XgetDanteReceiveChannelSamplingRate (channel) : nullptr;
}

juce::int64 DanteProxyRequests::getSampleRate (const dr_format_t* format) const
{
    // A null format gives 0, so the result of the sampling-rate reads can be passed straight in. A
    // format with a sampleRate of 48000 gives 48000.
    return format != nullptr ? (juce::int64) format->sampleRate : 0;
}

DanteProxyRequestRole::ChannelTables DanteProxyRequests::getChannelTables (const XDeviceProxy& dante) const
{
    auto* proxy = asDante (dante);

    if (proxy == nullptr)
        return {};

    // These are pointers to the tables and not copies, so they must not be used after the tables
    // are gone. The entries are matched by position: the five transmit tables come first, then the
    // four receive tables, in the order in which ChannelTables declares its members.
    return { &proxy->getTransmitChannelNameTable(), &proxy->getTransmitChannelLabelTable(),
             &proxy->getTransmitChannelMuteTable(), &proxy->getTransmitChannelEnableTable(),
             &proxy->getTransmitChannelFormatTable(), &proxy->getReceiveChannelNameTable(),
             &proxy->getReceiveConnectionNameTable(), &proxy->getReceiveChannelMuteTable(),
             &proxy->getReceiveChannelFormatTable() };
}

DanteProxyRequestRole::InterfaceState DanteProxyRequests::getInterfaceState (const XDeviceProxy& dante, int i) const
{
    auto* proxy = asDante (dante);
    InterfaceState state;

    // The proxy logs each getter's bad index; the caller has logged it once already.
    if (proxy == nullptr || i < 0 || i >= XDanteDeviceProxy::numInterfaces)
        return state;

    state.online = proxy->XgetDanteInterfaceOnline (i);
    state.linkSpeed = proxy->XgetDanteInterfaceSpeed (i);
    state.transmitUtilisation = proxy->XgetDanteIfstatTxUtilitization (i);
    state.transmitErrors = proxy->XgetDanteIfstatTxErrorCount (i);
    state.receiveUtilisation = proxy->XgetDanteIfstatRxUtilitization (i);
    state.receiveErrors = proxy->XgetDanteIfstatRxErrorCount (i);
    state.flags = proxy->XgetDanteIfstatFlags (i);
    state.clockState = proxy->XgetDanteDeviceClockState (i);
    state.clockStateName = proxy->XgetDanteDeviceClockStateName (i);
    // The addresses are copied out byte by byte, six for the hardware address and four for each of
    // the others, so the state stays valid when the proxy's own data changes. An address for which
    // the proxy returns null stays empty.
    state.mac = copyBytes<6> (proxy->XgetDanteDeviceMac (i));
    state.ip = copyBytes<4> (proxy->XgetDanteDeviceIp (i));
    state.subnetMask = copyBytes<4> (proxy->XgetDanteDeviceSubnetMask (i));
    state.gateway = copyBytes<4> (proxy->XgetDanteDeviceGateway (i));
    state.dns = copyBytes<4> (proxy->XgetDanteDeviceDNS (i));
    state.dhcp = proxy->XgetDanteDeviceDHCP (i);
    return state;
}

DanteProxyRequestRole::DeviceState DanteProxyRequests::getDeviceState (const XDeviceProxy& dante) const
{
    auto* proxy = asDante (dante);
    DeviceState state;

    // The default state is returned as it is, so a caller cannot tell from it alone that the proxy
    // was of another type.
    if (proxy == nullptr)
        return state;

    state.latency = proxy->getLatencyUs();
    state.framesPerPacket = proxy->getFramesPerPacket();
    state.minimumLatency = proxy->getMinLatencyUs();
    state.clockStatus = proxy->getServoState();
    state.clockStatusName = proxy->getServoStateName();
    // The three details have neutral names in the state, so this order is what fixes their
    // meaning: the clocking word, the extended word and the extended field.
    state.clockDetail1 = proxy->getClockingWord();
    state.clockDetail2 = proxy->getClockingExtWord();
    state.clockDetail3 = proxy->getClockingExtField();
    return state;
}

juce::String DanteProxyRequests::getMonitoringUnavailableText() const
{
    // The existing instance is looked up and none is created, because merely asking for a status
    // text must not bring Dante control into being. An empty text means that there is nothing to
    // report: either there is no instance or monitoring is not marked unavailable.
    auto* base = XDanteBase::getInstanceIfExists();
    return base != nullptr && XDanteBase::isMonitoringUnavailable() ? base->getMonitoringStatusText() : juce::String();
}

//==============================================================================
void DanteProxyRequests::XconfigSetDeviceName (XDeviceProxy& dante, const juce::String& name)
{
    // None of these requests returns a result, so the caller learns of an effect only by reading
    // the proxy's state later.
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigSetDeviceName (name); });
}

void DanteProxyRequests::XconfigSetDeviceTransmitChannelEnable (XDeviceProxy& dante, int channel, bool enable)
{
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigSetDeviceTransmitChannelEnable (channel, enable); });
}

void DanteProxyRequests::XconfigSetDeviceTransmitChannelMute (XDeviceProxy& dante, int channel, bool mute)
{
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigSetDeviceTransmitChannelMute (channel, mute); });
}

void DanteProxyRequests::XconfigSetDeviceReceiveChannelMute (XDeviceProxy& dante, int channel, bool mute)
{
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigSetDeviceReceiveChannelMute (channel, mute); });
}

void DanteProxyRequests::XconfigSetDeviceTransmitChannelLabel (XDeviceProxy& dante, int channel, const juce::String& label)
{
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigSetDeviceTransmitChannelLabel (channel, label); });
}

void DanteProxyRequests::XconfigSetDeviceReceiveChannelName (XDeviceProxy& dante, int channel, const juce::String& name)
{
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigSetDeviceReceiveChannelName (channel, name); });
}

void DanteProxyRequests::XconfigClearDeviceReceiveChannel (XDeviceProxy& dante, int channel)
{
    // Takes just the channel, as the counterpart of the connect request below, which also needs
    // the names of the source.
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigClearDeviceReceiveChannel (channel); });
}

void DanteProxyRequests::XconfigConnectDeviceReceiveChannel (XDeviceProxy& dante, int channel, const juce::String& transmitChannelName,
                                                             const juce::String& transmitDeviceName)
{
    // The two names change places: this method takes the channel name first, the proxy the device
    // name first. Channel 3 with "Left" and "StageBox" becomes a call with 3, "StageBox", "Left".
    // Both are strings, so the compiler would not notice a mix-up.
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigConnectDeviceReceiveChannel (channel, transmitDeviceName, transmitChannelName); });
}

void DanteProxyRequests::XconfigDeviceUnicastPerformance (XDeviceProxy& dante, juce::uint64 latency, juce::uint64 framesPerPacket)
{
    // Both values go out in one request, so a caller that wants to change one must supply the
    // other too. They share a type, and only their order tells them apart.
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigDeviceUnicastPerformance (latency, framesPerPacket); });
}

void DanteProxyRequests::XconfigDeviceInterfaceStatic (XDeviceProxy& dante, int interfaceIndex, juce::uint32 address,
                                                       juce::uint32 netmask, juce::uint32 dnsServer, juce::uint32 gateway)
{
    // The four addresses share one integer type and are told apart by position alone. The DNS
    // server comes before the gateway here, while getInterfaceState fills in the gateway first.
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigDeviceInterfaceStatic (interfaceIndex, address, netmask, dnsServer, gateway); });
}

void DanteProxyRequests::XconfigDeviceInterfaceDynamic (XDeviceProxy& dante, int interfaceIndex)
{
    // Needs no addresses, unlike the static request above; the index alone selects the interface.
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigDeviceInterfaceDynamic (interfaceIndex); });
}

void DanteProxyRequests::XconfigDeviceEncodingFormat (XDeviceProxy& dante, juce::uint32 encoding)
{
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigDeviceEncodingFormat (encoding); });
}

void DanteProxyRequests::XconfigDeviceSamplingRate (XDeviceProxy& dante, juce::uint32 rate)
{
    // The rate goes to the proxy as given, with no check here that the device supports it.
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigDeviceSamplingRate (rate); });
}

void DanteProxyRequests::XconfigDeviceClockingSlaveOnly (XDeviceProxy& dante, bool on)
{
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigDeviceClockingSlaveOnly (on); });
}

void DanteProxyRequests::XconfigDeviceClockingPerferredMaster (XDeviceProxy& dante, bool on)
{
    // This and the slave-only switch are separate requests, and sending one does not send the
    // other.
    ask (dante, [&] (XDanteDeviceProxy& p) { p.XconfigDeviceClockingPerferredMaster (on); });
}

void DanteProxyRequests::XsendDeviceIfstatClearError (XDeviceProxy& dante)
{
    ask (dante, [] (XDanteDeviceProxy& p) { p.XsendDeviceIfstatClearError(); });
}

void DanteProxyRequests::XsendDeviceIfstatQuery (XDeviceProxy& dante)
{
    ask (dante, [] (XDanteDeviceProxy& p) { p.XsendDeviceIfstatQuery(); });
}

void DanteProxyRequests::XsendDeviceIdentify (XDeviceProxy& dante)
{
    ask (dante, [] (XDanteDeviceProxy& p) { p.XsendDeviceIdentify(); });
}

void DanteProxyRequests::XsendDeviceSoftReset (XDeviceProxy& dante)
{
    ask (dante, [] (XDanteDeviceProxy& p) { p.XsendDeviceSoftReset(); });
}

void DanteProxyRequests::XcleanupAndDisconnectDevice (XDeviceProxy& dante)
{
    ask (dante, [] (XDanteDeviceProxy& p) { p.XcleanupAndDisconnectDevice(); });
}

void DanteProxyRequests::setProxyFlag (XDeviceProxy& dante, juce::uint8 flag)
{
    // The flag turns interface-statistics polling on while the device is online.
    ask (dante, [flag] (XDanteDeviceProxy& p) { p.XsetIfstatPolling (flag != 0); });
}
