/*
 * Pushes a design (netlist, schematic, presets and third-party control configuration) to a device
 * and accepts it once it has been read back and matches. Commands 13 and 14 arrive with untyped
 * arguments, which are cast and handed to one long push method. That method works out what
 * differs, sends it, reads the device back, writes the caches, updates the identity and then
 * starts the design. A step that stops the push returns through pushFailed or pushEnded, which
 * also ask the service how the last request failed. The order matters, since later checks rely on
 * members filled by earlier steps.
 */
#include "proxies/XDravikDSPDeviceProxy.h"

#include "foundation/XChecksums.h"
#include "foundation/XFileHelpers.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XZipHelpers.h"
#include "identity/XDravikDeviceID.h"
#include "services/XDravikService.h"

#include <vector>

namespace
{
    constexpr const char* pushPrefix = "XDravikDSPDeviceProxy->xloadDeviceNetlistPresetSchematic: ";
    constexpr int loadStateInStep = 1;
    // Upper limit for the groups sent in one push. At 8 bytes for a group, 256 of them make a
    // block of 2048 bytes.
    constexpr int maxGroupIDs = 256;

    juce::File applicationDataFile (const juce::String& name)
    {
        // With no application data folder set, the result is an empty File, which the callers
        // treat like a missing file.
        const auto folder = XSystemSettings::XgetSystemSettings().applicationDataFolder;
        return folder.isNotEmpty() ? juce::File (folder).getChildFile (name) : juce::File();
    }

    /** The whole local file; false when it is missing or cannot be read. */
    bool readLocalFile (const juce::File& file, juce::MemoryBlock& data)
    {
        // The tests run left to right, so a read is tried on an existing file alone. The data must
        // not be used after a false.
        return file != juce::File() && file.existsAsFile() && file.loadFileAsData (data);
    }

    // Written to the device as both hashes while a load is under way, so that its record names no
    // design until the load is done.
    juce::String blankHash()
    {
        return juce::String::repeatedString (" ", 32);
    }
}

//==============================================================================
bool XDravikDSPDeviceProxy::XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3,
                                                   juce::var a4, juce::var a5, juce::var a6, juce::var a7)
{
    if (command != 13 && command != 14)
        return XDravikDeviceProxy::XperformRemoteCommand (command, a1, a2, a3, a4, a5, a6, a7);

    // A var holding no object, or one of another type, gives a null pointer here and is caught by
    // the test below. The pointers are borrowed from the vars, which are held by value and so keep
    // the objects alive for the whole call.
    auto* newNetlist = dynamic_cast<XDSPTavrinNetlist*> (a1.getObject());
    auto* newSchematic = dynamic_cast<XDSPTavrinSchematic*> (a2.getObject());
    auto* newPresets = dynamic_cast<XDSPTavrinPreset*> (a3.getObject());
    auto* newConfig = dynamic_cast<XDSPTavrin3rdPartyControlConfig*> (a4.getObject());

    // Bad arguments are turned away before the push begins, so no failure is noted and the loading
    // flag is left alone.
    if (newNetlist == nullptr || newSchematic == nullptr || newPresets == nullptr || newConfig == nullptr)
        return false;

    // The order changes here: the command carries the schematic before the presets, the method
    // takes the presets first. Command 13 lets the push skip a netlist and schematic the device
    // already has; command 14 sets force and sends them regardless.
    return xloadDeviceNetlistPresetSchematic (newNetlist, newPresets, newSchematic, newConfig, (bool) a5,
                                              a6.toString(), a7.toString(), command == 14);
}

// Logs the text behind the common prefix, then ends the push. The result is false, so a failing
// step can simply return this call.
bool XDravikDSPDeviceProxy::pushFailed (const juce::String& text)
{
    XUtility::XlogMessageString (XUtility::XlogError, pushPrefix + text);
    return pushEnded (text);
}

// Ends a push without logging, for steps that have logged already or whose text stays out of the
// log. Loading and local progress are cleared first, then the failure is noted with the kind that
// failureOf works out.
bool XDravikDSPDeviceProxy::pushEnded (const juce::String& step)
{
    setLoading (false);
    abandonLocalProgress();
    noteDesignLoadFailure (failureOf (step));
    return false;
}

