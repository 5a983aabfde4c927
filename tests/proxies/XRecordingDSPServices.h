/*
 * Nearly every service call builds a Request with request() and passes it to record(), which waits
 * at the gate while it is closed, stamps the time, appends to the log and returns succeed. Poll
 * registrations, device lookups, the clock and pauses bypass that path and can't be held or made
 * to fail. The object installs itself on construction and puts the former instance back on
 * destruction, so nested ones must end in reverse order. Time moves only through pause(), which
 * doesn't sleep, so waiting code runs at full speed.
 */
#pragma once

#include "proxies/DSPProxyServices.h"
#include "proxies/XDeviceProxy.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

/**
    Stands in for the services, device proxies, clock and pauses the DSP
    proxies use, while it lives: every request is recorded (from any thread)
    and answered with the chosen result; the clock is a counter that the
    pauses advance. A send can be held at a gate to keep a write in progress.
*/
class XRecordingDSPServices final : public DSPProxyServices
{
public:
    // Which fields are filled depends on the kind; the rest keep their defaults. Reads are given a
    // connection too, but it isn't recorded.
    struct Request
    {
        juce::String kind;                  // "compactWrite", "rackWrite", "rackTextWrite", ...
        // The caller's pointer, not a copy: compare it freely, but follow it only while the device
        // lives.
        const XDeviceID* identity = nullptr;
        juce::String path;                  // the target path, or the text sent
        juce::String text;
        juce::var value;
        juce::StringArray paths;
        juce::Array<juce::var> fieldValues;
        juce::uint64 connection = 0;        // the connection a write was bound to (0: as it stands)
        juce::int64 time = 0;
    };

    // Create this before any thread that uses the services starts, and destroy it after they have
    // stopped using it. The former instance returns while the mutex and log still exist.
    XRecordingDSPServices() : previous (DSPProxyServices::setInstance (this)) {}
    ~XRecordingDSPServices() override { DSPProxyServices::setInstance (previous); }

    //==============================================================================
    /** A device proxy with an identity of the key, online or not, that the
        proxies find for the key. */
    DeviceProxyManagerBase::ProxyPointer addDevice (juce::uint64 key, bool online)
    {
        auto identity = std::make_unique<XDeviceID>();
        // The key is set before the identity moves into the proxy, since the local pointer is
        // empty afterwards.
        identity->XsetID (key);
        auto device = std::make_shared<XDeviceProxy> (std::move (identity));
        device->XsetOnlineFlag (online);
        const std::lock_guard<std::mutex> guard (mutex);
        // A device already under this key is replaced for later lookups.
        devices[key] = device;
        return device;
    }

