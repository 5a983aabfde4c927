// The family operations of the physical devices: readers of the proxy, its
// identity and its model, and the wrappers that queue the proxy's remote commands.

#include "proxies/XPhysicalDevice.h"

#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHardwareDefinitions.h"
#include "proxies/XDeviceProxy.h"
#include "proxies/XDravikDSPDeviceProxy.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"
#include "proxies/XHalvoranMiniDeviceProxy.h"
#include "proxies/XHalvoranPanelProxies.h"
#include "proxies/XIP232DeviceProxy.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "proxies/XRackPanelProxies.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "services/XHalvoranService.h"

namespace
{
    // The load state that queueLoad and XsetDeviceBusy write to both the device and its proxy
    // while a load is pending.
    constexpr int busyLoadState = 3;
    constexpr int notAvailableRow = 59;
    // Inclusive upper bound: slots run from 0 to 23, so there are 24 of them.
    constexpr int lastCardSlot = 23;
    // The two flags are separate bits of one word, so a value of 0x12 carries both.
    constexpr juce::uint32 clockOffFlag = 0x2;
    constexpr juce::uint32 clockLaterFlag = 0x10;

    // The array type chosen by the caller decides how many bytes are read, so the pointer must
    // lead to at least that many. A null pointer gives an empty optional, not an array of zeros.
    template <typename Array>
    std::optional<Array> copyOf (const juce::uint8* bytes)
    {
        if (bytes == nullptr)
            return {};

        Array result {};
        std::copy (bytes, bytes + result.size(), result.begin());
        return result;
    }

    /** The IO board of a card id; none for 0 or an id that names no board. */
    const XIOBoardDefinition* findBoard (int cardID)
    {
        if (cardID == 0)
            return nullptr;

        // The cast also turns a definition of any other kind into null, so callers need only one
        // test. The result is borrowed from the library and is not freed here.
        return dynamic_cast<const XIOBoardDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (cardID));
    }

    // The question has a direction: the installed board's own list must name the wanted card, and
    // the wanted card's list is not consulted. Equal ids are handled by the caller before it gets
    // here.
    bool isCompatibleCard (const XIOBoardDefinition& installed, int cardID)
    {
        return installed.XgetAffiliatedCards().contains (cardID);
    }
}

//==============================================================================
XDeviceID* XPhysicalDevice::XgetDeviceID() const
{
    // Null without a proxy, and otherwise whatever the proxy holds, so callers test the result
    // before reading from it.
    return deviceProxy != nullptr ? deviceProxy->getDeviceIdentity() : nullptr;
}

// An empty optional means there is no proxy to ask. With a proxy, its own answer is passed on
// unchanged, and the gateway and subnet mask readers below work the same way.
std::optional<std::array<juce::uint8, 6>> XPhysicalDevice::XgetProxyMac() const
{
    if (deviceProxy == nullptr)
        return {};

    return deviceProxy->XgetDeviceMac();
}

std::optional<std::array<juce::uint8, 4>> XPhysicalDevice::XgetProxyGateway() const
{
    if (deviceProxy == nullptr)
        return {};

    return deviceProxy->XgetDeviceGateway();
}

std::optional<std::array<juce::uint8, 4>> XPhysicalDevice::XgetProxySubnetMask() const
{
    if (deviceProxy == nullptr)
        return {};

    return deviceProxy->XgetDeviceSubnetMask();
}

// Gives two answers at once: the return value is bit 0x2 and clockIsLater is bit 0x10. Flags of
// 0x10 return false with clockIsLater true. Without an identity record the flags count as 0, so
// both are false, and clockIsLater is written in every case.
bool XPhysicalDevice::XgetDeviceStatusBits (bool& clockIsLater) const
{
    const auto* record = XgetDeviceID();
    const auto flags = record != nullptr ? record->XgetLocalFlags() : 0u;
    clockIsLater = (flags & clockLaterFlag) != 0;
    return (flags & clockOffFlag) != 0;
}

