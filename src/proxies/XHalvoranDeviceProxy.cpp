/*
 * Carries out the compact family's device jobs: remote commands by number, online changes,
 * firmware checks, settings, clock and the shared state of the network tests. The
 * XperformRemoteCommand overloads pass a number to the two dispatch helpers and hand the base
 * class what those do not know. Settings leave through XHalvoranService with the identity as the
 * target, so nearly every method first checks that a compact identity exists. Time settings and
 * the clock are read back after a write, and differences go into the identity or the local flags.
 * A definition must be taken before the cache files are read. Test state is guarded by
 * udpTestLock, while texts, timing, clock and serial tree share textLock.
 */
#include "proxies/XHalvoranDeviceProxy.h"

#include "foundation/XLog.h"
#include "foundation/XVersionAndClock.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHardwareDefinitions.h"
#include "model/XTavrinFirmware.h"
#include "model/XTavrinNetworkConfig.h"
#include "identity/XHalvoranDeviceID.h"
#include "services/XHalvoranService.h"

#include <cstring>

namespace
{
    constexpr const char* defaultDeviceImage = "device_default_png";

    // Local flags of the identity that this proxy owns.
    constexpr juce::uint32 clockOutOfTolerance = 0x2;
    // XcheckFirmwareVersion sets at most one of this flag and firmwareIncompatible, and clears the
    // other, so a reader can treat them as exclusive.
    constexpr juce::uint32 firmwareOlder = 0x4;
    constexpr juce::uint32 firmwareIncompatible = 0x8;
    constexpr juce::uint32 clockLater = 0x10;

    // Load state after clearing the device's user data.
    constexpr int loadStateCleared = 3;
    // Also the state that command 6 with an argument sets in this class, without asking the device
    // anything.
    constexpr int loadStateInStep = 1;

    // IO kinds and directions of XgetDeviceIOCount.
    constexpr int ioKindNetwork = 2;
    constexpr int ioKindAnalogue = 4;
    constexpr int ioKindLogic = 5;

    // Copies exactly four bytes, so the source must hold at least that many. The result is a value
    // and stays valid when the identity it came from is updated.
    std::array<juce::uint8, 4> fourBytes (const juce::uint8* source)
    {
        return { source[0], source[1], source[2], source[3] };
    }

    // The counter is a double with fractions of a millisecond, which the cast drops. It does not
    // count from a calendar date, so only differences between two readings mean anything.
    juce::int64 monotonicMilliseconds()
    {
        return (juce::int64) juce::Time::getMillisecondCounterHiRes();
    }
}

XHalvoranDeviceProxy::XHalvoranDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn)
    : XDeviceProxy (std::move (identityToOwn))
{
}

// The wait has to be in this body: once it ends, virtual calls resolve to the base class and this
// class's members are destroyed. Members of a deriving class are already gone here, so such a
// class needs a wait of its own if its commands use them.
XHalvoranDeviceProxy::~XHalvoranDeviceProxy()
{
    // Commands of this class must not run on a half-destroyed object.
    usbAbortRequest = true;

    // There is no upper bound. Each round that ends with commands still running logs one warning
    // and waits again, so a command that never returns keeps the object from being destroyed. The
    // abort request is raised before the loop because afterwards it could not shorten a command
    // being waited for.
    while (! waitForRunningCommands (1000))
        XUtility::XlogMessageString (XUtility::XlogWarning, "XHalvoranDeviceProxy->~XHalvoranDeviceProxy: waiting for "
                                                                + juce::String (getNumRunningCommands()) + " running command(s)");
}

//==============================================================================
void XHalvoranDeviceProxy::XobjectInitialize()
{
    // The base is initialised first, then the state of this class. The two locks below are taken
    // one after the other and never nested, so this method sets no lock order that others would
    // have to follow.
    XDeviceProxy::XobjectInitialize();

    {
        const juce::ScopedLock sl (udpTestLock);
        tcpTestState = testIdle;
        udpTestState = testIdle;
        // Minus one rather than zero, so that a test which has not started differs from one at
        // second zero.
        udpTestSeconds = -1;
        udpTestRepeat = false;
        udpTestSendTime = 0;
        udpTestSent = 0;
        udpTestReceived = 0;
        udpTestLost = 0;

        // The buckets are atomics that getUdpTestHistogram reads without udpTestLock, so a reader
        // may see some buckets cleared and others not yet.
        for (auto& bucket : udpTestHistogram)
            bucket = 0;
    }

    {
        const juce::ScopedLock sl (textLock);
        udpTestInterface.clear();
        fullVersionText.clear();
        statusText.clear();
    }

    progress = 0.0;
    usbLoadInProgress = false;
    usbAbortRequest = false;
}

