// The small questions the physical devices and views ask of device proxies,
// and the shortcuts that queue their long operations.

#include "proxies/XDravikDeviceProxy.h"
#include "proxies/XHalvoranDeviceProxy.h"

#include "foundation/XTextLookup.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XTavrinFirmware.h"
#include "identity/XDravikDeviceID.h"

#include <utility>

namespace
{
    // Row of the message text that queueFirmwareCommand hands back when a command is refused by
    // the queue.
    constexpr int queueRefusedRow = 214;

    // Both bits live in the identity's local flags and are read by XgetFirmwareCompatibility,
    // where the major mismatch outranks the older version.
    constexpr juce::uint32 incompatibleMajorFlag = 0x8;
    constexpr juce::uint32 olderFirmwareFlag = 0x4;
}

//==============================================================================
juce::String XDeviceProxy::XgetDeviceName() const
{
    // The lock covers the null test and the read together. It is recursive, so code that already
    // holds it may call this.
    const juce::ScopedLock sl (getIdentityLock());
    return getDeviceIdentity() != nullptr ? getDeviceIdentity()->XgetName() : juce::String();
}

juce::uint64 XDeviceProxy::XgetDeviceKey() const
{
    // 0 stands for a missing identity, so a caller must not use it as the key of a device.
    const juce::ScopedLock sl (getIdentityLock());
    return getDeviceIdentity() != nullptr ? getDeviceIdentity()->XgetID() : 0;
}

bool XDeviceProxy::isUnconfirmed() const
{
    const juce::ScopedLock sl (getIdentityLock());
    return guarded->unconfirmed;
}

bool XDeviceProxy::setUnconfirmed (bool waiting)
{
    const juce::ScopedLock sl (getIdentityLock());
    // Storing the new mark and fetching the old one happen under one hold of the lock, so when two
    // threads set the same value only one of them sees the change.
    return std::exchange (guarded->unconfirmed, waiting);
}

//==============================================================================
bool XHalvoranDeviceProxy::hasDefinitionFlag (DeviceFlag flag) const noexcept
{
    // Without a definition the answer is false, so the capability questions below all deny until
    // one is there.
    const auto* definition = getDeviceDefinition();
    return definition != nullptr && definition->XhasFlag (flag);
}

juce::uint16 XHalvoranDeviceProxy::XgetDeviceBootID() const noexcept
{
    const auto* definition = getDeviceDefinition();
    // 0 is the answer without a definition; the cast keeps both branches the same type instead of
    // widening to int.
    return definition != nullptr ? definition->XgetBootID() : (juce::uint16) 0;
}

int XHalvoranDeviceProxy::XgetFirmwareType() const noexcept
{
    const auto* definition = getDeviceDefinition();
    return definition != nullptr ? definition->XgetFirmwareType() : 0;
}

bool XHalvoranDeviceProxy::XcanRemoteReset() const noexcept      { return hasDefinitionFlag (DeviceFlag::remoteReset); }
bool XHalvoranDeviceProxy::XcanCheckClock() const noexcept       { return hasDefinitionFlag (DeviceFlag::checkClock); }
bool XHalvoranDeviceProxy::XcanSetPassword() const noexcept      { return hasDefinitionFlag (DeviceFlag::setPassword); }
bool XHalvoranDeviceProxy::XcanTestNetwork() const noexcept      { return hasDefinitionFlag (DeviceFlag::networkTest); }
bool XHalvoranDeviceProxy::XcanSetNetwork() const noexcept       { return hasDefinitionFlag (DeviceFlag::setNetwork); }
bool XHalvoranDeviceProxy::XcanUpgradeFirmware() const noexcept  { return hasDefinitionFlag (DeviceFlag::firmwareUpgrade); }
bool XHalvoranDeviceProxy::XcanMute() const noexcept             { return hasDefinitionFlag (DeviceFlag::mute); }
bool XHalvoranDeviceProxy::XcanFlashPanel() const noexcept       { return hasDefinitionFlag (DeviceFlag::flash); }
bool XHalvoranDeviceProxy::XcanClearData() const noexcept        { return hasDefinitionFlag (DeviceFlag::clearData); }

