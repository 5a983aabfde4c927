/*
 * Turns configuration requests that name a device into calls on the routing or the conmon
 * processor. A public method checks or shapes its arguments on the caller's thread where that is
 * needed, then passes a closure to runRequest, which has the device looked up and the closure run
 * as work of the Dante processing thread. Nothing is returned: an unknown device gives a log line,
 * and a processor that does not exist drops the request without one. Since the work can run after
 * the method has returned, the closures given to runRequest hold copies of the arguments.
 */
#include "dante/XDanteBase.h"

#include "dante/DanteProcessorRoles.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteProcessDeviceList.h"
#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"

#include <limits>

namespace
{
    // Added to the not-found line of the two subscription requests, which concern one receive
    // channel; with channel 5 the line ends in " Or Channel Number:5".
    juce::String channelSuffix (juce::int32 channel)
    {
        return " Or Channel Number:" + juce::String (channel);
    }

    // Negative indexes become numbers the processors refuse as too large.
    juce::uint32 channelNumber (juce::int32 channel)
    {
        // For example, -1 becomes 4294967295.
        return (juce::uint32) channel;
    }

    // The call runs before this returns, so the callers' lambdas may capture by reference. With no
    // routing processor it is skipped without a log line.
    template <typename Call>
    void withRouting (Call&& call)
    {
        if (auto* routing = DanteRoutingOperations::getInstance())
            call (*routing);
    }

    // Same contract as withRouting, for the conmon processor.
    template <typename Call>
    void withConmon (Call&& call)
    {
        if (auto* conmon = DanteConmonOperations::getInstance())
            call (*conmon);
    }
}

//==============================================================================
void XDanteBase::runRequest (const char* notFoundLine, const juce::String& deviceName, const juce::String& notFoundSuffix,
                             std::function<void (XDanteBase&, XDanteProcessDevice&)> work)
{
    // The records and the Dante API belong to the processing thread.
    const juce::String line (notFoundLine);

    // The closure owns its strings and the work, because it may run after runRequest has returned.
    // The device is looked up inside it, so a device removed between the request and its turn is
    // reported as not found instead of being reached through an old pointer.
    XDanteBrowseProcessor::XgetInstance()->runOnProcessingThread ([line, deviceName, notFoundSuffix, work = std::move (work)]
    {
        auto* base = getInstanceIfExists();
        auto* device = XDanteProcessDeviceList::XgetInstance()->XgetProcessDevice (deviceName);

        if (base == nullptr || device == nullptr)
        {
            XUtility::XlogMessageString (XUtility::XlogError, line + XUtility::escapeForLog (deviceName) + notFoundSuffix);
            return;
        }

        work (*base, *device);
    });
}

//==============================================================================
void XDanteBase::XconfigSetDeviceName (const juce::String& deviceName, const juce::String& newName)
{
    runRequest ("XDanteBase::XconfigSetDeviceName: Cannot obtain dante device:", deviceName, {},
                [newName] (XDanteBase& base, XDanteProcessDevice& device) { base.renameDevice (device, newName); });
}

// Reached through runRequest. The rename has to come first, because it needs the record that
// removeDevice is asked to drop at the end; nothing here uses the record after that.
void XDanteBase::renameDevice (XDanteProcessDevice& device, const juce::String& newName)
{
    withRouting ([&] (DanteRoutingOperations& routing) { routing.XsetDanteDeviceName (&device, newName); });
    XUtility::XlogMessageString (XUtility::XlogError, "XDanteBase::XconfigSetDeviceName: Device Renamed to :" + XUtility::escapeForLog (newName));

    // Puts the open state back to its start, not pending, not opened and with 5 retries left,
    // before the removal.
    device.openPending = false;
    device.opened = false;
    device.reopenTicks = 0;
    device.reopenRetries = 5;

    // Gone under the old name; browsing reports it again under the new one.
    removeDevice (device.name);
}

void XDanteBase::XconfigSetDeviceTransmitChannelEnable (const juce::String& deviceName, juce::int32 channel, bool enable)
{
    // The [=] copies channel and enable into the queued work; the inner [&] only refers to those
    // copies and is used up before the work ends. The other channel requests below follow the same
    // pattern.
    runRequest ("XDanteBase::XconfigSetDeviceTransmitChannelEnable: Cannot obtain dante device:", deviceName, {},
                [=] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withRouting ([&] (DanteRoutingOperations& r) { r.XsetTransmitChannelEnable (&device, channelNumber (channel), enable); });
                });
}