// Null both when there is no identity and when it is of another kind. Callers must test the
// result, which is why the methods below begin with that check.
XHalvoranDeviceID* XHalvoranDeviceProxy::getCompactIdentity() const
{
    return dynamic_cast<XHalvoranDeviceID*> (getDeviceIdentity());
}

// The same object seen through its family base; a null stays null. Plain getters go through this
// one, while requests to the service use the compact type.
XFamilyDeviceID* XHalvoranDeviceProxy::getFamilyIdentity() const
{
    return getCompactIdentity();
}

juce::String XHalvoranDeviceProxy::XgetPresetHash (int presetIndex) const
{
    const auto* device = getFamilyIdentity();
    return device != nullptr ? device->XgetPresetHash (presetIndex) : juce::String();
}

//==============================================================================
bool XHalvoranDeviceProxy::XperformRemoteCommand (int command)
{
    // Two results are needed because false alone is ambiguous. With handled set, false means the
    // command ran and failed, and the base class must not try it again; with handled clear, the
    // base class gets its turn.
    bool handled = false;
    const bool result = performWithoutArgument (command, handled);
    return handled ? result : XDeviceProxy::XperformRemoteCommand (command);
}

bool XHalvoranDeviceProxy::XperformRemoteCommand (int command, juce::var a1)
{
    bool handled = false;
    const bool result = performWithArgument (command, a1, handled);
    return handled ? result : XDeviceProxy::XperformRemoteCommand (command, a1);
}

bool XHalvoranDeviceProxy::XperformRemoteCommand (int command, juce::var a1, juce::var a2)
{
    // The one command with two arguments handled here: a1 tells whether NTP is used, a2 is the
    // time zone text.
    if (command == 27)
        return XsetTimeZone ((bool) a1, a2.toString());

    return XDeviceProxy::XperformRemoteCommand (command, a1, a2);
}

bool XHalvoranDeviceProxy::performWithoutArgument (int command, bool& handled)
{
    // Assumed true so that each case can return directly; only the default branch takes it back. A
    // new case therefore needs no extra bookkeeping.
    handled = true;

    switch (command)
    {
        case 0:
            return XsendRemoteReset();

        case 9:
        {
            // The result is kept so that the action code goes out after the test has ended,
            // whether it passed or failed. Returning the call directly would leave listeners
            // without the finish notice.
            const bool result = XperformTcpTest();
            XsendProxyActionCode (XProxyAction::requestFinished);
            return result;
        }

        case 10:
        {
            const bool result = XperformUdpTest();
            XsendProxyActionCode (XProxyAction::networkTestChanged);
            return result;
        }

        case 12:
            return stopRepeatedUdpTest();

        case 16:
            return XclearDeviceUserData();

        case 25:
            return XsyncDeviceClock();

        default:
            handled = false;
            return false;
    }
}

bool XHalvoranDeviceProxy::performWithArgument (int command, const juce::var& argument, bool& handled)
{
    handled = true;

    switch (command)
    {
        case 1:
            return XsetDeviceName (argument.toString());

        case 2:
            return XsetPanelFlash ((bool) argument);

        case 3:
            return XsetDeviceMute ((bool) argument);

        case 4:
            return XsetDevicePassword (argument.toString());

        // The configuration travels as an object inside the var. An argument with no object, or
        // one of another type, makes the cast null and the answer false, and nothing is sent.
        case 5:
            if (auto* config = dynamic_cast<XTavrinNetworkConfig*> (argument.getObject()))
                return XsetDeviceNetworkConfig (*config);

            return false;

        case 6:
            XsetDeviceLoadState (loadStateInStep);
            return true;

        case 11:
            return startRepeatedUdpTest (argument.toString());

        // The kind decides the loader: an Android archive takes its own path, every other kind the
        // general one. An argument that is no firmware object counts as handled and answers true
        // with nothing loaded, so true alone does not prove a load.
        case 23:
            if (auto* firmware = dynamic_cast<XTavrinFirmware*> (argument.getObject()))
                return firmware->getKind() == XTavrinFirmware::kindAndroidArchive ? xloadAndroidDeviceFirmware (firmware)
                                                                                  : xloadDeviceFirmware (firmware);
            return true;

        // Only the Halvoran image kind is loaded over USB. Another kind or another object answers
        // true without starting a load.
        case 24:
            if (auto* firmware = dynamic_cast<XTavrinFirmware*> (argument.getObject()))
                if (firmware->getKind() == XTavrinFirmware::kindHalvoranImage)
                    return xloadDeviceUSBFirmware (firmware);

            return true;

        // The value goes through 64 bits because an address of 0x80000000 or more does not fit a
        // signed 32-bit integer; the narrowing to 32 unsigned bits then keeps every bit.
        case 26:
            return XsetDNSServerIP ((juce::uint32) (juce::int64) argument);

        default:
            handled = false;
            return false;
    }
}