bool XHalvoranDeviceProxy::XhasDanteInterface() const
{
    const auto* definition = getDeviceDefinition();

    // The flag is needed in every case; for a rack record it is not enough, as the next test
    // shows.
    if (definition == nullptr || ! definition->XhasFlag (DeviceFlag::dante))
        return false;

    // A rack model only offers a Dante card; it counts once one is fitted.
    if (const auto* rack = dynamic_cast<const XDravikDeviceID*> (getDeviceIdentity()))
        return definition->XisDanteOptionAvailable() && rack->XgetDanteCard() != 0;

    // A device whose identity is not a rack record needs nothing beyond the flag.
    return true;
}

int XHalvoranDeviceProxy::XgetFirmwareCompatibility() const noexcept
{
    const auto* device = getDeviceIdentity();
    // A missing identity reads as no flags set and so ends as 2. Flags 0xC give 0, because the
    // major bit is tested first; 0x4 alone gives 1, and 0x2 gives 2.
    const auto flags = device != nullptr ? device->XgetLocalFlags() : 0u;

    if ((flags & incompatibleMajorFlag) != 0)
        return 0;

    return (flags & olderFirmwareFlag) != 0 ? 1 : 2;
}

int XHalvoranDeviceProxy::statusRowOfTestState (int state) noexcept
{
    // The state is the index: 0 gives row 56 and 2 gives row 57. Anything outside 0 to 3, such as
    // -1 or 4, gives row 59 without touching the table.
    static constexpr int rows[] = { 56, 60, 57, 58 };
    return juce::isPositiveAndBelow (state, (int) std::size (rows)) ? rows[state] : 59;
}

std::array<int, XHalvoranDeviceProxy::numHistogramBuckets> XHalvoranDeviceProxy::XgetUdpTestStatistics (int& sent,
                                                                                                        int& lost) const
{
    // Both references are overwritten whatever they held; the buckets go back by value, in index
    // order.
    sent = getUdpTestSent();
    lost = getUdpTestLost();

    std::array<int, numHistogramBuckets> counts {};

    for (int i = 0; i < numHistogramBuckets; ++i)
        counts[(size_t) i] = getUdpTestHistogram (i);

    return counts;
}

bool XHalvoranDeviceProxy::XrequestUSBAbort() noexcept
{
    // False means there was no load to abort. True means only that the abort was requested, not
    // that the load has already stopped.
    if (! isUsbLoadInProgress())
        return false;

    requestUsbAbort();
    return true;
}

bool XHalvoranDeviceProxy::XqueueFirmwareLoad (XTavrinFirmware* firmware, juce::String& errorText)
{
    // Commands 23 and 24 share the queueing below and differ only in this number.
    return queueFirmwareCommand (23, firmware, errorText);
}

bool XHalvoranDeviceProxy::XqueueUSBFirmwareLoad (XTavrinFirmware* firmware, juce::String& errorText)
{
    return queueFirmwareCommand (24, firmware, errorText);
}

bool XHalvoranDeviceProxy::queueFirmwareCommand (int command, XTavrinFirmware* firmware, juce::String& errorText)
{
    // A null firmware is refused without writing errorText, so the text says something only about
    // a refused queue.
    if (firmware == nullptr)
        return false;

    // The var holds the command's reference; a refused queue drops it with the var.
    if (XprocessRemoteCommand (asynchronousMode, command, juce::var (firmware)))
        return true;

    // True above means queued, not loaded; the outcome of the load itself does not come back
    // through errorText.
    errorText = XTextLookup::XgetInstance().XgetMessageText (queueRefusedRow);
    return false;
}

//==============================================================================
bool XDravikDeviceProxy::XqueueRecoveryBoot (const juce::String& portName, int bootType)
{
    // The result tells whether the command was queued; the recovery boot itself runs later on a
    // worker.
    return XprocessRemoteCommand (asynchronousMode, 30, portName, bootType);
}
