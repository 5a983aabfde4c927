/*
 * Every override of CompactDeviceLink but the connection serial packs its work into a lambda and
 * hands it to answer(), which logs the name and then either refuses or runs the lambda. The load
 * requests fill the same fields that the read and info requests answer from, so a test can load
 * through a proxy and read back, or fill the fields first to play a device that already holds
 * data. Sizes and hashes are stored apart from the bytes they describe and change only through
 * their own requests. The mutex is private, so a test touches the plain fields while no request is
 * running.
 */
#pragma once

#include "model/XDSPHalvoranPreset.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "services/XHalvoranService.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

/**
    A compact DSP device or mini panel as its proxy's link sees it: what is loaded is kept
    and read back, the info requests answer the stored sizes and hashes, and
    every request is recorded by name ("netlistInfo", "readSchematic",
    "loadPreset 3", "cpuAction 80 1", ...). A request named in failing
    answers false. Any thread; every member is guarded by one mutex.
*/
class XRecordingCompactDeviceLink final : public CompactDeviceLink
{
public:
    using Bytes = std::vector<juce::uint8>;

    // loadPreset fills both fields together; a test that fills presets by hand chooses the hash
    // itself, and presetInfo repeats it unchecked.
    struct Preset
    {
        Bytes record;
        juce::String hash;
    };

    // Set by loadNetlistInfo and loadSchematicInfo alone. Loading the bytes leaves them as they
    // are, so a test can make the info disagree with the content.
    juce::uint32 netlistSize = 0, schematicSize = 0;
    juce::String netlistHash, schematicHash;
    Bytes netlist, schematic, config, currentValues;
    // Keyed by preset number. The presence of a key is what makes presetInfo report the preset as
    // stored, even if its record is empty.
    std::map<int, Preset> presets;
    // Holds whole request names with their arguments: "loadPreset 3" makes only preset 3 fail,
    // while a bare "loadPreset" matches nothing.
    std::set<juce::String> failing;
    // Empty until a mask request succeeds, then 70 bytes.
    std::vector<juce::uint8> lastMask;
    juce::String lastName;

    /** Files on the device by name, with the hash each was loaded with, and its clock text. */
    std::map<juce::String, Bytes> files;
    // Written only by loadSiteManagerFile; panels and images go into files without touching it.
    std::map<juce::String, juce::String> fileHashes;
    juce::String deviceClock;

    /** The schematic info then answers 0xFFFFFFFF, as a device without one does. */
    bool reportsEmptySchematic = false;

    /** The serial of the connection requests go on now (0: none); a test
        changes it as a device connected to anew would. The connection the
        last preset recall was bound to. */
    std::atomic<juce::uint64> connection { 1 };
    // Stays as it was when a recall is made to fail, because the refused request's lambda doesn't
    // run.
    juce::uint64 lastRecallConnection = 0;

    /** Called with each request's name before it is answered, outside the mutex. */
    std::function<void (const juce::String&)> onRequest;

