/*
 * Keeps the local picture of one Dante device, turns reports about it into proxy actions and
 * passes configuration requests on. The update handlers compare incoming values with the cached
 * ones, store what differs and send an action code. Requests take the device name from the
 * identity and hand it to XDanteBase; channel requests first write the wanted value into the cache
 * and set a pending bit, which a later report equal to the cached value clears with a confirming
 * action. Link, clock and statistics reports are refused until the interface count covers their
 * interface, and channel getters until the channel counts do.
 */
#include "dante/XDanteDeviceProxy.h"

#include "dante/XDanteBase.h"
#include "foundation/XLog.h"
#include "transport/XNetworkTimerManager.h"

#include <cstring>

namespace
{
    // Action indices of the Dante proxy (letters "o" to "M").
    enum DanteAction : int
    {
        // Each number is the position of its letter when "a" to "z" count as 0 to 25 and capitals
        // go on from 26: "o" is 14, "z" is 25, "A" is 26 and "M" is 38. The values are spelled
        // out, so moving a line does not alter what is sent.
        manufacturerChanged  = 14,  // "o"
        onlineChanged        = 15,  // "p"
        interfaceAddress     = 16,  // "q"
        interfaceLink        = 17,  // "r"
        settingsChanged      = 18,  // "s"
        ioCountChanged       = 19,  // "t"
        txNameChanged        = 20,  // "u"
        txLabelChanged       = 21,  // "v"
        txFormatChanged      = 22,  // "w"
        txMutedChanged       = 23,  // "x"
        txEnabledChanged     = 24,  // "y"
        rxNameChanged        = 25,  // "z"
        rxFormatChanged      = 26,  // "A"
        rxMutedChanged       = 27,  // "B"
        // A Changed action means that a report differed from the cache; a Confirmed one means that
        // a report matched it while a request for that value was pending. Both carry the channel
        // index.
        rxConnectionChanged  = 28,  // "C"
        txNameConfirmed      = 29,  // "D"
        txLabelConfirmed     = 30,  // "E"
        txMutedConfirmed     = 31,  // "F"
        txEnabledConfirmed   = 32,  // "G"
        rxNameConfirmed      = 33,  // "H"
        rxMutedConfirmed     = 34,  // "I"
        rxConnectionConfirmed = 35, // "J"
        propertiesChanged    = 36,  // "K"
        clockingChanged      = 37,  // "L"
        statisticsChanged    = 38,  // "M"
        // Fills the confirming action where there is none. It is passed together with pendingBit
        // 0, which keeps updateChannelValue from sending it.
        noAction             = -1
    };

    const char* const deviceTypeName = "device_dante_png";

    void logError (const juce::String& line)
    {
        XUtility::XlogMessageString (XUtility::XlogError, line);
    }

    // The caller passes its own name as operation, so a log line such as
    // "XDanteDeviceProxy->XconfigSetDeviceName: ..." leads straight to the method that refused.
    juce::String operationLine (const char* operation, const juce::String& text)
    {
        return "XDanteDeviceProxy->" + juce::String (operation) + ": " + text;
    }

    template <size_t size>
    bool storeBytes (juce::uint8* target, const std::array<juce::uint8, size>& bytes)
    {
        if (target == nullptr || std::memcmp (target, bytes.data(), size) == 0)
            return false;

        std::memcpy (target, bytes.data(), size);
        return true;
    }

    // Writes only on a difference and reports whether it wrote. Update handlers use the result to
    // decide whether an action is due, and channel requests use it to skip values that are already
    // cached.
    template <typename Value>
    bool store (Value& cached, const Value& reported)
    {
        if (cached == reported)
            return false;

        cached = reported;
        return true;
    }

    // The result can be null, so each request tests it and sends nothing when there is no base to
    // send through.
    XDanteBase* danteBase()
    {
        return XDanteBase::getInstanceIfExists();
    }
}

//==============================================================================
XDanteDeviceProxy::XDanteDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn)
    : XDeviceProxy (std::move (identityToOwn))
{
    // Until the device says otherwise, transmit channels are off and every channel muted.
    txChannelMuted.fill (true);
    // The mute getters also answer true for a channel they refuse, so a channel without a report
    // and one out of range look alike to the caller.
    rxChannelMuted.fill (true);
}

// The timer was given a bare pointer to this object in XsetOnlineFlag. It has to be taken back
// here, or a later tick would call a destroyed proxy.
XDanteDeviceProxy::~XDanteDeviceProxy()
{
    stopListeningToNetworkTimer();
}

// The cast gives null when there is no identity or when it is of another kind, which is why
// callers test the result before they touch a device value.
XDanteDeviceID* XDanteDeviceProxy::getDanteIdentity() const noexcept
{
    return dynamic_cast<XDanteDeviceID*> (getDeviceIdentity());
}

// The result holds one bit for each kind of value whose request still waits for confirmation. An
// index out of range reads as nothing pending and is not logged.
juce::uint16 XDanteDeviceProxy::getPendingFlags (int index) const noexcept
{
    return index >= 0 && index < numChannels ? pendingFlags[(size_t) index] : 0;
}

//==============================================================================
bool XDanteDeviceProxy::XsetOnlineFlag (bool online)
{
    // Repeats end here, so the handlers can pass the state on with each report without sending
    // onlineChanged again.
    if (XgetOnlineFlag() == online)
        return false;

    // The flag is stored before the action goes out, so a receiver that reads it back finds the
    // new state.
    XBaseProxy::XsetOnlineFlag (online);
    XsendProxyActionCode (onlineChanged);

    // Listening follows the online state. On the way up, the timer is tested before the exchange:
    // were the flag set without a timer, the proxy would count as registered though it was never
    // added, and the next attempt would be skipped. The exchange also prevents a second
    // registration.
    if (! online)
    {
        stopListeningToNetworkTimer();
    }
    else if (auto* timer = XNetworkTimerManager::XgetInstance(); timer != nullptr && ! listeningToTimer.exchange (true))
    {
        timer->XaddListener (this);
    }

    return true;
}

// The exchange hands the removal to one caller and leaves the flag false. A proxy that went
// offline and is then destroyed gets here twice, and the second call returns at once.
void XDanteDeviceProxy::stopListeningToNetworkTimer()
{
    // Only a proxy that listens asks: asking would create the timer.
    if (! listeningToTimer.exchange (false))
        return;

    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XremoveListener (this);
}

// Polling needs both the online flag and ifstatPollingEnabled, so turning polling off stops the
// queries while the timer registration stays as it is.
void XDanteDeviceProxy::XnetworkTimerCallback()
{
    if (XgetOnlineFlag() && ifstatPollingEnabled)
        XsendDeviceIfstatQuery();
}

