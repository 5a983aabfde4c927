/*
 * Runs the project's operations over its devices: compiling them, checking and pushing to the
 * mapped hardware, reading data back, and handling module presets, third-party control entries and
 * the bill of materials. The compile fills one result per device, and the push later takes those
 * results to decide which devices to load. Schedule and control schematic are compiled after the
 * devices, and their hashes can still turn an unchanged rack DSP device into one that needs a
 * push. Problems travel back through a shared message text and a severity level, with the bool
 * return telling whether the pass succeeded.
 */
#include "containers/XProjectContainer.h"

#include "containers/ControlSchematicRole.h"
#include "containers/XContainerXMLNames.h"
#include "containers/XDSPBaseDevice.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XProjectScheduleContainer.h"
#include "containers/XSystemComponent.h"
#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "model/XBOMItem.h"

namespace
{
    const juce::String& messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    namespace MessageRows
    {
        // Several rows are sentence fragments: the quotes around a device name come from the rows
        // before and after it, so the order of joining matters.
        constexpr int device = 12;                  // Device "
        constexpr int samplingRate = 216;           // " - Sampling Rate:"
        constexpr int samplingRateMismatch = 218;   // Dante System Sampling Rate not match
        constexpr int unsupportedFirmware = 228;
        constexpr int notLoggedIn = 229;
        constexpr int internalError = 71;           // Internal Error! Code=
        constexpr int andDevice = 453;              // " and device "
        constexpr int bothMapped = 454;             // " are both mapped to the physical device
        constexpr int mapEachOnce = 455;
    }

    // The proxy state word bit of a firmware the device does not support.
    constexpr juce::uint32 firmwareNotSupportedBit = 8;

    juce::File projectControlSchematicFile()
    {
        const auto& folder = XSystemSettings::XgetSystemSettings().applicationDataFolder;

        // A juce::File must be built from an absolute path, so an unset or relative folder yields
        // an empty File instead.
        if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
            return {};

        return juce::File (folder).getChildFile (XContainerXMLNames::projectControlSchematicFileName);
    }

    void raiseLevel (int& level, int atLeast)
    {
        // The level only rises here: 0 becomes 2 when 2 is asked for, while 3 would stay 3.
        level = juce::jmax (level, atLeast);
    }

    /** Keeps the first non-zero Dante rate and notes whether a later one differs. */
    struct DanteRateComparison
    {
        void add (juce::int64 rate)
        {
            // A rate of 0 counts as unknown and takes no part in the comparison. The rates 0,
            // 48000, 48000, 44100 set firstRate to 48000 at the second call and mismatch at the
            // fourth.
            if (rate == 0)
                return;

            if (firstRate == 0)
                firstRate = rate;
            else if (rate != firstRate)
                mismatch = true;
        }

        // Zero means that no rate has been kept yet, which works because add() drops zero rates
        // first.
        juce::int64 firstRate = 0;
        bool mismatch = false;
    };
}

//==============================================================================
juce::String XProjectContainer::getDeviceName (const XBaseDevice& device) const
{
    // The identifier belongs to the XBaseObject side of the device, so it is reached by a cast
    // across the class hierarchy. A device without that side gets an empty name.
    auto* object = dynamic_cast<const XBaseObject*> (&device);
    return object != nullptr ? XgetChildName (object->XgetComponentID()) : juce::String();
}

// Gives null when no device has the identifier or the one that has it is not a DSP device, so
// callers test the result before use.
XDSPBaseDevice* XProjectContainer::findDSPDeviceInterface (juce::uint16 deviceComponentID) const
{
    for (auto* device : getDevices())
    {
        auto* object = dynamic_cast<XBaseObject*> (device);

        if (object != nullptr && object->XgetComponentID() == deviceComponentID && device->XisDSPDevice())
            if (auto* dsp = dynamic_cast<XDSPBaseDevice*> (device))
                return dsp;
    }

    return nullptr;
}

