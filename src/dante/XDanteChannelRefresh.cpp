// The channel refresh of the routing processor: the background update of
// devices that became ACTIVE, and the comparison of the API's channels with
// the record's tables after every component update.

#include "dante/XDanteRouteProcessor.h"

#include "dante/DanteRoutingText.h"
#include "dante_api/DrCapabilities.h"
#include "dante_api/DrComponents.h"
#include "dante_api/DrDevice.h"
#include "dante_api/DrProperties.h"
#include "foundation/LogEscaping.h"

#include <algorithm>

using namespace DanteRoutingText;

//==============================================================================
void XDanteRouteProcessor::XupdateAllChannelInfo (XDanteProcessDevice* device)
{
    // The routing device can be missing even when the record exists; the log line names the
    // record, or says Unknown Device when there is none.
    if (device == nullptr || device->routingDevice == nullptr)
    {
        logError ("XDanteRouteProcessor->XupdateAllChannelInfo: Route Device Not Connected :"
                  + (device != nullptr ? XUtility::escapeForLog (device->name) : juce::String ("Unknown Device")));
        return;
    }

    uint16_t txCount = 0, rxCount = 0;
    dr_txchannel_t* tx = nullptr;
    dr_rxchannel_t* rx = nullptr;

    // A failed read leaves count 0 and a null array, so compareChannels later finds nothing to
    // walk instead of using an old pointer. The receive side is still read when the transmit side
    // fails.
    if (dr_device_get_txchannels (device->routingDevice, &txCount, &tx) != AUD_SUCCESS)
        txCount = 0, tx = nullptr;

    if (dr_device_get_rxchannels (device->routingDevice, &rxCount, &rx) != AUD_SUCCESS)
        rxCount = 0, rx = nullptr;

    // Count and array are stored together, because compareChannels indexes the array by the count.
    // The record keeps pointers, not copies of the channels.
    device->txChannelCount = txCount;
    device->txChannels = tx;
    device->rxChannelCount = rxCount;
    device->rxChannels = rx;

    XaddBackgroundUpdate (device);
}

// A device is in the queue at most once. A second call puts its entry back to step 0 but leaves
// its place: a device waiting third stays third, and one at the front begins its steps again.
void XDanteRouteProcessor::XaddBackgroundUpdate (XDanteProcessDevice* device)
{
    if (device == nullptr)
        return;

    const juce::ScopedLock sl (queueLock);

    for (auto& entry : backgroundQueue)
    {
        if (entry.device == device)
        {
            entry.step = 0;
            return;
        }
    }

    backgroundQueue.push_back ({ device, 0 });
}

// The queue holds plain pointers, so a record has to leave it before it is destroyed. Taking out a
// device that is not queued changes nothing.
void XDanteRouteProcessor::removeFromBackgroundQueue (const XDanteProcessDevice* device)
{
    const juce::ScopedLock sl (queueLock);

    backgroundQueue.erase (std::remove_if (backgroundQueue.begin(), backgroundQueue.end(),
                                           [device] (const QueuedUpdate& e) { return e.device == device; }),
                           backgroundQueue.end());
}

std::vector<std::pair<juce::String, int>> XDanteRouteProcessor::getBackgroundQueue() const
{
    const juce::ScopedLock sl (queueLock);
    std::vector<std::pair<juce::String, int>> result;

    for (const auto& e : backgroundQueue)
        result.emplace_back (e.device != nullptr ? e.device->name : juce::String(), (int) e.step);

    return result;
}