//==============================================================================
bool XPhysicalDevice::XsendIP232Config (XIP232DeviceID::Ptr configuration)
{
    // The cast gives null both for a missing proxy and for a proxy of another kind, so one test
    // covers the two.
    auto* proxy = dynamic_cast<XIP232DeviceProxy*> (deviceProxy);
    // The checks run left to right, so nothing is sent without a proxy and a configuration. The
    // command goes out in asynchronous mode: true means that the proxy took it, not that the
    // device has applied it.
    return proxy != nullptr && configuration != nullptr
           && proxy->XprocessRemoteCommand (XBaseProxy::asynchronousMode, XIP232DeviceProxy::sendConfigurationCommand,
                                            juce::var (configuration.get()));
}

namespace
{
    // Finds the record behind the six readers below. Both the proxy and its identity must be of
    // the IP232 kind. The proxy is tested first, so a null one is never dereferenced. Each reader
    // turns a null result into its own default.
    const XIP232DeviceID* bridgeRecord (const XDeviceProxy* proxy)
    {
        return dynamic_cast<const XIP232DeviceProxy*> (proxy) != nullptr
                   ? dynamic_cast<const XIP232DeviceID*> (proxy->getDeviceIdentity())
                   : nullptr;
    }
}

// Without a bridge record the answer is 0.0.0.0.
std::array<juce::uint8, 4> XPhysicalDevice::XgetIP232TargetIP() const
{
    const auto* record = bridgeRecord (deviceProxy);
    return record != nullptr ? *copyOf<std::array<juce::uint8, 4>> (record->XgetTargetIP()) : std::array<juce::uint8, 4> {};
}

int XPhysicalDevice::XgetIP232TargetPort() const
{
    const auto* record = bridgeRecord (deviceProxy);
    return record != nullptr ? (int) record->XgetTargetPort() : 0;
}

int XPhysicalDevice::XgetIP232DevicePort() const
{
    const auto* record = bridgeRecord (deviceProxy);
    return record != nullptr ? (int) record->XgetDevicePort() : 0;
}

// The default here is 1, not 0 as for the two ports. A caller cannot tell a default from the same
// value read out of a real record.
int XPhysicalDevice::XgetIP232Mode() const
{
    const auto* record = bridgeRecord (deviceProxy);
    return record != nullptr ? (int) record->XgetIP232Mode() : 1;
}

// Falls back to 600 without a record, so the result is not zero merely because the proxy is
// missing or of another kind.
juce::uint32 XPhysicalDevice::XgetIP232BaudRate() const
{
    const auto* record = bridgeRecord (deviceProxy);
    return record != nullptr ? record->XgetBaudRate() : 600u;
}

int XPhysicalDevice::XgetIP232Param() const
{
    const auto* record = bridgeRecord (deviceProxy);
    return record != nullptr ? (int) record->XgetIP232Param() : 3;
}

//==============================================================================
XDravikDeviceProxy* XHalvoranPhysicalDevice::getRackProxy() const
{
    return dynamic_cast<XDravikDeviceProxy*> (getDeviceProxy());
}

// Shared path of the design and panel loads: remember the state, mark the load as begun, set busy,
// queue the command, and undo all of it if the proxy refuses. Callers pass the result of a cast,
// so a proxy of the wrong kind arrives as null and ends here with false before any state has
// changed.
template <typename... Arguments>
bool XHalvoranPhysicalDevice::queueLoad (XDeviceProxy* proxy, int command, Arguments&&... arguments)
{
    if (proxy == nullptr)
        return false;

    // Busy before it is queued: a worker that ends the load at once must not find it overwritten.
    const auto previousState = proxy->getLoadState();
    // The previous state has to be read before this point. Read after the busy mark it would be 3,
    // and a refused command would then put the device back to busy.
    proxy->beginDesignLoad (command);
    XsetDeviceBusy();

    // Each argument becomes its own var and keeps its position, so the order used by the caller is
    // the order the command receives.
    if (proxy->XprocessRemoteCommand (XBaseProxy::asynchronousMode, command, juce::var (std::forward<Arguments> (arguments))...))
        return true;

    // Rollback of a refused command. The state read from the proxy goes back to both holders: if
    // it was 1, device and proxy went from 1 to 3 and now return to 1.
    proxy->abandonDesignLoad (command);
    storeLoadState (previousState);
    proxy->XsetDeviceLoadState (previousState);
    return false;
}

