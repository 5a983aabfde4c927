#pragma once

#include "proxies/StoredDeviceList.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

/**
    Brings back the devices of the known-device list without holding up the
    message thread.

    A thread of its own reads and judges the file (StoredDeviceList::read);
    a refused list is logged with its reason and kept aside before anything
    else happens to the file. The records then go to the message thread,
    which hands them over one by one (to the proxy managers, through the
    owner's handOver) in slices of at most sliceMilliseconds each, so that
    the views, the timers and the user keep their turns in between. When the
    last record is handed over, or the list is refused or there is none,
    finished tells the owner how it went.

    Owner: the physical-device registry, on the message thread; handOver and
    finished are called there. An owner that goes before the reading ends
    retires the reader: no callback runs any more, the thread ends by
    itself, and finishRetired waits for that (before the list is read or
    written again, and before the process ends).
*/
class DeviceListReader : private juce::AsyncUpdater
{
public:
    enum class Outcome
    {
        read,           ///< every record that loads was handed over
        keptAside,      ///< the list was refused and moved aside
        refusedInPlace  ///< the list was refused and could not be moved aside
    };

    using HandOver = std::function<void (StoredDeviceList::StoredDevice& device)>;
    using Finished = std::function<void (Outcome outcome)>;

    /** The longest a slice of hand-overs holds the message thread (at least one record per slice). */
    static constexpr double sliceMilliseconds = 20.0;

    /** Starts reading the file at once. */
    DeviceListReader (const juce::File& file, int maxDevices, HandOver handOver, Finished finished);

    /** Waits for the thread: retire a reader that may still be reading. */
    ~DeviceListReader() override;

    /** True once finished has been called. Message thread. */
    bool isFinished() const noexcept    { return done; }

    /** Stops every callback and lets the thread end by itself. Message thread. */
    static void retire (std::unique_ptr<DeviceListReader> reader);

    /** Waits until the threads of every retired reader have ended. */
    static void finishRetired();

private:
    void read (const juce::File& file, int maxDevices);
    void stopCallbacks();
    void handleAsyncUpdate() override;
    void finish (Outcome outcome);

    const HandOver handOver;
    const Finished finished;

    std::mutex lock;
    bool retired = false;                                    // guarded by lock
    std::unique_ptr<StoredDeviceList::Contents> contents;    // set by the thread, under lock
    Outcome readOutcome = Outcome::read;                     // set with contents

    size_t nextDevice = 0;
    bool done = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (DeviceListReader)
};