//==============================================================================
bool XProjectContainer::XcompileDevices (juce::Array<DeviceCompileResult>& results, juce::String& message, int& level)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // The devices find each other's keys by identifier: two devices under
    // one would compile with the other's mapping.
    if (const auto shared = findSharedComponentID(); shared != 0)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XProjectContainer::XcompileDevices: Two devices hold component ID "
                                                              + juce::String (shared) + ". Abort!");
        message << messageText (MessageRows::internalError) << "COM0002\n";
        level = 2;
        return false;
    }

    // The check has already written its finding into the message, so only the level is set here.
    if (! checkOneDevicePerPhysicalDevice (message))
    {
        level = 2;
        return false;
    }

    const auto tables = makeDeviceRemapTables();
    // The caller's array may already hold entries. With 3 on entry and 2 devices compiled, the
    // last loop visits only indexes 3 and 4.
    const auto firstResult = results.size();

    // Compiles one device and appends its result only on success. After a failure the results of
    // the devices compiled before it stay in the array, so the caller must go by the return value.
    const auto compile = [&] (XBaseDevice& device)
    {
        DeviceCompileResult result;
        result.device = &device;
        result.name = getDeviceName (device);

        if (! device.XcompileDevice (tables, result.mapped, result.mappedName, result.onlineState,
                                     result.syncState, message, level))
            return false;

        // A sync state of 1 is the only one that needs no push on the device's own account. The
        // schedule and schematic hashes may still change this below.
        result.needsPush = result.syncState != 1;
        results.add (result);
        return true;
    };

    // Rack DSP devices compile against what their rack control devices compiled.
    const auto devices = getDevices();

    for (auto* device : devices)
        if (device->getDeviceKind() == XBaseDevice::DeviceKind::rackControl && ! compile (*device))
            return false;

    // The second pass takes each kind the first one left out, so no device is compiled twice.
    for (auto* device : devices)
        if (device->getDeviceKind() != XBaseDevice::DeviceKind::rackControl && ! compile (*device))
            return false;

    juce::String scheduleHash;

    if (scheduleContainer != nullptr && ! scheduleContainer->XcompileScheduler (scheduleHash, level, message))
        return false;

    juce::String controlSchematicHash;

    // The schematic gets the same remap tables as the devices, so both are compiled against one
    // mapping.
    if (auto* schematic = getControlSchematicRole())
        if (! schematic->XsaveCompiledSchematic (projectControlSchematicFile(), tables, controlSchematicHash,
                                                 level, message))
            return false;

    // This runs last because it needs both hashes. It can only turn needsPush on, never off.
    for (int i = firstResult; i < results.size(); ++i)
    {
        auto& result = results.getReference (i);

        if (result.needsPush || result.device->getDeviceKind() != XBaseDevice::DeviceKind::rackDSP)
            continue;

        result.needsPush = result.device->XisSchedulerOutOfDate (scheduleHash)
                        || result.device->XisControllerOutOfDate (controlSchematicHash);
    }

    return true;
}

// Stops at the first pair sharing a physical device, so the message names one conflict per compile
// even if there are more.
bool XProjectContainer::checkOneDevicePerPhysicalDevice (juce::String& message) const
{
    for (auto* device : getDevices())
    {
        auto* other = XBaseDevice::findDeviceMappedTo (*this, device->getMappedDeviceKey(), device);

        if (other == nullptr)
            continue;

        // The key is shown as at least 12 hex digits with leading zeros: 0x1A2B3C becomes
        // 0000001A2B3C. The cast matches the type that the format expects.
        auto physical = juce::String::formatted ("%012llX", (unsigned long long) device->getMappedDeviceKey());

        // When the physical device is attached and has a name, the name leads and the key follows
        // in brackets.
        if (auto* attached = device->getMappedPhysicalDevice(); attached != nullptr && attached->XgetDeviceName().isNotEmpty())
            physical = "\"" + attached->XgetDeviceName() + "\" (" + physical + ")";

        const auto finding = messageText (MessageRows::device) + getDeviceName (*device)
                           + messageText (MessageRows::andDevice) + getDeviceName (*other)
                           + messageText (MessageRows::bothMapped) + physical + messageText (MessageRows::mapEachOnce);
        // The log gets an escaped copy because the finding contains device names, while the
        // caller's message keeps the plain text.
        XUtility::XlogMessageString (XUtility::XlogError, "XProjectContainer::XcompileDevices: "
                                                              + XUtility::escapeForLog (finding));
        message << finding << "\n";
        return false;
    }

    return true;
}