//==============================================================================
bool XHalvoranDeviceProxy::XsetOnlineFlag (bool online)
{
    // The base decides whether the flag is taken. When it answers false no action code is sent, so
    // listeners are not told of a change that did not happen.
    if (! XDeviceProxy::XsetOnlineFlag (online))
        return false;

    XsendProxyActionCode (XProxyAction::onlineChanged);
    return true;
}

void XHalvoranDeviceProxy::XsetDeviceOnlineStatus (bool online)
{
    // The flag is compared before and after instead of trusting the argument, because the base may
    // keep it as it was. A report that leaves the flag alone queues nothing; a real change queues
    // command 6 or 7 asynchronously, so the reporting thread does not wait for it.
    const bool wasOnline = XgetOnlineFlag();
    XDeviceProxy::XsetDeviceOnlineStatus (online);

    if (XgetOnlineFlag() != wasOnline)
        XprocessRemoteCommand (asynchronousMode, online ? 6 : 7);
}

bool XHalvoranDeviceProxy::XupdateDeviceID (const XDeviceID& other)
{
    // Held to the end, so the upgrade state read before the update and the comparison after it
    // belong to the same change. The checks and notices below therefore run under the identity
    // lock too.
    const juce::ScopedLock sl (getIdentityLock());
    const auto* before = getCompactIdentity();
    // Copied out now because the base call may overwrite the identity. Afterwards the pointer is
    // only tested for null, and the old state comes from this copy.
    const bool wasUpgrading = before != nullptr && before->XisUpgrading();

    if (! XDeviceProxy::XupdateDeviceID (other))
        return false;

    // The update may bring another firmware version, so the version flags are judged again, but
    // only once the base has accepted the new identity.
    XcheckFirmwareVersion();

    if (const auto* otherCompact = dynamic_cast<const XHalvoranDeviceID*> (&other))
        if (before != nullptr && otherCompact->XisUpgrading() != wasUpgrading)
            XsendProxyActionCode (XProxyAction::firmwareLoadChanged);

    return true;
}

//==============================================================================
juce::String XHalvoranDeviceProxy::XgetDeviceModelName() const
{
    if (const auto* definition = getDeviceDefinition())
        return definition->XgetDescription();

    return XDeviceProxy::XgetDeviceModelName();
}

int XHalvoranDeviceProxy::XgetNetworkViewObjectID() const
{
    if (const auto* definition = getDeviceDefinition())
        return definition->XgetNetworkViewGUIObjectID();

    return networkViewObjectID;
}

// Answers with the image name of the definition, not a type text; without a definition it is the
// default image, so the caller always has a name to look up.
juce::String XHalvoranDeviceProxy::XgetDeviceTypeName() const
{
    if (const auto* definition = getDeviceDefinition())
        return definition->XgetImage();

    return defaultDeviceImage;
}

// For version 2.1, analog 3 at version 4 and panel 5 at version 6 the text is "Digital(2.1)
// Analog(3:4) Panel(5:6)". It is built before the lock is taken, and the local copy is returned,
// so the member is never read unguarded. Without an identity the result is empty and the stored
// text stays as it was.
juce::String XHalvoranDeviceProxy::XgetFullVersionText() const
{
    const auto* device = getCompactIdentity();

    if (device == nullptr)
        return {};

    const auto text = "Digital(" + device->XgetVersion() + ") Analog(" + juce::String (device->XgetAnalogID()) + ":"
                      + juce::String (device->XgetAnalogVersion()) + ") Panel(" + juce::String (device->XgetPanelID())
                      + ":" + juce::String (device->XgetPanelVersion()) + ")";

    const juce::ScopedLock sl (textLock);
    fullVersionText = text;
    return text;
}