// Answers for interface 0 with a copy of its six bytes. Without an identity or a stored address
// the array keeps its zeros, so an all-zero result means that no address is known.
std::array<juce::uint8, 6> XDanteDeviceProxy::XgetDeviceMac() const
{
    std::array<juce::uint8, 6> bytes {};

    if (auto* id = getDanteIdentity())
        if (auto* mac = id->XgetDanteDeviceMac (0))
            std::memcpy (bytes.data(), mac, bytes.size());

    return bytes;
}

// Works as XgetDeviceMac does, with the four address bytes of interface 0; an unknown address
// comes back as 0.0.0.0.
std::array<juce::uint8, 4> XDanteDeviceProxy::XgetDeviceIP() const
{
    std::array<juce::uint8, 4> bytes {};

    if (auto* id = getDanteIdentity())
        if (auto* ip = id->XgetDanteDeviceIP (0))
            std::memcpy (bytes.data(), ip, bytes.size());

    return bytes;
}

bool XDanteDeviceProxy::XisDeviceDHCP() const
{
    // Looks at interface 0 alone. False can mean a static address or simply that there is no
    // identity.
    auto* id = getDanteIdentity();
    return id != nullptr && id->XgetDanteDeviceDHCP (0);
}

int XDanteDeviceProxy::XgetNetworkViewObjectID() const   { return danteNetworkViewObjectID; }
juce::String XDanteDeviceProxy::XgetDeviceTypeName() const { return deviceTypeName; }

// Direction 0 asks for inputs and 1 for outputs. A device with 8 inputs and 4 outputs answers 8
// for direction 0, 4 for direction 1 and 0 for direction 2; an ioKind other than danteIOKind also
// gives 0.
int XDanteDeviceProxy::XgetDeviceIOCount (int ioKind, int direction) const
{
    auto* id = getDanteIdentity();

    if (id == nullptr || ioKind != danteIOKind)
        return 0;

    if (direction == 0)
        return id->XgetDanteNumIn();

    return direction == 1 ? id->XgetDanteNumOut() : 0;
}

//==============================================================================
void XDanteDeviceProxy::announceLoadState (bool online)
{
    // The new state, 1 for online and 0 for offline, is swapped in and compared with the one it
    // replaces. Going from 0 to 1 sends loadStateChanged; a second 1 in a row sends nothing.
    if (exchangeLoadState (online ? 1 : 0) != (online ? 1 : 0))
        XsendProxyActionCode (XProxyAction::loadStateChanged);
}

void XDanteDeviceProxy::monitoringAvailabilityChanged()
{
    // This assertion, repeated in the handlers and channel requests below, checks in debug builds
    // that the caller is on the message thread. The cached arrays are read and written without a
    // lock, so keeping to that one thread is what keeps them consistent.
    JUCE_ASSERT_MESSAGE_THREAD
    XsendProxyActionCode (settingsChanged);
}

void XDanteDeviceProxy::XdeviceOnlineStatusUpdate (const juce::String& deviceName, bool online)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* id = getDanteIdentity();

    if (id == nullptr)
        return;

    // The name goes in before the online state, since requests are addressed by the name in the
    // identity. A receiver that reacts to onlineChanged with a request then reaches the device
    // under its current name.
    if (id->XgetName() != deviceName)
    {
        id->XsetName (deviceName);
        XsendProxyActionCode (XProxyAction::nameChanged);
    }

    // Both calls filter repeats by themselves, so a report that brings nothing new passes through
    // without an action.
    XsetOnlineFlag (online);
    announceLoadState (online);
}

void XDanteDeviceProxy::XdeviceManufacturerInfoUpdate (const juce::String& deviceName, const juce::String& vendorName,
                                                       juce::uint64 manufacturerId, const juce::String& modelName,
                                                       juce::uint64 modelId, const juce::String& productVersion)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* id = getDanteIdentity();

    if (id == nullptr)
        return;

    // Gathers differences from all six fields, so one report leads to at most one
    // manufacturerChanged however many of them differ.
    bool changed = false;

    // The setter arrives as a pointer to member, which lets one comparison serve the four text
    // fields. The identity is written only when the text differs.
    const auto storeText = [&] (const juce::String& current, const juce::String& reported, auto setter)
    {
        if (current != reported)
        {
            (id->*setter) (reported);
            changed = true;
        }
    };

    storeText (id->XgetName(), deviceName, &XDanteDeviceID::XsetName);
    storeText (id->XgetDanteModelName(), modelName, &XDanteDeviceID::XsetDanteModelName);
    storeText (id->XgetDanteVendorName(), vendorName, &XDanteDeviceID::XsetDanteVendorName);
    storeText (id->XgetDanteProductVersion(), productVersion, &XDanteDeviceID::XsetDanteProductVersion);

    if (id->XgetDanteModelID() != modelId)
    {
        id->XsetDanteModelID (modelId);
        changed = true;
    }

    if (id->XgetDanteManufacturerID() != manufacturerId)
    {
        id->XsetDanteManufacturerID (manufacturerId);
        changed = true;
    }

    // Sent last, when all fields are in place, so a receiver does not see a new model name beside
    // an old model ID.
    if (changed)
        XsendProxyActionCode (manufacturerChanged);
}

void XDanteDeviceProxy::XdeviceInterfaceUpdateHandler (int interfaceCount, int interfaceIndex, const XDanteMacAddress& mac,
                                                       const XDanteIPv4& ip)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* id = getDanteIdentity();

    if (id == nullptr)
        return;

    // The per-interface arrays hold numInterfaces entries. A larger count is logged and cut to
    // that size, so the count kept in the identity does not lead past their end.
    if (interfaceCount > numInterfaces)
    {
        logError (operationLine ("XdeviceInterfaceUpdateHandler", "max interface too large : " + juce::String (interfaceCount)));
        interfaceCount = numInterfaces;
    }

    // Both sides of the comparison come from the getter, so what counts as a change is the value
    // the identity really holds after the call, not the number passed in.
    const auto countBefore = id->XgetDanteNumInterface();
    id->XsetDanteNumInterface (interfaceCount);
    bool changed = id->XgetDanteNumInterface() != countBefore;

    // This test is against the array size, not the reported count, because this handler is the one
    // that sets the count. The other interface handlers go through isUpdatableInterface, which
    // tests both.
    if (interfaceIndex < 0 || interfaceIndex >= numInterfaces)
    {
        logError (operationLine ("XdeviceInterfaceUpdateHandler",
                                 "trying to set interface number : " + juce::String (interfaceIndex) + ". Aborted!"));
        return;
    }

    // A null pointer means that no address is held yet and counts as a difference. It has to be
    // tested first, as memcmp must not be given null.
    if (auto* current = id->XgetDanteDeviceMac (interfaceIndex); current == nullptr || std::memcmp (current, mac.data(), mac.size()) != 0)
    {
        id->XsetDanteDeviceMac (interfaceIndex, mac.data());
        changed = true;
    }

    if (auto* current = id->XgetDanteDeviceIP (interfaceIndex); current == nullptr || std::memcmp (current, ip.data(), ip.size()) != 0)
    {
        id->XsetDanteDeviceIP (interfaceIndex, ip.data());
        changed = true;
    }

    // An address matters to two groups of receivers, so both codes go out: one for the address
    // itself and one for the settings as a whole.
    if (changed)
    {
        XsendProxyActionCode (interfaceAddress);
        XsendProxyActionCode (settingsChanged);
    }
}