// The load state is held twice, by this device and by its proxy, and both are set together so that
// they agree. Without a proxy neither changes, so the device is not left busy with nothing to end
// the load.
void XHalvoranPhysicalDevice::XsetDeviceBusy()
{
    if (auto* proxy = getDeviceProxy())
    {
        storeLoadState (busyLoadState);
        proxy->XsetDeviceLoadState (busyLoadState);
    }
}

namespace
{
    // The plain counterpart of queueLoad: it leaves the load state alone, so there is nothing to
    // undo when the proxy refuses. With no extra arguments only the command number is sent. A null
    // proxy gives false.
    template <typename... Arguments>
    bool queueOn (XHalvoranDeviceProxy* proxy, int command, Arguments&&... arguments)
    {
        return proxy != nullptr
               && proxy->XprocessRemoteCommand (XBaseProxy::asynchronousMode, command,
                                                juce::var (std::forward<Arguments> (arguments))...);
    }
}

// The number in each of these wrappers selects the command in the proxy, so it must stay in step
// with the proxy's own numbering. The result only tells whether the command was accepted for
// queuing.
bool XHalvoranPhysicalDevice::XremoteResetDevice()                            { return queueOn (getFamilyProxy(), 0); }
bool XHalvoranPhysicalDevice::XsetPanelFlash (bool on)                        { return queueOn (getFamilyProxy(), 2, on); }
bool XHalvoranPhysicalDevice::XsetDeviceMute (bool on)                        { return queueOn (getFamilyProxy(), 3, on); }
bool XHalvoranPhysicalDevice::XsetDevicePassword (const juce::String& text)   { return queueOn (getFamilyProxy(), 4, text); }
bool XHalvoranPhysicalDevice::XperformTcpTest()                               { return queueOn (getFamilyProxy(), 9); }
bool XHalvoranPhysicalDevice::XperformUdpTest()                               { return queueOn (getFamilyProxy(), 10); }
bool XHalvoranPhysicalDevice::XperformUdpTestOnInterface (const juce::String& interfaceName) { return queueOn (getFamilyProxy(), 11, interfaceName); }
bool XHalvoranPhysicalDevice::XstopNetworkTest()                              { return queueOn (getFamilyProxy(), 12); }
bool XHalvoranPhysicalDevice::XclearDeviceUserData()                          { return queueOn (getFamilyProxy(), 16); }
bool XHalvoranPhysicalDevice::XsyncDeviceClock()                              { return queueOn (getFamilyProxy(), 25); }

bool XHalvoranPhysicalDevice::XsetDeviceName (const juce::String& deviceName)
{
    // A name that could not be queued leaves the device unmarked; the touched note is made only
    // after the proxy has accepted the command.
    if (! queueOn (getFamilyProxy(), 1, deviceName))
        return false;

    noteTouchedByUser();
    return true;
}

bool XHalvoranPhysicalDevice::XsetDNSServerIP (const juce::uint8* address)
{
    juce::uint32 value = 0;

    if (address != nullptr)
        value = ((juce::uint32) address[0] << 24) | ((juce::uint32) address[1] << 16)
                | ((juce::uint32) address[2] << 8) | (juce::uint32) address[3];

    // As a 64-bit integer: the var keeps every 32-bit value positive.
    return queueOn (getFamilyProxy(), 26, (juce::int64) value);
}

bool XHalvoranPhysicalDevice::XsetTimeZone (bool ntpOn, const juce::String& timeZone)
{
    return queueOn (getFamilyProxy(), 27, ntpOn, timeZone);
}

// No command is queued here: only the online flag kept by the proxy is cleared. False means that
// there was no proxy to mark.
bool XHalvoranPhysicalDevice::XsetDeviceOffline()
{
    auto* proxy = getFamilyProxy();

    if (proxy == nullptr)
        return false;

    proxy->XsetOnlineFlag (false);
    return true;
}

bool XHalvoranPhysicalDevice::XrequestDeviceInfoRefresh()
{
    // The request goes out through the service and not through the proxy's command queue. The
    // proxy is only tested for being there, and without one nothing is sent.
    return getFamilyProxy() != nullptr && XHalvoranService::getInstance().XsendDeviceInfoRequest();
}

