/*
 * Carries out operations on a rack by handing its identity to the device services, and keeps that
 * identity and the IO counts derived from it up to date. Numbered commands are tried here first
 * and go to the base class if not handled. Incoming reports have their card types resolved to
 * boards, update the record under the identity lock and then refresh the count table, which is
 * read through atomics. Firmware is checked, sent, read back and compared before the device is
 * told to run it. Without a rack identity, the device requests return false.
 */
#include "proxies/XDravikDeviceProxy.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
#include "foundation/XVersionAndClock.h"
#include "foundation/XZipHelpers.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XDravikFirmware.h"
#include "model/XHardwareDefinitions.h"
#include "model/XTavrinNetworkConfig.h"
#include "model/XTypeIdentifiers.h"
#include "identity/XDravikDeviceID.h"
#include "services/XDravikService.h"
#include "services/XHalvoranService.h"
#include "transport/XSerialPort.h"
#include "transport/XSerialPortInputStream.h"
#include "transport/XSerialPortOutputStream.h"

#include <limits>
#include <vector>

namespace
{
    // Mirrored into the identity's upgrading flag whenever it changes in the status word, in
    // either direction.
    constexpr juce::uint32 upgradingBit = 0x40;
    // Acted on when it goes from set to clear, which triggers a fresh information request.
    constexpr juce::uint32 informationPendingBit = 0x100;

    constexpr int loadStateInStep = 1;
    constexpr int loadStateCleared = 3;

    // An IO board's card-point counts: group 3, by IO type and direction.
    constexpr int cardPointGroup = 3;
    // Width of one row in the count table: an entry's index is the IO kind times 3 plus the
    // direction.
    constexpr int numDirections = 3;

    // Puts the first byte highest: 1, 2, 3, 4 becomes 0x01020304. The casts come before the shifts
    // because a byte would otherwise be promoted to a signed int, and 128 or more shifted by 24
    // does not fit in one.
    juce::uint32 addressValue (const std::array<juce::uint8, 4>& bytes)
    {
        return ((juce::uint32) bytes[0] << 24) | ((juce::uint32) bytes[1] << 16) | ((juce::uint32) bytes[2] << 8)
               | (juce::uint32) bytes[3];
    }

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Compares the reported card types as well as the boards they resolve to, for the Dante card
    // and the slots. A difference in either counts as a change.
    bool haveSameCards (const XDravikDeviceID& a, const XDravikDeviceID& b)
    {
        if (a.XgetDanteCard() != b.XgetDanteCard() || a.XgetDanteCardType() != b.XgetDanteCardType())
            return false;

        for (int slot = 0; slot < XDravikDeviceID::XnumCardSlots; ++slot)
            if (a.XgetCardValue (slot) != b.XgetCardValue (slot) || a.XgetCardType (slot) != b.XgetCardType (slot))
                return false;

        return true;
    }

    /** Files carry no signature: a rack archive's first entry must pass its
        CRC and length, another archive must at least be one. */
    bool isFirmwareWhole (const XTavrinFirmware& firmware)
    {
        if (firmware.getKind() == XTavrinFirmware::kindDravikFile)
        {
            // A throwaway object, loaded just for the verdict. The error text is dropped because
            // the caller logs a message of its own.
            XDravikFirmware check;
            juce::String error;
            return check.loadFromFileBytes (firmware.getKind(), firmware.getData(), error);
        }

        return XUtility::XisValidZipData (firmware.getData().getData(), firmware.getData().getSize());
    }
}

XDravikDeviceProxy::XDravikDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn)
    : XHalvoranDeviceProxy (std::move (identityToOwn))
{
}

// The path given here is where the firmware is written and then read back from, so both ends of
// the comparison use the same file.
XDravikDeviceProxy::XDravikDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn, const juce::String& firmwarePathOnDevice)
    : XHalvoranDeviceProxy (std::move (identityToOwn)),
      firmwarePath (firmwarePathOnDevice)
{
}