    // Returns a copy, so the caller can walk through it while other threads go on adding requests.
    std::vector<juce::String> getRequests() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return requests;
    }

    // Forgets the log only; whatever was loaded stays on the device.
    void clearRequests()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        requests.clear();
    }

    // Compares whole names. After "loadPreset 3", "loadPreset 3" and "loadPreset 4", the count for
    // "loadPreset 3" is 2 and for "loadPreset" 0.
    int count (const juce::String& name) const
    {
        const auto all = getRequests();
        return (int) std::count (all.begin(), all.end(), name);
    }

    /** The hash the proxy computes for a record. */
    static juce::String hashOf (const Bytes& record, int index)
    {
        // The real preset class does the hashing in a scratch object, so no second hash formula
        // has to be kept in step with it.
        XDSPHalvoranPreset scratch;
        scratch.XinitializePresets (1);
        int size = 0;
        auto* room = scratch.XgetEntirePresetBuffer ((juce::uint16) index, size);
        // The smaller size wins: a long record is cut to the room, and after a short one the rest
        // stays as XinitializePresets left it.
        std::memcpy (room, record.data(), std::min (record.size(), (size_t) size));
        return scratch.XgenerateHash ((juce::uint16) index);
    }

    //==============================================================================
    bool sendNetlistInfoRequest (const XDeviceID&, juce::uint32& size, juce::String& hash) override
    {
        // Capturing by reference is fine because answer() runs the lambda before it returns. When
        // the request fails, size and hash keep the caller's values.
        return answer ("netlistInfo", [&] { size = netlistSize; hash = netlistHash; });
    }

    bool sendSchematicInfoRequest (const XDeviceID&, juce::uint32& size, juce::String& hash) override
    {
        // Only the size is replaced by the marker; the hash is still the stored one, and
        // readSchematic doesn't look at the flag.
        return answer ("schematicInfo", [&] { size = reportsEmptySchematic ? 0xFFFFFFFF : schematicSize; hash = schematicHash; });
    }

    bool sendPresetInfoRequest (const XDeviceID&, juce::Array<juce::uint8>& states, juce::Array<juce::String>& texts,
                                juce::Array<juce::String>& hashes) override
    {
        return answer ("presetInfo", [&]
        {
            // The caller may pass arrays that are already filled. Emptying them first makes the
            // index equal the preset number.
            states.clearQuick();
            texts.clearQuick();
            hashes.clearQuick();

            // Exactly 70 entries, for presets 0 to 69. With only preset 3 stored, states[3] is 0
            // and the other 69 are 0xFF with empty hashes. A key of 70 or more is never reported.
            for (int n = 0; n < 70; ++n)
            {
                const auto found = presets.find (n);
                states.add (found != presets.end() ? 0 : 0xFF);
                texts.add ({});
                hashes.add (found != presets.end() ? found->second.hash : juce::String());
            }
        });
    }

    bool readNetlist (const XDeviceID&, juce::uint8* room, juce::uint32 length) override
    {
        return answer ("readNetlist", [&] { copyOut (netlist, room, length); });
    }

    bool readSchematic (const XDeviceID&, juce::uint8* room, juce::uint32 length) override
    {
        return answer ("readSchematic", [&] { copyOut (schematic, room, length); });
    }

    bool readPreset (const XDeviceID&, juce::uint16 preset, juce::uint8* room, juce::uint32 length) override
    {
        return answer ("readPreset " + juce::String (preset), [&] { copyOut (presets[preset].record, room, length); });
    }

    bool readCurrentValues (const XDeviceID&, juce::uint8* room) override
    {
        // No length comes with this request, so the room must hold at least currentValueBytes
        // bytes.
        return answer ("readCurrentValues", [&] { copyOut (currentValues, room, XHalvoranService::currentValueBytes); });
    }

    bool read3rdPartyConfig (const XDeviceID&, juce::uint8* room, juce::uint32 length) override
    {
        return answer ("read3rdPartyConfig", [&] { copyOut (config, room, length); });
    }

    bool loadNetlistInfo (const XDeviceID&, juce::uint32 size, const juce::String& hash) override
    {
        // The announced size is part of the name, so a test can check it from the log: a size of
        // 1200 gives "loadNetlistInfo 1200".
        return answer ("loadNetlistInfo " + juce::String (size), [&] { netlistSize = size; netlistHash = hash; });
    }

    bool loadSchematicInfo (const XDeviceID&, juce::uint32 size, const juce::String& hash) override
    {
        return answer ("loadSchematicInfo " + juce::String (size), [&] { schematicSize = size; schematicHash = hash; });
    }

    bool loadNetlist (const XDeviceID&, const juce::uint8* data, juce::uint32 length) override
    {
        // The bytes are copied and replace the former netlist whole, so the caller may free its
        // buffer once this returns.
        return answer ("loadNetlist", [&] { netlist.assign (data, data + length); });
    }

    bool loadSchematic (const XDeviceID&, const juce::uint8* data, juce::uint32 length) override
    {
        return answer ("loadSchematic", [&] { schematic.assign (data, data + length); });
    }

    bool loadPreset (const XDeviceID&, juce::uint16 preset, const juce::uint8* data, juce::uint32 length) override
    {
        return answer ("loadPreset " + juce::String (preset), [&]
        {
            Bytes record (data, data + length);
            // Record and hash are replaced in one step, so the next presetInfo describes the bytes
            // just loaded.
            presets[preset] = { record, hashOf (record, preset) };
        });
    }

    bool load3rdPartyConfig (const XDeviceID&, const juce::uint8* data, juce::uint32 length) override
    {
        return answer ("load3rdPartyConfig", [&] { config.assign (data, data + length); });
    }

    bool loadPresetMask (const XDeviceID&, const juce::uint8* mask) override
    {
        // The mask comes without a length: the pointer must lead to 70 bytes, one for each entry
        // that presetInfo reports.
        return answer ("presetMask", [&] { lastMask.assign (mask, mask + 70); });
    }

    bool sendNameChange (const XDeviceID&, const juce::String& name) override
    {
        return answer ("name", [&] { lastName = name; });
    }

    bool sendCPUAction (const XDeviceID&, juce::uint16 command, bool action) override
    {
        // The flag is written as 0 or 1, so the two directions of one command are counted, and can
        // be made to fail, separately.
        return answer ("cpuAction " + juce::String (command) + " " + juce::String ((int) action), [] {});
    }

    bool sendNetlistRun (const XDeviceID&) override
    {
        return answer ("netlistRun", [] {});
    }

    bool sendPresetRecall (const XDeviceID&, juce::uint16 preset, juce::uint64 onConnection) override
    {
        // The connection is left out of the name, so a test can look for "presetRecall 3" without
        // knowing the serial.
        return answer ("presetRecall " + juce::String (preset), [&] { lastRecallConnection = onConnection; });
    }

    // The panel image takes the netlist's place on the device.
    bool loadMiniPanelConfig (const XDeviceID&, const juce::uint8* data, juce::uint32 length) override
    {
        // Unlike loadNetlist, this puts the length in the name. netlistSize isn't changed.
        return answer ("loadMiniPanelConfig " + juce::String (length), [&] { netlist.assign (data, data + length); });
    }

    bool readMiniPanelConfig (const XDeviceID&, juce::uint8* room, juce::uint32 length) override
    {
        return answer ("readMiniPanelConfig " + juce::String (length), [&] { copyOut (netlist, room, length); });
    }

    bool sendRemoteReset (const XDeviceID&) override
    {
        return answer ("remoteReset", [] {});
    }

    bool loadPCPanelConfig (const XDeviceID&, const juce::String& fileName, const juce::uint8* data, juce::uint32 size) override
    {
        // Panels, images and site manager files share one map, so a later load under the same name
        // replaces the earlier one, whatever its sort.
        return answer ("loadPanel " + fileName, [&] { files[fileName] = Bytes (data, data + size); });
    }

    bool loadPCImageFile (const XDeviceID&, const juce::String& fileName, const juce::uint8* data, juce::uint32 size) override
    {
        return answer ("loadImage " + fileName, [&] { files[fileName] = Bytes (data, data + size); });
    }

    bool readFileInfo (const XDeviceID&, const juce::String& fileName, juce::String& hash, juce::uint32& size) override
    {
        return answer ("fileInfo " + fileName, [&]
        {
            // A file that isn't there is still a successful answer, with an empty hash and size 0.
            // Only a name in failing gives false.
            const auto found = files.find (fileName);
            hash = found != files.end() ? fileHashes[fileName] : juce::String();
            size = found != files.end() ? (juce::uint32) found->second.size() : 0;
        });
    }

    bool loadSiteManagerFile (const XDeviceID&, const juce::String& fileName, const juce::String& hash,
                              const juce::uint8* data, juce::uint32 size) override
    {
        return answer ("loadFile " + fileName, [&]
        {
            files[fileName] = Bytes (data, data + size);
            // The hash is kept as the caller gave it and isn't checked against the data.
            fileHashes[fileName] = hash;
        });
    }

    bool sendSiteManagerClear (const XDeviceID&) override
    {
        return answer ("smClear", [] {});
    }

    bool sendSiteManagerReload (const XDeviceID&) override
    {
        return answer ("smReload", [] {});
    }

    bool readRTClock (const XDeviceID&, juce::String& clockText) override
    {
        return answer ("readClock", [&] { clockText = deviceClock; });
    }

    juce::uint64 getConnectionSerial (const XDeviceID&) override
    {
        // Doesn't go through answer(): the call isn't logged, can't be made to fail and needs no
        // lock, as the serial is atomic.
        return connection;
    }

private:
    template <typename Action>
    bool answer (const juce::String& name, Action&& action)
    {
        // The mutex isn't recursive, so calling this before locking lets the callback use
        // getRequests() or count() without deadlock. The request isn't in the log yet at that
        // moment.
        if (onRequest != nullptr)
            onRequest (name);

        const std::lock_guard<std::mutex> guard (mutex);
        // Logged before the check for failure, so refused attempts are counted too and retries can
        // be seen.
        requests.push_back (name);

        if (failing.count (name) > 0)
            return false;

        // Runs under the lock; an action must therefore not call getRequests(), count() or
        // answer().
        action();
        return true;
    }

    static void copyOut (const Bytes& source, juce::uint8* room, juce::uint32 length)
    {
        // Clears the whole room first, so a source of 3 bytes read with length 8 gives those 3 and
        // then five zeros. A longer source is cut to length.
        std::memset (room, 0, length);

        // An empty vector may have a null data(), which memcpy must not be given even for zero
        // bytes.
        if (! source.empty())
            std::memcpy (room, source.data(), std::min ((size_t) length, source.size()));
    }

    // Mutable so that the const getRequests() can lock it.
    mutable std::mutex mutex;
    std::vector<juce::String> requests;
};