// Lets a report through only when its interface lies inside the arrays and below the count from
// XdeviceInterfaceUpdateHandler. With a count of 1, index 0 passes and index 1 is logged and
// refused. Callers test the identity first, so a missing one does not end up in the log as a bad
// interface number.
bool XDanteDeviceProxy::isUpdatableInterface (int interfaceIndex, const char* operation) const
{
    auto* id = getDanteIdentity();

    if (id != nullptr && interfaceIndex >= 0 && interfaceIndex < numInterfaces && interfaceIndex < id->XgetDanteNumInterface())
        return true;

    logError (operationLine (operation, "trying to set non-exists interface number : " + juce::String (interfaceIndex) + ". Aborted!"));
    return false;
}

void XDanteDeviceProxy::XdeviceInterfaceOnlineStatusUpdateHandler (int interfaceIndex, bool linkUp, juce::int32 speed)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* id = getDanteIdentity();

    if (id == nullptr || ! isUpdatableInterface (interfaceIndex, "XdeviceInterfaceOnlineStatusUpdateHandler"))
        return;

    const auto i = (size_t) interfaceIndex;
    // Both results are taken before they are combined. Written directly into the condition below,
    // a changed link would short-circuit the second call and the new speed would not be stored.
    const auto linkChanged = store (interfaceOnline[i], linkUp);
    const auto speedChanged = store (interfaceSpeed[i], speed);

    if (linkChanged || speedChanged)
        XsendProxyActionCode (interfaceLink);

    // The device counts as online as long as one interface has a link. With interface 0 down and
    // interface 1 up the result is true; it turns false when the last link goes, and also when the
    // count is 0.
    bool online = false;

    // The loop stops at the smaller of array size and reported count, so an entry left over from
    // an interface that is no longer counted cannot keep the device online.
    for (int n = 0; n < juce::jmin ((int) numInterfaces, (int) id->XgetDanteNumInterface()); ++n)
        online = online || interfaceOnline[(size_t) n];

    // Runs on each accepted report, even one that changed neither link nor speed, because the
    // interface count may have changed since the last one.
    XsetOnlineFlag (online);
    announceLoadState (online);
}

void XDanteDeviceProxy::XdeviceInterfaceDetailUpdate (int interfaceIndex, const XDanteIPv4& subnetMask, const XDanteIPv4& gateway,
                                                      const XDanteIPv4& dnsServer, bool dhcp)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* id = getDanteIdentity();

    if (id == nullptr || ! isUpdatableInterface (interfaceIndex, "XdeviceInterfaceDetailUpdate"))
        return;

    bool changed = false;

    // Compares and writes one IPv4 address of this interface. A null current pointer counts as
    // different, so the first report is stored whatever it holds.
    const auto storeAddress = [&] (const juce::uint8* current, const XDanteIPv4& reported, auto setter)
    {
        if (current == nullptr || std::memcmp (current, reported.data(), reported.size()) != 0)
        {
            (id->*setter) (interfaceIndex, reported.data());
            changed = true;
        }
    };

    // The three calls differ only in getter, value and setter. All of these have matching types,
    // so a mixed-up pair would still compile and put one address in the place of another.
    storeAddress (id->XgetDanteDeviceSubnetMask (interfaceIndex), subnetMask, &XDanteDeviceID::XsetDanteDeviceSubnetMask);
    storeAddress (id->XgetDanteDeviceGateway (interfaceIndex), gateway, &XDanteDeviceID::XsetDanteDeviceGateway);
    storeAddress (id->XgetDanteDeviceDNS (interfaceIndex), dnsServer, &XDanteDeviceID::XsetDanteDeviceDNS);

    if (id->XgetDanteDeviceDHCP (interfaceIndex) != dhcp)
    {
        id->XsetDanteDeviceDHCP (interfaceIndex, dhcp);
        changed = true;
    }

    // One settingsChanged covers mask, gateway, DNS and DHCP together and goes out after the last
    // of them is stored.
    if (changed)
        XsendProxyActionCode (settingsChanged);
}

void XDanteDeviceProxy::XdeviceVersionsUpdate (const juce::String& modelName, const juce::String& softwareVersion,
                                               const juce::String& firmwareVersion, juce::uint32 capabilityMask)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* id = getDanteIdentity();

    if (id == nullptr)
        return;

    bool changed = false;

    // The model name is also written by XdeviceManufacturerInfoUpdate. Both handlers compare with
    // the same identity field, so the name counts as a change only for the report that brings it
    // first, as long as the two agree.
    if (id->XgetDanteModelName() != modelName)         { id->XsetDanteModelName (modelName); changed = true; }
    if (id->XgetDanteSoftwareVersion() != softwareVersion) { id->XsetDanteSoftwareVersion (softwareVersion); changed = true; }
    if (id->XgetDanteFirmwareVersion() != firmwareVersion) { id->XsetDanteFirmwareVersion (firmwareVersion); changed = true; }
    if (id->XgetDanteCapabilityMask() != capabilityMask)   { id->XsetDanteCapabilityMask (capabilityMask); changed = true; }

    if (changed)
        XsendProxyActionCode (settingsChanged);
}

void XDanteDeviceProxy::XdeviceSampleRateUpdate (juce::uint64 sampleRate, const juce::Array<juce::uint64>& availableRates)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* id = getDanteIdentity();

    if (id == nullptr)
        return;

    // The comparison has to come before the setter, or it would compare the new rate with itself.
    // The list of available rates is stored on each report, but a new list with the same rate
    // sends no action.
    const auto changed = id->XgetDanteSampleRate() != sampleRate;
    id->XsetDanteSampleRate (sampleRate);
    id->XsetDanteAvailableSampleRates (availableRates);

    if (changed)
        XsendProxyActionCode (settingsChanged);
}