// Direction 0 means inputs and 1 outputs. Kind 4 with direction 1, for example, gives the analogue
// output count. Any other direction, an unknown kind or a missing definition gives 0.
int XHalvoranDeviceProxy::XgetDeviceIOCount (int ioKind, int direction) const
{
    const auto* definition = getDeviceDefinition();

    if (definition == nullptr || (direction != 0 && direction != 1))
        return 0;

    const bool in = direction == 0;

    switch (ioKind)
    {
        case ioKindAnalogue: return in ? definition->XgetNumInputs() : definition->XgetNumOutputs();
        case ioKindNetwork:  return in ? definition->XgetNumNetworkInputs() : definition->XgetNumNetworkOutputs();
        case ioKindLogic:    return in ? definition->XgetNumLogicInputs() : definition->XgetNumLogicOutputs();
        default:             return 0;
    }
}

//==============================================================================
void XHalvoranDeviceProxy::XcheckFirmwareVersion()
{
    const auto* definition = getDeviceDefinition();

    // Without a definition there is nothing to compare with, so flags from an earlier check stay
    // as they are.
    if (definition == nullptr || getDeviceIdentity() == nullptr)
        return;

    const auto required = definition->XgetCPUFirmware();
    const auto actual = getDeviceIdentity()->XgetVersion();

    // Each flag is announced, changed or not: the views re-read both.
    if (XUtility::XisVersionAtLeast (required, actual))
    {
        XsetDeviceLocalFlags (firmwareOlder, false);
        XsetDeviceLocalFlags (firmwareIncompatible, false);
    }
    else if (XUtility::XisMajorVersionAtLeast (required, actual))
    {
        XsetDeviceLocalFlags (firmwareOlder, true);
        XsetDeviceLocalFlags (firmwareIncompatible, false);
    }
    else
    {
        XsetDeviceLocalFlags (firmwareOlder, false);
        XsetDeviceLocalFlags (firmwareIncompatible, true);
    }
}

void XHalvoranDeviceProxy::XsetDeviceDefinitionCache (const XDravikDeviceDefinition* definition)
{
    // Both calls can be overridden. The DSP proxy hands the device key and core count to its local
    // copies in the first, so the order must stay. The files are read on the calling thread before
    // this returns.
    takeDefinition (definition);
    readCacheFiles();
}

// The definition holds at once, but the cached copies only once the queued read is done. A command
// that relies on them has to go through waitUntilReadyForCommands first.
void XHalvoranDeviceProxy::setDefinitionReadingCacheFilesLater (const XDravikDeviceDefinition* definition)
{
    setDefinitionLeavingCacheFilesUnread (definition);
    readCacheFilesLater();
}

void XHalvoranDeviceProxy::setDefinitionLeavingCacheFilesUnread (const XDravikDeviceDefinition* definition)
{
    takeDefinition (definition);
}

void XHalvoranDeviceProxy::readCacheFilesLater()
{
    // The task keeps a plain pointer to this proxy, so the proxy must outlive it. Through the
    // virtual call it reads whatever files the deriving class has.
    cacheFiles.queue (*this, [this] { readCacheFiles(); });
}

void XHalvoranDeviceProxy::waitUntilReadyForCommands()
{
    cacheFiles.waitUntilDone();
}

void XHalvoranDeviceProxy::takeDefinition (const XDravikDeviceDefinition* definition)
{
    deviceDefinition = definition;
    // The required version comes from the definition, so a new one can change the verdict on an
    // unchanged device.
    XcheckFirmwareVersion();
}

// This class keeps no cache files; a deriving class overrides this to load its own.
void XHalvoranDeviceProxy::readCacheFiles()
{
}

juce::String XHalvoranDeviceProxy::xgetDefinitionBaseName() const
{
    const auto* definition = getDeviceDefinition();
    return definition != nullptr ? definition->XgetBaseName() : juce::String();
}

