/*
 * Keeps local copies of a rack's netlist, schematic and presets in step with the device, and runs
 * its online, offline, file and preset commands. takeDefinition stamps the copies with the
 * device's key, readCacheFiles fills them from disk, and runOnlineCheck then compares hashes with
 * the device and fetches what differs. Work arrives through XperformRemoteCommand; the network
 * timer queues retries and periodic value reads as such commands. The confirmation member carries
 * what a check found to the code that must know whether the design is still on the device. Current
 * values reach the parameter proxies only once the cache files have been read.
 */
#include "proxies/XDravikDSPDeviceProxy.h"

#include "foundation/LogEscaping.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"
#include "foundation/XSegmentBuffer.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XVersionAndClock.h"
#include "foundation/XXmlText.h"
#include "foundation/XZipHelpers.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XDravikDeviceDefinition.h"
#include "proxies/XDSPProxy.h"
#include "proxies/XDSPProxyManager.h"
#include "identity/XDravikDeviceID.h"
#include "services/XDravikService.h"

#include <array>
#include <cstdlib>

namespace
{
    // The first three masks are bits of the identity's local flags, kept on this side.
    constexpr juce::uint32 clockOutOfTolerance = 0x2;
    constexpr juce::uint32 clockLater = 0x10;
    constexpr juce::uint32 analogFirmwareOlder = 0x20;
    // These two are bits of the status word the device reports. refreshBit has the same value as
    // analogFirmwareOlder but belongs to another word, so the two must not be mixed.
    constexpr juce::uint32 refreshBit = 0x20;
    constexpr juce::uint32 subscriptionBit = 0x80;
    // What a signed size of -1 becomes once it is cast to unsigned.
    constexpr juce::uint32 unreadableSize = 0xFFFFFFFFu;

    // Load states set by this class. XobjectInitialize starts at 0, and a failed design load also
    // ends in state 2.
    constexpr int loadStateInStep = 1;
    constexpr int loadStateConfigError = 2;
    constexpr int loadStateEmpty = 3;

    // Milliseconds between clearing the device's data and sending it a new sampling rate.
    constexpr int samplingRateSleep = 3000;
    constexpr int currentValueCommand = 15;
    // Range in which the counter restarts when no periodic read is set: 0 down to -59.
    constexpr int offlineRestartRange = 60;

    // A file copied from a device, as sent and once unpacked: the largest
    // of them is a project backup, which is read no larger than this.
    constexpr juce::int64 maxDeviceFileBytes = XUtility::maxXmlTextBytes;

    // Queued without an argument this command opens a new round of retries; queued with an attempt
    // number it runs one further attempt of the current round.
    constexpr int onlineCommand = 6;

    constexpr const char* checkPrefix = "XDravikDSPDeviceProxy->xcheckDSPDeviceOnlineAction: ";
    constexpr const char* writePrefix = "XDravikDSPDeviceProxy::admitParameterWrite: ";
    constexpr const char* cachePrefix = "XDravikDSPDeviceProxy::XsetDeviceDefinitionCache: ";

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    int periodicReadSeconds()
    {
        return XSystemSettings::XgetSystemSettings().dspPeriodicRead;
    }

    int negativeRemainder (int random, int period)
    {
        // Gives a value from -(period - 1) to 0, and 0 for a period that is not positive. A random
        // -125 with period 60 gives 125 % 60 = 5, so -5. Widening to 64 bits first matters for the
        // lowest int, whose absolute value does not fit in an int.
        return period > 0 ? -(int) (std::abs ((juce::int64) random) % period) : 0;
    }
}

//==============================================================================
XDravikDSPDeviceProxy::XDravikDSPDeviceProxy (std::unique_ptr<XDeviceID> identityToUse)
    : XDravikDeviceProxy (std::move (identityToUse)),
      DeviceDesignProcessor (static_cast<XDeviceProxy&> (*this))
{
    juce::Random generator (juce::Time::currentTimeMillis());
    // The counter starts at or below zero, so the first periodic read comes up to one period later
    // than a start at 0 would give. Proxies that draw different numbers therefore do not all read
    // on the same tick.
    syncCounter = negativeRemainder (generator.nextInt(), periodicReadSeconds());
}

XDravikDSPDeviceProxy::~XDravikDSPDeviceProxy()
{
    // The parameter proxies made for this device would otherwise keep a user forever. The
    // manager owns them: without it (gone first at shut-down) there is nobody left to count.
    std::vector<XDSPProxy*> owned;

    {
        // The set is copied and emptied under the lock, and the manager is called after the lock
        // is released, so no foreign code runs while it is held.
        const juce::ScopedLock sl (proxyListLock);
        owned.assign (ownDSPProxies.begin(), ownDSPProxies.end());
        ownDSPProxies.clear();
    }

    // findInstance is used so that a missing manager is simply skipped. The key can still be asked
    // for here, because the base that holds the identity is destroyed after this body.
    if (auto* manager = XDSPProxyManager::findInstance(); manager != nullptr && ! owned.empty())
        manager->releaseUsers (XgetDeviceKey(), owned);
}

void XDravikDSPDeviceProxy::setSleepFunction (std::function<void (int)> sleeper)
{
    // sleepFor copies the function under the same lock, so a replacement takes effect with the
    // next sleep and not with one under way.
    const juce::ScopedLock sl (sleepLock);
    sleepFunction = std::move (sleeper);
}

bool XDravikDSPDeviceProxy::sleepFor (int milliseconds)
{
    // The copy lets the sleeper run without the lock; held during the call, it would block
    // setSleepFunction for the whole sleep.
    std::function<void (int)> sleeper;

    {
        const juce::ScopedLock sl (sleepLock);
        sleeper = sleepFunction;
    }

    // Without a replacement the pause ends as soon as the proxy is retired.
    if (! sleeper)
        return pauseUnlessRetired (milliseconds);

    // A replacement runs to its end, and the retired state is looked at only afterwards. Either
    // way false tells the caller to give up.
    sleeper (milliseconds);
    return ! isRetired();
}

