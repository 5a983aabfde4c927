/*
 * Keeps local copies of a DSP device's netlist, schematic, presets and third-party config in step
 * with the device, in both directions. Remote commands enter through XperformRemoteCommand: an
 * online check compares the hashes the device reports with those in its identity and reads what
 * differs, while a load sends a new design, reads it back and only then records it. Both paths end
 * in a read of current values, which the netlist maps to parameter proxies. The confirmation
 * object carries, between these paths, whether the device still reports the recorded design, and a
 * load uses it to decide which presets to send. The network timer queues retries and periodic
 * value reads. A load holds off online checks for as long as it runs.
 */
#include "proxies/XHalvoranDSPDeviceProxy.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XDravikDeviceDefinition.h"
#include "proxies/XDSPProxy.h"
#include "proxies/XDSPProxyManager.h"
#include "identity/XHalvoranDeviceID.h"
#include "services/XHalvoranService.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
    constexpr const char* arrow = "XHalvoranDSPDeviceProxy->";
    constexpr const char* cacheOrigin = "XHalvoranDSPDeviceProxy::XsetDeviceDefinitionCache: ";

    // The three values handed to XsetDeviceLoadState: in step after a successful check or load,
    // the other two from runOnlineCheck when the info or design data cannot be read, or when the
    // device reports an empty design.
    constexpr int loadStateInStep = 1;
    constexpr int loadStateReadFailed = 2;
    constexpr int loadStateEmpty = 3;

    // Used in both directions: the device reports it as the state of a preset it does not hold,
    // and push() writes it into the mask for each slot the new design leaves unused.
    constexpr juce::uint8 presetAbsent = 0xFF;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    juce::String check (const char* text)      { return juce::String (arrow) + "xcheckDSPDeviceOnlineAction: " + text; }
    juce::String pushed (const juce::String& text) { return juce::String (arrow) + "xloadDeviceNetlistPresetSchematic: " + text; }

    // Marks a current-value read and clears the mark (and the stepping) on every exit.
    struct CurrentValueRead
    {
        // The destructor calls finish before it clears the mark, so a new read cannot start and
        // set its own step total while this one is still resetting it.
        std::atomic<bool>& mark;
        std::function<void()> finish;
        ~CurrentValueRead()    { finish(); mark = false; }
    };
}

//==============================================================================
XHalvoranDSPDeviceProxy::XHalvoranDSPDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn)
    : XHalvoranDeviceProxy (std::move (identityToOwn)),
      DeviceDesignProcessor (static_cast<XDeviceProxy&> (*this)),
      netlist (new XDSPHalvoranNetlist()),
      schematic (new XDSPTavrinSchematic()),
      thirdPartyConfig (new XDSPHalvoran3rdPartyControlConfig()),
      presets (new XDSPHalvoranPreset()),
      link (CompactDeviceLink::makeServiceLink())
{
    // A counter that starts below zero puts off the first periodic read. With periodic reading
    // switched off (period 0 or less) it starts at 0.
    const auto period = XSystemSettings::XgetSystemSettings().dspPeriodicRead;
    syncCounter = randomStartDelay (period > 0 ? period : 0);
}

XHalvoranDSPDeviceProxy::~XHalvoranDSPDeviceProxy()
{
    // The commands of this class use the local copies: let them end first.
    while (! waitForRunningCommands (1000))
        XUtility::XlogMessageString (XUtility::XlogWarning, "XHalvoranDSPDeviceProxy->~XHalvoranDSPDeviceProxy: waiting for "
                                                                + juce::String (getNumRunningCommands()) + " running command(s)");

    // Must follow the wait above: a value read still running could add further proxies to the list
    // after it had been released.
    xreleaseOwnDSPProxies();
}

// Gives a value from -(period - 1) to 0. For a period of 60 and a random -130, the absolute value
// 130 leaves 10, so the result is -10. The widening to 64 bits comes before abs because the lowest
// 32-bit integer has no positive counterpart in 32 bits.
int XHalvoranDSPDeviceProxy::randomStartDelay (int period) const
{
    if (period <= 0)
        return 0;

    juce::Random random (juce::Time::currentTimeMillis());
    return -(int) (std::abs ((juce::int64) random.nextInt()) % period);
}

void XHalvoranDSPDeviceProxy::setLink (std::shared_ptr<CompactDeviceLink> newLink)
{
    const juce::ScopedLock sl (linkLock);
    link = std::move (newLink);
}

// Hands out a shared pointer, so a command that fetched the link keeps that link alive to its end
// even if setLink() replaces it meanwhile. The lock covers just the copy, not the traffic.
std::shared_ptr<CompactDeviceLink> XHalvoranDSPDeviceProxy::getLink() const
{
    const juce::ScopedLock sl (linkLock);
    return link;
}

// Without an identity the key is 0. The same key names the device to the DSP proxy manager in the
// value, offline and release calls.
juce::uint64 XHalvoranDSPDeviceProxy::deviceKey() const
{
    auto* device = getDeviceIdentity();
    return device != nullptr ? device->XgetID() : 0;
}

int XHalvoranDSPDeviceProxy::getNumOwnDSPProxies() const
{
    const juce::ScopedLock sl (proxyListLock);
    return (int) ownDSPProxies.size();
}