void XDanteDeviceProxy::XdeviceEncodingUpdate (juce::uint64 encoding, const juce::Array<juce::uint64>& availableEncodings)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* id = getDanteIdentity();

    if (id == nullptr)
        return;

    // Follows the same order as the sample rate: compare, store, then announce. Only a different
    // encoding leads to settingsChanged, while the list is simply replaced.
    const auto changed = id->XgetDanteEncoding() != encoding;
    id->XsetDanteEncoding (encoding);
    id->XsetDanteAvailableEncodings (availableEncodings);

    if (changed)
        XsendProxyActionCode (settingsChanged);
}

void XDanteDeviceProxy::XdeviceClockingUpdate (juce::int32 newServoState, bool preferredMaster, juce::uint32 word,
                                               juce::uint32 extWord, juce::int16 extField)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* id = getDanteIdentity();

    if (id == nullptr)
        return;

    bool changed = false;

    if (servoState != newServoState)
    {
        // Number and name are replaced together, so the text always belongs to the number beside
        // it. The name is looked up only when the state moves.
        servoState = newServoState;
        servoStateName = XDanteBase::XgetServoStateName (newServoState);
        changed = true;
    }

    if (id->XisDanteClockPreferredMaster() != preferredMaster)
    {
        id->XsetDanteClockPreferredMaster (preferredMaster);
        changed = true;
    }

    // store stands to the left of || on purpose. With changed first, a difference found earlier
    // would short-circuit the call and the new word would be lost until a later report.
    changed = store (clockingWord, word) || changed;
    changed = store (clockingExtWord, extWord) || changed;
    changed = store (clockingExtField, extField) || changed;

    if (changed)
        XsendProxyActionCode (clockingChanged);
}

void XDanteDeviceProxy::XdeviceClockingStateUpdate (int interfaceIndex, juce::int32 state)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (getDanteIdentity() == nullptr || ! isUpdatableInterface (interfaceIndex, "XdeviceClockingStateUpdate"))
        return;

    const auto i = (size_t) interfaceIndex;

    // An unchanged state ends here, which saves both the name lookup and the action.
    if (! store (clockState[i], state))
        return;

    // The name is refreshed before the action is sent, so a receiver reading number and text gets
    // a matching pair.
    clockStateName[i] = XDanteBase::XgetClockStateName (state);
    XsendProxyActionCode (clockingChanged);
}

void XDanteDeviceProxy::XdeviceIfstatUpdate (int interfaceIndex, juce::uint32 newTxErrors, juce::uint32 newTxUtilisation,
                                             juce::uint32 newRxErrors, juce::uint32 newRxUtilisation, juce::uint16 flags)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (getDanteIdentity() == nullptr || ! isUpdatableInterface (interfaceIndex, "XdeviceIfstatUpdate"))
        return;

    const auto i = (size_t) interfaceIndex;
    // Each counter is stored even when an earlier one already differed, because store is evaluated
    // before || looks at changed.
    bool changed = store (txErrors[i], newTxErrors);
    changed = store (txUtilisation[i], newTxUtilisation) || changed;
    changed = store (rxErrors[i], newRxErrors) || changed;
    changed = store (rxUtilisation[i], newRxUtilisation) || changed;
    changed = store (interfaceFlags[i], flags) || changed;

    // The message carries the interface index, so a receiver can refresh that interface alone.
    // Five changed counters still make one message.
    if (changed)
        XsendProxyActionMessage (statisticsChanged, interfaceIndex);
}

void XDanteDeviceProxy::XdevicePropertyInfoUpdate (juce::uint64 newLatencyUs, juce::uint64 newFramesPerPacket, juce::uint64 newMinLatencyUs)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (getDanteIdentity() == nullptr)
        return;

    // These three values live in the proxy and not in the identity, yet the handler still asks for
    // an identity first and drops the report without one.
    bool changed = store (latencyUs, newLatencyUs);
    changed = store (framesPerPacket, newFramesPerPacket) || changed;
    changed = store (minLatencyUs, newMinLatencyUs) || changed;

    if (changed)
        XsendProxyActionCode (propertiesChanged);
}

void XDanteDeviceProxy::XdeviceNumberOfIOUpdate (int receiveChannels, int transmitChannels)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* id = getDanteIdentity();

    if (id == nullptr)
        return;

    // Receive channels are the inputs and transmit channels the outputs, the same pairing
    // isReadableChannel uses. The counts are stored as reported, without a limit; the channel
    // getters check an index against numChannels as well, so a larger count does not lead them
    // past the arrays.
    const auto changed = id->XgetDanteNumIn() != receiveChannels || id->XgetDanteNumOut() != transmitChannels;
    id->XsetDanteNumIn (receiveChannels);
    id->XsetDanteNumOut (transmitChannels);

    if (changed)
        XsendProxyActionCode (ioCountChanged);
}

//==============================================================================
bool XDanteDeviceProxy::isUpdatableChannel (int index, const char* operation)
{
    // Checks against the array size and not the reported channel count, so channel reports that
    // arrive before the counts are still stored. The getters refuse them until the counts are
    // known.
    if (index >= 0 && index < numChannels)
        return true;

    logError (operationLine (operation, "Invalid Out Channel " + juce::String (index)));
    return false;
}

// Settles one reported channel value against the cache, with three outcomes. A difference is
// stored and sent as changeAction; a match with its bit pending clears the bit and sends
// confirmAction; any other match does nothing. For example, a mute request has cached true and set
// txMutedPending: a report of true sends txMutedConfirmed, and a second report of true is silent.
// The index must have been checked by the caller, as it is used on pendingFlags straight away.
template <typename Value>
void XDanteDeviceProxy::updateChannelValue (int index, Value& cached, const Value& reported, int changeAction, juce::uint16 pendingBit,
                                            int confirmAction)
{
    auto& pending = pendingFlags[(size_t) index];

    // Uses only operator==, which strings, bools and pointers all provide. For formats this
    // compares the pointers, so the same address with altered contents does not count as a change.
    if (! (cached == reported))
    {
        // A change leaves the pending bit for the first report of the asked-for value.
        cached = reported;
        XsendProxyActionMessage (changeAction, index);
        return;
    }

    if (pendingBit != 0 && (pending & pendingBit) != 0)
    {
        // The other bits must survive, since requests of several kinds can wait on one channel:
        // 0x5 with pendingBit 0x4 leaves 0x1. The operators work in int, hence the cast back to 16
        // bits.
        pending = (juce::uint16) (pending & ~pendingBit);
        XsendProxyActionMessage (confirmAction, index);
    }
}

