/*
 * Gives a physical device its Dante side: reads identity, clock, interface and channel values,
 * passes on configuration requests, and turns short action messages into listener calls. Recorded
 * values such as vendor, model and channel counts come through getDanteRecord(), live ones from
 * the DanteProxyRequestRole instance, which is handed the active Dante proxy with the call. Proxy
 * and role can both be absent; reads then give a fallback and requests are dropped without a
 * report. In the other direction, handleDanteAction() matches whole messages first and passes the
 * rest, split into letter and channel index, to handleChannelAction(). The overrides at the end
 * let a XHalvoranPhysicalDevice answer address questions without a Dante proxy.
 */
#include "proxies/XPhysicalDevice.h"

#include "containers/XPhysicalDanteDeviceStatusListener.h"
#include "containers/XPhysicalDeviceStatusListener.h"
#include "foundation/XLog.h"
#include "proxies/XDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "identity/XDanteDeviceID.h"

namespace
{
    // The result can be null, so each user tests it before the call. It is fetched afresh for each
    // use and not kept in the device.
    DanteProxyRequestRole* requests() noexcept       { return DanteProxyRequestRole::getInstance(); }

    // Keeps "no table" apart from "a table without entries": a null pointer gives an empty
    // optional, an empty table gives an engaged optional holding no strings. Callers can thus tell
    // unknown channels from a device with zero channels. The texts are copied, so the result does
    // not depend on the table afterwards.
    std::optional<juce::StringArray> toStringArray (const DanteProxyRequestRole::TextTable* table)
    {
        if (table == nullptr)
            return {};

        juce::StringArray texts;

        for (auto& text : *table)
            texts.add (text);

        return texts;
    }

    /** Passes a request on when there is a Dante proxy and a role to take it. */
    template <typename Request>
    void forward (XDeviceProxy* dante, Request&& request)
    {
        // The request runs before forward() returns, which is why the callers' lambdas may capture
        // their arguments by reference. Without proxy or role nothing happens, and the caller gets
        // no sign of it.
        if (dante != nullptr)
            if (auto* role = requests())
                request (*role, *dante);
    }

    /** What the role reads of the Dante proxy, or the fallback without either. */
    template <typename Result, typename Read>
    Result askRole (const XDeviceProxy* dante, Result fallback, Read&& read)
    {
        // Result is deduced from the fallback alone, so the fallback's type decides what the
        // caller receives; the static_cast brings the value read to that same type. The role is
        // held as const here, so read can only use its const members.
        const auto* role = requests();
        return dante != nullptr && role != nullptr ? static_cast<Result> (read (*role, *dante)) : fallback;
    }

    /** "u@5" gives ("u", 5); without "@" the whole message and index 0. */
    std::pair<juce::String, int> splitActionMessage (const juce::String& message)
    {
        // The first '@' splits the message. Text without leading digits after it reads as 0, so
        // "u", "u@" and "u@x" all end up with index 0, just like an explicit "u@0".
        const auto at = message.indexOfChar ('@');

        if (at < 0)
            return { message, 0 };

        return { message.substring (0, at), message.substring (at + 1).getIntValue() };
    }
}

//==============================================================================
juce::String XPhysicalDevice::XgetDanteDeviceName() const
{
    // The name is taken from the proxy's own identity, not through getDanteRecord() as the vendor
    // and model are. Proxy and identity are tested separately, since a proxy can be there with no
    // identity yet.
    if (auto* dante = activeDanteProxy())
        if (auto* record = dante->getDeviceIdentity())
            return record->XgetName();

    return {};
}

juce::String XPhysicalDevice::XgetDanteVendorName() const
{
    return readOr (getDanteRecord(), &XDanteDeviceID::XgetDanteVendorName, juce::String());
}

juce::String XPhysicalDevice::XgetDanteProductType() const
{
    return readOr (getDanteRecord(), &XDanteDeviceID::XgetDanteProductType, juce::String());
}

juce::String XPhysicalDevice::XgetDanteProductVersion() const
{
    return readOr (getDanteRecord(), &XDanteDeviceID::XgetDanteProductVersion, juce::String());
}

juce::String XPhysicalDevice::XgetDanteModelName() const
{
    return readOr (getDanteRecord(), &XDanteDeviceID::XgetDanteModelName, juce::String());
}