int XDravikDSPDeviceProxy::getNumOwnDSPProxies() const
{
    // Workers add to this set while they apply values, so even its size is read under the lock.
    const juce::ScopedLock sl (proxyListLock);
    return ownDSPProxies.size();
}

bool XDravikDSPDeviceProxy::XsetOnlineFlag (bool online)
{
    // The confirmation goes before the base changes the flag, so whoever reacts to the device
    // going offline no longer finds an old one.
    if (! online)
        confirmation.forget();

    return XDravikDeviceProxy::XsetOnlineFlag (online);
}

//==============================================================================
juce::uint64 XDravikDSPDeviceProxy::currentConnection() const
{
    // The same serial that runOnlineCheck notes as checkedOn. A different value later means the
    // design was read on another connection.
    return XDravikService::getInstance().getControlConnectionSerial (getRackIdentity());
}

bool XDravikDSPDeviceProxy::readDesignNow()
{
    const bool read = readBackOnceOnlineCheckEnds (writePrefix, [this]
    {
        // Asked only once the mark is held: the check that was waited for may just have confirmed
        // the design on this connection, and then no second read is needed.
        return confirmation.isConfirmedOnCurrentConnection() || runOnlineCheck (false, true, true);
    });

    // A successful read alone is not enough: a device that answered but lost the watched design
    // must not be shown as in step.
    if (read && ! hasLostDesign())
        XsetDeviceLoadState (loadStateInStep);

    return read;
}

bool XDravikDSPDeviceProxy::queueDesignRead()
{
    // Sent without an attempt number, so it goes through performOnline and starts a fresh round of
    // retries.
    return XprocessRemoteCommand (asynchronousMode, onlineCommand);
}

DesignConfirmation::Hashes XDravikDSPDeviceProxy::getRecordedDesign() const
{
    // Both hashes are taken under one hold of the lock, so they belong to the same record state.
    // Without a rack identity the pair is empty.
    const juce::ScopedLock sl (getIdentityLock());

    if (auto* device = getRackIdentity())
        return { device->XgetNetlistHash(), device->XgetSchematicHash() };

    return {};
}

void XDravikDSPDeviceProxy::setLoadStateWithAction (int state)
{
    // The exchange compares and stores in one step, so when two threads set the same state only
    // one of them announces it.
    if (exchangeLoadState (state) != state)
        XsendProxyActionCode (XProxyAction::loadStateChanged);
}

//==============================================================================
void XDravikDSPDeviceProxy::takeDefinition (const XDravikDeviceDefinition* definition)
{
    XDravikDeviceProxy::takeDefinition (definition);

    auto* device = getRackIdentity();

    if (device == nullptr)
        return;

    const auto key = device->XgetID();
    // At least one core is assumed: a missing definition or a count of 0 gives 1, a count of 4
    // gives 4.
    const auto cores = definition != nullptr ? (juce::uint32) juce::jmax (1, definition->XgetCoreCount()) : 1u;

    netlist.XinitializeNetlistHeader (key, cores);
    schematic.XsetHeader (key, {}, 1000);
    presets.XinitializePresets (key);
    // Kept for a third-party configuration that is made only later; one that exists already is
    // stamped just below.
    definitionKey = key;

    if (thirdPartyConfig != nullptr)
        thirdPartyConfig->XsetDeviceID (key);
}

// Fills the local copies from disk and trusts each only as far as the identity record agrees with
// it. On a mismatch the recorded hash is emptied, which makes the next online check see a
// difference and fetch the data from the device again.
void XDravikDSPDeviceProxy::readCacheFiles()
{
    auto* device = getRackIdentity();

    if (device == nullptr)
        return;

    // The files are read outside the identity's lock: the proxy may be listed
    // already, and whoever reads its record must not wait for a file.
    const auto name = XUtility::escapeForLog (XgetDeviceName());
    bool netlistValid = netlist.XloadFromCacheFile();

    if (netlistValid)
        netlist.XgenerateHash();

    {
        // Comparing and clearing share one hold of the lock, so the hash that is cleared is the
        // one that was found not to match.
        const juce::ScopedLock sl (getIdentityLock());
        netlistValid = netlistValid && netlist.XgetHash() == device->XgetNetlistHash();

        if (! netlistValid)
            device->XsetNetlistHash ({});
    }

    // Logged after the lock is released, so readers of the record do not wait for the log.
    if (! netlistValid)
    {
        logError (juce::String (cachePrefix) + "netlist local cache and hash mismatch. Device : " + name);
        logError (juce::String (cachePrefix) + "clearing device ID netlist hash value");
    }

    bool schematicValid = schematic.XloadFromCacheFile();
    // Hashing is done before the lock is taken; a file that did not load leaves the hash empty,
    // and the test below then stops at schematicValid.
    const auto schematicHash = schematicValid ? schematic.XgenerateHash() : juce::String();

    {
        const juce::ScopedLock sl (getIdentityLock());
        // The schematic must match in size as well as in hash, the same two values the online
        // check compares with the device.
        schematicValid = schematicValid && schematicHash == device->XgetSchematicHash()
                         && schematic.getData().getSize() == (size_t) device->XgetSchematicSize();

        if (! schematicValid)
            device->XsetSchematicHash ({});
    }

    if (! schematicValid)
    {
        logError (juce::String (cachePrefix) + "schematic local cache and hash mismatch. Device : " + name);
        logError (juce::String (cachePrefix) + "clearing device ID schematic hash value");
    }

    // No recorded hash is checked for presets here. The hashes made below are what the online
    // check compares with the device, preset by preset.
    if (! presets.XloadFromCacheFile())
        logError (juce::String (cachePrefix) + "Error loading preset local cache");

    presets.XgenerateAllHashes();
}