XDravikDeviceProxy::~XDravikDeviceProxy()
{
    // A serial run waits for the device for ever unless aborted.
    requestUsbAbort();

    // There is no time limit. A command still running may use members that are about to be
    // destroyed, so a wait that runs out logs a warning and starts again.
    while (! waitForRunningCommands (1000))
        XUtility::XlogMessageString (XUtility::XlogWarning, "XDravikDeviceProxy->~XDravikDeviceProxy: waiting for "
                                                                + juce::String (getNumRunningCommands()) + " running command(s)");
}

void XDravikDeviceProxy::XobjectInitialize()
{
    XHalvoranDeviceProxy::XobjectInitialize();

    // Cleared entry by entry because the entries are atomics, which cannot be assigned as a block.
    for (auto& entry : ioCountTable)
        entry = 0;

    lastReportTime = 0;
}

// Null when there is no identity or it is of another type. The methods below test for that before
// they call a service.
XDravikDeviceID* XDravikDeviceProxy::getRackIdentity() const
{
    return dynamic_cast<XDravikDeviceID*> (getDeviceIdentity());
}

XFamilyDeviceID* XDravikDeviceProxy::getFamilyIdentity() const
{
    return getRackIdentity();
}

//==============================================================================
bool XDravikDeviceProxy::XperformRemoteCommand (int command)
{
    // handled is kept apart from the result, so a command that ran here and failed returns false
    // and is not tried again by the base class.
    bool handled = false;
    const bool result = performWithoutArgument (command, handled);
    return handled ? result : XHalvoranDeviceProxy::XperformRemoteCommand (command);
}

bool XDravikDeviceProxy::XperformRemoteCommand (int command, juce::var a1)
{
    bool handled = false;
    const bool result = performWithArgument (command, a1, handled);
    return handled ? result : XHalvoranDeviceProxy::XperformRemoteCommand (command, a1);
}

bool XDravikDeviceProxy::XperformRemoteCommand (int command, juce::var a1, juce::var a2)
{
    if (command == 30)
        return xbootDeviceIntoRecoveryMode (a1.toString(), (int) a2);

    return XHalvoranDeviceProxy::XperformRemoteCommand (command, a1, a2);
}

bool XDravikDeviceProxy::performWithoutArgument (int command, bool& handled)
{
    // Set first and taken back in the default case, so a new case need not set it.
    handled = true;

    switch (command)
    {
        case 6:
            XsetDeviceLoadState (loadStateInStep);
            return true;

        case 16:
        {
            // The connection update and the offline flag follow a successful clear. If the clear
            // fails, both are left as they are.
            if (! XclearDeviceUserData())
                return false;

            XDravikService::getInstance().XupdateDeviceTCPConnection (getRackIdentity(), true);
            XsetOnlineFlag (false);
            return true;
        }

        default:
            handled = false;
            return false;
    }
}

bool XDravikDeviceProxy::performWithArgument (int command, const juce::var& argument, bool& handled)
{
    handled = true;

    switch (command)
    {
        case 23:
            // An argument of another type casts to null and gives false. The command still counts
            // as handled, so the base class does not see it.
            if (auto* firmware = dynamic_cast<XTavrinFirmware*> (argument.getObject()))
                return xloadDeviceFirmware (firmware);

            return false;

        case 24:
            if (auto* firmware = dynamic_cast<XTavrinFirmware*> (argument.getObject()))
                if (firmware->getKind() == XTavrinFirmware::kindDravikFile)
                    return xloadDeviceUSBFirmware (firmware);

            return true;

        default:
            handled = false;
            return false;
    }
}

//==============================================================================
bool XDravikDeviceProxy::XsetOnlineFlag (bool online)
{
    // When the base class returns false, nothing is announced to listeners.
    if (! XDeviceProxy::XsetOnlineFlag (online))
        return false;

    XsendProxyActionCode (XProxyAction::onlineChanged);
    XsendProxyActionCode (XProxyAction::onlineChanged);
    return true;
}