// Works directly on the proxy and queues no command. The result reports only whether the proxy
// accepted the password; the steps after it do not depend on that answer.
bool XHalvoranPhysicalDevice::XsetLocalPassword (const juce::String& password, bool skipCheck)
{
    auto* proxy = getFamilyProxy();
    const bool accepted = proxy != nullptr && proxy->XsetLocalPassword (password, skipCheck);

    // A non-empty password marks the device as touched even when the proxy turned it down. An
    // empty one does not mark it.
    if (proxy != nullptr && password.isNotEmpty())
        noteTouchedByUser();

    // The list keeps LOCAL_PASS, so it follows whatever the proxy now holds.
    if (auto* registry = XPhysicalDeviceManager::getInstanceIfExists())
        registry->XupdateDeviceListXML();

    return accepted;
}

juce::String XHalvoranPhysicalDevice::XgetDevicePassword() const
{
    // This reader and those below hand readOr the proxy, the member to call and the value to use
    // when there is no proxy, so none of them needs a null test of its own.
    return readOr (getFamilyProxy(), &XHalvoranDeviceProxy::XgetDevicePassword, juce::String());
}

bool XHalvoranPhysicalDevice::XisPasswordAccepted() const
{
    return readOr (getFamilyProxy(), &XHalvoranDeviceProxy::XisPasswordAccepted, false);
}

juce::String XHalvoranPhysicalDevice::XgetTimeZone() const
{
    return readOr (getFamilyProxy(), &XHalvoranDeviceProxy::XgetTimeZone, juce::String());
}

bool XHalvoranPhysicalDevice::XisNTPEnabled() const
{
    return readOr (getFamilyProxy(), &XHalvoranDeviceProxy::XisNTPEnabled, false);
}

std::optional<std::array<juce::uint8, 4>> XHalvoranPhysicalDevice::XgetDNSServerIP() const
{
    return readOr (getFamilyProxy(), &XHalvoranDeviceProxy::XgetDNSServerIP, std::optional<std::array<juce::uint8, 4>>());
}

bool XHalvoranPhysicalDevice::XisUSBLoadInProgress() const
{
    return readOr (getFamilyProxy(), &XHalvoranDeviceProxy::XisUSBLoadInProgress, false);
}

bool XHalvoranPhysicalDevice::XabortUSBLoad()
{
    // Although it has the form of a reader, this is a request made directly on the proxy, without
    // a queued command. False also covers a missing proxy.
    return readOr (getFamilyProxy(), &XHalvoranDeviceProxy::XrequestUSBAbort, false);
}

juce::uint16 XHalvoranPhysicalDevice::XgetDeviceBootID() const
{
    return readOr (getFamilyProxy(), &XHalvoranDeviceProxy::XgetDeviceBootID, (juce::uint16) 0);
}

int XHalvoranPhysicalDevice::XgetDeviceFirmwareType() const
{
    return readOr (getFamilyProxy(), &XHalvoranDeviceProxy::XgetFirmwareType, 0);
}

bool XHalvoranPhysicalDevice::XhasDanteInterface() const
{
    return readOr (getFamilyProxy(), &XHalvoranDeviceProxy::XhasDanteInterface, false);
}

int XHalvoranPhysicalDevice::XgetTcpTestMessageRow() const
{
    // Without a proxy the answer is row 59, so the caller still gets a row number and needs no
    // special case. The UDP reader below shares this fallback.
    return readOr (getFamilyProxy(), &XHalvoranDeviceProxy::XgetTcpTestStatusRow, notAvailableRow);
}

int XHalvoranPhysicalDevice::XgetUdpTestMessageRow() const
{
    return readOr (getFamilyProxy(), &XHalvoranDeviceProxy::XgetUdpTestStatusRow, notAvailableRow);
}

// Without a proxy the result is empty and sent and lost keep whatever the caller put in them, so
// test the result before using the two counts.
std::optional<std::array<int, 13>> XHalvoranPhysicalDevice::XgetUdpTestHistogram (int& sent, int& lost) const
{
    static_assert (XHalvoranDeviceProxy::numHistogramBuckets == 13, "the views show 13 buckets");

    if (auto* proxy = getFamilyProxy())
        return proxy->XgetUdpTestStatistics (sent, lost);

    return {};
}