XDSPDravik3rdPartyControlConfig& XDravikDSPDeviceProxy::getThirdPartyConfig()
{
    // Made on first use and given the key the definition was taken with. If it is asked for
    // earlier, takeDefinition stamps it when it runs.
    if (thirdPartyConfig == nullptr)
    {
        thirdPartyConfig = std::make_unique<XDSPDravik3rdPartyControlConfig>();
        thirdPartyConfig->XsetDeviceID (definitionKey);
    }

    return *thirdPartyConfig;
}

//==============================================================================
bool XDravikDSPDeviceProxy::xupdateDeviceFileInfo (bool& changed)
{
    auto* device = getRackIdentity();

    if (device == nullptr)
        return false;

    auto& service = XDravikService::getInstance();
    // The three arrays share their index: 0 is the report, 1 the project backup, 2 the
    // configuration file.
    const std::array<const char*, 3> paths { reportPath, projectBackupPath, lumoraConfigPath };
    std::array<std::atomic<bool>*, 3> flags { &deviceHasReport, &deviceHasProjectBackup, &deviceHasLumoraConfig };
    std::array<juce::String, 3> hashes;

    for (size_t i = 0; i < paths.size(); ++i)
    {
        juce::int32 size = 0;
        juce::String hash;
        // A file whose information cannot be read counts as not there, with an empty hash.
        const bool read = service.XreadDeviceFileInfo (device, paths[i], size, hash);
        *flags[i] = read && (juce::uint32) size > 0;
        hashes[i] = read ? hash : juce::String();
    }

    // The report has only a presence flag; its hash is not recorded and does not count as a
    // change. changed is only ever raised here, so a caller can gather the findings of several
    // steps in one variable.
    if (hashes[1] != device->XgetProjectHash() || hashes[2] != device->XgetLumoraConfigHash())
    {
        device->XsetProjectHash (hashes[1]);
        device->XsetLumoraConfigHash (hashes[2]);
        changed = true;
    }

    // True says only that there was an identity to ask for; refused file reads show in the flags
    // and hashes instead.
    return true;
}

// Answers false so that a failing step can log and return in one expression. Where a failure
// should not end the check, the result is simply ignored.
bool XDravikDSPDeviceProxy::checkFailed (const char* text)
{
    logError (juce::String (checkPrefix) + text);
    return false;
}

bool XDravikDSPDeviceProxy::xcheckDSPDeviceOnlineAction (bool forceRead, bool readCurrentValues, bool updateCache)
{
    // A check that is already running counts as success and this call reads nothing. A caller that
    // depends on a read of its own goes through readBackOnceOnlineCheckEnds instead.
    if (! xstartOnlineCheckProcess())
        return true;

    // The result is kept until the mark is released; a mark left set would turn every later check
    // away.
    const bool result = runOnlineCheck (forceRead, readCurrentValues, updateCache);
    xstopOnlineCheckProcess();
    return result;
}