juce::String XPhysicalDevice::XgetDanteSoftwareVersion() const
{
    return readOr (getDanteRecord(), &XDanteDeviceID::XgetDanteSoftwareVersion, juce::String());
}

juce::String XPhysicalDevice::XgetDanteFirmwareVersion() const
{
    return readOr (getDanteRecord(), &XDanteDeviceID::XgetDanteFirmwareVersion, juce::String());
}

juce::String XPhysicalDevice::getDanteMonitoringUnavailableText() const
{
    // The proxy only decides whether there is an answer: the text itself comes from the role
    // without reference to this device, so it is the same for every device that has an active
    // proxy.
    auto* role = requests();
    return activeDanteProxy() != nullptr && role != nullptr ? role->getMonitoringUnavailableText() : juce::String();
}

juce::int64 XPhysicalDevice::XgetDanteSamplingRate() const
{
    return readOr (getDanteRecord(), &XDanteDeviceID::XgetDanteSampleRate, (juce::int64) 0);
}

juce::Array<juce::uint64> XPhysicalDevice::XgetDanteAvailableSamplingRates() const
{
    return readOr (getDanteRecord(), &XDanteDeviceID::XgetDanteAvailableSampleRates, juce::Array<juce::uint64>());
}

juce::int64 XPhysicalDevice::XgetDanteEncoding() const
{
    return readOr (getDanteRecord(), &XDanteDeviceID::XgetDanteEncoding, (juce::int64) 0);
}

juce::Array<juce::uint64> XPhysicalDevice::XgetDanteAvailableEncodings() const
{
    return readOr (getDanteRecord(), &XDanteDeviceID::XgetDanteAvailableEncodings, juce::Array<juce::uint64>());
}

juce::uint32 XPhysicalDevice::XgetDanteCapabilityMask() const
{
    return readOr (getDanteRecord(), &XDanteDeviceID::XgetDanteCapabilityMask, (juce::uint32) 0);
}

bool XPhysicalDevice::XisDantePreferredMaster() const
{
    return readOr (getDanteRecord(), &XDanteDeviceID::XisDanteClockPreferredMaster, false);
}

int XPhysicalDevice::XgetDanteInterfaceCount() const
{
    // This count also bounds the interface loops in handleDanteAction(): at 0, the "q" and "r"
    // messages reach no Dante listener.
    return readOr (getDanteRecord(), &XDanteDeviceID::XgetDanteNumInterface, 0);
}

int XPhysicalDevice::XgetDanteInputCount() const
{
    return readOr (getDanteRecord(), &XDanteDeviceID::XgetDanteNumIn, 0);
}

int XPhysicalDevice::XgetDanteOutputCount() const
{
    return readOr (getDanteRecord(), &XDanteDeviceID::XgetDanteNumOut, 0);
}

//==============================================================================
DanteProxyRequestRole::DeviceState XPhysicalDevice::getDeviceState() const
{
    // Fetches the whole state in one read; the accessors below each do this again and pick one
    // field. Code that needs several values from the same moment should call this once and keep
    // the result, as two accessor calls are two separate reads.
    return askRole (activeDanteProxy(), DanteProxyRequestRole::DeviceState(),
                    [] (auto& r, auto& d) { return r.getDeviceState (d); });
}

juce::int64 XPhysicalDevice::XgetDanteLatency() const               { return (juce::int64) getDeviceState().latency; }
juce::int64 XPhysicalDevice::XgetDanteFramesPerPacket() const       { return (juce::int64) getDeviceState().framesPerPacket; }
juce::int64 XPhysicalDevice::XgetDanteMinimumLatency() const        { return (juce::int64) getDeviceState().minimumLatency; }
juce::int32 XPhysicalDevice::XgetDanteClockStatus() const           { return getDeviceState().clockStatus; }
juce::String XPhysicalDevice::XgetDanteClockStatusName() const      { return getDeviceState().clockStatusName; }
juce::uint32 XPhysicalDevice::XgetDanteClockDetail1() const         { return getDeviceState().clockDetail1; }
juce::uint32 XPhysicalDevice::XgetDanteClockDetail2() const         { return getDeviceState().clockDetail2; }
juce::int16 XPhysicalDevice::XgetDanteClockDetail3() const          { return getDeviceState().clockDetail3; }