bool XDravikDeviceProxy::XupdateDeviceID (const XDeviceID& other)
{
    // Held across comparison and update, so the record cannot be changed between the two by
    // another holder of this lock.
    const juce::ScopedLock sl (getIdentityLock());
    const auto* before = getRackIdentity();
    const auto* otherRack = dynamic_cast<const XDravikDeviceID*> (&other);

    // Without two rack identities there are no cards to resolve, so the base class does the whole
    // update.
    if (before == nullptr || otherRack == nullptr)
        return XHalvoranDeviceProxy::XupdateDeviceID (other);

    // A report names card types where the record holds the boards they stand
    // for, and knows nothing of an upgrade under way: compared raw, every
    // report would differ and rewrite the record and the device list.
    XDravikDeviceID report;
    // Works on a copy, since the incoming identity is const and its card values are about to be
    // replaced.
    report.XcopyFrom (*otherRack, false);
    report.XsetUpgrading (before->XisUpgrading());

    // For a model without a rack definition the cards stay as reported and the update goes on with
    // them.
    if (auto* definition = dynamic_cast<XDravikDeviceDefinition*> (
            XDefinitionLibraryManager::XgetInstance().XgetDefinition (report.XgetModelName())))
        resolveCards (report, *definition);

    // Must be worked out before the base class call: before points at the live record, which that
    // call may rewrite, and the two would then look alike.
    const bool cardsChanged = ! haveSameCards (*before, report);

    if (! XHalvoranDeviceProxy::XupdateDeviceID (report))
        return false;

    // Comes after the update because the table is summed from the record's cards, not from the
    // report.
    xupdateIOCountTable();

    if (cardsChanged)
        XsendProxyActionCode (XProxyAction::settingsReread);

    return true;
}

// Replaces the card values of the given identity with the boards that its card types stand for in
// this model. The types themselves are left alone, so the result can be worked out again from
// them.
void XDravikDeviceProxy::resolveCards (XDravikDeviceID& device, const XDravikDeviceDefinition& definition)
{
    const auto* model = definition.XgetDeviceModelDefinition();

    const auto boardOf = [model] (int cardType)
    {
        // Types from 0 to XnumIOBoardTypes - 1 can be looked up. A negative or larger one, or a
        // definition without a model, gives XnoTypeID and does not index the model's list.
        if (model == nullptr || ! juce::isPositiveAndBelow (cardType, XDeviceModelDefinition::XnumIOBoardTypes))
            return XTypeIdentifiers::XnoTypeID;

        return model->XgetIOBoardType (cardType);
    };

    device.XsetDanteCard (boardOf (device.XgetDanteCardType()));

    for (int slot = 0; slot < XDravikDeviceID::XnumCardSlots; ++slot)
        device.XsetCardValue (slot, boardOf (device.XgetCardType (slot)));
}

void XDravikDeviceProxy::xupdateIOCountTable()
{
    const auto* definition = getDeviceDefinition();

    // With no definition, or with fixed slots, the table keeps the counts it has.
    if (definition == nullptr || ! definition->XareCardSlotsConfigurable())
        return;

    // Summed in a local first. Adding straight into the shared table would let a reader see a
    // count with part of the boards missing.
    std::array<int, ioCountTableSize> table {};
    const auto* device = getRackIdentity();
    auto& library = XDefinitionLibraryManager::XgetInstance();

    const auto addBoard = [&] (int boardType)
    {
        // Zero and negative types name no board, so an empty slot adds nothing.
        if (boardType <= 0)
            return;

        // The entry number is split back into kind and direction: entry 4 is 4 / 3 = 1 and 4 % 3 =
        // 1, so kind 1, direction 1. Several boards of one type are added once for each slot they
        // fill.
        if (const auto* board = dynamic_cast<const XIOBoardDefinition*> (library.XgetDefinition (boardType)))
            for (int entry = 0; entry < ioCountTableSize; ++entry)
                table[(size_t) entry] += board->XgetIOCount (cardPointGroup, entry / numDirections, entry % numDirections);
    };

    // Without a rack identity the sums stay zero, and those zeros are published below.
    if (device != nullptr)
    {
        for (int slot = 0; slot < XDravikDeviceID::XnumCardSlots; ++slot)
            addBoard (device->XgetCardValue (slot));

        addBoard (device->XgetDanteCard());
    }

    // Each entry is stored on its own. A single count is consistent, but a reader going through
    // several may meet old and new ones during an update.
    for (size_t entry = 0; entry < table.size(); ++entry)
        ioCountTable[entry] = table[entry];
}