//==============================================================================
bool XHalvoranDSPDeviceProxy::XperformRemoteCommand (int command)
{
    switch (command)
    {
        case 6:
            // A device a project counts on comes online with its controls once its design is found on it.
            if (! isDesignWatched())
                setParametersOnline (true);

            // Starts a fresh round of retries. The form of command 6 with an argument, queued by
            // the timer, leaves this out so that the round keeps its count.
            onlineRetries.begin();
            return runOnlineAttempt();

        case 7:
            // A device taken offline on purpose is not to be read again by a retry left over from
            // the last online command.
            onlineRetries.end();

            if (auto* manager = XDSPProxyManager::XgetInstance())
                manager->XsetDeviceDSPProxiesOnline (deviceKey(), false);

            return true;

        case 8:
            // Unlike command 6 this is one check without retries. When it fails, any failure state
            // that runOnlineCheck has set is left standing.
            if (! xcheckDSPDeviceOnlineAction (false, true, true))
                return false;

            // A load under way sets the state itself once it has read the device back.
            if (! isLoadUnderWay())
                XsetDeviceLoadState (loadStateInStep);

            return true;

        case 15:
            return xreadDeviceCurrentValues();

        default:
            return XHalvoranDeviceProxy::XperformRemoteCommand (command);
    }
}

// Two ways to the same check with the same flags. A read that confirmation holds due goes through
// readBackOnceOnlineCheckEnds and calls runOnlineCheck directly; otherwise
// xcheckDSPDeviceOnlineAction is used, which returns true without reading if another check has the
// process.
bool XHalvoranDSPDeviceProxy::checkOnline()
{
    if (confirmation.takeDueRead())
        return readBackOnceOnlineCheckEnds (check (""), [this]
        {
            auto* device = getCompactIdentity();
            return device != nullptr && runOnlineCheck (*device, false, true, true);
        });

    return xcheckDSPDeviceOnlineAction (false, true, true);
}

// Shared by both forms of command 6. The result is true when the device was checked or when a load
// is responsible for it, and either way the retries end. The load is tested twice because one may
// begin while the check is running.
bool XHalvoranDSPDeviceProxy::runOnlineAttempt()
{
    // A load under way or queued reads the device back and sets its state itself.
    if (isLoadUnderWay())
    {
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

            if (isDesignWatched() && ! hasLostDesign())
                setParametersOnline (true);
        }

        return true;
    }

    // As long as failed() returns true the attempt just ends with false, and a later tick() in the
    // timer callback queues the next one. The error is logged once failed() returns false.
    if (! onlineRetries.failed (isDesignNeeded()))
        logError ("XHalvoranDSPDeviceProxy->XperformRemoteCommand: Online Full Read action failed after all retry.");

    return false;
}

// For command 6 the argument is the attempt number from the timer; its value is not used, but its
// presence selects this overload and so keeps onlineRetries.begin() from being called again. For
// command 21 it is the preset number.
bool XHalvoranDSPDeviceProxy::XperformRemoteCommand (int command, juce::var a1)
{
    // A proxy on its way out gives up its retries.
    if (command == 6)
        return ! isRetired() && runOnlineAttempt();

    if (command != 21)
        return XHalvoranDeviceProxy::XperformRemoteCommand (command, a1);

    return recallPreset ((int) a1);
}

bool XHalvoranDSPDeviceProxy::XperformRemoteCommand (int command, juce::var a1, juce::var a2)
{
    // Performs the same recall as the one-argument form, then passes a2 and the outcome to
    // answerRecall, so a refused or failed recall gets its answer too.
    if (command == 21)
        return answerRecall (a2, recallPreset ((int) a1));

    return XHalvoranDeviceProxy::XperformRemoteCommand (command, a1, a2);
}

bool XHalvoranDSPDeviceProxy::recallPreset (int presetNumber)
{
    // A recall on a device that lost the design would report a preset it does not hold.
    auto* device = getCompactIdentity();
    juce::uint64 connection = 0;
    // The order of the terms matters: admitParameterWrite is asked first, and a refusal means
    // nothing is sent. The connection it was handed then goes into the recall.
    return device != nullptr && admitParameterWrite (connection)
           && getLink()->sendPresetRecall (*device, (juce::uint16) presetNumber, connection);
}

bool XHalvoranDSPDeviceProxy::XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3,
                                                     juce::var a4, juce::var a5)
{
    if (command != 13 && command != 14)
        return XHalvoranDeviceProxy::XperformRemoteCommand (command, a1, a2, a3, a4, a5);

    // A cast gives null when the argument is empty or of another type, and
    // xloadDeviceNetlistPresetSchematic turns a null into a failed load. The var parameters are
    // held by value, so they keep the objects alive until the load returns.
    auto* newNetlist = dynamic_cast<XDSPTavrinNetlist*> (a1.getObject());
    auto* newSchematic = dynamic_cast<XDSPTavrinSchematic*> (a2.getObject());
    auto* newPresets = dynamic_cast<XDSPTavrinPreset*> (a3.getObject());
    auto* newConfig = dynamic_cast<XDSPTavrin3rdPartyControlConfig*> (a4.getObject());

    // The presets and the schematic swap places here: they arrive as a3 and a2, but the load takes
    // the presets first. Command 14 is command 13 with force, which sends the netlist and
    // schematic without asking what the device holds.
    return xloadDeviceNetlistPresetSchematic (newNetlist, newPresets, newSchematic, newConfig, a5.toString(), command == 14);
}