// Sends at most one component update per call, for the front device. The lock is held to read the
// entry and again to move it on, but not during the API call. An entry stays at the front until
// its last step has gone out, so one device is finished before the next starts. When a send fails
// the entry is not moved, and the next call tries the same step again.
void XDanteRouteProcessor::XsendNextBackgroundUpdateChannelCommand()
{
    constexpr auto operation = "XsendNextBackgroundUpdateChannelCommand";
    XDanteProcessDevice* device = nullptr;
    juce::uint16 step = 0;

    {
        const juce::ScopedLock sl (queueLock);

        if (backgroundQueue.empty() || backgroundQueue.front().device == nullptr)
            return;

        device = backgroundQueue.front().device;
        step = backgroundQueue.front().step;

        // A record without a routing device cannot be refreshed; it would block the others.
        if (device->routingDevice == nullptr)
        {
            backgroundQueue.pop_front();
            return;
        }
    }

    if (step < backgroundSteps)
    {
        dr_device_set_component_stale (device->routingDevice, step);
        // The slot is reserved before the request goes out, so a full table is noticed while
        // nothing has been sent; the step then stays where it is.
        const auto slot = xaddOutstandingRequest (device, componentUpdate, ticksFor (componentUpdate));

        if (slot < 0)
        {
            logError (line (operation, "Too many outstanding requests! Abort!"));
            return;
        }

        dr_request_t* id = nullptr;
        const auto result = dr_device_update_component (device->routingDevice, &XdanteRoutingComponentUpdateResultHandler, &id, step);

        if (result != AUD_SUCCESS)
        {
            releaseUnsent (slot);
            logError (device->name.isEmpty()
                          ? line (operation, "Error updating component " + juce::String (step) + " for UNKNOWN device :" + apiErrorText (result))
                          : line (operation, "Error updating component " + juce::String (step) + " for device:" + XUtility::escapeForLog (device->name) + " :"
                                                 + apiErrorText (result)));
            return;
        }

        // Success without an id means there is no completion to wait for: the slot is freed, yet
        // the step below still counts as done.
        if (id != nullptr)
        {
            // The id ties the slot to the request, which is how onComponentUpdate gets from the
            // completion back to the device. The number kept in the record marks the newest
            // background step.
            storeRequestId (slot, id);
            device->XsetBackgroundRequest (requestNumber (id));
        }
        else
        {
            releaseUnsent (slot);
        }
    }

    bool finished = false;

    {
        // Say step 1 was sent and XaddBackgroundUpdate meanwhile set the entry back to 0: 0 is not
        // 1, so the entry is left alone and the next call sends step 0.
        const juce::ScopedLock sl (queueLock);

        // The front may have changed while the request went out (a removal, a restart).
        if (backgroundQueue.empty() || backgroundQueue.front().device != device || backgroundQueue.front().step != step)
            return;

        if (step + 1 < backgroundSteps)
        {
            backgroundQueue.front().step = (juce::uint16) (step + 1);
        }
        else
        {
            backgroundQueue.pop_front();
            finished = true;
        }
    }

    // Done only after the last step has left the queue and the lock is released, so the conmon
    // query does not run under queueLock.
    if (finished)
        if (auto* conmon = DanteConmonOperations::getInstance())
            conmon->XqueryDeviceAdditionalInformation (device);
}

//==============================================================================
void XDanteRouteProcessor::XdanteRoutingComponentUpdateResultHandler (dr_device_t* device, dr_request_t* request, aud_error_t result)
{
    if (auto* self = processorOf (device))
        self->onComponentUpdate (request, result);
}

void XDanteRouteProcessor::onComponentUpdate (dr_request_t* request, aud_error_t result)
{
    // The request is taken out of the outstanding ones before its result is looked at, so a failed
    // update gives up its entry too. A null request and an unknown one end in the same log line.
    auto* device = request != nullptr ? xclearOutstandingRequest (request) : nullptr;

    if (device == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XDanteRouteProcessor->XdanteRoutingComponentUpdateResultHandler: Unknown request ID. Not handled!");
        return;
    }

    if (result != AUD_SUCCESS)
        return;

    const int rxCount = device->rxChannelCount;
    const int txCount = device->txChannelCount;
    // Sent after each successful update, whether or not the counts differ, and before the pending
    // check, so listeners hear it for intermediate steps as well.
    callListeners ([&] (XDanteProcessorListener& l) { l.XdanteRoutingNumberOfIOChangedHandler (device, rxCount, txCount); });

    // A newer background step is in flight: its completion compares.
    if (device->XisBackgroundUpdatePending())
        return;

    compareChannels (*device);
}