//==============================================================================
std::optional<DanteProxyRequestRole::InterfaceState> XPhysicalDevice::getInterfaceState (int interfaceIndex, const char* operation,
                                                                                          const char* logOwner) const
{
    // Common gate for the per-interface getters below. An empty result means no active proxy, an
    // index other than 0 or 1, or no role; only the bad index is logged. The operation and owner
    // texts serve that log line alone and do not affect what is read.
    auto* dante = activeDanteProxy();

    if (dante == nullptr)
        return {};

    // Tested after the proxy, so a bad index on a device without an active proxy returns empty
    // without filling the log.
    if (interfaceIndex != 0 && interfaceIndex != 1)
    {
        // Owner and operation are joined without a separator, so the owner text has to bring its
        // own. With "XPhysicalDevice->", "XgetDanteDeviceClockState" and index 2 the line reads
        // "XPhysicalDevice->XgetDanteDeviceClockState: Invalid interface Number 2".
        XUtility::XlogMessageString (XUtility::XlogError, juce::String (logOwner) + operation + ": Invalid interface Number "
                                                              + juce::String (interfaceIndex));
        return {};
    }

    if (auto* role = requests())
        return role->getInterfaceState (*dante, interfaceIndex);

    return {};
}

juce::int32 XPhysicalDevice::XgetDanteDeviceClockState (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteDeviceClockState", "XPhysicalDevice->");
    // A 0 can mean that no state was available as well as a state reported as 0; callers that must
    // tell them apart need getInterfaceState() itself.
    return state ? state->clockState : 0;
}

juce::String XPhysicalDevice::XgetDanteDeviceClockStateName (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteDeviceClockStateName", "XPhysicalDevice->");
    return state ? state->clockStateName : juce::String();
}

bool XPhysicalDevice::XgetDanteInterfaceOnline (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteInterfaceOnline", interfaceLogOwner());
    // False covers both an interface that is offline and one whose state could not be read.
    return state && state->online;
}

std::optional<std::array<juce::uint8, 4>> XPhysicalDevice::XgetDanteDeviceIp (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteDeviceIp", interfaceLogOwner());
    // Two optionals fold into one here: the result is empty when there is no interface state, and
    // also when there is a state that holds no address. The mask, gateway, DNS and MAC getters
    // below work the same way.
    return state ? state->ip : std::nullopt;
}

std::optional<std::array<juce::uint8, 4>> XPhysicalDevice::XgetDanteDeviceSubnetMask (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteDeviceSubnetMask", interfaceLogOwner());
    return state ? state->subnetMask : std::nullopt;
}

std::optional<std::array<juce::uint8, 4>> XPhysicalDevice::XgetDanteDeviceGateway (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteDeviceGateway", interfaceLogOwner());
    return state ? state->gateway : std::nullopt;
}

std::optional<std::array<juce::uint8, 4>> XPhysicalDevice::XgetDanteDeviceDNS (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteDeviceDNS", interfaceLogOwner());
    return state ? state->dns : std::nullopt;
}

bool XPhysicalDevice::XgetDanteDeviceDHCP (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteDeviceDHCP", interfaceLogOwner());
    // False does not prove a static address: it is also the answer when the interface state could
    // not be read.
    return state && state->dhcp;
}

std::optional<std::array<juce::uint8, 6>> XPhysicalDevice::XgetDanteDeviceMac (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteDeviceMac", interfaceLogOwner());
    return state ? state->mac : std::nullopt;
}

juce::uint32 XPhysicalDevice::XgetDanteInterfaceSpeed (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteInterfaceSpeed", interfaceLogOwner());
    return state ? (juce::uint32) state->linkSpeed : 0;
}

juce::uint32 XPhysicalDevice::XgetDanteInterfaceTxUtil (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteInterfaceTxUtil", interfaceLogOwner());
    return state ? state->transmitUtilisation : 0;
}

juce::uint32 XPhysicalDevice::XgetDanteInterfaceTxError (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteInterfaceTxError", interfaceLogOwner());
    // As with the other counters and rates here, 0 is also returned when there is no state, so it
    // does not by itself show an error-free link.
    return state ? state->transmitErrors : 0;
}

juce::uint32 XPhysicalDevice::XgetDanteInterfaceRxUtil (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteInterfaceRxUtil", interfaceLogOwner());
    return state ? state->receiveUtilisation : 0;
}