//==============================================================================
juce::String XHalvoranDeviceProxy::XgetDevicePassword() const
{
    const auto* device = getFamilyIdentity();
    return device != nullptr ? device->XgetPassword() : juce::String();
}

juce::String XHalvoranDeviceProxy::XgetLocalPassword() const
{
    const auto* device = getFamilyIdentity();
    return device != nullptr ? device->XgetLocalPassword() : juce::String();
}

bool XHalvoranDeviceProxy::XisPasswordProtected() const
{
    return XgetDevicePassword().isNotEmpty();
}

// A device without a password counts as accepted. With no identity this answers false, and so does
// XisPasswordProtected, so the two are not opposites.
bool XHalvoranDeviceProxy::XisPasswordAccepted() const
{
    const auto* device = getFamilyIdentity();
    return device != nullptr && (device->XgetPassword().isEmpty() || device->XgetPassword() == device->XgetLocalPassword());
}

bool XHalvoranDeviceProxy::XsetLocalPassword (const juce::String& text, bool skipCheck)
{
    auto* device = getFamilyIdentity();

    if (device == nullptr)
        return false;

    // Stored before the comparison, so a wrong entry is kept too. With device password "abc" and
    // text "abd" the answer is false and XisPasswordAccepted then answers false as well. With
    // skipCheck the answer is true whatever was entered.
    device->XsetLocalPassword (text);

    if (! skipCheck && device->XgetPassword().isNotEmpty())
        return device->XgetPassword() == text;

    return true;
}

bool XHalvoranDeviceProxy::XisFirmwareUpgrading() const
{
    const auto* device = getFamilyIdentity();
    return device != nullptr && device->XisUpgrading();
}

// Both answer null in this class, so a caller must test the pointer before reading bytes from it.
const juce::uint8* XHalvoranDeviceProxy::XgetDanteMac1() const    { return nullptr; }
const juce::uint8* XHalvoranDeviceProxy::XgetDanteMac2() const    { return nullptr; }

// Makes one getter per use, each returning a copy of the named field of Dante interface 0 or 1.
// Without an identity the result is four zero bytes, which a caller cannot tell from an interface
// that reports zeros.
#define HARBORLINE_DANTE_GETTER(getter, index, field)                                   \
    std::array<juce::uint8, 4> XHalvoranDeviceProxy::getter() const                    \
    {                                                                                   \
        const auto* device = getFamilyIdentity();                                      \
        return device != nullptr ? fourBytes (device->XgetDanteInterface (index).field)  \
                                 : std::array<juce::uint8, 4> {};                       \
    }

HARBORLINE_DANTE_GETTER (XgetDanteIP1, 0, ip)
HARBORLINE_DANTE_GETTER (XgetDanteSubnetMask1, 0, subnetMask)
HARBORLINE_DANTE_GETTER (XgetDanteGateway1, 0, gateway)
HARBORLINE_DANTE_GETTER (XgetDanteIP2, 1, ip)
HARBORLINE_DANTE_GETTER (XgetDanteSubnetMask2, 1, subnetMask)
HARBORLINE_DANTE_GETTER (XgetDanteGateway2, 1, gateway)

#undef HARBORLINE_DANTE_GETTER

bool XHalvoranDeviceProxy::XisDanteDHCP1() const
{
    const auto* device = getFamilyIdentity();
    return device != nullptr && device->XgetDanteInterface (0).dhcp != 0;
}

bool XHalvoranDeviceProxy::XisDanteDHCP2() const
{
    const auto* device = getFamilyIdentity();
    return device != nullptr && device->XgetDanteInterface (1).dhcp != 0;
}

std::array<juce::uint8, 4> XHalvoranDeviceProxy::XgetDNSServerIP() const
{
    const auto* device = getFamilyIdentity();
    return device != nullptr ? fourBytes (device->XgetDNSServerIP()) : std::array<juce::uint8, 4> {};
}

bool XHalvoranDeviceProxy::XisNTPEnabled() const
{
    const auto* device = getFamilyIdentity();
    return device != nullptr && device->XisNTP();
}

juce::String XHalvoranDeviceProxy::XgetTimeZone() const
{
    const auto* device = getFamilyIdentity();
    return device != nullptr ? device->XgetTimeZone() : juce::String();
}