// Expects the caller to hold the online check mark. forceRead fetches netlist and schematic even
// when their hashes agree. updateCache lets the findings into the identity record and the cache
// files, and lets the confirmation judge them. False means the read failed or the device is empty.
bool XDravikDSPDeviceProxy::runOnlineCheck (bool forceRead, bool readCurrentValues, bool updateCache)
{
    auto* device = getRackIdentity();

    if (device == nullptr)
    {
        logError (juce::String (checkPrefix) + "Invalid Device ID object");
        return false;
    }

    auto& service = XDravikService::getInstance();
    bool changed = false;
    bool presetsChanged = false;

    // Until this check has read it, what the device holds is unknown.
    confirmation.forget();

    // The exits after the configuration summary go through here, so changes recorded before a
    // later step failed are still announced, and with one action for all of them.
    const auto finish = [&] (bool result)
    {
        if (changed || presetsChanged)
            XsendProxyActionCode (XProxyAction::onlineCheckChanged);

        return result;
    };

    // Clock.
    juce::String clockText;

    if (service.XreadDeviceRTClock (device, clockText))
    {
        bool later = false;
        const bool within = XUtility::XisDateTimeWithinTolerance (clockText, later);
        XsetDeviceLocalFlags (clockOutOfTolerance, ! within);
        XsetDeviceLocalFlags (clockLater, later);
    }
    else
    {
        // A clock that cannot be read counts as out of tolerance, and since its direction is
        // unknown the later bit is cleared. Flags of 0x10 thus become 0x12 and then 0x02.
        device->XsetLocalFlags (device->XgetLocalFlags() | clockOutOfTolerance);
        XsendProxyActionCode (XProxyAction::localStateChanged);
        device->XsetLocalFlags (device->XgetLocalFlags() & ~clockLater);
        XsendProxyActionCode (XProxyAction::localStateChanged);
    }

    // Files and configuration summary.
    xupdateDeviceFileInfo (changed);

    juce::String projectId, netlistHash, schematicHash;
    juce::int32 netlistSizeRead = 0, schematicSizeRead = 0;

    if (! service.XreadDeviceConfigInfo (device, projectId, netlistHash, netlistSizeRead, schematicHash, schematicSizeRead)
        || (juce::uint32) netlistSizeRead == unreadableSize || (juce::uint32) schematicSizeRead == unreadableSize)
    {
        checkFailed ("error reading device config!");
        // Only a failed summary sets the error state at this point; the later failures return
        // false and leave the load state alone.
        setLoadStateWithAction (loadStateConfigError);

        if (changed)
            XsendProxyActionCode (XProxyAction::onlineCheckChanged);

        return false;
    }

    // With -1 already ruled out, any other negative size turns into a very large number and is
    // compared as such, instead of slipping below the size limits further down.
    const auto netlistSize = (juce::uint32) netlistSizeRead;
    const auto schematicSize = (juce::uint32) schematicSizeRead;

    // The connection the design is read on: one formed later reaches a device that may hold another.
    const auto checkedOn = service.getControlConnectionSerial (device);

    // Scheduler and controller.
    {
        bool schedulerOn = false, controllerOn = false;
        juce::String schedulerHash, controllerHash;

        // A refused read counts as the role being off. The outputs are reset so that nothing the
        // failed call may have left in them reaches the record.
        if (! service.XreadDeviceSchedulerInfo (device, "/root/data/scheduler.conf", schedulerOn, schedulerHash))
        {
            schedulerOn = false;
            schedulerHash = {};
        }

        if (! service.XreadDeviceControllerInfo (device, "/root/data/ProjectControlSchematic.xml", controllerOn,
                                                  controllerHash))
        {
            controllerOn = false;
            controllerHash = {};
        }

        // One difference among the four values is enough to write them all; when they agree the
        // record stays untouched and no change is announced.
        if (schedulerOn != device->XisScheduler() || schedulerHash != device->XgetSchedulerHash()
            || controllerOn != device->XisController() || controllerHash != device->XgetControllerHash())
        {
            device->XsetScheduler (schedulerOn);
            device->XsetSchedulerHash (schedulerHash);
            device->XsetController (controllerOn);
            device->XsetControllerHash (controllerHash);
            changed = true;
        }
    }

    // What the clock, file and option reads were refused is no failure of the check:
    // a failure from here on is told by the requests that follow.
    service.forgetRequestFailure (device->XgetID());

    // Netlist.
    if (netlistSize != 0 && netlistHash.isNotEmpty() && (forceRead || netlistHash != device->XgetNetlistHash()))
    {
        // A size beyond the buffer would make the local copy lie about its data.
        if (netlist.getBufferData() == nullptr || netlistSize > netlist.getBufferSize()
            || ! service.XreadDeviceNetlist (device, netlist.getBufferData(), (juce::int32) netlist.getBufferSize()))
            return finish (checkFailed ("error reading Netlist Data from Device!"));

        // The read was given the whole buffer, so only the size from the summary tells how much of
        // it is netlist. It is set before the hash is made.
        netlist.XsetNetlistSize (netlistSize);
        netlist.XgenerateHash();

        if (updateCache)
        {
            // The hash recorded is the one made from the bytes received, not the one the device
            // reported. The comparison near the end of the check relies on this to notice a copy
            // that does not match.
            device->XsetNetlistHash (netlist.XgetHash());
            device->XsetNetlistSize (netlistSize);
            changed = true;

            // A failed cache write is only logged here and the check goes on with the copy in
            // memory; for the schematic it ends the check.
            if (! netlist.XwriteToCacheFile())
                checkFailed ("error writing Netlist to cache file!");
        }
    }

    // Schematic.
    if (schematicSize != 0 && schematicHash.isNotEmpty()
        && (forceRead || schematicSize != device->XgetSchematicSize() || schematicHash != device->XgetSchematicHash()))
    {
        // A size above the limit gives a null buffer without any allocation, so it takes the same
        // exit as a failed read.
        auto* buffer = schematicSize <= maxSchematicBytes ? schematic.XallocateDataBuffer (schematicSize) : nullptr;

        if (buffer == nullptr || ! service.XreadDeviceSchematic (device, buffer, (juce::int32) schematicSize)
            || (updateCache && ! schematic.XwriteToCacheFile()))
            return finish (checkFailed ("error reading Schematic Data from Device!"));

        const auto hash = schematic.XgenerateHash();

        if (updateCache)
        {
            // Recorded together with the hash, because a difference in either one makes the next
            // check fetch the schematic again.
            device->XsetSchematicHash (hash);
            device->XsetSchematicSize (schematicSize);
            changed = true;

            if (! schematic.XwriteToCacheFile())
                return finish (checkFailed ("error writing Schematic to cache file!"));
        }
    }

    // Empty device: what was remembered of it is gone from it.
    if (netlistSize == 0 || netlistHash.isEmpty() || schematicSize == 0 || schematicHash.isEmpty())
    {
        // One missing part is enough: a netlist of 5000 bytes beside a schematic of size 0 still
        // makes the device empty.
        XUtility::XlogMessageString (XUtility::XlogDebug, juce::String (checkPrefix) + "detected empty device!");
        presets.XclearAllPresets();

        if (updateCache)
        {
            presets.XwriteToCacheFile();

            // Raised only when something was on record, so repeated checks of an empty device do
            // not announce a change each time.
            if (device->XgetNetlistHash().isNotEmpty() || device->XgetSchematicHash().isNotEmpty())
            {
                device->XsetNetlistHash ({});
                device->XsetSchematicHash ({});
                device->XclearPresetHashes();
                changed = true;
            }
        }

        // The confirmation is given a pair of empty hashes to judge, which stands for a device
        // holding no design.
        if (updateCache)
            confirmation.judge ({});

        // The state says empty while the check answers false, so runOnlineAttempt neither marks
        // the device in step nor ends its retries.
        XsetDeviceLoadState (loadStateEmpty);
        return finish (false);
    }

    // Presets.
    constexpr int numPresets = XDravikService::numPresets;
    // Four arrays with the preset number as their common index, filled by one request.
    std::array<juce::uint8, numPresets> presence {};
    std::array<juce::uint32, numPresets> sizes {};
    std::array<juce::String, numPresets> names, hashes;

    if (! service.XreadDevicePresetInfo (device, presence, sizes, names, hashes))
        return finish (checkFailed ("error reading preset info!"));

    for (int n = 0; n < numPresets; ++n)
    {
        const auto index = (juce::uint16) n;
        // Either sign is enough. A size of 0xFFFFFFFF is -1 as a signed number and so counts as
        // absent too.
        const bool absent = presence[(size_t) n] == 0xFF || (juce::int32) sizes[(size_t) n] <= 0;
        const auto& deviceHash = hashes[(size_t) n];

        if (absent)
        {
            if (presets.XhasPreset (index))
            {
                presets.XclearPreset (index);
                presetsChanged = true;
            }
        }
        else if (deviceHash.isNotEmpty() && deviceHash != presets.XgetHash (index))
        {
            int capacity = 0;
            auto* buffer = presets.XgetEntirePresetBuffer (index, capacity);

            // The size must fit the local buffer before anything is read, because it is stored as
            // the preset's data size right afterwards.
            if (buffer == nullptr || (juce::int64) sizes[(size_t) n] > capacity
                || ! service.XreadDevicePresetData (device, index, buffer, capacity))
                return finish (checkFailed ("error reading preset data!"));

            presets.XupdatePresetDataSize (index, (int) sizes[(size_t) n]);
            presets.XgenerateHash (index);
            presetsChanged = true;
        }
        else if (deviceHash.isEmpty() && presets.XgetHash (index).isNotEmpty())
        {
            // The device has the preset but gives no hash for it, so the local copy cannot be
            // compared and is dropped.
            presets.XclearPreset (index);
            presetsChanged = true;
        }
    }

    // The cache file is written once, after all presets. A read that fails midway returns before
    // this, so the file then keeps its earlier content although memory already holds some new
    // presets.
    if (presetsChanged && updateCache)
        presets.XwriteToCacheFile();

    // The recorded hashes are rebuilt from nothing, so a preset that has gone leaves none behind.
    // An entry needs both a local copy and a hash from the device.
    device->XclearPresetHashes();

    for (int n = 0; n < numPresets; ++n)
        if (presets.XhasPreset ((juce::uint16) n) && hashes[(size_t) n].isNotEmpty())
            device->XsetPresetHash (n, hashes[(size_t) n]);

    // True only when both hashes the device reported equal those on record. After a fresh read the
    // recorded ones were made from the received bytes, so a copy that arrived differently is not
    // reported as matching.
    confirmation.reported (netlistHash == device->XgetNetlistHash() && schematicHash == device->XgetSchematicHash(),
                           checkedOn);

    if (updateCache)
        confirmation.judge ({ netlistHash, schematicHash });

    // A device without the watched design keeps its controls disabled: its values are not the design's.
    if (readCurrentValues && ! hasLostDesign() && ! xreadDeviceCurrentValues())
        return finish (checkFailed ("error reading or applying Current Value from Device!"));

    return finish (true);
}