juce::uint32 XPhysicalDevice::XgetDanteInterfaceRxError (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteInterfaceRxError", interfaceLogOwner());
    return state ? state->receiveErrors : 0;
}

juce::uint16 XPhysicalDevice::XgetDanteInterfaceFlags (int i) const
{
    auto state = getInterfaceState (i, "XgetDanteInterfaceFlags", interfaceLogOwner());
    return state ? state->flags : 0;
}

//==============================================================================
DanteProxyRequestRole::ChannelTables XPhysicalDevice::getChannelTables() const
{
    // Gathers the table pointers in one read. The struct is returned by value, but the tables it
    // points to are not copied, and the nine accessors below hand out those same pointers; callers
    // must not delete them and should be ready for null.
    return askRole (activeDanteProxy(), DanteProxyRequestRole::ChannelTables(),
                    [] (auto& r, auto& d) { return r.getChannelTables (d); });
}

const XPhysicalDevice::TextTable* XPhysicalDevice::XgetDanteTransmitChannelNameTable() const           { return getChannelTables().transmitNames; }
const XPhysicalDevice::TextTable* XPhysicalDevice::XgetDanteTransmitChannelLabelTable() const          { return getChannelTables().transmitLabels; }
const XPhysicalDevice::StateTable* XPhysicalDevice::XgetDanteTransmitChannelMuteTable() const          { return getChannelTables().transmitMutes; }
const XPhysicalDevice::StateTable* XPhysicalDevice::XgetDanteTransmitChannelEnableTable() const        { return getChannelTables().transmitEnables; }
const XPhysicalDevice::FormatTable* XPhysicalDevice::XgetDanteTransmitChannelSamplingRateTable() const { return getChannelTables().transmitFormats; }
const XPhysicalDevice::TextTable* XPhysicalDevice::XgetDanteReceiveChannelNameTable() const            { return getChannelTables().receiveNames; }
const XPhysicalDevice::TextTable* XPhysicalDevice::XgetDanteReceiveConnectionNameTable() const         { return getChannelTables().receiveConnections; }
const XPhysicalDevice::StateTable* XPhysicalDevice::XgetDanteReceiveChannelMuteTable() const           { return getChannelTables().receiveMutes; }
const XPhysicalDevice::FormatTable* XPhysicalDevice::XgetDanteReceiveChannelSamplingRateTable() const  { return getChannelTables().receiveFormats; }

// These four copy the texts out of the tables, so the caller can keep the result without holding a
// pointer into the role's data. An empty optional means there was no table.
std::optional<juce::StringArray> XPhysicalDevice::getDanteReceiveChannelNames() const     { return toStringArray (XgetDanteReceiveChannelNameTable()); }
std::optional<juce::StringArray> XPhysicalDevice::getDanteTransmitChannelNames() const    { return toStringArray (XgetDanteTransmitChannelNameTable()); }
std::optional<juce::StringArray> XPhysicalDevice::getDanteTransmitChannelLabels() const   { return toStringArray (XgetDanteTransmitChannelLabelTable()); }
std::optional<juce::StringArray> XPhysicalDevice::getDanteReceiveConnectionNames() const  { return toStringArray (XgetDanteReceiveConnectionNameTable()); }

//==============================================================================
juce::String XPhysicalDevice::XgetDanteTransmitChannelName (int channel) const
{
    // The channel index is handed to the role as it came, without a range test here; the same
    // holds for the other single-channel getters.
    return askRole (activeDanteProxy(), juce::String(),
                    [channel] (auto& r, auto& d) { return r.XgetDanteTransmitChannelName (d, channel); });
}

juce::String XPhysicalDevice::XgetDanteTransmitChannelLabel (int channel) const
{
    return askRole (activeDanteProxy(), juce::String(),
                    [channel] (auto& r, auto& d) { return r.XgetDanteTransmitChannelLabel (d, channel); });
}

bool XPhysicalDevice::XgetDanteTransmitChannelMuteState (int channel) const
{
    // The fallback is true: without a proxy or role a channel reads as muted, so a caller does not
    // take an unreachable channel for one that passes audio. The receive mute getter does the
    // same, while the enable getter falls back to false.
    return askRole (activeDanteProxy(), true,
                    [channel] (auto& r, auto& d) { return r.XgetDanteTransmitChannelMuteState (d, channel); });
}