void XDanteDeviceProxy::XdeviceDanteTransmitChannelNameChanged (int index, const juce::String& name, const juce::String& label)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! isUpdatableChannel (index, "XdeviceDanteTransmitChannelNameChanged"))
        return;

    const auto i = (size_t) index;
    // Name and label are settled one by one, each with its own pending bit, so one report can
    // confirm the label and announce a changed name at the same time.
    updateChannelValue (index, txChannelName[i], name, txNameChanged, txNamePending, txNameConfirmed);
    updateChannelValue (index, txChannelLabel[i], label, txLabelChanged, txLabelPending, txLabelConfirmed);
}

void XDanteDeviceProxy::XdeviceDanteTransmitChannelInfoChanged (int index, const dr_format_t* format, bool enabled, bool muted)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! isUpdatableChannel (index, "XdeviceDanteTransmitChannelInfoChanged"))
        return;

    const auto i = (size_t) index;
    // There is no request for a channel format, so it takes pendingBit 0 and can be changed but
    // not confirmed.
    updateChannelValue (index, txChannelFormat[i], format, txFormatChanged, 0, noAction);
    updateChannelValue (index, txChannelEnabled[i], enabled, txEnabledChanged, txEnabledPending, txEnabledConfirmed);
    updateChannelValue (index, txChannelMuted[i], muted, txMutedChanged, txMutedPending, txMutedConfirmed);
}

void XDanteDeviceProxy::XdeviceDanteReceiveChannelNameChanged (int index, const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (isUpdatableChannel (index, "XdeviceDanteReceiveChannelNameChanged"))
        updateChannelValue (index, rxChannelName[(size_t) index], name, rxNameChanged, rxNamePending, rxNameConfirmed);
}

// The connection is compared as one text of the form channel@device, the form
// XconfigConnectDeviceReceiveChannel puts into the cache. A report confirms such a request only
// when the whole text matches.
void XDanteDeviceProxy::XdeviceDanteReceiveChannelConnectionChanged (int index, const juce::String& connection)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (isUpdatableChannel (index, "XdeviceDanteReceiveChannelConnectionChanged"))
        updateChannelValue (index, rxChannelConnection[(size_t) index], connection, rxConnectionChanged, rxConnectionPending,
                            rxConnectionConfirmed);
}

void XDanteDeviceProxy::XdeviceDanteReceiveChannelInfoChanged (int index, const dr_format_t* format, bool muted)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! isUpdatableChannel (index, "XdeviceDanteReceiveChannelInfoChanged"))
        return;

    const auto i = (size_t) index;
    // Handled as on the transmit side: the format without a pending bit, the mute state with one.
    // Receive channels have no enabled value.
    updateChannelValue (index, rxChannelFormat[i], format, rxFormatChanged, 0, noAction);
    updateChannelValue (index, rxChannelMuted[i], muted, rxMutedChanged, rxMutedPending, rxMutedConfirmed);
}

//==============================================================================
XDanteDeviceID* XDanteDeviceProxy::identityForRequest (const char* operation) const
{
    // Every request starts here, because XDanteBase is addressed by the name held in the identity.
    // A missing identity is logged under the name of the request, and the null result stops the
    // caller.
    auto* id = getDanteIdentity();

    if (id == nullptr)
        logError (operationLine (operation, "Error getting Dante Device name."));

    return id;
}

bool XDanteDeviceProxy::isRequestChannel (int index, const char* operation)
{
    // Applies the same range as isUpdatableChannel, but logs a text that points to a request and
    // not to a report from the device.
    if (index >= 0 && index < numChannels)
        return true;

    logError (operationLine (operation, "Invalid Channel Number " + juce::String (index)));
    return false;
}

// The new name is not written to the identity. It stays under the old one, which further requests
// need as their address, until a report brings the new name.
void XDanteDeviceProxy::XconfigSetDeviceName (const juce::String& newName)
{
    if (auto* id = identityForRequest ("XconfigSetDeviceName"))
        if (auto* base = danteBase())
            base->XconfigSetDeviceName (id->XgetName(), newName);
}

void XDanteDeviceProxy::XconfigSetDeviceTransmitChannelEnable (int index, bool enabled)
{
    JUCE_ASSERT_MESSAGE_THREAD
    constexpr auto operation = "XconfigSetDeviceTransmitChannelEnable";
    // The index is checked first, so a bad one leaves a single log line and the identity is not
    // looked up. Either failure ends as null and is caught by the one test below.
    auto* id = isRequestChannel (index, operation) ? identityForRequest (operation) : nullptr;

    // The wanted value goes into the cache at once, so the getter answers with it before the
    // device does. Asking for the cached value again returns here and sends nothing. The order of
    // the tests matters: store must not run with an index that was refused.
    if (id == nullptr || ! store (txChannelEnabled[(size_t) index], enabled))
        return;

    // The bit is set before the request goes out, so a report that comes back finds it and can be
    // taken as the confirmation.
    pendingFlags[(size_t) index] |= txEnabledPending;

    if (auto* base = danteBase())
        base->XconfigSetDeviceTransmitChannelEnable (id->XgetName(), index, enabled);
}

void XDanteDeviceProxy::XconfigSetDeviceTransmitChannelMute (int index, bool muted)
{
    JUCE_ASSERT_MESSAGE_THREAD
    constexpr auto operation = "XconfigSetDeviceTransmitChannelMute";
    auto* id = isRequestChannel (index, operation) ? identityForRequest (operation) : nullptr;

    // Since the channels start as muted, a first request to mute changes nothing and returns here,
    // while a first request to unmute is sent.
    if (id == nullptr || ! store (txChannelMuted[(size_t) index], muted))
        return;

    pendingFlags[(size_t) index] |= txMutedPending;

    if (auto* base = danteBase())
        base->XconfigSetDeviceTransmitChannelMute (id->XgetName(), index, muted);
}

void XDanteDeviceProxy::XconfigSetDeviceReceiveChannelMute (int index, bool muted)
{
    JUCE_ASSERT_MESSAGE_THREAD
    constexpr auto operation = "XconfigSetDeviceReceiveChannelMute";
    auto* id = isRequestChannel (index, operation) ? identityForRequest (operation) : nullptr;

    if (id == nullptr || ! store (rxChannelMuted[(size_t) index], muted))
        return;

    // The receive side has its own bit, so muting input 3 and output 3 at the same time leaves two
    // separate confirmations open in the same pendingFlags entry.
    pendingFlags[(size_t) index] |= rxMutedPending;

    if (auto* base = danteBase())
        base->XconfigSetDeviceReceiveChannelMute (id->XgetName(), index, muted);
}