//==============================================================================
bool XHalvoranDeviceProxy::XsendRemoteReset()
{
    // The null test stands first in the condition, so the service is not called without an
    // identity. The short setters below rely on the same order.
    const auto* device = getCompactIdentity();
    return device != nullptr && XHalvoranService::getInstance().XsendRemoteResetRequest (device, true);
}

bool XHalvoranDeviceProxy::XclearDeviceUserData()
{
    const auto* device = getCompactIdentity();

    if (device == nullptr)
        return false;

    // The answer concerns the request alone: the load state goes to cleared whether it succeeded
    // or not.
    const bool result = XHalvoranService::getInstance().xtcpSendSimpleCPUCommandMessage (device);
    XsetDeviceLoadState (loadStateCleared);
    return result;
}

bool XHalvoranDeviceProxy::XsetDeviceName (const juce::String& name)
{
    const auto* device = getCompactIdentity();
    return device != nullptr && XHalvoranService::getInstance().XsendDeviceNameChangeRequest (device, name);
}

bool XHalvoranDeviceProxy::XsetDevicePassword (const juce::String& password)
{
    const auto* device = getCompactIdentity();
    return device != nullptr && XHalvoranService::getInstance().XsendDevicePasswordChangeRequest (device, password);
}

// Each of the three interfaces is passed as address, gateway, subnet mask and DHCP. That differs
// from the order of the Dante getters above, so take care when adding or moving an argument.
bool XHalvoranDeviceProxy::XsetDeviceNetworkConfig (const XTavrinNetworkConfig& config)
{
    const auto* device = getCompactIdentity();

    if (device == nullptr)
        return false;

    // The device's own interface keeps its current settings; the two Dante
    // interfaces take the requested ones.
    return XHalvoranService::getInstance().XsendDeviceEthernetSetupRequest (
        device,
        config.currentIPAddress.data(), config.currentGateway.data(), config.currentSubnetMask.data(), config.currentDHCP,
        config.requestedIPAddress[0].data(), config.requestedGateway[0].data(), config.requestedSubnetMask[0].data(),
        config.requestedDHCP[0],
        config.requestedIPAddress[1].data(), config.requestedGateway[1].data(), config.requestedSubnetMask[1].data(),
        config.requestedDHCP[1]);
}

bool XHalvoranDeviceProxy::XsetPanelFlash (bool on)
{
    const auto* device = getCompactIdentity();
    return device != nullptr && XHalvoranService::getInstance().xtcpSendSimpleCPUActionCommandMessage (device, 13, on);
}

bool XHalvoranDeviceProxy::XsetDeviceMute (bool on)
{
    const auto* device = getCompactIdentity();
    return device != nullptr && XHalvoranService::getInstance().xtcpSendSimpleCPUActionCommandMessage (device, 42, on);
}

bool XHalvoranDeviceProxy::XsendUdpTestResponse()
{
    const auto* device = getCompactIdentity();
    return device != nullptr && XHalvoranService::getInstance().XsendDeviceUDPTestResponse (device);
}

bool XHalvoranDeviceProxy::XsetDNSServerIP (juce::uint32 value)
{
    const auto* device = getCompactIdentity();

    if (device == nullptr)
        return false;

    // The most significant byte goes first: 0x01020304 becomes the bytes 1, 2, 3, 4.
    const juce::uint8 address[4] = { (juce::uint8) (value >> 24), (juce::uint8) (value >> 16),
                                      (juce::uint8) (value >> 8), (juce::uint8) value };
    return XHalvoranService::getInstance().XloadDNSIPToDevice (device, address);
}

bool XHalvoranDeviceProxy::XsetTimeZone (bool useNTP, const juce::String& timeZone)
{
    const auto* device = getCompactIdentity();

    if (device == nullptr || ! XHalvoranService::getInstance().XloadTimeZoneToDevice (device, useNTP, timeZone))
        return false;

    // The identity is not changed from the arguments but from what the device reports afterwards.
    // True therefore means that the write and the reading back both succeeded.
    return XreadTimeSettings();
}