bool XPhysicalDevice::XgetDanteTransmitChannelEnableState (int channel) const
{
    return askRole (activeDanteProxy(), false,
                    [channel] (auto& r, auto& d) { return r.XgetDanteTransmitChannelEnableState (d, channel); });
}

const dr_format_t* XPhysicalDevice::XgetDanteTransmitChannelSamplingRate (int channel) const
{
    // The cast gives askRole() its result type; a bare nullptr would make it deduce std::nullptr_t
    // instead of a format pointer. The caller has to test for null before reading the format.
    return askRole (activeDanteProxy(), (const dr_format_t*) nullptr,
                    [channel] (auto& r, auto& d) { return r.XgetDanteTransmitChannelSamplingRate (d, channel); });
}

juce::String XPhysicalDevice::XgetDanteReceiveChannelName (int channel) const
{
    return askRole (activeDanteProxy(), juce::String(),
                    [channel] (auto& r, auto& d) { return r.XgetDanteReceiveChannelName (d, channel); });
}

juce::String XPhysicalDevice::XgetDanteReceiveConnectionName (int channel) const
{
    return askRole (activeDanteProxy(), juce::String(),
                    [channel] (auto& r, auto& d) { return r.XgetDanteReceiveConnectionName (d, channel); });
}

bool XPhysicalDevice::XgetDanteReceiveChannelMuteState (int channel) const
{
    return askRole (activeDanteProxy(), true,
                    [channel] (auto& r, auto& d) { return r.XgetDanteReceiveChannelMuteState (d, channel); });
}

const dr_format_t* XPhysicalDevice::XgetDanteReceiveChannelSamplingRate (int channel) const
{
    return askRole (activeDanteProxy(), (const dr_format_t*) nullptr,
                    [channel] (auto& r, auto& d) { return r.XgetDanteReceiveChannelSamplingRate (d, channel); });
}

//==============================================================================
// Requests: passed on unchanged when there is a Dante proxy to take them.
void XPhysicalDevice::XsetDanteProxyFlag (juce::uint8 flag)
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.setProxyFlag (d, flag); });
}

void XPhysicalDevice::XcleanupAndDisconnectDevice()
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XcleanupAndDisconnectDevice (d); });
}

void XPhysicalDevice::XsendDeviceSoftReset()
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XsendDeviceSoftReset (d); });
}

void XPhysicalDevice::XsendDeviceIdentify()
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XsendDeviceIdentify (d); });
}

void XPhysicalDevice::XsendDeviceIfstatQuery()
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XsendDeviceIfstatQuery (d); });
}

void XPhysicalDevice::XsendDeviceIfstatClearError()
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XsendDeviceIfstatClearError (d); });
}

void XPhysicalDevice::XconfigDeviceClockingPerferredMaster (bool on)
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigDeviceClockingPerferredMaster (d, on); });
}

void XPhysicalDevice::XconfigDeviceClockingSlaveOnly (bool on)
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigDeviceClockingSlaveOnly (d, on); });
}

void XPhysicalDevice::XconfigDeviceSamplingRate (juce::int64 rate)
{
    // The rate is narrowed to 32 bits, so it must lie between 0 and 4294967295. 48000 passes
    // unchanged, whereas -1 would arrive as 4294967295.
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigDeviceSamplingRate (d, (juce::uint32) rate); });
}

void XPhysicalDevice::XconfigDeviceEncodingFormat (juce::int64 encoding)
{
    // Narrowed to 32 bits like the sampling rate, with the same range for the value.
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigDeviceEncodingFormat (d, (juce::uint32) encoding); });
}

void XPhysicalDevice::XconfigDeviceInterfaceDynamic (int i)
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigDeviceInterfaceDynamic (d, i); });
}

void XPhysicalDevice::XconfigDeviceInterfaceStatic (int i, juce::uint32 address, juce::uint32 netmask,
                                                    juce::uint32 dnsServer, juce::uint32 gateway)
{
    // Mind the order: the DNS server comes before the gateway. All four addresses are plain 32-bit
    // integers, so the compiler does not notice two that are swapped.
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigDeviceInterfaceStatic (d, i, address, netmask, dnsServer, gateway); });
}