void XDanteDeviceProxy::XconfigSetDeviceTransmitChannelLabel (int index, const juce::String& label)
{
    JUCE_ASSERT_MESSAGE_THREAD
    constexpr auto operation = "XconfigSetDeviceTransmitChannelLabel";
    auto* id = isRequestChannel (index, operation) ? identityForRequest (operation) : nullptr;

    if (id == nullptr || txChannelLabel[(size_t) index] == label)
        return;

    // The label the device holds now goes along to be removed.
    const auto previous = txChannelLabel[(size_t) index];
    // Done by hand and not through store, because store would overwrite the old label before it
    // could be copied for the request.
    txChannelLabel[(size_t) index] = label;
    pendingFlags[(size_t) index] |= txLabelPending;

    if (auto* base = danteBase())
        base->XconfigSetDeviceTransmitChannelLabel (id->XgetName(), index, label, previous);
}

void XDanteDeviceProxy::XconfigSetDeviceReceiveChannelName (int index, const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD
    constexpr auto operation = "XconfigSetDeviceReceiveChannelName";
    auto* id = isRequestChannel (index, operation) ? identityForRequest (operation) : nullptr;

    // Receive channels are renamed directly and the old name is not sent along, unlike the
    // transmit label.
    if (id == nullptr || ! store (rxChannelName[(size_t) index], name))
        return;

    pendingFlags[(size_t) index] |= rxNamePending;

    if (auto* base = danteBase())
        base->XconfigSetDeviceReceiveChannelName (id->XgetName(), index, name);
}

void XDanteDeviceProxy::XconfigClearDeviceReceiveChannel (int index)
{
    JUCE_ASSERT_MESSAGE_THREAD
    constexpr auto operation = "XconfigClearDeviceReceiveChannel";
    auto* id = isRequestChannel (index, operation) ? identityForRequest (operation) : nullptr;

    // An empty text stands for a channel without a connection. Clearing one that is already empty
    // therefore sends nothing.
    if (id == nullptr || ! store (rxChannelConnection[(size_t) index], juce::String()))
        return;

    pendingFlags[(size_t) index] |= rxConnectionPending;

    if (auto* base = danteBase())
        base->XconfigClearDeviceReceiveChannel (id->XgetName(), index);
}

void XDanteDeviceProxy::XconfigConnectDeviceReceiveChannel (int index, const juce::String& transmitDevice,
                                                            const juce::String& transmitChannel)
{
    JUCE_ASSERT_MESSAGE_THREAD
    constexpr auto operation = "XconfigConnectDeviceReceiveChannel";
    auto* id = isRequestChannel (index, operation) ? identityForRequest (operation) : nullptr;

    // The text is built as channel, "@", device: channel "Mic 1" of device "Stage" becomes "Mic
    // 1@Stage". Note that the parameters come in the other order, device first. Asking for the
    // connection that is already cached sends nothing.
    if (id == nullptr || ! store (rxChannelConnection[(size_t) index], transmitChannel + "@" + transmitDevice))
        return;

    // Clearing and connecting share this bit, since both change the same cached text. If one
    // follows the other before a report arrives, a single confirmation settles both.
    pendingFlags[(size_t) index] |= rxConnectionPending;

    if (auto* base = danteBase())
        base->XconfigConnectDeviceReceiveChannel (id->XgetName(), index, transmitDevice, transmitChannel);
}

// Unlike the channel requests, this one and those below neither touch the cache nor set a pending
// bit. Latency and frames per packet keep their old values until XdevicePropertyInfoUpdate reports
// others.
void XDanteDeviceProxy::XconfigDeviceUnicastPerformance (juce::uint64 newLatencyUs, juce::uint64 newFramesPerPacket)
{
    if (auto* id = identityForRequest ("XconfigDeviceUnicastPerformance"))
        if (auto* base = danteBase())
            base->XconfigDeviceUnicastPerformance (id->XgetName(), newLatencyUs, newFramesPerPacket);
}

// The DNS server comes before the gateway here, while XdeviceInterfaceDetailUpdate takes the
// gateway first. All four addresses are plain 32-bit numbers, so the compiler would not notice a
// swap.
void XDanteDeviceProxy::XconfigDeviceInterfaceStatic (int interfaceIndex, juce::uint32 address, juce::uint32 netmask,
                                                      juce::uint32 dnsServer, juce::uint32 gateway)
{
    if (auto* id = identityForRequest ("XconfigDeviceInterfaceStatic"))
        if (auto* base = danteBase())
            base->XconfigDeviceInterfaceStatic (id->XgetName(), interfaceIndex, address, netmask, dnsServer, gateway);
}

// Leaves the stored addresses and the DHCP flag alone; they change when
// XdeviceInterfaceDetailUpdate or XdeviceInterfaceUpdateHandler brings new ones.
void XDanteDeviceProxy::XconfigDeviceInterfaceDynamic (int interfaceIndex)
{
    if (auto* id = identityForRequest ("XconfigDeviceInterfaceDynamic"))
        if (auto* base = danteBase())
            base->XconfigDeviceInterfaceDynamic (id->XgetName(), interfaceIndex);
}

void XDanteDeviceProxy::XconfigDeviceEncodingFormat (juce::uint32 encoding)
{
    if (auto* id = identityForRequest ("XconfigDeviceEncodingFormat"))
        if (auto* base = danteBase())
            base->XconfigEncodingFormat (id->XgetName(), encoding);
}

// The rate shown by XgetDanteSampleRate stays as it was until XdeviceSampleRateUpdate reports the
// new one, which is also what sends settingsChanged.
void XDanteDeviceProxy::XconfigDeviceSamplingRate (juce::uint32 rate)
{
    if (auto* id = identityForRequest ("XconfigDeviceSamplingRate"))
        if (auto* base = danteBase())
            base->XconfigSamplingRate (id->XgetName(), rate);
}

void XDanteDeviceProxy::XconfigDeviceClockingSlaveOnly (bool on)
{
    if (auto* id = identityForRequest ("XconfigDeviceClockingSlaveOnly"))
        if (auto* base = danteBase())
            base->XconfigClockingSlaveOnly (id->XgetName(), on);
}

void XDanteDeviceProxy::XconfigDeviceClockingPerferredMaster (bool on)
{
    if (auto* id = identityForRequest ("XconfigDeviceClockingPerferredMaster"))
        if (auto* base = danteBase())
            base->XconfigClockingPerferredMaster (id->XgetName(), on);
}

// The error counts cached here are not reset by this call. They follow with the next
// XdeviceIfstatUpdate.
void XDanteDeviceProxy::XsendDeviceIfstatClearError()
{
    if (auto* id = identityForRequest ("XsendDeviceIfstatClearError"))
        if (auto* base = danteBase())
            base->XsendDeviceIfstatClearError (id->XgetName());
}