    /** Lets the proxies find this device proxy under the key. */
    void addDeviceProxy (juce::uint64 key, DeviceProxyManagerBase::ProxyPointer device)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        devices[key] = std::move (device);
    }

    // Affects later lookups only; whoever already holds the pointer keeps the device proxy alive.
    void forgetDevice (juce::uint64 key)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        devices.erase (key);
    }

    // An empty kind gives all requests, otherwise those of exactly that kind, in the order
    // recorded. These are copies, so the log may grow meanwhile.
    std::vector<Request> requests (const juce::String& kind = {}) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        std::vector<Request> found;

        for (const auto& r : recorded)
            if (kind.isEmpty() || r.kind == kind)
                found.push_back (r);

        return found;
    }

    // The lengths asked for in milliseconds, in order, one entry per call.
    std::vector<int> pauses() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return pauseRecord;
    }

    // The keys come out in ascending order, not in the order they were added, because they are
    // kept in a map.
    std::vector<juce::uint64> polled() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        std::vector<juce::uint64> keys;

        for (const auto& entry : polledSet)
            keys.push_back (entry.first);

        return keys;
    }

    /** While closed, sends wait (up to 10 s) before they answer. */
    void closeGate()    { gate.reset(); gateClosed = true; }
    // The event is manual-reset, so one signal releases all waiting sends. closeGate() resets it
    // before raising the flag; the other way round, a send could see the gate closed and slip
    // through on the old signal.
    void openGate()     { gateClosed = false; gate.signal(); }

    // Read at the very end of record(), so changing it while a send is held decides that send's
    // result.
    std::atomic<bool> succeed { true };
    std::atomic<int> readValue { 0 };
    juce::String readText;

    //==============================================================================
    bool compactWrite (const XDeviceID* identity, DSPParameterView* parameter, juce::uint32 value, juce::uint64 onConnection) override
    {
        // A null parameter is recorded with an empty path. The value is stored as an int, so
        // 0xFFFFFFFF appears as -1.
        auto r = request ("compactWrite", identity, parameter != nullptr ? parameter->getTargetPath() : juce::String(), {}, (int) value);
        r.connection = onConnection;
        return record (r);
    }

    bool compactRead (const XDeviceID* identity, DSPParameterView*, int& value) override
    {
        // Set before record() may wait at the gate, and also when the read is then answered with
        // false.
        value = readValue;
        return record (request ("compactRead", identity));
    }

    void addCompactPollDevice (juce::uint64 key) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        // Adding a key twice leaves one entry, so a single removal ends the polling. Neither call
        // appears in requests().
        polledSet[key] = true;
    }

    void removeCompactPollDevice (juce::uint64 key) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        polledSet.erase (key);
    }

    bool rackWrite (const XDeviceID* identity, const juce::String& path, juce::int32 value, juce::uint64 onConnection) override
    {
        auto r = request ("rackWrite", identity, path, {}, value);
        r.connection = onConnection;
        return record (r);
    }

    bool rackTextWrite (const XDeviceID* identity, const juce::String& path, const juce::String& text,
                        juce::uint64 onConnection) override
    {
        // Here the text sent goes into text; the third-party requests put theirs into path.
        auto r = request ("rackTextWrite", identity, path, text);
        r.connection = onConnection;
        return record (r);
    }

    bool rackRead (const XDeviceID* identity, const juce::String& path, juce::uint64, juce::int32& value) override
    {
        value = readValue;
        return record (request ("rackRead", identity, path));
    }

    bool rackTextRead (const XDeviceID* identity, const juce::String& path, juce::uint64, juce::String& text) override
    {
        {
            // This block frees the mutex before record() locks it again; holding it across the
            // call would deadlock.
            const std::lock_guard<std::mutex> guard (mutex);
            text = readText;
        }

        return record (request ("rackTextRead", identity, path));
    }

    bool rackSubscribe (const XDeviceID* identity, const juce::StringArray& paths) override
    {
        auto r = request ("rackSubscribe", identity);
        r.paths = paths;
        return record (r);
    }

    bool rackUnsubscribe (const XDeviceID* identity, const juce::StringArray& paths) override
    {
        auto r = request ("rackUnsubscribe", identity);
        r.paths = paths;
        return record (r);
    }

    bool genericTCP (const XGenericProtocolDescription*, const XGenericMessageDescription*, const XGenericMessageDescription*,
                     XDSPGenericParameterID*, const juce::Array<juce::var>* fieldValues, const juce::var& value) override
    {
        // Of the arguments only the value and the field values are kept; the descriptions and the
        // parameter aren't recorded.
        auto r = request ("genericTCP", nullptr, {}, {}, value);

        // A null pointer leaves the list empty, so in the log it looks the same as an empty array.
        if (fieldValues != nullptr)
            r.fieldValues = *fieldValues;

        return record (r);
    }

    bool genericUDP (const XGenericProtocolDescription*, const XGenericMessageDescription*, XDSPGenericParameterID*,
                     const juce::Array<juce::var>* fieldValues, const juce::var& value) override
    {
        // Recorded just like genericTCP, so only the kind tells the two apart.
        auto r = request ("genericUDP", nullptr, {}, {}, value);

        if (fieldValues != nullptr)
            r.fieldValues = *fieldValues;

        return record (r);
    }

    bool thirdPartyWrite (ThirdPartyParameter*, const juce::MemoryBlock& bytes) override
    {
        // The bytes are read as UTF-8 text and stored in path, which suits protocols made of
        // readable text.
        return record (request ("thirdPartyWrite", nullptr, bytes.toString()));
    }

    bool thirdPartyRead (ThirdPartyParameter*, const juce::MemoryBlock& bytes, int& value) override
    {
        value = readValue;
        return record (request ("thirdPartyRead", nullptr, bytes.toString()));
    }

    DeviceProxyManagerBase::ProxyPointer findDeviceProxy (juce::uint64 key) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto found = devices.find (key);
        // An unknown key gives null, which lets a test play a device that isn't there.
        return found != devices.end() ? found->second : nullptr;
    }

    // Starts at 1000000; after pause (20) and pause (30) it reads 1000050.
    juce::int64 currentTimeMilliseconds() override     { return clock.load(); }

    void pause (int milliseconds) override
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            pauseRecord.push_back (milliseconds);
        }

        // An atomic addition, so pauses from several threads all count and no lock is needed.
        clock += milliseconds;
    }

private:
    static Request request (const char* kind, const XDeviceID* identity = nullptr, const juce::String& path = {},
                            const juce::String& text = {}, const juce::var& value = {})
    {
        Request r;
        r.kind = kind;
        r.identity = identity;
        r.path = path;
        r.text = text;
        r.value = value;
        return r;
    }

    bool record (Request made)
    {
        // Waits before taking the mutex, so a test can still call requests() while a send is held.
        // The held send isn't in that list yet. After 10 s it goes on as if the gate had opened.
        if (gateClosed)
            gate.wait (10000);

        // Stamped after the wait, so the time includes pauses made while the send was held.
        made.time = clock.load();
        const std::lock_guard<std::mutex> guard (mutex);
        recorded.push_back (made);
        return succeed.load();
    }

    DSPProxyServices* previous;
    mutable std::mutex mutex;
    std::vector<Request> recorded;
    std::vector<int> pauseRecord;
    // Used as a set: only the keys matter, the value is always true.
    std::map<juce::uint64, bool> polledSet;
    std::map<juce::uint64, DeviceProxyManagerBase::ProxyPointer> devices;
    std::atomic<juce::int64> clock { 1000000 };
    std::atomic<bool> gateClosed { false };
    juce::WaitableEvent gate { true };

    JUCE_DECLARE_NON_COPYABLE (XRecordingDSPServices)
};