//==============================================================================
bool XHalvoranPhysicalDevice::XsetHalvoranNetworkConfig (std::array<juce::uint8, 4> ip0, std::array<juce::uint8, 4> mask0,
                                                         std::array<juce::uint8, 4> gateway0, bool dhcp0,
                                                         std::array<juce::uint8, 4> ip1, std::array<juce::uint8, 4> mask1,
                                                         std::array<juce::uint8, 4> gateway1, bool dhcp1)
{
    // Tested before the record is replaced: a call without a proxy leaves the record of the
    // previous call in place.
    auto* proxy = getFamilyProxy();

    if (proxy == nullptr)
        return false;

    // A new record is made for each call and the old one is not edited, so a command still waiting
    // in the queue keeps the values it was given.
    networkConfig = new XTavrinNetworkConfig();
    networkConfig->currentIPAddress = proxy->XgetDeviceIP();
    networkConfig->currentSubnetMask = proxy->XgetDeviceSubnetMask();
    networkConfig->currentGateway = proxy->XgetDeviceGateway();
    networkConfig->currentDHCP = proxy->XisDeviceDHCP() ? 1 : 0;

    // The device keeps its own DNS server too: a rack device sends it with its address.
    networkConfig->currentDNS = proxy->XgetDNSServerIP();

    // The current fields above come from the proxy, the requested ones from the arguments. Index 0
    // is the first interface and index 1 the second in all four arrays, so dhcp0 on and dhcp1 off
    // gives { 1, 0 }.
    networkConfig->requestedIPAddress = { ip0, ip1 };
    networkConfig->requestedSubnetMask = { mask0, mask1 };
    networkConfig->requestedGateway = { gateway0, gateway1 };
    networkConfig->requestedDHCP = { (juce::uint8) (dhcp0 ? 1 : 0), (juce::uint8) (dhcp1 ? 1 : 0) };

    return queueOn (proxy, 5, networkConfig.get());
}

bool XHalvoranPhysicalDevice::XsetDeviceNetworkAndDanteConfig (std::array<juce::uint8, 4> ip, std::array<juce::uint8, 4> mask,
                                                               std::array<juce::uint8, 4> gateway, bool dhcp,
                                                               std::array<juce::uint8, 4> dns)
{
    // Here the roles are reversed compared with XsetHalvoranNetworkConfig: the arguments fill the
    // current fields, and the requested fields take what the Dante side reports now. The record is
    // replaced even if there turns out to be no family proxy to send it.
    networkConfig = new XTavrinNetworkConfig();
    networkConfig->currentIPAddress = ip;
    networkConfig->currentSubnetMask = mask;
    networkConfig->currentGateway = gateway;
    networkConfig->currentDHCP = dhcp ? 1 : 0;
    networkConfig->currentDNS = dns;

    if (getDanteProxy() != nullptr)
    {
        // The record holds two Dante interfaces, whatever the Dante record counts.
        const auto count = juce::jmin (getDanteInterfaceCount(), (int) networkConfig->requestedIPAddress.size());

        // The clamp above keeps the index inside the arrays: a reported count of 4 is cut to 2.
        // With a count of 1 the second entry keeps its initial values, and with 0 the loop does
        // not run.
        for (int i = 0; i < count; ++i)
        {
            const auto index = (size_t) i;
            // A value that the Dante side cannot supply is written as an all-zero address, so one
            // missing reading does not stop the command.
            networkConfig->requestedIPAddress[index] = XgetDanteDeviceIp (i).value_or (XTavrinNetworkConfig::Address {});
            networkConfig->requestedSubnetMask[index] = XgetDanteDeviceSubnetMask (i).value_or (XTavrinNetworkConfig::Address {});
            networkConfig->requestedGateway[index] = XgetDanteDeviceGateway (i).value_or (XTavrinNetworkConfig::Address {});
            networkConfig->requestedDHCP[index] = XgetDanteDeviceDHCP (i) ? 1 : 0;
        }
    }

    return queueOn (getFamilyProxy(), 5, networkConfig.get());
}