//==============================================================================
bool XDravikDSPDeviceProxy::xreadDeviceCurrentValues()
{
    // Values of a device that lost the watched design would bring its controls back.
    if (hasLostDesign())
        return true;

    // Until the cache files are read there is no netlist to place the values by.
    if (! haveCacheFilesBeenRead() || currentValueReadInProgress.exchange (true))
        return true;

    // The flag raised in the test above, not this lock, turns a second caller away, who gets true
    // at once. From here on every path has to reach the reset at the end, or no value read would
    // ever start again.
    const juce::ScopedLock sl (currentValueLock);
    auto* device = getRackIdentity();
    bool result = true;

    if (device != nullptr)
    {
        juce::Array<XDSPParameterID*> identifiers;

        if (auto* manager = XDSPProxyManager::XgetInstance())
            manager->XgetActiveParameterIDs (device->XgetID(), identifiers);

        juce::HeapBlock<juce::uint8> block ((size_t) currentValueBlockBytes, true);

        // A load under way keeps the step total it planned; otherwise this read shows as a single
        // step.
        if (! isLoading())
            setStepTotal (1);

        auto& service = XDravikService::getInstance();

        // With the service thread stopped and no active parameters there is nobody to ask for, so
        // nothing is sent and the result stays true.
        if (service.isThreadRunning() || ! identifiers.isEmpty())
        {
            // Goes in as the room in the block and comes back as the number of bytes received. It
            // is checked against the block's size before the values are applied; a length of 0
            // passes and applies nothing.
            juce::int32 length = currentValueBlockBytes;
            result = service.XreadDeviceCurrentDSPValue (device, block.get(), length)
                     && juce::isPositiveAndNotGreaterThan (length, (juce::int32) currentValueBlockBytes)
                     && xapplyDeviceCurrentValueToDSPProxy (block.get(), length);
        }
    }
    else
    {
        result = false;
    }

    setLoading (false);
    setStepTotal (0);
    // Lowered last, so a new read cannot start before the loading flag and the step total have
    // been reset.
    currentValueReadInProgress = false;
    return result;
}