//==============================================================================
void XHalvoranDSPDeviceProxy::takeDefinition (const XDravikDeviceDefinition* definition)
{
    XHalvoranDeviceProxy::takeDefinition (definition);

    auto* device = getCompactIdentity();

    if (device == nullptr)
        return;

    // The four local copies are stamped with the device's key. Without a definition the netlist is
    // set up for one core.
    const auto key = device->XgetID();
    const auto cores = definition != nullptr ? (juce::uint32) definition->XgetCoreCount() : 1u;

    netlist->XinitializeNetlistHeader (key, cores);
    schematic->XsetHeader (key, {}, 1000);
    presets->XinitializePresets (key);
    thirdPartyConfig->XsetDeviceID (key);
}

// A local file counts only if it matches the hash in the identity. On a mismatch the recorded hash
// is emptied, so the next online check finds it different from the one the device reports and
// reads the design from there. The identity lock is taken just for the compare and the clearing.
void XHalvoranDSPDeviceProxy::readCacheFiles()
{
    auto* device = getCompactIdentity();

    if (device == nullptr)
        return;

    // The files are read outside the identity's lock: the proxy may be listed
    // already, and whoever reads its record must not wait for a file.
    bool netlistKept = netlist->XloadFromCacheFile();

    // The hash is made from the content just loaded, so a file that was changed or belongs to
    // another design is noticed in the compare below.
    if (netlistKept)
        netlist->XgenerateHash();

    {
        const juce::ScopedLock sl (getIdentityLock());
        netlistKept = netlistKept && netlist->XgetHash() == device->XgetNetlistHash();

        if (! netlistKept)
            device->XsetNetlistHash ({});
    }

    if (! netlistKept)
    {
        logError (juce::String (cacheOrigin) + "netlist local cache and hash mismatch");
        logError (juce::String (cacheOrigin) + "clearing device ID hash value");
    }

    bool schematicKept = schematic->XloadFromCacheFile();
    const auto schematicHash = schematicKept ? schematic->XgenerateHash() : juce::String();

    {
        const juce::ScopedLock sl (getIdentityLock());
        // The size is compared as well, since runOnlineCheck also reads the schematic anew when
        // either its size or its hash differs.
        schematicKept = schematicKept && schematicHash == device->XgetSchematicHash()
                        && (juce::uint32) schematic->getData().getSize() == device->XgetSchematicSize();

        if (! schematicKept)
            device->XsetSchematicHash ({});
    }

    if (! schematicKept)
    {
        logError (juce::String (cacheOrigin) + "schematic local cache and hash mismatch");
        logError (juce::String (cacheOrigin) + "clearing device ID schematic hash value");
    }

    if (! presets->XloadFromCacheFile())
        logError (juce::String (cacheOrigin) + "Error loading preset local cache");

    // Presets are not compared with the identity here. Their hashes are matched one by one against
    // the device's in runOnlineCheck, which needs them computed first.
    presets->XgenerateAllHashes();
}

//==============================================================================
bool XHalvoranDSPDeviceProxy::XsetOnlineFlag (bool online)
{
    // Once the device is offline its content can change unseen. With the report forgotten, a load
    // that follows treats the local presets as not held and sends each one again.
    if (! online)
        confirmation.forget();

    return XHalvoranDeviceProxy::XsetOnlineFlag (online);
}

bool XHalvoranDSPDeviceProxy::XclearDeviceUserData()
{
    // Sent or not, the device may hold none of the presets kept of it now.
    confirmation.forget();
    return XHalvoranDeviceProxy::XclearDeviceUserData();
}

// Silent ticks are counted by the network timer and set back to 0 here by an online status. If at
// least restartSilenceTicks had passed while the device was still flagged online, it may have
// restarted unnoticed. The flag is read before the base class gets the new status, which could
// change it. An offline status leaves the count alone.
void XHalvoranDSPDeviceProxy::XsetDeviceOnlineStatus (bool online)
{
    // A device that comes online is read whole anyway (remote command 6).
    const bool returned = online && silentTicks.exchange (0) >= restartSilenceTicks && XgetOnlineFlag();
    XHalvoranDeviceProxy::XsetDeviceOnlineStatus (online);

    if (returned)
        confirmation.processorReturned();

    // The exchange consumes the mark, so one drop leads to one read. While the status is offline
    // the mark is not touched and waits for the next online one.
    if (online && dropReadDue.exchange (false))
        connectionFormed();
}

void XHalvoranDSPDeviceProxy::connectionFormed()
{
    // Online, a new connection is mostly one formed again after an idle
    // close, but it may reach a device that dropped the last one and came
    // back emptied without missing a beat: its design is read again as after
    // a restart, and its controls stand until that read tells otherwise.
    if (isDesignWatched())
        confirmation.processorReturned();
    else
        confirmation.connectionFormed();
}

//==============================================================================
juce::uint64 XHalvoranDSPDeviceProxy::currentConnection() const
{
    auto* device = getCompactIdentity();
    return device != nullptr ? getLink()->getConnectionSerial (*device) : 0;
}