//==============================================================================
bool XHalvoranPhysicalDevice::XloadHalvoranTouchPanel (XHalvoranPanelConfig::Ptr configuration,
                                                       XHalvoranPanelImageConfig::Ptr images, const juce::String& deviceName)
{
    // The cast picks the kind of proxy this load is meant for. On any other device it gives null,
    // and queueLoad returns false without touching the load state.
    return queueLoad (dynamic_cast<XHalvoranTouchDeviceProxy*> (getDeviceProxy()), 17,
                      configuration.get(), images.get(), deviceName);
}

bool XHalvoranPhysicalDevice::XloadHalvoranPCPanel (XHalvoranPanelConfig::Ptr configuration,
                                                    XHalvoranPanelImageConfig::Ptr images, const juce::String& deviceName)
{
    return queueLoad (dynamic_cast<XHalvoranPCDeviceProxy*> (getDeviceProxy()), 17,
                      configuration.get(), images.get(), deviceName);
}

bool XHalvoranPhysicalDevice::XloadHalvoranMiniPanel (XHalvoranMiniPanelConfig::Ptr image,
                                                      XDSPTavrinSchematic::Ptr panelSchematic, const juce::String& deviceName)
{
    // Command 18 takes a fourth argument after the name, and this path sends it as true in every
    // case.
    return queueLoad (dynamic_cast<XHalvoranMiniDeviceProxy*> (getDeviceProxy()), 18,
                      image.get(), panelSchematic.get(), deviceName, true);
}

bool XHalvoranPhysicalDevice::XloadHalvoranSMConfig (XHalvoranWebFileListConfig::Ptr webFiles,
                                                     XHalvoranPanelImageConfig::Ptr images, const juce::String& deviceName)
{
    return queueLoad (dynamic_cast<XHalvoranSMDeviceProxy*> (getDeviceProxy()), 20,
                      webFiles.get(), images.get(), deviceName);
}

bool XHalvoranPhysicalDevice::XloadDravikControlPanel (XHalvoranPanelConfig::Ptr configuration, const juce::String& deviceName)
{
    // This load and the two after it share command 19 and the same arguments. They differ only in
    // the kind of proxy they accept.
    return queueLoad (dynamic_cast<XDravikControlDeviceProxy*> (getDeviceProxy()), 19, configuration.get(), deviceName);
}

bool XHalvoranPhysicalDevice::XloadLumoraConfig (XHalvoranPanelConfig::Ptr configuration, const juce::String& deviceName)
{
    return queueLoad (dynamic_cast<XLumoraDeviceProxy*> (getDeviceProxy()), 19, configuration.get(), deviceName);
}

bool XHalvoranPhysicalDevice::XloadPelmaConfig (XHalvoranPanelConfig::Ptr configuration, const juce::String& deviceName)
{
    return queueLoad (dynamic_cast<XPelmaDeviceProxy*> (getDeviceProxy()), 19, configuration.get(), deviceName);
}

// Chooses the load by the kind of panel unit. Anything that is neither of the two tested kinds
// goes to the control panel load, where the cast refuses a device that does not fit.
bool XHalvoranPhysicalDevice::XloadPanelConfig (XHalvoranPanelConfig::Ptr configuration, const juce::String& deviceName)
{
    if (isPanelUnit (PanelUnit::lumora))
        return XloadLumoraConfig (configuration, deviceName);

    if (isPanelUnit (PanelUnit::pelma))
        return XloadPelmaConfig (configuration, deviceName);

    return XloadDravikControlPanel (configuration, deviceName);
}

bool XHalvoranPhysicalDevice::XloadPanelConfig (XHalvoranPanelConfig::Ptr configuration, XHalvoranPanelImageConfig::Ptr images,
                                                const juce::String& deviceName)
{
    // A PC panel's proxy is a kind of touch panel proxy: ask for the PC first.
    if (isPanelUnit (PanelUnit::halvoranPC))
        return XloadHalvoranPCPanel (configuration, images, deviceName);

    // Every unit that is not a PC panel takes this way. If its proxy is not a touch panel proxy,
    // the cast in that load makes the call return false.
    return XloadHalvoranTouchPanel (configuration, images, deviceName);
}