void XPhysicalDevice::XconfigDeviceUnicastPerformance (juce::int64 latency, juce::int64 framesPerPacket)
{
    // Both values become unsigned, so they must not be negative: -1 would turn into the largest
    // 64-bit number.
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigDeviceUnicastPerformance (d, (juce::uint64) latency, (juce::uint64) framesPerPacket); });
}

void XPhysicalDevice::XconfigConnectDeviceReceiveChannel (int channel, const juce::String& transmitChannelName,
                                                          const juce::String& transmitDeviceName)
{
    // The transmit channel comes first and its device second; both are strings, so a swapped pair
    // compiles and asks for a different source.
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigConnectDeviceReceiveChannel (d, channel, transmitChannelName, transmitDeviceName); });
}

void XPhysicalDevice::XconfigClearDeviceReceiveChannel (int channel)
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigClearDeviceReceiveChannel (d, channel); });
}

void XPhysicalDevice::XconfigSetDeviceReceiveChannelName (int channel, const juce::String& channelName)
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigSetDeviceReceiveChannelName (d, channel, channelName); });
}

void XPhysicalDevice::XconfigSetDeviceTransmitChannelLabel (int channel, const juce::String& label)
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigSetDeviceTransmitChannelLabel (d, channel, label); });
}

void XPhysicalDevice::XconfigSetDeviceReceiveChannelMute (int channel, bool mute)
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigSetDeviceReceiveChannelMute (d, channel, mute); });
}

void XPhysicalDevice::XconfigSetDeviceTransmitChannelMute (int channel, bool mute)
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigSetDeviceTransmitChannelMute (d, channel, mute); });
}

void XPhysicalDevice::XconfigSetDeviceTransmitChannelEnable (int channel, bool enable)
{
    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigSetDeviceTransmitChannelEnable (d, channel, enable); });
}

void XPhysicalDevice::XconfigSetDeviceName (const juce::String& newName)
{
    // The touch is noted only when there is a proxy to rename, and before the request is passed
    // on. It does not depend on the role, so it does not show that a rename was really sent.
    if (activeDanteProxy() != nullptr)
        noteTouchedByUser();

    forward (activeDanteProxy(), [&] (DanteProxyRequestRole& r, XDeviceProxy& d) { r.XconfigSetDeviceName (d, newName); });
}

//==============================================================================
bool XPhysicalDevice::handleDanteAction (XDeviceProxy& dante, const juce::String& message)
{
    // Returns true when the message was recognised, whether or not a listener was registered, and
    // false when neither this method nor handleChannelAction() knows it. Comparison is with the
    // whole message, so "o" is handled here, but "o@1" falls through to the channel letters and is
    // refused there.
    auto& list = danteStatusListeners;
    auto* record = getDanteRecord();
    // Read once, so that each call for one message reports the same total, even if the record
    // changes while the listeners run.
    const int interfaceCount = XgetDanteInterfaceCount();

    // Identity, addresses and settings (the monitoring server's coming and going among
    // them) are what a Dante device's tile writes: it is asked to repaint.
    if (message == "o" || message == "q" || message == "s")
        callEach (statusListeners, [this] (XPhysicalDeviceStatusListener& l) { l.XphysicalDeviceTestStateChanged (this); });

    if (message == "o")
    {
        // Name and identity come from the proxy passed in, vendor and model from the record. The
        // values are read before the first listener is called, so all listeners get the same three
        // texts.
        const auto deviceName = dante.getDeviceIdentity() != nullptr ? dante.getDeviceIdentity()->XgetName() : juce::String();
        const auto vendor = XgetDanteVendorName(), model = XgetDanteModelName();
        callEach (list, [&] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteDeviceIdentityChanged (deviceName, vendor, model); });
    }
    else if (message == "p")
    {
        const bool danteOnline = dante.XgetOnlineFlag();
        callEach (list, [&] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteDeviceOnlineStatusChanged (this, danteOnline); });
        // Sent after the Dante listeners, so they already know the new online flag when the
        // general change goes out.
        sendChange();
    }
    else if (message == "q")
    {
        for (int i = 0; i < interfaceCount; ++i)
        {
            auto* role = requests();
            // Asks the role directly instead of through the member getInterfaceState(), so the
            // index is not limited to 0 and 1 and nothing is logged. Without a role the listeners
            // are still called, with a default state.
            const auto state = role != nullptr ? role->getInterfaceState (dante, i) : DanteProxyRequestRole::InterfaceState();
            // Null tells the listener that the address is not known. Otherwise the pointers lead
            // into the local state and end with this pass of the loop, so a listener must copy the
            // 6 MAC or 4 IP bytes it wants to keep.
            const auto* mac = state.mac ? state.mac->data() : nullptr;
            const auto* ip = state.ip ? state.ip->data() : nullptr;
            callEach (list, [&] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteDeviceInterfaceChanged (interfaceCount, i, mac, ip); });
        }
    }
    else if (message == "r")
    {
        for (int i = 0; i < interfaceCount; ++i)
        {
            auto* role = requests();
            // Only the link speed is read; a missing role gives 0. With two interfaces each
            // listener is called twice, first for index 0 and then for index 1.
            const auto speed = role != nullptr ? role->getInterfaceState (dante, i).linkSpeed : 0;
            callEach (list, [&] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteDeviceInterfaceStatusChanged (i, 0, speed); });
        }

        sendChange();
    }
    else if (message == "s" || message == "K" || message == "L")
    {
        // These go to the detail listeners, a separate list from the one used by the other
        // branches, and carry no values: the listener reads what it needs itself. For "s" the
        // status listeners have already been called above.
        callEach (danteDetailListeners, [] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteDeviceDetailsChanged(); });
    }
    else if (message == "t")
    {
        // The record can be missing, in which case listeners are told 0 inputs and 0 outputs
        // rather than being skipped.
        const int in = record != nullptr ? (int) record->XgetDanteNumIn() : 0;
        const int out = record != nullptr ? (int) record->XgetDanteNumOut() : 0;
        callEach (list, [in, out] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteDeviceIOCountChanged (in, out); });
    }
    else
    {
        // What is left should be a channel message, a letter with an optional index: "x@3" becomes
        // code "x" and index 3. The return value is passed on, so an unknown code is reported as
        // not handled.
        const auto [code, index] = splitActionMessage (message);
        return handleChannelAction (dante, code, index);
    }

    return true;
}