// Asks for sizes and hashes only, not for the design data. True means that both answers arrived,
// even if they show an empty or different design; that verdict goes to confirmation.
bool XHalvoranDSPDeviceProxy::readDesignNow()
{
    auto* device = getCompactIdentity();

    if (device == nullptr)
        return false;

    auto deviceLink = getLink();
    juce::uint32 netlistSize = 0, schematicSize = 0;
    juce::String netlistHash, schematicHash;

    if (! deviceLink->sendNetlistInfoRequest (*device, netlistSize, netlistHash))
        return false;

    // Taken before the schematic request. Should that request run over a newer connection, the
    // report still names the older one.
    const auto readOn = deviceLink->getConnectionSerial (*device);

    if (! deviceLink->sendSchematicInfoRequest (*device, schematicSize, schematicHash))
        return false;

    const bool empty = netlistSize == emptySize || schematicSize == emptySize;
    // An empty design is judged as a pair of empty hashes, the same as in runOnlineCheck, whatever
    // hash strings the device sent along.
    const auto reported = empty ? DesignConfirmation::Hashes() : DesignConfirmation::Hashes { netlistHash, schematicHash };

    confirmation.reported (! empty && reported == getRecordedDesign(), readOn);
    confirmation.judge (reported);
    return true;
}

bool XHalvoranDSPDeviceProxy::queueDesignRead()
{
    // Without an argument, command 6 starts a fresh round of retries for this read.
    return XprocessRemoteCommand (asynchronousMode, 6);
}

// Both hashes are read under one lock, so they belong to the same moment. Without an identity the
// pair is empty.
DesignConfirmation::Hashes XHalvoranDSPDeviceProxy::getRecordedDesign() const
{
    const juce::ScopedLock sl (getIdentityLock());

    if (auto* device = getCompactIdentity())
        return { device->XgetNetlistHash(), device->XgetSchematicHash() };

    return {};
}

void XHalvoranDSPDeviceProxy::setFailedLoadState (int state)
{
    XsetDeviceLoadState (state);
}

// Runs a check if no other has the process. When one has, the result is true at once and nothing
// was read, so true does not prove that the device was just compared. The process is stopped on
// the success and failure paths alike.
bool XHalvoranDSPDeviceProxy::xcheckDSPDeviceOnlineAction (bool forceRead, bool readCurrentValues, bool updateCache)
{
    if (! xstartOnlineCheckProcess())
        return true;

    bool result = false;

    if (auto* device = getCompactIdentity())
        result = runOnlineCheck (*device, forceRead, readCurrentValues, updateCache);
    else
        logError (check ("Invalid Device ID object"));

    xstopOnlineCheckProcess();
    return result;
}