// Hands the reported channels to the record's update methods and calls a listener only where one
// returns true. Names, info and subscriptions are checked separately, so one channel can cause
// several calls. A null array counts as no channels, whatever the count says.
void XDanteRouteProcessor::compareChannels (XDanteProcessDevice& device)
{
    const auto reported = [] (int count) { return juce::jmin (count, XDanteProcessDevice::maxChannels); };
    const int txCount = device.txChannels != nullptr ? device.txChannelCount : 0;
    const int rxCount = device.rxChannels != nullptr ? device.rxChannelCount : 0;

    // With 200 transmit channels reported() gives 128, so i runs from 0 to 127, while the message
    // further down still names 200.
    for (int i = 0; i < reported (txCount); ++i)
    {
        auto* channel = &device.txChannels[i];
        dr_txlabel_info_t label {};
        // Goes in as the room for one label and is read back as the number found; with none,
        // firstLabel stays empty.
        unsigned int numLabels = 1;
        juce::String firstLabel;

        if (dr_txchannel_get_labels (channel, &numLabels, &label) == AUD_SUCCESS && numLabels > 0)
            firstLabel = textOf (label.name);

        const auto* format = channel->id != 0 ? &channel->format : nullptr;

        if (device.XupdateTransmitChannelName (i, textOf (dr_txchannel_get_name (channel)), firstLabel))
            callListeners ([&] (XDanteProcessorListener& l) { l.XdanteRoutingTransmitChannelNameChangedHandler (&device, i); });

        if (device.XupdateTransmitChannelInfo (i, format, dr_txchannel_get_flag0 (channel), dr_txchannel_get_flag2 (channel)))
            callListeners ([&] (XDanteProcessorListener& l) { l.XdanteRoutingTransmitChannelInfoChangedHandler (&device, i); });
    }

    for (int i = 0; i < reported (rxCount); ++i)
    {
        auto* channel = &device.rxChannels[i];
        const auto* format = channel->id != 0 ? &channel->format : nullptr;

        if (device.XupdateReceiveChannelName (i, textOf (dr_rxchannel_get_name (channel))))
            callListeners ([&] (XDanteProcessorListener& l) { l.XdanteRoutingReceiveChannelNameChangedHandler (&device, i); });

        if (device.XupdateReceiveChannelConnectionName (i, textOf (dr_rxchannel_get_subscription (channel))))
            callListeners ([&] (XDanteProcessorListener& l) { l.XdanteRoutingReceiveChannelConnectionChangedHandler (&device, i); });

        if (device.XudpateReceiveChannelInfo (i, format, dr_rxchannel_get_flag0 (channel)))
            callListeners ([&] (XDanteProcessorListener& l) { l.XdanteRoutingReceiveChannelInfoChangedHandler (&device, i); });
    }

    // The tables hold 128 channels each: say once per comparison what is left out.
    if (txCount > XDanteProcessDevice::maxChannels || rxCount > XDanteProcessDevice::maxChannels)
        logError ("XDanteRouteProcessor->XdanteRoutingComponentUpdateResultHandler: Device:" + XUtility::escapeForLog (device.name) + " has "
                  + juce::String (txCount) + " transmit and " + juce::String (rxCount)
                  + " receive channels; channels from 128 on are not reported");

    if (device.routingDevice == nullptr)
        return;

    const auto latency = (juce::uint64) dr_device_get_latency_us (device.routingDevice);
    const auto framesPerPacket = (juce::uint64) dr_device_get_fpp (device.routingDevice);
    const auto minLatency = (juce::uint64) dr_device_get_latency_min_us (device.routingDevice);

    // Each store is needed whatever the others gave.
    const auto latencyChanged = XDanteProcessDevice::updateField (device.latencyUs, latency);
    const auto fppChanged = XDanteProcessDevice::updateField (device.framesPerPacket, framesPerPacket);
    const auto minChanged = XDanteProcessDevice::updateField (device.minLatencyUs, minLatency);

    // One call covers the three values, however many of them changed.
    if (latencyChanged || fppChanged || minChanged)
        callListeners ([&] (XDanteProcessorListener& l) { l.XdanteRoutingPropertyInfoChangedHandler (&device); });
}