// Tells the listeners about one channel. The single letter picks both the value to read and the
// listener method to call; the index is used as it came, without a range test. True means the
// letter is known, not that anyone was told.
bool XPhysicalDevice::handleChannelAction (XDeviceProxy& dante, const juce::String& code, int index)
{
    // Refuses an empty code as well as longer ones, which also makes reading the first character
    // below valid.
    if (code.length() != 1)
        return false;

    const auto letter = code[0];

    // Taken before the role is looked up, since it needs no channel value: "M" and "M@3" have the
    // same effect, and the index is ignored.
    if (letter == 'M')
    {
        callEach (danteDetailListeners, [] (XPhysicalDanteDeviceStatusListener& l) { l.XdanteDeviceDetailsChanged(); });
        return true;
    }

    auto* role = requests();
    // The accepted letters run on from 'u' to 'z' and then from 'A' to 'J'. Both ranges must match
    // the switch below: a letter added only there would be turned away here first.
    const bool isChannelLetter = (letter >= 'u' && letter <= 'z') || (letter >= 'A' && letter <= 'J');

    if (! isChannelLetter)
        return false;

    // A channel letter is handled even when no role can read the channel: there is nothing to tell.
    if (role == nullptr)
        return true;

    // Second set of letters for the same values: 'u' and 'D' both report a transmit channel name,
    // 'u' with flag false and 'D' with true. The two sampling rate letters, 'w' and 'A', have no
    // such partner, so their listeners get no flag.
    const bool flag = letter >= 'D' && letter <= 'J';
    auto& list = danteStatusListeners;
    using Listener = XPhysicalDanteDeviceStatusListener;
    using Role = DanteProxyRequestRole;

    // Each letter reads one value of the channel once and tells every listener.
    auto tell = [&] (auto read, auto call)
    {
        // Read from the proxy passed in, ahead of the loop over the listeners, so they all get the
        // same value. For "F@2" the role reads the mute state of channel 2, and each listener
        // receives true, 2 and that state.
        const auto value = (role->*read) (dante, index);
        callEach (list, [&] (Listener& l) { (l.*call) (flag, index, value); });
    };

    auto tellRate = [&] (auto read, auto call)
    {
        // The role first yields a format pointer, then turns it into a rate, so listeners get the
        // rate itself and never hold a pointer to the format.
        const auto rate = role->getSampleRate ((role->*read) (dante, index));
        callEach (list, [&] (Listener& l) { (l.*call) (index, rate); });
    };

    switch (letter)
    {
        case 'u': case 'D': tell (&Role::XgetDanteTransmitChannelName, &Listener::XdanteTransmitChannelNameChanged); break;
        case 'v': case 'E': tell (&Role::XgetDanteTransmitChannelLabel, &Listener::XdanteTransmitChannelLabelChanged); break;
        case 'w':           tellRate (&Role::XgetDanteTransmitChannelSamplingRate, &Listener::XdanteTransmitChannelSamplingRateChanged); break;
        case 'x': case 'F': tell (&Role::XgetDanteTransmitChannelMuteState, &Listener::XdanteTransmitChannelMuteChanged); break;
        case 'y': case 'G': tell (&Role::XgetDanteTransmitChannelEnableState, &Listener::XdanteTransmitChannelEnableChanged); break;
        // Reads the same connection name as 'C' and 'J' below but calls a different listener
        // method, so the two cases cannot be merged.
        case 'z': case 'H': tell (&Role::XgetDanteReceiveConnectionName, &Listener::XdanteReceiveChannelChanged); break;
        case 'A':           tellRate (&Role::XgetDanteReceiveChannelSamplingRate, &Listener::XdanteReceiveChannelSamplingRateChanged); break;
        case 'B': case 'I': tell (&Role::XgetDanteReceiveChannelMuteState, &Listener::XdanteReceiveChannelMuteChanged); break;
        case 'C': case 'J': tell (&Role::XgetDanteReceiveConnectionName, &Listener::XdanteReceiveChannelConnectionChanged); break;
        default:
            return false;
    }

    return true;
}