// Goes through all devices instead of stopping at the first finding, so the message lists the
// findings of each one. The result is false if there was any finding, a sampling rate mismatch
// included.
bool XProjectContainer::XcheckMappedDevices (int& level, juce::String& message)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    bool passed = true;
    juce::String rateLines;
    DanteRateComparison rates;

    const auto appendFinding = [&] (const juce::String& deviceName, int row)
    {
        message << "\n" << messageText (MessageRows::device) << deviceName << messageText (row);
        raiseLevel (level, 2);
        passed = false;
    };

    for (auto* device : getDevices())
    {
        if (! device->XhasConfigMap() || device->getMappedDeviceKey() == 0)
            continue;

        auto* physical = device->getMappedPhysicalDevice();

        // Without an attached physical device, or with a status of 0, there is nothing to compare,
        // and the device is passed over without a finding.
        if (physical == nullptr || device->XgetMappedDeviceStatus() == 0)
            continue;

        const auto deviceName = getDeviceName (*device);

        if (physical->getFamily() == DiscoveredDevice::Family::compactOrRack)
        {
            const auto word = physical->getProxyStateWord();

            // A missing proxy counts as unsupported firmware too. With a proxy, a state word of 9
            // has the bit set (9 & 8 is 8) and is reported, 7 is not, and an absent word gives no
            // finding.
            if (! physical->hasProxy() || (word.has_value() && (*word & firmwareNotSupportedBit) != 0))
                appendFinding (deviceName, MessageRows::unsupportedFirmware);

            const auto password = physical->getDevicePassword();

            // A device without a password needs no login, so only a non-empty one is compared.
            if (password.isNotEmpty() && password != physical->getLoginPassword())
                appendFinding (deviceName, MessageRows::notLoggedIn);
        }

        if (physical->isDanteCapable())
        {
            const auto rate = physical->XgetDanteSamplingRate();
            // The line is collected for each Dante device, even at rate 0, but reaches the message
            // only if the rates differ.
            rateLines << "\n" << deviceName << messageText (MessageRows::samplingRate) << juce::String (rate);
            rates.add (rate);
        }
    }

    if (rates.mismatch)
    {
        message << "\n" << messageText (MessageRows::samplingRateMismatch) << rateLines;

        // A mismatch alone is a level 1 matter. A level of 2 from an earlier finding must not be
        // lowered, hence the test for 0.
        if (level == 0)
            level = 1;

        passed = false;
    }

    return passed;
}

// Loads the compiled devices that need it. A failed push makes the result false but does not keep
// the remaining devices from being pushed.
bool XProjectContainer::XpushProjectToDevices (juce::Array<DiscoveredDevice*>& pushedDevices,
                                               const juce::Array<DeviceCompileResult>& results, bool skipDante,
                                               juce::String& message)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto devices = getDevices();
    bool allPushed = true;

    for (const auto& result : results)
    {
        // A device removed since the compile is no longer ours to push.
        if (! devices.contains (result.device))
            continue;

        // Skipping the load keeps the design the device held at the compile: one
        // that no longer holds it (restarted empty since) would be left without it.
        if (result.syncState == 1 && ! result.needsPush)
        {
            if (result.device->stillHoldsCompiledDesign())
                continue;

            // From here control goes on to the push below. The enabled and selection flags are not
            // asked in this branch; they count only for results that need a push.
            XUtility::XlogMessageString (XUtility::XlogWarning, "XProjectContainer::XpushProjectToDevices: Device \""
                                                                    + result.name + "\" no longer holds its design: it is loaded");
        }
        else if (! result.enabled || ! result.isSelectedForPush())
        {
            continue;
        }

        if (! result.device->XpushProjectToPhysicalDevice (pushedDevices, result.onlineState != 0, skipDante, message))
            allPushed = false;
    }

    return allPushed;
}

// Reads data back from each device whose mapped status is not 0. One failure makes the result
// false, yet the walk continues.
bool XProjectContainer::XcollectDeviceData (int& level, juce::String& message)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    juce::ignoreUnused (message);
    bool collected = true;
    bool visited = false;

    for (auto* device : getDevices())
    {
        if (device->XgetMappedDeviceStatus() == 0)
            continue;

        // Set before the update, so that even a failed read marks the project as modified: part of
        // the data may have been taken over.
        visited = true;

        if (! device->XupdateFromPhysicalDevice (level, 0))
            collected = false;

        auto* schematic = getControlSchematicRole();

        // Only a rack DSP device in the controller role has its value lists regenerated, and this
        // happens even if its update failed.
        if (schematic != nullptr && device->getDeviceKind() == XBaseDevice::DeviceKind::rackDSP
            && device->hasProjectRole (XBaseDevice::controllerRole)
            && ! schematic->XreGenerateCurrentValueLists (device->getMappedDeviceKey()))
            collected = false;
    }

    if (visited)
        XsetModified (true);

    return collected;
}