void XDanteBase::XconfigSetDeviceTransmitChannelMute (const juce::String& deviceName, juce::int32 channel, bool mute)
{
    runRequest ("XDanteBase::XconfigSetDeviceTransmitChannelMute: Cannot obtain dante device:", deviceName, {},
                [=] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withRouting ([&] (DanteRoutingOperations& r) { r.XsetTransmitChannelMute (&device, channelNumber (channel), mute); });
                });
}

void XDanteBase::XconfigSetDeviceReceiveChannelMute (const juce::String& deviceName, juce::int32 channel, bool mute)
{
    runRequest ("XDanteBase::XconfigSetDeviceReceiveChannelMute: Cannot obtain dante device:", deviceName, {},
                [=] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withRouting ([&] (DanteRoutingOperations& r) { r.XsetReceiveChannelMute (&device, channelNumber (channel), mute); });
                });
}

// Both labels go along, the new one first and the old one second; as both are strings, swapped
// arguments would still compile.
void XDanteBase::XconfigSetDeviceTransmitChannelLabel (const juce::String& deviceName, juce::int32 channel,
                                                       const juce::String& newLabel, const juce::String& oldLabel)
{
    runRequest ("XDanteBase::XconfigSetDeviceTransmitChannelLabel: Cannot obtain dante device:", deviceName, {},
                [=] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withRouting ([&] (DanteRoutingOperations& r)
                    {
                        r.XsetTransmitChannelLabel (&device, channelNumber (channel), newLabel, oldLabel);
                    });
                });
}

// The channel counts from 0 and the default name from 1, with at least two digits: channel 0 gives
// "01", 8 gives "09", 99 gives "100". The default is worked out before queueing, so the processor
// gets a non-empty name either way.
void XDanteBase::XconfigSetDeviceReceiveChannelName (const juce::String& deviceName, juce::int32 channel, const juce::String& newName)
{
    // An empty name gives the channel back its number.
    const auto name = newName.isNotEmpty() ? newName : juce::String (channel + 1).paddedLeft ('0', 2);

    runRequest ("XDanteBase::XconfigSetDeviceReceiveChannelName: Cannot obtain dante device:", deviceName, {},
                [=] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withRouting ([&] (DanteRoutingOperations& r) { r.XsetReceiveChannelName (&device, channelNumber (channel), name); });
                });
}

void XDanteBase::XconfigClearDeviceReceiveChannel (const juce::String& deviceName, juce::int32 channel)
{
    runRequest ("XDanteBase::XconfigClearDeviceReceiveChannel: Cannot obtain destination device :", deviceName, channelSuffix (channel),
                [=] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withRouting ([&] (DanteRoutingOperations& r) { r.XunSubscribeReceiveChannel (&device, channelNumber (channel)); });
                });
}

// Only the receiving device is looked up. The source is passed on as two names, so this method
// does not need it to be in the device list.
void XDanteBase::XconfigConnectDeviceReceiveChannel (const juce::String& deviceName, juce::int32 channel,
                                                     const juce::String& transmitDevice, const juce::String& transmitChannel)
{
    runRequest ("XDanteBase::XconfigConnectDeviceReceiveChannel: Cannot obtain destination device :", deviceName, channelSuffix (channel),
                [=] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withRouting ([&] (DanteRoutingOperations& r)
                    {
                        r.XsubscribeReceiveChannel (&device, channelNumber (channel), transmitDevice, transmitChannel);
                    });
                });
}

// The check runs on the caller's thread, before anything is queued. The largest values let through
// are 4294967295 for the latency and 65535 for the frames. Cut to size, a latency of 4294968296
// would have become 1000, and 65552 frames would have become 16.
void XDanteBase::XconfigDeviceUnicastPerformance (const juce::String& deviceName, juce::uint64 latencyUs, juce::uint64 framesPerPacket)
{
    // The routing request carries 32 bits of latency and 16 of frames: a
    // larger value would arrive cut, so it is refused instead.
    if (latencyUs > std::numeric_limits<juce::uint32>::max() || framesPerPacket > std::numeric_limits<juce::uint16>::max())
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteBase::XconfigDeviceUnicastPerformance: Value out of range for device :"
                                                              + XUtility::escapeForLog (deviceName) + " latency:" + juce::String (latencyUs)
                                                              + " frames:" + juce::String (framesPerPacket));
        return;
    }

    runRequest ("XDanteBase::XconfigDeviceUnicastPerformance: Cannot obtain destination device :", deviceName, {},
                [=] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withRouting ([&] (DanteRoutingOperations& r)
                    {
                        r.XsetDanteUnicastPerformance (&device, (juce::uint32) latencyUs, (juce::uint16) framesPerPacket);
                    });
                });
}