// The caller must already keep other checks out, by the online check process or by a load's hold,
// because the local copies are overwritten here. With forceRead the netlist and schematic are read
// even if their hashes agree. Without updateCache the recorded design, the cache files and the
// judgement stay as they were; the preset hashes in the identity are renewed in either case.
bool XHalvoranDSPDeviceProxy::runOnlineCheck (XHalvoranDeviceID& device, bool forceRead, bool readCurrentValues,
                                              bool updateCache)
{
    auto deviceLink = getLink();

    // Until this check has read it, what the device holds is unknown.
    confirmation.forget();

    juce::uint32 netlistSize = 0, schematicSize = 0;
    juce::String netlistHash, schematicHash;
    const bool netlistInfoRead = deviceLink->sendNetlistInfoRequest (device, netlistSize, netlistHash);

    // The connection the design is read on: one formed later reaches a device that may hold another.
    const auto checkedOn = netlistInfoRead ? deviceLink->getConnectionSerial (device) : 0;

    if (! netlistInfoRead || ! deviceLink->sendSchematicInfoRequest (device, schematicSize, schematicHash))
    {
        logError (check ("error reading Netlist or Schematic info!"));
        setFailedLoadState (loadStateReadFailed);
        return false;
    }

    // One empty part is enough to treat the whole design as absent. The result is false although
    // the device answered, so an online attempt counts it as failed and may try again.
    if (netlistSize == emptySize || schematicSize == emptySize)
    {
        XUtility::XlogMessageString (XUtility::XlogInfo, check ("Empty Netlist and Schematic"));

        // What was remembered of the device is gone from it.
        if (updateCache && (device.XgetNetlistHash().isNotEmpty() || device.XgetSchematicHash().isNotEmpty()))
        {
            device.XsetNetlistHash ({});
            device.XsetSchematicHash ({});
            device.XclearPresetHashes();
            XsendProxyActionCode (XProxyAction::onlineCheckChanged);
        }

        if (updateCache)
            confirmation.judge ({});

        setFailedLoadState (loadStateEmpty);
        return false;
    }

    bool changed = false;

    if (forceRead || netlistHash != device.XgetNetlistHash())
    {
        if (netlist->getBufferData() == nullptr)
            netlist->XallocateBuffer (netlist->getCoreCount());

        if (! deviceLink->readNetlist (device, netlist->getBufferData(), netlist->getBufferSize()))
        {
            logError (check ("error reading Netlist Data from Device!"));
            setFailedLoadState (loadStateReadFailed);
            return false;
        }

        // The read filled the whole buffer, so its full size is set before the hash is made.
        netlist->XsetNetlistSize (netlist->getBufferSize());
        netlist->XgenerateHash();

        if (updateCache)
        {
            // The recorded hash is computed from the data received, not copied from the device's
            // report. If the two differ, the design is not confirmed at the end of this check, and
            // the next check finds a mismatch and reads it again.
            device.XsetNetlistHash (netlist->XgetHash());
            device.XsetNetlistSize (netlistInfoSize);
            changed = true;

            if (! netlist->XwriteToCacheFile())
                logError (check ("error writing Netlist to cache file!"));
        }
    }

    if (forceRead || schematicSize != device.XgetSchematicSize() || schematicHash != device.XgetSchematicHash())
    {
        // A size from the device must not size an allocation unchecked.
        auto* room = schematicSize <= maximumSchematicSize ? schematic->XallocateDataBuffer (schematicSize) : nullptr;

        // A size of 0 needs neither room nor a read. A size above maximumSchematicSize leaves room
        // null, so the check fails here before any schematic data is requested.
        if ((schematicSize > 0 && room == nullptr)
            || (schematicSize > 0 && ! deviceLink->readSchematic (device, room, schematicSize))
            || (updateCache && ! schematic->XwriteToCacheFile()))
        {
            logError (check ("error reading Schematic Data from Device!"));
            setFailedLoadState (loadStateReadFailed);
            return false;
        }

        const auto hash = schematic->XgenerateHash();

        if (updateCache)
        {
            device.XsetSchematicHash (hash);
            device.XsetSchematicSize ((juce::uint32) schematic->getData().getSize());
            changed = true;

            if (! schematic->XwriteToCacheFile())
            {
                logError (check ("error writing Schematic to cache file!"));
                return false;
            }
        }
    }

    juce::Array<juce::uint8> states;
    juce::Array<juce::String> texts, hashes;

    if (! deviceLink->sendPresetInfoRequest (device, states, texts, hashes))
    {
        logError (check ("error reading preset info!"));
        return false;
    }

    bool presetsChanged = false;

    for (int n = 0; n < numPresets; ++n)
    {
        const auto index = (juce::uint16) n;
        // A list shorter than numPresets means absent for the rest. The explicit bound is needed
        // because a JUCE array returns a default value outside its range, here 0, which would pass
        // for a present preset. For the hashes that default, an empty string, is just what is
        // wanted.
        const auto state = n < states.size() ? states[n] : presetAbsent;
        const auto deviceHash = hashes[n];

        if (state == presetAbsent)
        {
            if (presets->XhasPreset (index))
            {
                presets->XclearPreset (index);
                presetsChanged = true;
            }
        }
        else if (deviceHash.isNotEmpty() && deviceHash != presets->XgetHash (index))
        {
            int size = 0;
            auto* room = presets->XgetEntirePresetBuffer (index, size);

            if (room == nullptr || ! deviceLink->readPreset (device, index, room, (juce::uint32) size))
            {
                logError (check ("error reading preset data!"));
                return false;
            }

            presets->XgenerateHash (index);
            presetsChanged = true;
        }
        else if (deviceHash.isEmpty() && presets->XgetHash (index).isNotEmpty())
        {
            presets->XclearPreset (index);
            presetsChanged = true;
        }
    }

    // In a load's read-back updateCache is false, and push() writes this file itself once
    // everything is verified.
    if (presetsChanged && updateCache)
        presets->XwriteToCacheFile();

    // The list is rebuilt from nothing so that no hash stays behind for a preset that has gone.
    device.XclearPresetHashes();

    for (int n = 0; n < numPresets; ++n)
        if (presets->XhasPreset ((juce::uint16) n) && hashes[n].isNotEmpty())
            device.XsetPresetHash (n, hashes[n]);

    // Compares the report with the record as it stands now, after any update above. In the
    // read-back of a new design the record still names the old one, so this gives false until
    // push() calls confirmation.loaded().
    confirmation.reported (netlistHash == device.XgetNetlistHash() && schematicHash == device.XgetSchematicHash(),
                           checkedOn);

    if (updateCache)
        confirmation.judge ({ netlistHash, schematicHash });

    // A device without the watched design keeps its controls disabled: its values are not the design's.
    if (readCurrentValues && ! hasLostDesign() && ! xreadDeviceCurrentValues())
    {
        logError (check ("error reading or applying Current Value from Device!"));
        return false;
    }

    if (changed || presetsChanged)
        XsendProxyActionCode (XProxyAction::onlineCheckChanged);

    return true;
}

//==============================================================================
bool XHalvoranDSPDeviceProxy::failLoading (const juce::String& step)
{
    // Common exit for a load that fails. It always returns false, so a step can log, clear the
    // loading flag, drop the progress and note the failure in one return statement.
    logError (pushed (step));
    setLoading (false);
    abandonLocalProgress();
    noteDesignLoadFailure ({ DesignLoadFailure::Kind::failed, step });
    return false;
}

bool XHalvoranDSPDeviceProxy::readBackDesign (XHalvoranDeviceID& device, bool forceRead)
{
    // Current values are left out because finishPush() reads them after the device is initialised.
    // The record and the cache files are left alone because the comparison with the sent design is
    // still to come.
    return runOnlineCheck (device, forceRead, false, false);
}