int XDravikDeviceProxy::XgetDeviceIOCount (int ioKind, int index) const
{
    // Kind 1 with index 2 reads entry 5. The index has to lie within 0 to 2, since the range test
    // covers the combined entry alone; an entry outside the table gives 0.
    const int entry = ioKind * numDirections + index;
    return juce::isPositiveAndBelow (entry, ioCountTableSize) ? ioCountTable[(size_t) entry].load() : 0;
}

bool XDravikDeviceProxy::XsetDeviceStatusFlags (juce::uint32 word)
{
    auto* device = getDeviceIdentity();

    if (device == nullptr)
        return false;

    // Read before the base class call, which may replace the word. The tests below need the old
    // value to find the bits that changed.
    const auto previous = device->XgetStatusWord();

    if (! XDeviceProxy::XsetDeviceStatusFlags (word))
        return false;

    // The exclusive or leaves the bits that differ. Going from 0x40 to 0 gives 0x40, so the flag
    // is cleared and a change message sent; 0x40 followed by 0x40 gives 0 and does nothing.
    if (((previous ^ word) & upgradingBit) != 0)
    {
        if (auto* rack = getRackIdentity())
            rack->XsetUpgrading ((word & upgradingBit) != 0);

        sendChangeMessage();
    }

    // Going from 0x100 to 0 sends one request. A bit that stays set, stays clear or has just been
    // set sends none.
    if ((previous & informationPendingBit) != 0 && (word & informationPendingBit) == 0)
        XDravikService::getInstance().XsendDeviceInfoRequest (device);

    return true;
}

//==============================================================================
juce::String XDravikDeviceProxy::XgetFullVersionText() const
{
    const auto* device = getRackIdentity();

    if (device == nullptr)
        return {};

    return "CPU (" + device->XgetVersion() + ") Main Board (" + device->XgetMainVersion() + ")";
}

const juce::uint8* XDravikDeviceProxy::XgetDanteMac1() const
{
    const auto* device = getRackIdentity();
    // A null result means there is no rack identity, so a caller must test the pointer before
    // reading bytes from it.
    return device != nullptr ? device->XgetDanteMAC (0) : nullptr;
}

const juce::uint8* XDravikDeviceProxy::XgetDanteMac2() const
{
    const auto* device = getRackIdentity();
    return device != nullptr ? device->XgetDanteMAC (1) : nullptr;
}

void XDravikDeviceProxy::takeDefinition (const XDravikDeviceDefinition* definition)
{
    // The base class goes first because the count table is built from getDeviceDefinition(), which
    // must already give the new definition.
    XHalvoranDeviceProxy::takeDefinition (definition);
    xupdateIOCountTable();
}

//==============================================================================
bool XDravikDeviceProxy::XsendRemoteReset()
{
    const auto* device = getRackIdentity();
    return device != nullptr && XDravikService::getInstance().XresetDevice (device);
}

bool XDravikDeviceProxy::XclearDeviceUserData()
{
    const auto* device = getRackIdentity();

    if (device == nullptr)
        return false;

    // The result is kept while the load state is set to cleared, which happens whatever the
    // request returned.
    const bool result = XDravikService::getInstance().XclearDeviceData (device);
    XsetDeviceLoadState (loadStateCleared);
    return result;
}

bool XDravikDeviceProxy::XperformTcpTest()
{
    const auto* device = getRackIdentity();

    if (device == nullptr)
        return false;

    // The state shows the test as running for as long as the call below takes. The outcome
    // replaces it before the action is sent, so a listener that reads the state then finds the
    // final one.
    setTcpTestState (testRunning);
    const bool passed = XDravikService::getInstance().XperformTcpTest (device);
    setTcpTestState (passed ? testPassed : testFailed);
    XsendProxyActionCode (XProxyAction::requestFinished);
    return passed;
}

bool XDravikDeviceProxy::canSendUdpTest() const
{
    return getRackIdentity() != nullptr;
}