juce::Array<DiscoveredDevice*> XProjectContainer::getMappedDiscoveredDevices() const
{
    juce::Array<DiscoveredDevice*> mapped;

    // Two devices attached to the same physical device give one entry, and devices with none
    // attached are left out.
    for (auto* device : getDevices())
        if (auto* physical = device->getMappedPhysicalDevice())
            mapped.addIfNotAlreadyThere (physical);

    return mapped;
}

bool XProjectContainer::mapDevicesToLateDevice (DiscoveredDevice& physicalDevice)
{
    bool mapped = false;

    // The call stands left of the || so that every device is offered the physical device. The
    // other way round, the first success would stop the asking.
    for (auto* device : getDevices())
        mapped = device->attachDeviceHeardLate (physicalDevice) || mapped;

    return mapped;
}

// Unmutes the Dante transmit channels of the devices whose mapped status is not 0. The first
// failure ends the walk, so devices after it are not reached.
bool XProjectContainer::XcheckAllDevices (int& level, juce::String& message)
{
    juce::ignoreUnused (message);

    for (auto* device : getDevices())
        if (device->XgetMappedDeviceStatus() != 0 && ! device->XunmuteDanteTransmitChannels (level, 0))
            return false;

    return true;
}

//==============================================================================
void XProjectContainer::XcreateMissingProjectPresets()
{
    if (presetContainer == nullptr)
        return;

    // Collected once, so the casts are not repeated for each of the 200 preset numbers.
    juce::Array<XDSPBaseDevice*> dspDevices;

    for (auto* device : getDevices())
        if (auto* dsp = dynamic_cast<XDSPBaseDevice*> (device))
            dspDevices.add (dsp);

    // Preset numbers count from 0 but names from 1: preset 0 becomes "Preset 1" and preset 199
    // "Preset 200". Project presets that already exist are left as they are.
    for (int preset = 0; preset < 200; ++preset)
    {
        if (presetContainer->XgetProjectPreset ((juce::uint16) preset) != nullptr)
            continue;

        for (auto* dsp : dspDevices)
        {
            if (dsp->XhasModulePreset (preset))
            {
                presetContainer->XaddProjectPresetData ((juce::uint16) preset, "Preset " + juce::String (preset + 1), true);
                // One device holding the preset is enough; going on would add the same project
                // preset again.
                break;
            }
        }
    }
}

bool XProjectContainer::XisModulePresetNameAvailable (juce::uint16 deviceComponentID, const juce::String& entryName)
{
    auto* dsp = findDSPDeviceInterface (deviceComponentID);
    // An unknown device identifier gives false, the same answer as a name already in use.
    return dsp != nullptr && dsp->XisModule3rdPartyControlNameFree (entryName);
}

int XProjectContainer::XgetModulePresetCount (juce::uint16 deviceComponentID)
{
    auto* dsp = findDSPDeviceInterface (deviceComponentID);
    return dsp != nullptr ? dsp->XgetModule3rdPartyControlCount() : 0;
}

bool XProjectContainer::XaddModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID,
                                          const juce::String& entryName)
{
    auto* dsp = findDSPDeviceInterface (deviceComponentID);

    if (dsp == nullptr || ! dsp->XaddModule3rdPartyControl (key, moduleComponentID, entryName))
        return false;

    // Listeners hear of the change only after the device has accepted it.
    notifyThirdPartyConfigListeners();
    return true;
}

bool XProjectContainer::XremoveModulePreset (int key, juce::uint16 deviceComponentID, juce::uint16 moduleComponentID)
{
    auto* dsp = findDSPDeviceInterface (deviceComponentID);

    if (dsp == nullptr || ! dsp->XremoveModule3rdPartyControl (key, moduleComponentID))
        return false;

    notifyThirdPartyConfigListeners();
    return true;
}

bool XProjectContainer::XqueryDevices (const juce::String& controlAddress, juce::String& message)
{
    // The first device whose check returns true ends the search, and the rest are not asked.
    for (auto* device : getDevices())
        if (device->XhasControlMap() && device->XcheckDuplicateMappedIP (controlAddress, message))
            return true;

    return false;
}

void XProjectContainer::XaddThirdPartyConfigListener (XProject3rdPartyConfigListener* listener)
{
    // A listener added twice is kept once, so it is told once per change and a single removal is
    // enough.
    if (listener != nullptr)
        thirdPartyConfigListeners.addIfNotAlreadyThere (listener);
}