bool XHalvoranDSPDeviceProxy::xloadDeviceNetlistPresetSchematic (XDSPTavrinNetlist* newNetlist, XDSPTavrinPreset* newPresets,
                                                                 XDSPTavrinSchematic* newSchematic,
                                                                 XDSPTavrin3rdPartyControlConfig* newConfig,
                                                                 const juce::String& deviceName, bool force)
{
    if (newNetlist == nullptr || newPresets == nullptr || newSchematic == nullptr || newConfig == nullptr)
        return failLoading ("Null netlist, preset, schematic or config passed in!");

    auto* device = getCompactIdentity();

    if (device == nullptr)
        return failLoading ("Invalid Device ID object");

    // No online read runs beside the load: the load reads the device back itself.
    const OnlineCheckHold hold (*this);

    // The hold lives until this method returns, so it covers the sending, the read-back and
    // finishPush() on success and failure alike.
    if (! hold.isHeld())
        return failLoading (onlineCheckStillRunning);

    return push (*device, *newNetlist, *newPresets, *newSchematic, *newConfig, deviceName, force);
}

// Sends what differs, reads it back, compares it with what was sent, saves the files, then updates
// the identity and lets finishPush() start the device. The record changes only after the
// verification, so a load that fails earlier never records the new design hashes as the device's.
bool XHalvoranDSPDeviceProxy::push (XHalvoranDeviceID& device, XDSPTavrinNetlist& newNetlist, XDSPTavrinPreset& newPresets,
                                    XDSPTavrinSchematic& newSchematic, XDSPTavrin3rdPartyControlConfig& newConfig,
                                    const juce::String& deviceName, bool force)
{
    auto deviceLink = getLink();
    bool loadNetlist = force;

    // The local presets are what the device held when it last reported the
    // design the identity records. One that restarted or was found without it
    // since may hold none of them: then each preset goes again.
    bool presetsHeld = confirmation.isReported();

    // The compare and the verification need the hashes of what goes out.
    newNetlist.XgenerateHash();
    newSchematic.XgenerateHash();

    if (! force)
    {
        juce::uint32 netlistSize = 0, schematicSize = 0;
        juce::String netlistHash, schematicHash;

        if (! deviceLink->sendNetlistInfoRequest (device, netlistSize, netlistHash)
            || ! deviceLink->sendSchematicInfoRequest (device, schematicSize, schematicHash))
            return failLoading ("error reading Netlist or Schematic info!");

        // One difference among netlist hash, schematic size and schematic hash sends both parts
        // again; they are not loaded separately.
        loadNetlist = ! (newNetlist.XgetHash() == netlistHash
                         && (juce::uint32) newSchematic.getData().getSize() == schematicSize
                         && newSchematic.XgetHash() == schematicHash);

        // A report from earlier is not enough here: the design the device names now must also be
        // the recorded one. With force this question is skipped and the earlier report alone
        // decides.
        presetsHeld = presetsHeld && netlistSize != emptySize && schematicSize != emptySize
                      && DesignConfirmation::Hashes { netlistHash, schematicHash } == getRecordedDesign();

        if (! loadNetlist)
            XUtility::XlogMessageString (XUtility::XlogInfo, pushed ("No need to load same netlist to device. Return."));
    }

    newPresets.XgenerateAllHashes();

    std::array<juce::uint8, numPresets> mask;
    std::vector<juce::uint16> changedPresets;

    for (int n = 0; n < numPresets; ++n)
    {
        const auto index = (juce::uint16) n;

        if (n < newPresets.getPresetCount() && newPresets.XhasPreset (index))
        {
            // The mask has an entry for each slot, the list only the presets to send. If the new
            // design has presets 0 and 2 and just 2 differs from the local copy, the mask begins
            // 0, 0xFF, 0, 0xFF and the list holds 2 alone.
            mask[(size_t) n] = 0;

            if (! presetsHeld || newPresets.XgetHash (index) != presets->XgetHash (index))
                changedPresets.push_back (index);
        }
        else
        {
            mask[(size_t) n] = presetAbsent;
        }
    }

    const bool hasConfig = newConfig.XgetConfigCount() > 0;

    // Even with nothing to send, the mask, the name and the initialisation go out. A design that
    // merely drops a preset takes this way, as that change is visible in the mask alone.
    if (! loadNetlist && changedPresets.empty() && ! hasConfig)
        return finishPush (device, mask, deviceName, loadNetlist);

    // A load with a netlist, a config and three changed presets makes 1 + 4 + 2 + 6 = 13 steps; a
    // single changed preset makes 1 + 2 = 3.
    setStepTotal (1 + (loadNetlist ? 4 : 0) + (hasConfig ? 2 : 0) + 2 * (int) changedPresets.size());
    setLoading (true);

    // From here on the device may hold part of a design: only the verified end reports it again.
    confirmation.forget();

    if (loadNetlist)
    {
        const auto schematicSize = (juce::uint32) newSchematic.getData().getSize();
        const auto* schematicData = static_cast<const juce::uint8*> (newSchematic.getData().getData());

        // The order protects against a load cut short. Size and hash are zeroed first and written
        // last, so a device left with half the data does not report the hash of the old or the new
        // design. The first failing call stops the chain.
        if (! (deviceLink->loadNetlistInfo (device, 0, {})
               && deviceLink->loadSchematicInfo (device, 0, {})
               && deviceLink->loadNetlist (device, newNetlist.getBufferData(), newNetlist.getNetlistSize())
               && deviceLink->loadSchematic (device, schematicData, schematicSize)
               && deviceLink->loadNetlistInfo (device, netlistInfoSize, newNetlist.XgetHash())
               && deviceLink->loadSchematicInfo (device, schematicSize, newSchematic.XgetHash())))
            return failLoading ("error updating device Netlist/Schematic!");
    }

    for (auto index : changedPresets)
    {
        int filled = 0;
        const auto* data = newPresets.XgetFilledPresetBuffer (index, filled);

        // Only the filled part of the preset buffer is sent. A preset listed as present but
        // without content ends the load.
        if (data == nullptr || filled <= 0 || ! deviceLink->loadPreset (device, index, data, (juce::uint32) filled))
            return failLoading ("error loading preset data for Preset ID:" + juce::String (index));
    }

    if (hasConfig && ! deviceLink->load3rdPartyConfig (device, newConfig.getBuffer(), (juce::uint32) newConfig.getBufferSize()))
        return failLoading ("error updating device 3rd Party Config!");

    // After a netlist load the read is forced, so the hashes compared here come from data the
    // device returned and not from a local copy kept because the record happened to match.
    if (! readBackDesign (device, loadNetlist)
        || netlist->XgetHash() != newNetlist.XgetHash()
        || schematic->XgetHash() != newSchematic.XgetHash())
        return failLoading ("Netlist verification error");

    presets->XgenerateAllHashes();

    for (int n = 0; n < numPresets && n < newPresets.getPresetCount(); ++n)
        if (newPresets.XhasPreset ((juce::uint16) n) && presets->XgetHash ((juce::uint16) n) != newPresets.XgetHash ((juce::uint16) n))
            return failLoading ("Preset:" + juce::String (n) + " verification error!");

    if (hasConfig)
    {
        // The read-back lands in a scratch copy of the block, compared by hash.
        XDSPHalvoran3rdPartyControlConfig readBack;
        auto* room = const_cast<juce::uint8*> (readBack.getBuffer());

        if (! deviceLink->read3rdPartyConfig (device, room, (juce::uint32) readBack.getBufferSize())
            || readBack.XgenerateHash() != newConfig.XgenerateHash())
            return failLoading ("3rd party config verification error!");

        // The local config is replaced only after the hashes agree. The smaller of the two sizes
        // bounds the copy.
        std::memcpy (const_cast<juce::uint8*> (thirdPartyConfig->getBuffer()), room,
                     (size_t) std::min (readBack.getBufferSize(), thirdPartyConfig->getBufferSize()));
    }

    // Files come before the identity's record. If the record named the new design while an old
    // file remained, the next readCacheFiles() would find a mismatch and clear the hash.
    if (! (netlist->XwriteToCacheFile() && schematic->XwriteToCacheFile() && presets->XwriteToCacheFile()
           && thirdPartyConfig->XwriteToCacheFile()))
        return failLoading ("error saving netlist, schematic, preset or 3rd party config to cache file!");

    device.XsetNetlistHash (newNetlist.XgetHash());
    device.XsetNetlistSize (netlistInfoSize);
    device.XsetSchematicHash (newSchematic.XgetHash());
    device.XsetSchematicSize ((juce::uint32) schematic->getData().getSize());
    // Restores the report that was forgotten before sending, now for the new design and the
    // connection in use. The next load can then skip presets that have not changed.
    confirmation.loaded ({ newNetlist.XgetHash(), newSchematic.XgetHash() }, deviceLink->getConnectionSerial (device));
    XsendProxyActionCode (XProxyAction::onlineCheckChanged);

    return finishPush (device, mask, deviceName, loadNetlist);
}