bool XHalvoranPhysicalDevice::XloadMiniPanelConfig (XHalvoranMiniPanelConfig::Ptr image, XDSPTavrinSchematic::Ptr panelSchematic,
                                                    const juce::String& deviceName)
{
    return XloadHalvoranMiniPanel (image, panelSchematic, deviceName);
}

//==============================================================================
XDravikDeviceID* XHalvoranPhysicalDevice::getRackIdentity() const
{
    auto* proxy = getRackProxy();
    // Null has two sources, a device without a rack proxy and a rack proxy without an identity.
    // The card readers below treat both alike.
    return proxy != nullptr ? proxy->getRackIdentity() : nullptr;
}

int XHalvoranPhysicalDevice::XgetDravikDanteCardID() const
{
    return readOr (getRackIdentity(), &XDravikDeviceID::XgetDanteCard, 0);
}

// Slots 0 to 23 are read and any other number, such as -1 or 24, gives 0. A missing record gives 0
// too, the same id that findBoard treats as no board.
int XHalvoranPhysicalDevice::XgetInstalledCardID (int slot) const
{
    if (! juce::isPositiveAndNotGreaterThan (slot, lastCardSlot))
        return 0;

    auto* record = getRackIdentity();
    return record != nullptr ? (int) record->XgetCardValue (slot) : 0;
}

int XHalvoranPhysicalDevice::XgetDravikIOCardMax() const
{
    auto* proxy = getRackProxy();
    // The definition can be absent even when the proxy is there, so the null test is left to
    // readOr, which then answers 0 slots.
    return readOr (proxy != nullptr ? proxy->XgetDeviceDefinition() : nullptr, &XDravikDeviceDefinition::XgetCardSlotCount, 0);
}

bool XHalvoranPhysicalDevice::XisDravikIOCardConfigurable() const
{
    auto* proxy = getRackProxy();
    return readOr (proxy != nullptr ? proxy->XgetDeviceDefinition() : nullptr,
                   &XDravikDeviceDefinition::XareCardSlotsConfigurable, false);
}

// Tells whether the wanted cards can run on what is installed. A slot passes if the ids are equal,
// if the installed id names no board, or if the installed board lists the wanted card. With 5 and
// 0 installed and 7 and 9 wanted, slot 0 needs board 5 to list 7, while slot 1 passes because
// nothing is installed there.
bool XHalvoranPhysicalDevice::XcompareInstalledCards (const juce::Array<int>& cardIDs, int danteCardID) const
{
    // Two limits apply: slots beyond the end of the wanted list are not compared, and entries past
    // slot 23 are ignored.
    for (int slot = 0; slot < cardIDs.size() && slot <= lastCardSlot; ++slot)
    {
        const auto installed = XgetInstalledCardID (slot);

        if (installed == cardIDs[slot])
            continue;

        // Only a known board that does not list the wanted card ends the comparison. An id without
        // a board definition counts as no obstacle.
        if (const auto* board = findBoard (installed))
            if (! isCompatibleCard (*board, cardIDs[slot]))
                return false;
    }

    // The Dante card is judged last by the same three rules as a slot: equal, no board installed,
    // or listed as compatible. Without rack identity all installed ids read as 0, so the whole
    // comparison comes out true.
    const auto installedDante = XgetDravikDanteCardID();

    if (danteCardID == installedDante)
        return true;

    const auto* danteBoard = findBoard (installedDante);
    return danteBoard == nullptr || isCompatibleCard (*danteBoard, danteCardID);
}

//==============================================================================
bool XDravikDSPPhysicalDevice::queueDesignLoad (bool full, XDSPDravikNetlist::Ptr netlist, XDSPTavrinSchematic::Ptr design,
                                                XDSPDravikPreset::Ptr presets,
                                                XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData, bool flag,
                                                const juce::String& text1, const juce::String& text2)
{
    // The vars hold their own references, so the objects outlive the queued command.
    return queueLoad (getDSPProxy(), full ? 14 : 13, netlist.get(), design.get(), presets.get(), thirdPartyData.get(),
                      flag, text1, text2);
}