// Walks the block as pairs of target path and value text, and turns each path into an identifier
// of this device. A parameter that already has a proxy just gets its value; for any other a proxy
// is obtained and this device is counted as its user. Pairs that cannot be placed are skipped and
// do not fail the rest.
bool XDravikDSPDeviceProxy::xapplyDeviceCurrentValueToDSPProxy (const juce::uint8* block, int length)
{
    auto* manager = XDSPProxyManager::XgetInstance();

    if (manager == nullptr)
    {
        logError ("XDravikDSPDeviceProxy->xapplyDeviceCurrentValueToDSPProxy: Cannot obtian DSP Proxy manager");
        return false;
    }

    // A netlist read from the device counts its modules in the core headers; one
    // written here counts them as its identifiers are added.
    if (netlist.getPermIDCount() == 0 && netlist.XgetNumberOfModules() == 0)
    {
        logError ("XDravikDSPDeviceProxy->xapplyDeviceCurrentValueToDSPProxy: Invalid Netlist Data");
        return false;
    }

    auto* device = getDeviceIdentity();
    const auto key = device != nullptr ? device->XgetID() : 0;

    int position = 0;
    const juce::uint8* target = nullptr;
    const juce::uint8* value = nullptr;
    int targetLength = 0, valueLength = 0;

    // The segment reader advances position itself and ends the loop by answering false. A null
    // block applies nothing and still gives true.
    while (block != nullptr
           && XUtility::XgetNextStringSegmentFromBuffer (block, length, position, target, targetLength, value, valueLength))
    {
        if (target == nullptr || targetLength <= 0)
            continue;

        XDSPTavrinParameterID identifier;
        identifier.XsetDeviceID (key);
        identifier.XsetDSPType (1);

        const auto targetText = juce::String::fromUTF8 ((const char*) target, targetLength);

        if (! identifier.XsetFromTargetPath (targetText))
            continue;

        // A target without a value is not skipped: it is applied with an empty text.
        const auto valueText = value != nullptr && valueLength > 0
                                   ? juce::String::fromUTF8 ((const char*) value, valueLength)
                                   : juce::String();

        // A proxy found here is not entered in ownDSPProxies, so this device takes no reference to
        // it and gives none back later.
        if (manager->XhasDSPProxy (key, &identifier))
        {
            manager->XapplyTextValue (&identifier, valueText);
            continue;
        }

        if (auto* proxy = manager->XobtainDSPProxy (key, &identifier))
        {
            // Membership in the set decides about the reference, so a proxy that is met again in a
            // later block is not counted twice. The destructor hands exactly this set to
            // releaseUsers.
            bool added = false;

            {
                const juce::ScopedLock sl (proxyListLock);

                if (! ownDSPProxies.contains (proxy))
                {
                    ownDSPProxies.add (proxy);
                    added = true;
                }
            }

            // Taken after the list lock is released and before the value is applied, so the proxy
            // already has this device as a user when it receives the value.
            if (added)
                proxy->XaddProxyReference();

            manager->XapplyTextValue (&identifier, valueText);
        }
    }

    return true;
}

//==============================================================================
bool XDravikDSPDeviceProxy::XperformRemoteCommand (int command)
{
    // May be null; the cases below that need the identity test it or leave that to the method they
    // call.
    auto* device = getRackIdentity();

    switch (command)
    {
        case onlineCommand:
            return performOnline();

        case 7:
        {
            // The retries end first, so that no timer tick queues another online attempt for a
            // device going offline. Its parameter proxies go offline next, and the connection is
            // dealt with last.
            onlineRetries.end();

            if (auto* manager = XDSPProxyManager::XgetInstance(); manager != nullptr && device != nullptr)
                manager->XsetDeviceDSPProxiesOnline (device->XgetID(), false);

            const bool result = xperformDeviceOfflineAction();

            if (! result)
                logError ("XDravikDSPDeviceProxy->XperformRemoteCommand: Error performing device offline action");

            return result;
        }

        case currentValueCommand:
            // The same read the network timer queues periodically.
            return xreadDeviceCurrentValues();

        case 32:
        {
            const bool result = xreadDeviceUsageInfo();

            if (! result)
                logError ("XDravikDSPDeviceProxy->XperformRemoteCommand: Error reading device usage info");

            return result;
        }

        default:
            return XDravikDeviceProxy::XperformRemoteCommand (command);
    }
}

bool XDravikDSPDeviceProxy::performOnline()
{
    // A device a project counts on comes online with its controls once its design is found on it.
    if (! isDesignWatched())
        setParametersOnline (true);

    // Opens the round before the first attempt, so that a failure of this attempt is already
    // counted in it.
    onlineRetries.begin();
    return runOnlineAttempt();
}

bool XDravikDSPDeviceProxy::checkOnline()
{
    // A due read must really take place, so it waits for a running check to end; the plain check
    // below would answer true without reading. takeDueRead also takes the due mark away, so the
    // next call is an ordinary check again.
    if (confirmation.takeDueRead())
        return readBackOnceOnlineCheckEnds (checkPrefix, [this] { return runOnlineCheck (false, true, true); });

    return xcheckDSPDeviceOnlineAction (false, true, true);
}

bool XDravikDSPDeviceProxy::runOnlineAttempt()
{
    // A load under way or queued reads the device back and sets its state itself.
    if (isLoadUnderWay())
    {
        // True is given although nothing was read: the load has taken over, and a retry would only
        // run beside it.
        onlineRetries.end();
        return true;
    }

    if (checkOnline())
    {
        onlineRetries.end();

        // A load begun meanwhile (the check then left the device to it) has the last word.
        if (! isLoadUnderWay())
        {
            XsetDeviceLoadState (loadStateInStep);

            // The counterpart to performOnline, which leaves the controls of a watched design
            // offline: they come online here, once the check has found the design on the device.
            if (isDesignWatched() && ! hasLostDesign())
                setParametersOnline (true);
        }

        return true;
    }

    // A failed attempt normally leaves a further one to the network timer; the error is logged
    // only when no retry is left. False is returned in both cases.
    if (! onlineRetries.failed (isDesignNeeded()))
        logError ("XDravikDSPDeviceProxy->XperformRemoteCommand: Online Full Read action failed after all retry.");

    return false;
}

bool XDravikDSPDeviceProxy::XperformRemoteCommand (int command, juce::var a1)
{
    // For command 6 the argument is the attempt number and is not read. What counts is that this
    // overload runs one attempt without opening a new round, as the overload without arguments
    // does.
    switch (command)
    {
        case 21: return recallPreset ((int) a1);
        // A proxy on its way out gives up its retries.
        case 6:  return ! isRetired() && runOnlineAttempt();
        case 31: return xreadDeviceFileToLocalFile (reportPath, a1.toString(), false);
        case 36: return xsetDeviceSamplingRate ((int) a1);
        // Only the backup is asked to be unpacked; the report and the configuration file are saved
        // as the device sends them.
        case 37: return xreadDeviceFileToLocalFile (projectBackupPath, a1.toString(), true);
        case 38: return xreadDeviceFileToLocalFile (lumoraConfigPath, a1.toString(), false);
        default: return XDravikDeviceProxy::XperformRemoteCommand (command, a1);
    }
}