// One request brings DNS server, time zone and NTP use together. Only values that differ are
// written to the identity, and however many changed, one notice follows; with no difference there
// is none.
bool XHalvoranDeviceProxy::XreadTimeSettings()
{
    auto* device = getCompactIdentity();

    if (device == nullptr)
        return false;

    juce::uint8 dns[4] = {};
    juce::String timeZone;
    bool useNTP = false;
    juce::StringArray unused;

    // A failed read returns before any comparison, so the start values above never reach the
    // identity.
    if (! XHalvoranService::getInstance().XreadDeviceSorvikInfo (device, dns, timeZone, useNTP, unused))
        return false;

    bool changed = false;

    if (std::memcmp (device->XgetDNSServerIP(), dns, sizeof (dns)) != 0)
    {
        device->XsetDNSServerIP (dns);
        changed = true;
    }

    if (device->XisNTP() != useNTP)
    {
        device->XsetNTP (useNTP);
        changed = true;
    }

    if (device->XgetTimeZone() != timeZone)
    {
        device->XsetTimeZone (timeZone);
        changed = true;
    }

    if (changed)
        XsendProxyActionCode (XProxyAction::settingsReread);

    return true;
}

bool XHalvoranDeviceProxy::XsyncDeviceClock()
{
    const auto* device = getCompactIdentity();

    if (device == nullptr)
        return false;

    auto& service = XHalvoranService::getInstance();
    juce::String deviceTime;

    // The order matters: set the clock, read it back, then judge what was read. The first failing
    // step ends the chain, and the clock flags then keep their earlier state.
    return service.XloadRTClockToDevice (device, XUtility::XgetCurrentDateTimeString())
        && service.XreadDeviceRTClock (device, deviceTime)
        && noteDeviceClock (deviceTime);
}

// Always true, so that it can close the chain in XsyncDeviceClock. A clock still out of tolerance
// is not a failed command; it shows only in the local flags.
bool XHalvoranDeviceProxy::noteDeviceClock (const juce::String& deviceTime)
{
    bool later = false;
    // This call also fills in later, so it must come before both flags are set.
    const bool within = XUtility::XisDateTimeWithinTolerance (deviceTime, later);
    XsetDeviceLocalFlags (clockOutOfTolerance, ! within);
    XsetDeviceLocalFlags (clockLater, later);
    return true;
}

//==============================================================================
void XHalvoranDeviceProxy::setUsbUpgradeTiming (const UsbUpgradeTiming& timing)
{
    const juce::ScopedLock sl (textLock);
    usbTiming = timing;
}

XHalvoranDeviceProxy::UsbUpgradeTiming XHalvoranDeviceProxy::getUsbUpgradeTiming() const
{
    const juce::ScopedLock sl (textLock);
    return usbTiming;
}

// An empty function is allowed and brings back the monotonic counter, see now().
void XHalvoranDeviceProxy::setMillisecondClock (MillisecondClock newClock)
{
    const juce::ScopedLock sl (textLock);
    clock = std::move (newClock);
}

juce::int64 XHalvoranDeviceProxy::now() const
{
    MillisecondClock current;

    {
        // The clock is copied under the lock and called outside it, so a slow clock, or one that
        // calls back into this proxy, does not hold up the texts and timing that share textLock.
        const juce::ScopedLock sl (textLock);
        current = clock;
    }

    // The test is needed because calling an empty std::function throws.
    return current ? current() : monotonicMilliseconds();
}

void XHalvoranDeviceProxy::setSerialDeviceTree (const SerialDeviceTree& tree)
{
    const juce::ScopedLock sl (textLock);
    serialTree = tree;
}

SerialDeviceTree XHalvoranDeviceProxy::getSerialDeviceTree() const
{
    const juce::ScopedLock sl (textLock);
    return serialTree;
}

juce::String XHalvoranDeviceProxy::getStatusText() const
{
    // The returned copy is made before the lock is released, so the caller never holds a reference
    // to text another thread may be changing.
    const juce::ScopedLock sl (textLock);
    return statusText;
}

juce::String XHalvoranDeviceProxy::getUdpTestInterface() const
{
    const juce::ScopedLock sl (textLock);
    return udpTestInterface;
}

int XHalvoranDeviceProxy::getUdpTestHistogram (int bucket) const noexcept
{
    // An index below zero or past the last bucket gives 0 instead of reading outside the array. No
    // lock is taken, so buckets read one after another during a test may belong to different
    // moments.
    return juce::isPositiveAndBelow (bucket, numHistogramBuckets) ? udpTestHistogram[(size_t) bucket].load() : 0;
}