// Called by the timer callback while the device is online, and open to direct calls as well; these
// do not look at the online flag or at ifstatPollingEnabled.
void XDanteDeviceProxy::XsendDeviceIfstatQuery()
{
    if (auto* id = identityForRequest ("XsendDeviceIfstatQuery"))
        if (auto* base = danteBase())
            base->XsendDeviceIfstatQuery (id->XgetName());
}

void XDanteDeviceProxy::XsendDeviceIdentify()
{
    if (auto* id = identityForRequest ("XsendDeviceIdentify"))
        if (auto* base = danteBase())
            base->XsendDeviceIdentify (id->XgetName());
}

void XDanteDeviceProxy::XsendDeviceSoftReset()
{
    if (auto* id = identityForRequest ("XsendDeviceSoftReset"))
        if (auto* base = danteBase())
            base->XsendDeviceSoftReset (id->XgetName());
}

// Leaves this proxy as it is: neither the online flag nor the timer registration changes here. The
// call only hands the device name to the base.
void XDanteDeviceProxy::XcleanupAndDisconnectDevice()
{
    if (auto* id = identityForRequest ("XcleanupAndDisconnectDevice"))
        if (auto* base = danteBase())
            base->xcheckForRemoveDevice (id->XgetName());
}

//==============================================================================
bool XDanteDeviceProxy::isReadableChannel (int index, Channels which, const char* operation) const
{
    auto* id = getDanteIdentity();
    // Without an identity the count is 0, so each index is refused by the test below and no
    // separate null check is needed.
    const auto count = id == nullptr ? 0 : (which == Channels::input ? id->XgetDanteNumIn() : id->XgetDanteNumOut());

    // The index must lie below both the reported count and the array size. With 2 inputs reported,
    // indices 0 and 1 pass and 2 is logged and refused, even though the array has a place for it
    // if numChannels is larger.
    if (index >= 0 && index < count && index < numChannels)
        return true;

    logError ("XDanteDeviceProxy->" + juce::String (operation)
              + (which == Channels::input ? ": Invalid Input Channel Number " : ": Invalid Output Channel Number ") + juce::String (index));
    return false;
}

bool XDanteDeviceProxy::isReadableInterface (int interfaceIndex, const char* operation)
{
    // Tests the array size and not the reported interface count, so reading an interface the
    // device has not reported gives the initial values without a log line.
    if (interfaceIndex >= 0 && interfaceIndex < numInterfaces)
        return true;

    logError (operationLine (operation, "Invalid interface Number " + juce::String (interfaceIndex)));
    return false;
}

juce::String XDanteDeviceProxy::XgetDanteReceiveChannelName (int index) const
{
    return isReadableChannel (index, Channels::input, "XgetDanteReceiveChannelName") ? rxChannelName[(size_t) index] : juce::String();
}

juce::String XDanteDeviceProxy::XgetDanteReceiveConnectionName (int index) const
{
    return isReadableChannel (index, Channels::input, "XgetDanteReceiveConnectionName") ? rxChannelConnection[(size_t) index]
                                                                                          : juce::String();
}

// A refused channel reads as muted, the same answer as before the first report, so a caller does
// not show sound where there is no channel.
bool XDanteDeviceProxy::XgetDanteReceiveChannelMuteState (int index) const
{
    return isReadableChannel (index, Channels::input, "XgetDanteReceiveChannelMuteState") ? rxChannelMuted[(size_t) index] : true;
}

// Null stands for a refused index. The pointer is the one last handed to
// XdeviceDanteReceiveChannelInfoChanged; the proxy keeps the pointer and not a copy of the format.
const dr_format_t* XDanteDeviceProxy::XgetDanteReceiveChannelSamplingRate (int index) const
{
    return isReadableChannel (index, Channels::input, "XgetDanteReceiveChannelSamplingRate") ? rxChannelFormat[(size_t) index] : nullptr;
}

juce::String XDanteDeviceProxy::XgetDanteTransmitChannelName (int index) const
{
    return isReadableChannel (index, Channels::output, "XgetDanteTransmitChannelName") ? txChannelName[(size_t) index] : juce::String();
}

juce::String XDanteDeviceProxy::XgetDanteTransmitChannelLabel (int index) const
{
    return isReadableChannel (index, Channels::output, "XgetDanteTransmitChannelLabel") ? txChannelLabel[(size_t) index] : juce::String();
}

bool XDanteDeviceProxy::XgetDanteTransmitChannelEnableState (int index) const
{
    // A refused channel reads as off. The && returns before the array is touched, so a bad index
    // is not used on it.
    return isReadableChannel (index, Channels::output, "XgetDanteTransmitChannelEnableState") && txChannelEnabled[(size_t) index];
}

bool XDanteDeviceProxy::XgetDanteTransmitChannelMuteState (int index) const
{
    return isReadableChannel (index, Channels::output, "XgetDanteTransmitChannelMuteState") ? txChannelMuted[(size_t) index] : true;
}

const dr_format_t* XDanteDeviceProxy::XgetDanteTransmitChannelSamplingRate (int index) const
{
    return isReadableChannel (index, Channels::output, "XgetDanteTransmitChannelSamplingRate") ? txChannelFormat[(size_t) index] : nullptr;
}

const juce::uint8* XDanteDeviceProxy::XgetDanteDeviceMac (int interfaceIndex) const
{
    auto* id = getDanteIdentity();
    // && binds tighter than ?:, so both tests together form the condition. The range check runs
    // first and logs a bad index even when there is no identity.
    return isReadableInterface (interfaceIndex, "XgetDanteDeviceMac") && id != nullptr ? id->XgetDanteDeviceMac (interfaceIndex) : nullptr;
}

const juce::uint8* XDanteDeviceProxy::XgetDanteDeviceIp (int interfaceIndex) const
{
    auto* id = getDanteIdentity();
    // The result can be null, and the pointer comes straight from the identity. XgetDeviceIP
    // offers a copy for interface 0 that needs no null test.
    return isReadableInterface (interfaceIndex, "XgetDanteDeviceIp") && id != nullptr ? id->XgetDanteDeviceIP (interfaceIndex) : nullptr;
}

const juce::uint8* XDanteDeviceProxy::XgetDanteDeviceSubnetMask (int interfaceIndex) const
{
    auto* id = getDanteIdentity();
    return isReadableInterface (interfaceIndex, "XgetDanteDeviceSubnetMask") && id != nullptr ? id->XgetDanteDeviceSubnetMask (interfaceIndex)
                                                                                              : nullptr;
}