bool XDravikDSPDeviceProxy::XperformRemoteCommand (int command, juce::var a1, juce::var a2)
{
    // The recall runs first, and its result is then passed to answerRecall along with the second
    // argument.
    if (command == 21)
        return answerRecall (a2, recallPreset ((int) a1));

    return XDravikDeviceProxy::XperformRemoteCommand (command, a1, a2);
}

bool XDravikDSPDeviceProxy::recallPreset (int presetNumber)
{
    // A recall on a device that lost the design would report a preset it does not hold.
    const auto* device = getRackIdentity();
    // The same variable is given to admitParameterWrite and then sent along with the recall, which
    // ties the recall to the connection the write was admitted on. A refused admission sends
    // nothing.
    juce::uint64 connection = 0;
    return device != nullptr && admitParameterWrite (connection)
           && XDravikService::getInstance().XsetDeviceCurrentPreset (device, (juce::uint32) presetNumber, connection);
}

//==============================================================================
bool XDravikDSPDeviceProxy::XsetDeviceStatusFlags (juce::uint32 word)
{
    // The old word must be fetched before the base stores the new one, or the bit changes below
    // could not be seen.
    auto* device = getRackIdentity();
    const auto previous = device != nullptr ? device->XgetStatusWord() : 0u;

    // False means the word did not change, so no bit can have fallen either.
    if (! XDravikDeviceProxy::XsetDeviceStatusFlags (word))
        return false;

    if (device == nullptr)
        return true;

    auto& service = XDravikService::getInstance();

    // Acts when the bit falls, not while it is set: 0x20 followed by 0x00 runs this block once,
    // 0x00 followed by 0x20 does nothing. The file information and the current values are then
    // read again.
    if ((previous & refreshBit) != 0 && (word & refreshBit) == 0)
    {
        service.XupdateDeviceTCPConnection (device, false);

        bool changed = false;
        xupdateDeviceFileInfo (changed);

        if (changed)
            XsendProxyActionCode (XProxyAction::onlineCheckChanged);

        xreadDeviceCurrentValues();
    }

    // Also acts on the falling bit. A change from 0xA0 to 0x00 runs both blocks, this one last.
    if ((previous & subscriptionBit) != 0 && (word & subscriptionBit) == 0)
        service.XupdateDeviceTCPConnection (device, true);

    return true;
}

void XDravikDSPDeviceProxy::XcheckFirmwareVersion()
{
    // The base makes its own version check first; the analog firmware is judged in addition.
    // Without a definition or a rack identity that flag stays as it was.
    XHalvoranDeviceProxy::XcheckFirmwareVersion();

    const auto* definition = getDeviceDefinition();
    const auto* device = getRackIdentity();

    if (definition == nullptr || device == nullptr)
        return;

    const bool current = XUtility::XisVersionAtLeast (definition->XgetAnalogFirmware(), device->XgetMainVersion());
    XsetDeviceLocalFlags (analogFirmwareOlder, ! current);
}

void XDravikDSPDeviceProxy::XgetDravikCardInfo (juce::int32& danteCard, juce::int32& slot1, juce::int32& slot2,
                                                juce::int32& slot3, juce::int32& slot4,
                                                juce::int32& danteCardType) const
{
    const auto* device = getRackIdentity();

    // Without a rack identity the outputs are left untouched, so the caller should set them
    // beforehand.
    if (device == nullptr)
        return;

    danteCard = device->XgetDanteCard();
    // Slots count from 1 and card values from 0, so slot 4 is card value 3.
    slot1 = device->XgetCardValue (0);
    slot2 = device->XgetCardValue (1);
    slot3 = device->XgetCardValue (2);
    slot4 = device->XgetCardValue (3);
    danteCardType = device->XgetDanteCardType();
}

bool XDravikDSPDeviceProxy::XclearDeviceUserData()
{
    const auto* device = getRackIdentity();

    if (device == nullptr)
        return false;

    const bool sent = XDravikService::getInstance().XclearDeviceData (device);
    // The state goes to empty whatever the service answered; the local presets are cleared only
    // when the request went through.
    setLoadStateWithAction (loadStateEmpty);

    if (sent)
        presets.XclearAllPresets();

    return sent;
}