// Last part of each load, with or without data sent: preset mask, name, initialisation, start of
// the netlist, read of the values. The order puts the mask on the device before it is initialised,
// and the values are read after that. Each failure goes through failLoading().
bool XHalvoranDSPDeviceProxy::finishPush (XHalvoranDeviceID& device, const std::array<juce::uint8, numPresets>& mask,
                                          const juce::String& deviceName, bool loadNetlist)
{
    auto deviceLink = getLink();

    if (! deviceLink->loadPresetMask (device, mask.data()))
        return failLoading ("error loading preset mask");

    // The loading flag is cleared on these exits too, so that no view stays busy.
    if (! deviceLink->sendNameChange (device, deviceName))
        return failLoading ("error setting device name!");

    if (! deviceLink->sendCPUAction (device, initialiseAction, true))
        return failLoading ("error initializing device!");

    // The run command goes out only after a new netlist was sent; for presets or config alone the
    // initialisation is enough here.
    if (loadNetlist && ! deviceLink->sendNetlistRun (device))
        return failLoading ("error issuing netlist run command to device!");

    // When this read does run, its CurrentValueRead also clears the loading flag and the step
    // total that push() has set.
    if (! xreadDeviceCurrentValues())
        return failLoading ("error reading back current value from device!");

    // The device is read back and in step: an online read still retrying has nothing left to read.
    onlineRetries.end();
    XsetDeviceLoadState (loadStateInStep);
    return true;
}