// Decides what to report from the last failed request to this device. A preset whose hash differs
// after the read-back involves no failed request, so the result is Kind::failed with the step's
// text; a request left unanswered, with closed not set, gives Kind::silent.
DesignLoadFailure XDravikDSPDeviceProxy::failureOf (const juce::String& step) const
{
    using Kind = DesignLoadFailure::Kind;
    // This record is meaningful because the push clears it before its first request and again
    // after requests whose failure it tolerates. Without that, an old failure would be reported
    // for a new step.
    const auto request = XDravikService::getInstance().getLastRequestFailure (XgetDeviceKey());

    if (! request.has_value())
        return { Kind::failed, step };

    if (! request->answered)
        return { request->closed ? Kind::closed : Kind::silent, step };

    // The device did answer, so its own words are preferred; the step's text fills in when the
    // answer is empty.
    return { Kind::refused, request->answer.isNotEmpty() ? request->answer : step };
}

bool XDravikDSPDeviceProxy::readBackDesign (bool forceRead)
{
    // The push reads back through the online check, whose result lands in the netlist, schematic
    // and presets members that it then compares.
    return runOnlineCheck (forceRead, false, false);
}

bool XDravikDSPDeviceProxy::xloadDeviceNetlistPresetSchematic (XDSPTavrinNetlist* newNetlist,
                                                               XDSPTavrinPreset* newPresets,
                                                               XDSPTavrinSchematic* newSchematic,
                                                               XDSPTavrin3rdPartyControlConfig* newConfig,
                                                               bool loadLumoraConfig, const juce::String& deviceName,
                                                               const juce::String& projectBackupFile, bool force)
{
    if (newNetlist == nullptr || newPresets == nullptr || newSchematic == nullptr || newConfig == nullptr)
        return pushFailed ("Null netlist, preset, schematic or config passed in!");

    auto* device = getRackIdentity();

    if (device == nullptr)
        return pushFailed ("Invalid Device ID object");

    // No online read runs beside the load: the load reads the device back itself.
    const OnlineCheckHold hold (*this);

    // The hold is a local of the whole method, so it covers the read-back near the end as well. A
    // push that cannot get it stops here without having sent anything.
    if (! hold.isHeld())
        return pushFailed (onlineCheckStillRunning);

    auto& service = XDravikService::getInstance();

    // A connection left inactive (the project went back to design mode) fails every request until the
    // network timer retires it: the load waits for that rather than fail without reaching the device.
    service.awaitRetiredControlConnection (device, XSystemSettings::XgetSystemSettings().loadStepTimeoutMilliseconds(),
                                           [this] (int milliseconds) { return pauseUnlessEnding (milliseconds); });

    // What the device answers from here on tells a refusal from silence.
    service.forgetRequestFailure (device->XgetID());

    // From here on the device may hold part of a design: only the verified end reports it again.
    confirmation.forget();

    // Null when the netlist is of another type. The card list and network files are then skipped,
    // and the protocol definition counts as absent.
    auto* rackNetlist = dynamic_cast<XDSPDravikNetlist*> (newNetlist);
    const auto newSchematicSize = (juce::uint32) newSchematic->getData().getSize();
    // Stays true for a forced push, which passes over the comparison below and sends netlist and
    // schematic in full.
    bool loadNetlist = true;

    // 2. Is the design already on the device?
    if (! force)
    {
        juce::String projectId, netlistHash, schematicHash;
        juce::int32 netlistSize = 0, schematicSize = 0;

        if (! service.XreadDeviceConfigInfo (device, projectId, netlistHash, netlistSize, schematicHash, schematicSize))
            return pushFailed ("error reading Netlist or Schematic info!");

        // The project ID read from the device goes into the header before the schematic's hash is
        // asked for below; the device ID and the value are put back as they were.
        newSchematic->XsetHeader (newSchematic->getDeviceID(), projectId, newSchematic->getValue());

        // Both hashes and the schematic's size must agree. After a load that broke off, the device
        // still holds blank hashes, so the test fails and the design is sent again.
        if (netlistHash == newNetlist->XgetHash() && (juce::uint32) schematicSize == newSchematicSize
            && schematicHash == newSchematic->XgetHash())
        {
            XUtility::XlogMessageString (XUtility::XlogInfo,
                                         juce::String (pushPrefix) + "No need to load same netlist to device. Return.");
            // Drops the netlist and schematic transfer, the slot information and the later run
            // command. Presets, configurations and options are still dealt with below.
            loadNetlist = false;
        }
    }

    // 3. Presets against what the device held at the last check. The compile
    // leaves the new store's hashes ungenerated where it stopped comparing.
    constexpr int numPresets = XDravikService::numPresets;
    newPresets->XgenerateAllHashes();
    juce::Array<juce::uint16> uploads, deletions;

    // Sorts the indexes into uploads and deletions. Index 4 with new hash A and device hash B is
    // uploaded, and with A on both sides it is left alone. Index 7, absent from the new store, is
    // deleted if the device side has a hash for it.
    for (int n = 0; n < numPresets; ++n)
    {
        const auto index = (juce::uint16) n;

        if (newPresets->XhasPreset (index))
        {
            if (newPresets->XgetHash (index) != presets.XgetHash (index))
                uploads.add (index);
        }
        else if (presets.XgetHash (index).isNotEmpty())
        {
            deletions.add (index);
        }
    }

    // 4. A configuration without records still goes, as two zero bytes.
    static const juce::uint8 emptyConfig[2] = { 0, 0 };
    const bool hasRecords = newConfig->XgetConfigCount() > 0 && newConfig->getBuffer() != nullptr;
    const void* configData = hasRecords ? (const void*) newConfig->getBuffer() : (const void*) emptyConfig;
    const auto configSize = hasRecords ? (juce::int32) newConfig->getBufferSize() : (juce::int32) sizeof (emptyConfig);

    // 5.
    setStepTotal (3 + (loadNetlist ? 4 : 0) + 2 * uploads.size());
    setLoading (true);

    // 6. Netlist and schematic.
    if (loadNetlist)
    {
        // Blank hashes and zero sizes go in before the data, the real ones after it. If the load
        // breaks off in between, the device's record matches no design and the next push sends it
        // again. The chain stops at the first request that fails.
        const bool loaded = service.XinitializeDeviceNetlist (device)
            && service.XwriteDeviceConfigInfo (device, {}, blankHash(), 0, blankHash(), 0)
            && service.XloadDeviceNetlist (device, newNetlist->getBufferData(), (juce::int32) newNetlist->getNetlistSize())
            && service.XloadDeviceSchematic (device, newSchematic->getData().getData(), (juce::int32) newSchematicSize)
            && service.XwriteDeviceConfigInfo (device, newSchematic->getName(), newNetlist->XgetHash(),
                                               newNetlist->getNetlistSize(), newSchematic->XgetHash(), newSchematicSize);

        if (! loaded)
            return pushFailed ("error updating device Netlist/Schematic!");

        if (rackNetlist != nullptr && rackNetlist->getNumCards() > 0)
        {
            size_t length = 0;
            const auto* words = rackNetlist->XgetCardListBuffer (length);

            if (! service.XloadDeviceSlotInfo (device, words, (juce::int32) length))
                return pushFailed ("error loading card config to device");
        }
    }

    // 7. Presets.
    for (auto index : uploads)
    {
        int size = 0;
        // An empty buffer counts as a failure, because this index was chosen for upload and must
        // have data.
        const auto* data = newPresets->XgetFilledPresetBuffer (index, size);

        if (data == nullptr || size <= 0 || ! service.XloadDevicePresetData (device, index, data, size))
            return pushFailed ("error loading preset data for Preset ID:" + juce::String (index));
    }

    if (! deletions.isEmpty())
    {
        if (! service.XremoveDevicePreset (device, deletions))
            return pushFailed ("error deleting old preset data");
    }

    // 8.
    if (! service.XloadDevice3rdPartyConfig (device, configData, configSize))
        return pushFailed ("error updating device 3rd Party Config!");

    // 9. Network configuration files never stop the push.
    if (rackNetlist != nullptr)
    {
        size_t length = 0;

        // A missing or empty buffer leaves the device's file as it is.
        if (const auto* logic = rackNetlist->XgetNetworkLogicConfigBuffer (length); logic != nullptr && length > 0)
            if (! service.XloadDeviceFile (device, "/root/data/NetworkLogicConfig.xml", logic, (juce::int32) length))
                XUtility::XlogMessageString (XUtility::XlogError,
                                             juce::String (pushPrefix) + "error uploading Logic network config buffer");

        // Reset so that the logic buffer's length cannot be taken for the voltage buffer's.
        length = 0;

        if (const auto* voltage = rackNetlist->XgetNetworkVoltageConfigBuffer (length); voltage != nullptr && length > 0)
            if (! service.XloadDeviceFile (device, "/root/data/NetworkVoltageConfig.xml", voltage, (juce::int32) length))
                XUtility::XlogMessageString (XUtility::XlogError,
                                             juce::String (pushPrefix) + "error uploading Voltage network config buffer");

        // Neither upload stops the push, so neither explains a later failure.
        service.forgetRequestFailure (device->XgetID());
    }

    // 10. Group identifiers, most significant byte first.
    const auto& groups = newSchematic->getDeviceList();

    // A design must name at least one group, so an empty list ends the push before anything is
    // sent for it.
    if (groups.isEmpty())
        return pushFailed ("error updating empty device group ID!");

    if (groups.size() > maxGroupIDs)
        return pushFailed ("error updating device group ID!");

    {
        std::vector<juce::uint8> bytes;
        bytes.reserve ((size_t) groups.size() * 8);

        // Shifts run from 56 down to 0 in steps of 8, which fixes the byte order whatever the
        // machine. Group 258 becomes 0, 0, 0, 0, 0, 0, 1, 2.
        for (auto group : groups)
            for (int shift = 56; shift >= 0; shift -= 8)
                bytes.push_back ((juce::uint8) (group >> shift));

        if (! service.XloadDeviceGroupID (device, bytes.data(), (juce::int32) bytes.size()))
            return pushFailed ("error updating device group ID!");
    }

    // 11. Scheduler file; a missing local file is not an error.
    if (newNetlist->getSchedulerFlag())
    {
        juce::MemoryBlock data;

        if (readLocalFile (applicationDataFile ("systemScheduler.conf"), data)
            && ! service.XloadDeviceFile (device, "/root/data/scheduler.conf", data.getData(), (juce::int32) data.getSize()))
            return pushFailed ("error loading scheduler config file");
    }

    // 12. Controller files.
    if (newNetlist->getControllerFlag())
    {
        juce::MemoryBlock data;

        if (readLocalFile (applicationDataFile ("ProjectControlSchematic.xml"), data)
            && ! service.XloadDeviceFile (device, "/root/data/ProjectControlSchematic.xml", data.getData(),
                                          (juce::int32) data.getSize()))
            return pushFailed ("error loading controller config file");

        size_t protocolSize = 0;
        // Stays null for another netlist type, and the definition on the device is then deleted
        // below.
        const auto* protocol = rackNetlist != nullptr ? rackNetlist->XgetProtocolBuffer (protocolSize) : nullptr;

        if (protocol != nullptr && protocolSize > 0)
        {
            if (! service.XloadDeviceFile (device, "/root/data/CustomGenericProtocolConf.xml", protocol,
                                           (juce::int32) protocolSize))
            {
                // Logged here with a prefix of its own, hence pushEnded: pushFailed would log it a
                // second time.
                const juce::String step ("error updating device generic protocol definition!");
                XUtility::XlogMessageString (XUtility::XlogError,
                                             "XDravikDSPDeviceProxy::xloadDeviceNetlistPresetSchematic " + step);
                return pushEnded (step);
            }
        }
        else if (! service.XdeleteDeviceFile (device, "/root/data/CustomGenericProtocolConf.xml"))
        {
            // Unlike the deletions of the backup and touch-panel files further down, this one must
            // succeed, or a definition from an earlier design could stay in use.
            return pushFailed ("error deleting device generic protocol definition!");
        }
    }

    // 13. Device options.
    if (! service.XsetDeviceSchedulerEnable (device, newNetlist->getSchedulerFlag())
        || ! service.XsetDeviceControllerEnable (device, newNetlist->getControllerFlag()))
        return pushFailed ("Device option setup error");

    // 14. Project backup.
    if (projectBackupFile.isNotEmpty())
    {
        // Zipped in memory: the loads of several devices run side by side.
        juce::MemoryBlock archive;

        // Evaluated in order: make the archive, compare its MD5 with the hash in the identity,
        // upload if they differ. An unchanged backup costs no transfer.
        if (XUtility::XzipFileAsZipFileEntry (juce::File (projectBackupFile), archive)
            && XUtility::XgetMD5HexString (archive.getData(), archive.getSize()) != device->XgetProjectHash()
            && ! service.XloadDeviceFile (device, projectBackupPath, archive.getData(), (juce::int32) archive.getSize()))
            return pushFailed ("error loading project backup file");
    }
    else if (XhasProjectBackup())
    {
        // This deletion may fail without stopping the push, so its failure is cleared and cannot
        // be blamed for a later step.
        service.XdeleteDeviceFile (device, projectBackupPath);
        service.forgetRequestFailure (device->XgetID());
    }

    // 15. Touch-panel configuration (it holds panel passwords: never logged).
    if (loadLumoraConfig)
    {
        // The device ID starts the file name, so devices loaded side by side read separate files.
        const auto local = applicationDataFile (juce::String (device->XgetID()) + "temp_LumoraConfig.xml");
        juce::MemoryBlock data;

        // A missing file or an equal hash leaves nothing to do. A file that differs but cannot be
        // read ends the push just as a failed upload does.
        if (local != juce::File() && local.existsAsFile()
            && XUtility::XgetFileMD5HexString (local) != device->XgetLumoraConfigHash()
            && (! local.loadFileAsData (data)
                || ! service.XloadDeviceFile (device, lumoraConfigPath, data.getData(), (juce::int32) data.getSize())))
            return pushEnded ("error loading touch-panel configuration");
    }
    else if (XhasLumoraConfig())
    {
        service.XdeleteDeviceFile (device, lumoraConfigPath);
        service.forgetRequestFailure (device->XgetID());
    }

    // 16. Read back without touching the identity or the cache.
    if (! readBackDesign (loadNetlist) || netlist.XgetHash() != newNetlist->XgetHash()
        || schematic.XgetHash() != newSchematic->XgetHash())
        return pushFailed ("Netlist verification error");

    // 17.
    presets.XgenerateAllHashes();

    // Checks the presets the new design has, including those that needed no upload. Indexes it
    // lacks are not compared.
    for (int n = 0; n < numPresets; ++n)
        if (newPresets->XhasPreset ((juce::uint16) n) && presets.XgetHash ((juce::uint16) n) != newPresets->XgetHash ((juce::uint16) n))
            return pushFailed ("Preset:" + juce::String (n) + " verification error!");

    // 18.
    {
        auto& readBackConfig = getThirdPartyConfig();
        // The read fills the object's own buffer, so the count and hash below describe the
        // device's copy and count for something only if read is true.
        const bool read = service.XreadDevice3rdPartyConfig (device, readBackConfig.getBufferToFill(),
                                                             (juce::int32) readBackConfig.getBufferSize());
        const auto count = readBackConfig.XgetConfigCount();

        // Counts are compared first. When both are zero there are no records to hash, and the
        // equal counts are enough.
        if (! read || count != newConfig->XgetConfigCount()
            || (count != 0 && readBackConfig.XgenerateHash() != newConfig->XgenerateHash()))
            return pushFailed ("3rd party config verification error!");
    }

    // 19.
    if (! netlist.XwriteToCacheFile() || ! schematic.XwriteToCacheFile() || ! presets.XwriteToCacheFile()
        || ! getThirdPartyConfig().XwriteToCacheFile())
        return pushFailed ("error saving netlist, schematic, preset or 3rd party config to cache file!");

    // 20.
    device->XsetNetlistHash (newNetlist->XgetHash());
    // The identity takes the new hashes and sizes after the read-back and the cache writes have
    // passed, so a push that failed earlier leaves them as they were.
    device->XsetNetlistSize (newNetlist->getNetlistSize());
    device->XsetSchematicHash (newSchematic->XgetHash());
    device->XsetSchematicSize ((juce::uint32) schematic.getData().getSize());
    // Ties the confirmed pair of hashes to the serial of the present control connection, replacing
    // what forget() dropped at the start.
    confirmation.loaded ({ newNetlist->XgetHash(), newSchematic->XgetHash() }, service.getControlConnectionSerial (device));
    XsendProxyActionCode (XProxyAction::onlineCheckChanged);

    // 21. The loading flag goes on every exit.
    if (! service.XsetDevicePowerOnPreset (device, newSchematic->getValue()))
        return pushFailed ("error setting device power on preset!");

    if (! service.XsetDeviceName (device, deviceName))
        return pushFailed ("error setting device name!");

    // The run command waits until the files, presets and options are in place. It is left out when
    // the device already had this netlist.
    if (loadNetlist && ! service.XrunDeviceNetlist (device))
        return pushFailed ("error issuing netlist run command to device!");

    // Read after the run command, so that the values come from the design now in place.
    if (! xreadDeviceCurrentValues())
        return pushFailed ("error reading back current value from device!");

    // The device is read back and in step: an online read still retrying has nothing left to read.
    onlineRetries.end();
    // Reached when no step above has returned early. Command 6 of the base class sets the same
    // state without a push.
    XsetDeviceLoadState (loadStateInStep);
    return true;
}