//==============================================================================
bool XDravikDSPDeviceProxy::xreadDeviceFileToLocalFile (const juce::String& devicePath, const juce::String& localPath,
                                                        bool unzip)
{
    const auto* device = getRackIdentity();

    if (device == nullptr || devicePath.isEmpty() || localPath.isEmpty())
        return false;

    auto& service = XDravikService::getInstance();
    juce::int32 size = 0;
    juce::String hash;

    // The size is asked for first because the buffer is made from it. A file that is missing,
    // empty or of negative size ends here.
    if (! service.XreadDeviceFileInfo (device, devicePath, size, hash) || size <= 0)
        return false;

    // Tested before the allocation, since the number comes from the device and would otherwise
    // decide how much memory is taken.
    if (size > maxDeviceFileBytes)
    {
        logError ("XDravikDSPDeviceProxy->xreadDeviceFileToLocalFile: refused " + devicePath + ": the device reports "
                  + juce::String (size) + " bytes, more than " + juce::String (maxDeviceFileBytes));
        return false;
    }

    juce::MemoryBlock data ((size_t) size);

    // The whole file is in memory before the local path is touched, so a failed transfer leaves an
    // earlier file there as it was.
    if (! service.XreadDeviceFile (device, devicePath, data.getData(), size))
        return false;

    // A folder at the user's path is theirs, not ours to remove.
    const juce::File local (localPath);

    if (local.isDirectory())
    {
        logError ("XDravikDSPDeviceProxy->xreadDeviceFileToLocalFile: error removing old File:" + localPath);
        return false;
    }

    juce::MemoryBlock contents;
    // Starting as failed covers the cases where no unpacking is tried: none was asked for, or the
    // data is not a zip archive.
    auto unpacked = XUtility::EntryRead::failed;

    if (unzip && XUtility::XisValidZipData (data.getData(), data.getSize()))
        unpacked = XUtility::unzipFirstEntryWithin (data.getData(), data.getSize(), maxDeviceFileBytes, contents);

    // A device's archive may unpack to gigabytes from a few of its bytes.
    if (unpacked == XUtility::EntryRead::tooLarge)
    {
        logError ("XDravikDSPDeviceProxy->xreadDeviceFileToLocalFile: refused " + devicePath
                  + ": it unpacks to more than " + juce::String (maxDeviceFileBytes) + " bytes");
        return false;
    }

    // Whatever was not unpacked is saved as received, so a backup that is not an archive still
    // reaches the user's file unchanged.
    if (unpacked != XUtility::EntryRead::read)
        contents = data;

    // The touch-panel file holds panel passwords: kept to its owner.
    const auto saved = XUtility::XsaveFileAtomically (local, [&contents] (juce::OutputStream& stream)
    {
        return stream.write (contents.getData(), contents.getSize());
    }, devicePath == lumoraConfigPath);

    if (! saved)
        logError ("XDravikDSPDeviceProxy->xreadDeviceFileToLocalFile: error removing old File:" + localPath);

    return saved;
}

bool XDravikDSPDeviceProxy::xreadDeviceUsageInfo()
{
    auto* device = getRackIdentity();

    if (device == nullptr)
        return false;

    juce::int32 temperature = 0, pmda1 = 0, dmda1 = 0, ext1 = 0, pmda2 = 0, dmda2 = 0, ext2 = 0, dspError = 0;

    if (! XDravikService::getInstance().XreadDeviceResourceInfo (device, temperature, pmda1, dmda1, ext1, pmda2,
                                                                  dmda2, ext2, dspError))
        return false;

    // The record's order differs from the service's: it goes by kind and then by number, so dmda1
    // and dmda2 stand side by side although the call delivers them apart. Changing either list
    // means changing this mapping.
    const juce::uint32 values[XDravikDeviceID::XnumResourceValues] = {
        (juce::uint32) dmda1, (juce::uint32) dmda2, (juce::uint32) pmda1, (juce::uint32) pmda2,
        (juce::uint32) ext1, (juce::uint32) ext2, (juce::uint32) temperature, (juce::uint32) dspError
    };

    device->XsetResourceValues (values);
    // New resource values are announced with the status word's action, so listeners to that action
    // must expect either to have changed.
    XsendProxyActionCode (XProxyAction::statusWordChanged);
    return true;
}

bool XDravikDSPDeviceProxy::xsetDeviceSamplingRate (int rate)
{
    // The device is cleared first, then given three seconds, and only then sent the rate. If the
    // clearing was refused, the rate is not sent.
    if (! XclearDeviceUserData())
        return false;

    // A proxy retired during the pause stops here: the device has been cleared by then but keeps
    // its sampling rate.
    if (! sleepFor (samplingRateSleep))
        return false;

    return XDravikService::getInstance().XsetDeviceSamplingRate (getRackIdentity(), rate);
}

bool XDravikDSPDeviceProxy::xperformDeviceOfflineAction()
{
    const bool result = XDravikService::getInstance().XupdateDeviceTCPConnection (getRackIdentity(), true);
    // Setting the word to 0 counts as every set bit falling, so if refreshBit or subscriptionBit
    // was up, the matching steps of XsetDeviceStatusFlags run from here as well.
    XsetDeviceStatusFlags (0);
    deviceHasReport = false;
    return result;
}

//==============================================================================
void XDravikDSPDeviceProxy::XnetworkTimerCallback()
{
    // The base's tick comes first, as it looks after the heartbeat countdown that is tested below.
    XHalvoranDeviceProxy::XnetworkTimerCallback();

    // A number other than 0 means a retry is due on this tick. Passing it as an argument picks the
    // overload that continues the round; without it every retry would begin a new one.
    if (const int attempt = onlineRetries.tick())
        if (! XprocessRemoteCommand (asynchronousMode, 6, attempt))
            logError ("XDravikDSPDeviceProxy::timerCallback: Error trying to read the device again!");

    // Read on every tick, so a changed setting takes effect without making the proxy anew.
    const int period = periodicReadSeconds();

    if (period > 0 && getHeartbeatCountdown() > 0)
    {
        // The value before the increment is tested. With a period of 10 and a counter at 0, the
        // ticks see 0, 1 and so on, and the twelfth sees 11, which exceeds 10, queues the read and
        // starts again at 0.
        const int n = syncCounter;
        syncCounter = n + 1;

        if (n > period)
        {
            syncCounter = 0;

            if (! XprocessRemoteCommand (asynchronousMode, currentValueCommand))
                logError ("XDravikDSPDeviceProxy::timerCallback: Error trying to sync DSP data!");
        }
    }
    else if (syncCounter > 0)
    {
        // Offline, or with periodic reads switched off, a counter above zero is put back once to a
        // random point at or below zero and then rests. With period 0 the range is 60, so a random
        // 130 gives -10. When reads resume, devices with different draws start apart.
        syncCounter = negativeRemainder (XUtility::XgetRandomNumber(), period > 0 ? period : offlineRestartRange);
    }
}