//==============================================================================
// Without an attached Dante proxy a box answers from its own Dante settings.
std::optional<std::array<juce::uint8, 4>> XHalvoranPhysicalDevice::XgetDanteDeviceIp (int i) const
{
    // An attached proxy settles the matter: if the base class then finds nothing, the empty result
    // stands and the box's own settings are not tried as a second source. The other overrides
    // below follow the same rule.
    if (getDanteProxy() != nullptr)
        return XPhysicalDevice::XgetDanteDeviceIp (i);

    if (auto* proxy = getFamilyProxy())
    {
        // Index 0 maps to the settings numbered 1, index 1 to those numbered 2. Any other index
        // gives an empty result, without the log entry the base class would write.
        if (i == 0) return proxy->XgetDanteIP1();
        if (i == 1) return proxy->XgetDanteIP2();
    }

    return {};
}

std::optional<std::array<juce::uint8, 4>> XHalvoranPhysicalDevice::XgetDanteDeviceSubnetMask (int i) const
{
    if (getDanteProxy() != nullptr)
        return XPhysicalDevice::XgetDanteDeviceSubnetMask (i);

    if (auto* proxy = getFamilyProxy())
    {
        if (i == 0) return proxy->XgetDanteSubnetMask1();
        if (i == 1) return proxy->XgetDanteSubnetMask2();
    }

    return {};
}

std::optional<std::array<juce::uint8, 4>> XHalvoranPhysicalDevice::XgetDanteDeviceGateway (int i) const
{
    if (getDanteProxy() != nullptr)
        return XPhysicalDevice::XgetDanteDeviceGateway (i);

    // Without the family proxy there is no source left and the result stays empty, so callers need
    // to test it even for index 0 or 1.
    if (auto* proxy = getFamilyProxy())
    {
        if (i == 0) return proxy->XgetDanteGateway1();
        if (i == 1) return proxy->XgetDanteGateway2();
    }

    return {};
}

bool XHalvoranPhysicalDevice::XgetDanteDeviceDHCP (int i) const
{
    if (getDanteProxy() != nullptr)
        return XPhysicalDevice::XgetDanteDeviceDHCP (i);

    // Each index is paired with its own setting, so a flag set for the first interface does not
    // show up for the second: with only XisDanteDHCP1() true, index 0 gives true and index 1
    // false. Any other index gives false.
    if (auto* proxy = getFamilyProxy())
        return (i == 0 && proxy->XisDanteDHCP1()) || (i == 1 && proxy->XisDanteDHCP2());

    return false;
}