bool XDravikDeviceProxy::sendUdpTestDatagram (const juce::String* interfaceAddress)
{
    const auto* device = getRackIdentity();

    if (device == nullptr)
        return false;

    auto& service = XDravikService::getInstance();
    // A null pointer selects the test without a given interface; otherwise the datagram goes out
    // on the interface whose address is passed.
    return interfaceAddress != nullptr ? service.XperformUdpTestOnInterface (device, *interfaceAddress)
                                       : service.XperformUdpTest (device);
}

bool XDravikDeviceProxy::XsetDeviceName (const juce::String& name)
{
    const auto* device = getRackIdentity();
    return device != nullptr && XDravikService::getInstance().XsetDeviceName (device, name);
}

bool XDravikDeviceProxy::XsetDevicePassword (const juce::String& password)
{
    const auto* device = getRackIdentity();
    return device != nullptr && XDravikService::getInstance().XsetDevicePassword (device, password);
}

bool XDravikDeviceProxy::XsetDeviceNetworkConfig (const XTavrinNetworkConfig& config)
{
    const auto* device = getRackIdentity();

    if (device == nullptr)
        return false;

    // The four addresses are packed first byte highest, and any nonzero DHCP value counts as on.
    return XDravikService::getInstance().XsetDeviceNetworkConfig (
        device, addressValue (config.currentIPAddress), addressValue (config.currentGateway),
        addressValue (config.currentSubnetMask), config.currentDHCP != 0, addressValue (config.currentDNS));
}

bool XDravikDeviceProxy::XsetPanelFlash (bool on)
{
    const auto* device = getRackIdentity();
    return device != nullptr && XDravikService::getInstance().XsetDeviceFlash (device, on);
}

bool XDravikDeviceProxy::XsetDeviceMute (bool on)
{
    const auto* device = getRackIdentity();
    return device != nullptr && XDravikService::getInstance().XsetDeviceMute (device, on);
}

bool XDravikDeviceProxy::XsendUdpTestResponse()
{
    const auto* device = getRackIdentity();
    // Goes through XHalvoranService, unlike the requests around it.
    return device != nullptr && XHalvoranService::getInstance().XsendDeviceUDPTestResponse (device);
}

bool XDravikDeviceProxy::XsyncDeviceClock()
{
    const auto* device = getRackIdentity();

    if (device == nullptr)
        return false;

    auto& service = XDravikService::getInstance();
    juce::String deviceTime;

    // Sets the clock, reads it back and notes the time the device itself reports. The chain stops
    // at the first failure, so no time is noted that was not read from the device.
    return service.XsetDeviceRTClock (device, XUtility::XgetCurrentDateTimeString())
        && service.XreadDeviceRTClock (device, deviceTime)
        && noteDeviceClock (deviceTime);
}

bool XDravikDeviceProxy::XsetDNSServerIP (juce::uint32 value)
{
    const auto* device = getRackIdentity();
    return device != nullptr && XDravikService::getInstance().XsetDeviceDNSIp (device, value);
}

bool XDravikDeviceProxy::XsetTimeZone (bool useNTP, const juce::String& timeZone)
{
    const auto* device = getRackIdentity();

    if (device == nullptr)
        return false;

    auto& service = XDravikService::getInstance();
    // NTP is switched after the time zone has been accepted. If the zone fails, the NTP setting is
    // not sent.
    return service.XsetDeviceTimeZone (device, timeZone) && service.XsetDeviceNTPEnable (device, useNTP);
}