bool XDravikDSPPhysicalDevice::XloadDravikDesign (XDSPDravikNetlist::Ptr netlist, XDSPTavrinSchematic::Ptr design,
                                                  XDSPDravikPreset::Ptr presets,
                                                  XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData, bool full,
                                                  const juce::String& text1, const juce::String& text2)
{
    // The full flag is used twice: it selects command 14 instead of 13, and it also travels with
    // the command as the flag argument.
    return queueDesignLoad (full, netlist, design, presets, thirdPartyData, full, text1, text2);
}

bool XDravikDSPPhysicalDevice::XsetDravikSamplingRate (int index)
{
    return queueOn (getDSPProxy(), 36, index);
}

bool XDravikDSPPhysicalDevice::XreadDravikUsageInfo()
{
    return queueOn (getDSPProxy(), 32);
}

bool XDravikDSPPhysicalDevice::XreadDravikDeviceReport (const juce::String& localFile)
{
    // The file name goes along as text with the command. True means that the request was queued,
    // not that the file has been written.
    return queueOn (getDSPProxy(), 31, localFile);
}

bool XDravikDSPPhysicalDevice::XreadDravikProjectBackup (const juce::String& localFile)
{
    return queueOn (getDSPProxy(), 37, localFile);
}

bool XDravikDSPPhysicalDevice::XhasDravikDanteCard() const
{
    // Needs both a DSP proxy and a nonzero card id, so a rack device of another kind answers false
    // even with a card fitted.
    return getDSPProxy() != nullptr && XgetDravikDanteCardID() != 0;
}

// All or nothing: false leaves the six outputs as the caller set them, and true means that every
// one was written.
bool XDravikDSPPhysicalDevice::XgetDravikUsageInfo (juce::uint32& value1, juce::uint32& value2, juce::uint32& value3,
                                                    juce::uint32& value4, juce::uint32& value5, juce::uint32& value6) const
{
    auto* record = getDSPProxy() != nullptr ? getRackIdentity() : nullptr;

    if (record == nullptr)
        return false;

    // The order of this list is the mapping: value1 takes resource 0 and value6 takes resource 5.
    // Resources 6 and 7 have their own readers below.
    juce::uint32* outs[] = { &value1, &value2, &value3, &value4, &value5, &value6 };

    for (int i = 0; i < (int) std::size (outs); ++i)
        *outs[i] = record->XgetResourceValue (i);

    return true;
}

juce::uint32 XDravikDSPPhysicalDevice::XgetDravikUsageValueA() const
{
    auto* record = getDSPProxy() != nullptr ? getRackIdentity() : nullptr;
    // A result of 0 can be a real reading or a missing record. XgetDravikUsageInfo makes the same
    // two checks and reports the difference.
    return record != nullptr ? record->XgetResourceValue (6) : 0u;
}

juce::uint32 XDravikDSPPhysicalDevice::XgetDravikUsageValueB() const
{
    auto* record = getDSPProxy() != nullptr ? getRackIdentity() : nullptr;
    return record != nullptr ? record->XgetResourceValue (7) : 0u;
}

// No copy is made here: the pointer leads into data reached through the proxy, so it must not be
// kept after the proxy or its schematic changes. Without a proxy the result is null and size is
// not written.
const void* XDravikDSPPhysicalDevice::XgetDravikSchematicBuffer (size_t& size) const
{
    auto* proxy = getDSPProxy();

    if (proxy == nullptr)
        return nullptr;

    const auto& data = proxy->getSchematic().getData();
    size = data.getSize();
    return data.getData();
}

//==============================================================================
bool XHalvoranDSPPhysicalDevice::XloadHalvoranDesign (XDSPHalvoranNetlist::Ptr netlist, XDSPTavrinSchematic::Ptr design,
                                                      XDSPHalvoranPreset::Ptr presets,
                                                      XDSPTavrin3rdPartyControlConfig::Ptr thirdPartyData,
                                                      const juce::String& deviceName, bool full)
{
    // Uses the same two commands as the Dravik load, 14 for a full load and 13 otherwise, and the
    // same four objects in the same order. After them comes only the device name, with no flag or
    // second text.
    return queueLoad (getDSPProxy(), full ? 14 : 13, netlist.get(), design.get(), presets.get(), thirdPartyData.get(),
                      deviceName);
}
