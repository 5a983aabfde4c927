/*
 * Passes a device list from a reading thread to the message thread: read stores the contents and
 * triggers an update, and handleAsyncUpdate hands the records over in slices until finish reports
 * the outcome. The lock guards the handing across and the retired flag. Stopping sets that flag
 * before it cancels the update, so that the thread cannot trigger another one afterwards.
 */
#include "proxies/DeviceListReader.h"

#include "foundation/XLog.h"
#include "proxies/RetiredWorkers.h"

// The thread is the last member, so everything that read touches has been constructed before it
// starts.
DeviceListReader::DeviceListReader (const juce::File& file, int maxDevices, HandOver handOverToUse, Finished finishedToUse)
    : handOver (std::move (handOverToUse)),
      finished (std::move (finishedToUse)),
      thread ([this, file, maxDevices]
              {
                  juce::Thread::setCurrentThreadName ("Devices.xml in");
                  read (file, maxDevices);
              })
{
}

DeviceListReader::~DeviceListReader()
{
    stopCallbacks();
    thread.join();
}

void DeviceListReader::stopCallbacks()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        retired = true;
    }

    cancelPendingUpdate();
}

void DeviceListReader::retire (std::unique_ptr<DeviceListReader> reader)
{
    if (reader == nullptr)
        return;

    reader->stopCallbacks();
    RetiredWorkers<DeviceListReader>::add (std::move (reader));
}

void DeviceListReader::finishRetired()
{
    RetiredWorkers<DeviceListReader>::finish();
}

void DeviceListReader::read (const juce::File& file, int maxDevices)
{
    auto listContents = std::make_unique<StoredDeviceList::Contents> (StoredDeviceList::read (file, maxDevices));
    auto outcome = Outcome::read;

    // Kept aside before anything can write the list again: the devices and
    // passwords in it are lost otherwise.
    if (listContents->refusal.isNotEmpty())
    {
        const auto aside = StoredDeviceList::keepAside (file);
        outcome = aside != juce::File() ? Outcome::keptAside : Outcome::refusedInPlace;

        XUtility::XlogMessageString (XUtility::XlogError, "XPhysicalDeviceManager::xloadDeviceListXML: "
                                     + file.getFullPathName() + " refused, " + listContents->refusal + ". "
                                     + (aside != juce::File() ? "Kept as " + aside.getFullPathName()
                                                              : juce::String ("It cannot be moved aside and is not rewritten")));
    }

    const std::lock_guard<std::mutex> guard (lock);

    // A reader retired during the reading drops its result here, although a refused list has
    // already been moved aside and logged.
    if (retired)
        return;

    contents = std::move (listContents);
    readOutcome = outcome;
    triggerAsyncUpdate();
}

void DeviceListReader::handleAsyncUpdate()
{
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (retired || contents == nullptr || done)
            return;
    }

    auto& devices = contents->devices;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    while (nextDevice < devices.size())
    {
        handOver (devices[nextDevice]);
        devices[nextDevice++].record.reset();

        // The time is looked at after a hand-over, so a first record that takes 30 ms still goes
        // through and then ends the slice. After the last record no further message is posted.
        if (nextDevice < devices.size() && juce::Time::getMillisecondCounterHiRes() - start >= sliceMilliseconds)
        {
            triggerAsyncUpdate();
            return;
        }
    }

    finish (readOutcome);
}

void DeviceListReader::finish (Outcome outcome)
{
    // Set before the callback, so that isFinished already answers true inside it.
    done = true;
    contents.reset();
    finished (outcome);
}