//==============================================================================
bool XHalvoranDSPDeviceProxy::xreadDeviceCurrentValues()
{
    // Values of a device that lost the watched design would bring its controls back.
    if (hasLostDesign())
        return true;

    // Until the cache files are read there is no netlist to place the values by.
    if (! haveCacheFilesBeenRead() || currentValueReadInProgress.exchange (true))
        return true;

    // The exchange above has set the mark, so from here on every way out must clear it, including
    // a missing identity or a failed read; this object does that. A second caller in the meantime
    // returns true without reading.
    CurrentValueRead mark { currentValueReadInProgress, [this]
    {
        setLoading (false);
        setStepTotal (0);
    } };

    // During a load push() has already set the total, which must not be overwritten. A read on its
    // own counts as one step.
    if (! isLoading())
        setStepTotal (1);

    auto* device = getCompactIdentity();

    if (device == nullptr)
        return false;

    juce::HeapBlock<juce::uint8> block (XHalvoranService::currentValueBytes, true);

    return getLink()->readCurrentValues (*device, block.get())
           && xapplyDeviceCurrentValueToDSPProxy (block.get());
}

bool XHalvoranDSPDeviceProxy::xapplyDeviceCurrentValueToDSPProxy (const juce::uint8* block)
{
    auto* manager = XDSPProxyManager::XgetInstance();

    if (manager == nullptr)
    {
        logError ("XHalvoranDSPDeviceProxy->xapplyDeviceCurrentValueToDSPProxy: Cannot obtian DSP Proxy manager");
        return false;
    }

    XDSPTavrinParameterID probe;

    // Index 0 is tried first so that an empty netlist is reported as an error. The loop below
    // would otherwise stop at once and return true with no value applied.
    if (! netlist->XobtainParamIDFromIndex (0, probe))
    {
        logError ("XHalvoranDSPDeviceProxy->xapplyDeviceCurrentValueToDSPProxy: Invalid Netlist Data");
        return false;
    }

    // A first byte other than 0 means the values are not to be used, so none is applied.
    if (block == nullptr || block[0] != 0)
    {
        logError ("XHalvoranDSPDeviceProxy->xapplyDeviceCurrentValueToDSPProxy: Current Preset Value not enabled");
        return false;
    }

    const auto key = deviceKey();

    // Position links the two sides: entry i of the netlist belongs to the i-th 32-bit big-endian
    // value, so entry 3 is read at currentValueOffset + 12. The first index without an identifier
    // ends the list.
    for (int i = 0; i < maximumValues; ++i)
    {
        XDSPTavrinParameterID identifier;

        if (! netlist->XobtainParamIDFromIndex (i, identifier))
            break;

        const auto value = (int) juce::ByteOrder::bigEndianInt (block + currentValueOffset + 4 * i);

        // A proxy the manager already has gets its value and no further reference from this class.
        // Proxies obtained below are found here on the next read.
        if (manager->XhasDSPProxy (key, &identifier))
        {
            manager->XapplyIntValue (&identifier, value);
            continue;
        }

        if (auto* proxy = manager->XobtainDSPProxy (key, &identifier))
        {
            {
                const juce::ScopedLock sl (proxyListLock);

                // One reference per proxy, however often it is obtained, because
                // xreleaseOwnDSPProxies() gives back one for each entry of the list.
                if (std::find (ownDSPProxies.begin(), ownDSPProxies.end(), proxy) == ownDSPProxies.end())
                {
                    proxy->XaddProxyReference();
                    ownDSPProxies.push_back (proxy);
                }
            }

            manager->XapplyIntValue (&identifier, value);
        }
    }

    return true;
}

// The swap empties the list under its lock, so each entry is released once and a second call finds
// nothing to do.
void XHalvoranDSPDeviceProxy::xreleaseOwnDSPProxies()
{
    std::vector<XDSPProxy*> released;

    {
        const juce::ScopedLock sl (proxyListLock);
        released.swap (ownDSPProxies);
    }

    // Outside the list lock. The manager owns them: without it (gone first at shut-down)
    // there is nobody left to count.
    if (auto* manager = XDSPProxyManager::findInstance(); manager != nullptr && ! released.empty())
        manager->releaseUsers (deviceKey(), released);
}

//==============================================================================
void XHalvoranDSPDeviceProxy::XnetworkTimerCallback()
{
    ++silentTicks;
    XHalvoranDeviceProxy::XnetworkTimerCallback();

    // A result other than 0 is the number of the attempt that is due. Passing it on selects the
    // form of command 6 that does not start the retries over.
    if (const int attempt = onlineRetries.tick())
        if (! XprocessRemoteCommand (asynchronousMode, 6, attempt))
            logError ("XHalvoranDSPDeviceProxy::timerCallback: Error trying to read the device again!");

    const auto period = XSystemSettings::XgetSystemSettings().dspPeriodicRead;

    if (period > 0 && getHeartbeatCountdown() > 0)
    {
        // fetch_add returns the value before the increase. With a period of 60 and a start at 0,
        // the values 0 to 60 pass and the 62nd tick, which gets 61, queues a read; a start at -10
        // moves that to the 72nd tick.
        const auto n = syncCounter.fetch_add (1);

        if (n > period)
        {
            syncCounter = 0;

            if (! XprocessRemoteCommand (asynchronousMode, 15))
                logError ("XHalvoranDSPDeviceProxy::timerCallback: Error trying to sync DSP data!");
        }
    }
    else if (syncCounter.load() > 0)
    {
        // While periodic reading is off or the heartbeat countdown has run out, a counter above 0
        // goes back to a random start. A value of 0 or less stays, so it is not drawn again on
        // each tick. A period of 0 or less is replaced by 60 for the draw.
        syncCounter = randomStartDelay (period > 0 ? period : 60);
    }
}