//==============================================================================
void XDanteBase::XconfigDeviceInterfaceStatic (const juce::String& deviceName, juce::int32 interfaceIndex, juce::uint32 address,
                                               juce::uint32 netmask, juce::uint32 dnsServer, juce::uint32 gateway)
{
    // The four addresses go on as they come; no byte order is changed here, so the caller has to
    // deliver them in the order XsetInterfaceStatic takes.
    runRequest ("XDanteBase::XconfigDeviceInterfaceStatic: Cannot obtain destination device :", deviceName, {},
                [=] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withConmon ([&] (DanteConmonOperations& c)
                    {
                        c.XsetInterfaceStatic (&device, (juce::uint16) interfaceIndex, address, netmask, dnsServer, gateway);
                        // The reset goes out last: sent first, it could restart the device before
                        // the new addresses reached it. This request therefore also interrupts a
                        // device that is in use.
                        c.XsendSysReset (&device);
                    });
                });
}

void XDanteBase::XconfigDeviceInterfaceDynamic (const juce::String& deviceName, juce::int32 interfaceIndex)
{
    runRequest ("XDanteBase::XconfigDeviceInterfaceDynamic: Cannot obtain destination device :", deviceName, {},
                [=] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withConmon ([&] (DanteConmonOperations& c)
                    {
                        c.XsetInterfaceDynamic (&device, (juce::uint16) interfaceIndex);
                        // As with the static setup, the reset must follow the setting; a caller
                        // needs no XsendDeviceSoftReset of its own afterwards.
                        c.XsendSysReset (&device);
                    });
                });
}

// No reset follows here or in the sample rate and clocking requests, unlike the interface ones.
void XDanteBase::XconfigEncodingFormat (const juce::String& deviceName, juce::uint32 encoding)
{
    runRequest ("XDanteBase::XconfigEncodingFormat: Cannot obtain destination device :", deviceName, {},
                [=] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withConmon ([&] (DanteConmonOperations& c) { c.XsetEncoding (&device, encoding); });
                });
}

void XDanteBase::XconfigSamplingRate (const juce::String& deviceName, juce::uint32 rate)
{
    runRequest ("XDanteBase::XconfigSamplingRate: Cannot obtain destination device :", deviceName, {},
                [=] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withConmon ([&] (DanteConmonOperations& c) { c.XsetSampleRate (&device, rate); });
                });
}

void XDanteBase::XconfigClockingSlaveOnly (const juce::String& deviceName, bool slaveOnly)
{
    runRequest ("XDanteBase::XconfigClockingSlaveOnly: Cannot obtain destination device :", deviceName, {},
                [=] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withConmon ([&] (DanteConmonOperations& c) { c.XsetClockingSlaveOnly (&device, slaveOnly); });
                });
}

// Sends only the preferred master setting; slave only is a request of its own, so changing one
// here does not send the other.
void XDanteBase::XconfigClockingPerferredMaster (const juce::String& deviceName, bool preferredMaster)
{
    runRequest ("XDanteBase::XconfigClockingPerferredMaster: Cannot obtain destination device :", deviceName, {},
                [=] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withConmon ([&] (DanteConmonOperations& c) { c.XsetClockingPreferredMaster (&device, preferredMaster); });
                });
}

// Sends the clear and nothing else; asking for the statistics afterwards is a separate request,
// XsendDeviceIfstatQuery.
void XDanteBase::XsendDeviceIfstatClearError (const juce::String& deviceName)
{
    runRequest ("XDanteBase::XsendDeviceIfstatClearError: Cannot obtain destination device :", deviceName, {},
                [] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withConmon ([&] (DanteConmonOperations& c) { c.XclearIfstatErrors (&device); });
                });
}

// Only sends the question; the statistics do not come back through this method.
void XDanteBase::XsendDeviceIfstatQuery (const juce::String& deviceName)
{
    runRequest ("XDanteBase::XsendDeviceIfstatQuery: Cannot obtain destination device :", deviceName, {},
                [] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withConmon ([&] (DanteConmonOperations& c) { c.XqueryIfstats (&device); });
                });
}

void XDanteBase::XsendDeviceIdentify (const juce::String& deviceName)
{
    runRequest ("XDanteBase::XsendDeviceIdentify: Cannot obtain destination device :", deviceName, {},
                [] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withConmon ([&] (DanteConmonOperations& c) { c.XsendIdentify (&device); });
                });
}

// Sends the same reset as the interface requests, but with no setting before it.
void XDanteBase::XsendDeviceSoftReset (const juce::String& deviceName)
{
    runRequest ("XDanteBase::XsendDeviceSoftReset: Cannot obtain destination device :", deviceName, {},
                [] (XDanteBase&, XDanteProcessDevice& device)
                {
                    withConmon ([&] (DanteConmonOperations& c) { c.XsendSysReset (&device); });
                });
}