void XProjectContainer::removeThirdPartyConfigListener (XProject3rdPartyConfigListener* listener)
{
    thirdPartyConfigListeners.removeFirstMatchingValue (listener);
}

void XProjectContainer::notifyThirdPartyConfigListeners()
{
    // A copy: a listener may unregister while it is told.
    const auto listeners = thirdPartyConfigListeners;

    // The copy fixes who may be told, and the live list is asked again before each call. If A, B
    // and C are registered, C is told first; should it unregister A, A is skipped. A listener
    // added meanwhile waits for the next change.
    for (int i = listeners.size(); --i >= 0;)
        if (thirdPartyConfigListeners.contains (listeners.getUnchecked (i)))
            listeners.getUnchecked (i)->XthirdPartyConfigChanged();
}

//==============================================================================
namespace
{
    // Runs the operation on every DSP device, going on after a failure. anySeen is only ever set
    // to true, so the caller must start it at false; it tells that a DSP device was there, not
    // that the operation succeeded.
    template <typename Operation>
    bool presetWalk (const juce::Array<XBaseDevice*>& devices, bool& anySeen, Operation&& operation)
    {
        bool allPassed = true;

        for (auto* device : devices)
        {
            if (auto* dsp = dynamic_cast<XDSPBaseDevice*> (device))
            {
                anySeen = true;

                if (! operation (*dsp))
                    allPassed = false;
            }
        }

        return allPassed;
    }
}

bool XProjectContainer::XremovePresetFromDevices (int presetNumber)
{
    bool anySeen = false;
    const auto removed = presetWalk (getDevices(), anySeen, [presetNumber] (XDSPBaseDevice& dsp)
    {
        return dsp.XremoveModulePresets (presetNumber);
    });

    // Depends on a device having been visited, not on success, since a partly failed removal may
    // still have changed some devices.
    if (anySeen)
        XsetModified (true);

    return removed;
}

bool XProjectContainer::XcopyPresetInDevices (int sourcePresetNumber, int targetPresetNumber)
{
    bool anySeen = false;
    const auto copied = presetWalk (getDevices(), anySeen, [=] (XDSPBaseDevice& dsp)
    {
        return dsp.XcopyPreset (sourcePresetNumber, targetPresetNumber);
    });

    // As with removal, a copy that failed on one device may have succeeded on another, so the
    // project counts as modified.
    if (anySeen)
        XsetModified (true);

    return copied;
}

void XProjectContainer::XcollectPresetParameters (juce::Array<XModulePresetValue*>& list, int presetNumber)
{
    for (auto* device : getDevices())
        if (device->XisDSPDevice())
            if (auto* dsp = dynamic_cast<XDSPBaseDevice*> (device))
                dsp->XcollectPresetParameterList (list, presetNumber);
}

void XProjectContainer::XcollectModule3rdPartyControls (juce::Array<XDSP3rdPartyControlEntry*>& list)
{
    for (auto* device : getDevices())
        if (device->XisDSPDevice())
            if (auto* dsp = dynamic_cast<XDSPBaseDevice*> (device))
                dsp->XcollectModule3rdPartyControlList (list);
}

void XProjectContainer::XcollectBOM (juce::OwnedArray<XBOMItem>& list)
{
    // These stand outside the loop so that the same variables are handed to each component in turn
    // instead of starting again at zero.
    bool added = false;
    int equipmentCounter = 0;
    int cableCounter = 0;

    for (auto* child : getChildren())
    {
        auto* component = dynamic_cast<XComponent*> (child);

        if (component == nullptr)
            continue;

        // Other components, such as ones that are neither a device nor a system component, do not
        // enter the list.
        if (dynamic_cast<XBaseDevice*> (child) == nullptr && dynamic_cast<XSystemComponent*> (child) == nullptr)
            continue;

        // Each component gets a fresh item, passed by reference. If the call does not take it
        // over, it is deleted at the end of this turn.
        auto item = std::make_unique<XBOMItem>();
        component->XfillBOMList (item, true, added, list, true, equipmentCounter, cableCounter);
    }
}

// The first rack DSP device holding the controller role wins; without one the result is null.
XBaseDevice* XProjectContainer::XgetControllerDevice() const
{
    for (auto* device : getDevicesOfKind (XBaseDevice::DeviceKind::rackDSP))
        if (device->hasProjectRole (XBaseDevice::controllerRole))
            return device;

    return nullptr;
}