const juce::uint8* XDanteDeviceProxy::XgetDanteDeviceGateway (int interfaceIndex) const
{
    auto* id = getDanteIdentity();
    return isReadableInterface (interfaceIndex, "XgetDanteDeviceGateway") && id != nullptr ? id->XgetDanteDeviceGateway (interfaceIndex)
                                                                                           : nullptr;
}

const juce::uint8* XDanteDeviceProxy::XgetDanteDeviceDNS (int interfaceIndex) const
{
    auto* id = getDanteIdentity();
    return isReadableInterface (interfaceIndex, "XgetDanteDeviceDNS") && id != nullptr ? id->XgetDanteDeviceDNS (interfaceIndex) : nullptr;
}

bool XDanteDeviceProxy::XgetDanteDeviceDHCP (int interfaceIndex) const
{
    auto* id = getDanteIdentity();
    return isReadableInterface (interfaceIndex, "XgetDanteDeviceDHCP") && id != nullptr && id->XgetDanteDeviceDHCP (interfaceIndex);
}

juce::int32 XDanteDeviceProxy::XgetDanteInterfaceSpeed (int interfaceIndex) const
{
    // A refused index gives 0, which cannot be told from a stored speed of 0 except by the log
    // line.
    return isReadableInterface (interfaceIndex, "XgetDanteInterfaceSpeed") ? interfaceSpeed[(size_t) interfaceIndex] : 0;
}

bool XDanteDeviceProxy::XgetDanteInterfaceOnline (int interfaceIndex) const
{
    return isReadableInterface (interfaceIndex, "XgetDanteInterfaceOnline") && interfaceOnline[(size_t) interfaceIndex];
}

juce::uint16 XDanteDeviceProxy::XgetDanteIfstatFlags (int interfaceIndex) const
{
    return isReadableInterface (interfaceIndex, "XgetDanteIfstatFlags") ? interfaceFlags[(size_t) interfaceIndex] : (juce::uint16) 0;
}

juce::uint32 XDanteDeviceProxy::XgetDanteIfstatRxErrorCount (int interfaceIndex) const
{
    // The counts are those of the last statistics report. While polling is off or the device is
    // offline, the timer asks for no new ones and the old numbers remain.
    return isReadableInterface (interfaceIndex, "XgetDanteIfstatRxErrorCount") ? rxErrors[(size_t) interfaceIndex] : 0;
}

juce::uint32 XDanteDeviceProxy::XgetDanteIfstatTxErrorCount (int interfaceIndex) const
{
    return isReadableInterface (interfaceIndex, "XgetDanteIfstatTxErrorCount") ? txErrors[(size_t) interfaceIndex] : 0;
}

juce::uint32 XDanteDeviceProxy::XgetDanteIfstatRxUtilitization (int interfaceIndex) const
{
    return isReadableInterface (interfaceIndex, "XgetDanteIfstatRxUtilitization") ? rxUtilisation[(size_t) interfaceIndex] : 0;
}

juce::uint32 XDanteDeviceProxy::XgetDanteIfstatTxUtilitization (int interfaceIndex) const
{
    return isReadableInterface (interfaceIndex, "XgetDanteIfstatTxUtilitization") ? txUtilisation[(size_t) interfaceIndex] : 0;
}

juce::int32 XDanteDeviceProxy::XgetDanteDeviceClockState (int interfaceIndex) const
{
    return isReadableInterface (interfaceIndex, "XgetDanteDeviceClockState") ? clockState[(size_t) interfaceIndex] : 0;
}

juce::String XDanteDeviceProxy::XgetDanteDeviceClockStateName (int interfaceIndex) const
{
    // Stays in step with XgetDanteDeviceClockState, since the handler replaces number and name in
    // one go. A refused index gives an empty text.
    return isReadableInterface (interfaceIndex, "XgetDanteDeviceClockStateName") ? clockStateName[(size_t) interfaceIndex] : juce::String();
}

//==============================================================================
juce::int32 XDanteDeviceProxy::XgetDanteNumberOfInputs() const     { auto* id = getDanteIdentity(); return id != nullptr ? id->XgetDanteNumIn() : 0; }
// The plain device values from here on come from the identity. Without one they answer 0 or an
// empty text and do not log, so they can be read at any time, for instance while a list is being
// drawn.
juce::int32 XDanteDeviceProxy::XgetDanteNumberOfOutputs() const    { auto* id = getDanteIdentity(); return id != nullptr ? id->XgetDanteNumOut() : 0; }
juce::int32 XDanteDeviceProxy::XgetDanteNumberOfInterfaces() const { auto* id = getDanteIdentity(); return id != nullptr ? id->XgetDanteNumInterface() : 0; }
juce::String XDanteDeviceProxy::XgetDanteModelName() const         { auto* id = getDanteIdentity(); return id != nullptr ? id->XgetDanteModelName() : juce::String(); }
juce::String XDanteDeviceProxy::XgetDanteVendorName() const        { auto* id = getDanteIdentity(); return id != nullptr ? id->XgetDanteVendorName() : juce::String(); }
juce::String XDanteDeviceProxy::XgetDanteProductVersion() const    { auto* id = getDanteIdentity(); return id != nullptr ? id->XgetDanteProductVersion() : juce::String(); }
juce::String XDanteDeviceProxy::XgetDanteSoftwareVersion() const   { auto* id = getDanteIdentity(); return id != nullptr ? id->XgetDanteSoftwareVersion() : juce::String(); }
juce::String XDanteDeviceProxy::XgetDanteFirmwareVersion() const   { auto* id = getDanteIdentity(); return id != nullptr ? id->XgetDanteFirmwareVersion() : juce::String(); }
// For the numeric values, 0 is also the answer without an identity, so a caller should not take it
// as proof that the device reported 0.
juce::uint64 XDanteDeviceProxy::XgetDanteManufacturerID() const    { auto* id = getDanteIdentity(); return id != nullptr ? id->XgetDanteManufacturerID() : 0; }
juce::uint64 XDanteDeviceProxy::XgetDanteModelID() const           { auto* id = getDanteIdentity(); return id != nullptr ? id->XgetDanteModelID() : 0; }
juce::uint64 XDanteDeviceProxy::XgetDanteSampleRate() const        { auto* id = getDanteIdentity(); return id != nullptr ? id->XgetDanteSampleRate() : 0; }
juce::uint64 XDanteDeviceProxy::XgetDanteEncoding() const          { auto* id = getDanteIdentity(); return id != nullptr ? id->XgetDanteEncoding() : 0; }
juce::uint32 XDanteDeviceProxy::XgetDanteCapabilityMask() const    { auto* id = getDanteIdentity(); return id != nullptr ? id->XgetDanteCapabilityMask() : 0; }