//==============================================================================
bool XDravikDeviceProxy::xloadDeviceFirmware (const XTavrinFirmware* firmware)
{
    const juce::String origin ("XDravikDeviceProxy::xloadDeviceFirmware: ");

    if (firmware == nullptr)
    {
        logError (origin + "Null firmware data passed in!");
        return false;
    }

    // Both kinds are sent in the same way; the kind decides how isFirmwareWhole checks the image.
    if (firmware->getKind() != XTavrinFirmware::kindDravikFile && firmware->getKind() != XTavrinFirmware::kindAndroidArchive)
    {
        logError (origin + "Invalid firmware type.");
        return false;
    }

    const auto* device = getRackIdentity();

    if (device == nullptr)
    {
        logError (origin + "Invalid Device ID object");
        return false;
    }

    if (firmware->getSize() == 0)
    {
        logError (origin + "Invalid buffer size!");
        return false;
    }

    // The transfer calls take a signed 32-bit length, so 2147483647 bytes is the largest image
    // accepted. The size is tested before the contents, which saves checking an image that could
    // not be sent.
    if (firmware->getSize() > (juce::uint32) std::numeric_limits<juce::int32>::max() || ! isFirmwareWhole (*firmware))
    {
        logError (origin + "Invalid firmware image!");
        return false;
    }

    // One step for writing the file and one for reading it back.
    setStepTotal (2);
    setLoading (true);

    const auto* image = static_cast<const juce::uint8*> (firmware->getData().getData());
    const auto sent = sendAndReadBack (*device, image, firmware->getSize());
    // Cleared before the outcome is looked at, so success and failure both leave the loading
    // state.
    setLoading (false);

    if (sent.failed())
    {
        logError (origin + sent.getErrorMessage());
        return false;
    }

    // Reached when the device's copy equals the image byte for byte. A transfer that failed
    // returns above, so a damaged image is not started.
    if (! XDravikService::getInstance().XrunDeviceFirmware (device))
    {
        logError (origin + "error sending upgrade run command!");
        return false;
    }

    XsendProxyActionCode (XProxyAction::firmwareLoadChanged);
    return true;
}

juce::Result XDravikDeviceProxy::sendAndReadBack (const XDravikDeviceID& device, const juce::uint8* image, juce::uint32 size)
{
    auto& service = XDravikService::getInstance();
    // As large as the image, so the device's copy can be read in full and compared. For the length
    // of the call this doubles the memory the image needs.
    std::vector<juce::uint8> readBack (size);

    if (! service.XloadDeviceFile (&device, firmwarePath, image, (juce::int32) size)
        || ! service.XreadDeviceFile (&device, firmwarePath, readBack.data(), (juce::int32) size))
        return juce::Result::fail ("error loading device firmware!");

    // The device must hold exactly what was sent before it is asked to run it.
    for (juce::uint32 i = 0; i < size; ++i)
        if (readBack[i] != image[i])
            return juce::Result::fail ("Validation error at positoin :" + juce::String (i) + " value:"
                                       + juce::String ((int) image[i]) + " device value:" + juce::String ((int) readBack[i]));

    return juce::Result::ok();
}

//==============================================================================
bool XDravikDeviceProxy::XsetDeviceNetworkInfo (const juce::String& ipText, const juce::String& gatewayText,
                                                const juce::String& maskText, bool dhcp)
{
    const juce::ScopedLock sl (getIdentityLock());
    auto* device = getRackIdentity();

    // False also means that nothing differs, in which case no action is sent.
    if (device == nullptr || device->XisNetworkConfigEqual (ipText, gatewayText, maskText, dhcp))
        return false;

    juce::uint8 bytes[4] {};

    // Text that does not parse leaves the stored address as it was. The bytes are used after a
    // successful parse alone, so sharing one array between the three is harmless.
    if (XUtility::XparseIPAddress (ipText, bytes))
        device->XsetIPAddress (bytes);

    if (XUtility::XparseIPAddress (gatewayText, bytes))
        device->XsetGateway (bytes);

    if (XUtility::XparseIPAddress (maskText, bytes))
    {
        device->XsetSubnetMask (bytes);
        // Follows the address and the mask, because a broadcast address is derived from both.
        device->xupdateBroadcastAddress();
    }

    device->XsetDHCP (dhcp);
    // Sent while the identity lock is still held, so a listener called directly must not wait for
    // another thread that needs this lock.
    XsendProxyActionCode (XProxyAction::identityChanged);
    return true;
}

//==============================================================================
void XDravikDeviceProxy::setSerialTiming (const SerialTiming& timing)
{
    // The timing has a lock of its own, so setting it does not wait for work done under the
    // identity lock.
    const juce::ScopedLock sl (timingLock);
    serialTiming = timing;
}

XDravikDeviceProxy::SerialTiming XDravikDeviceProxy::getSerialTiming() const
{
    // The copy is made under the lock and returned by value, so a caller gets values that belong
    // together, and a later change does not reach a run that has already fetched its timing.
    const juce::ScopedLock sl (timingLock);
    return serialTiming;
}
