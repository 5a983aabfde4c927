/*
 * Lets tests drive the code that commands Dante devices with no device present, then check which
 * operations it asked for and in what order. Both processors install themselves through
 * setInstance and inherit the recorder, so each keeps a list of its own and the order between
 * routing and monitoring calls cannot be read from them. A call becomes text at once; the test
 * reads it back as a copy or counts it by prefix, and clears the list between steps. Since each
 * destructor puts back the pointer its constructor was given, nested fakes of one kind must go in
 * reverse order of creation.
 */
#pragma once

#include "dante/DanteProcessorRoles.h"
#include "dante/XDanteListeners.h"
#include "dante/XDanteProcessDevice.h"

#include <juce_core/juce_core.h>

#include <functional>

/**
    Recording stand-ins for the routing and control-and-monitoring processors
    of Dante control. Each registers itself while it lives (the processor
    registered before comes back when it goes) and writes every call it gets
    as one line, "operation device [value]", in calls. Opening a device marks
    the record as the real processor does (openPending, reopenTicks 0, a
    routing device); closing clears it. onBackgroundCommand says whether a
    background update was sent.

    Header-only; link harborline_dante. Calls may come from the Dante
    processing thread: the record is guarded.
*/
class FakeDanteRecorder
{
public:
    void record (const juce::String& line)
    {
        const juce::ScopedLock sl (lock);
        lines.add (line);
    }

    /* Returns a copy made under the lock, so a test can walk it while the processing thread adds
       lines; calls made afterwards do not show in it. */
    juce::StringArray calls() const
    {
        const juce::ScopedLock sl (lock);
        return lines;
    }

    /* Plain prefix match on the whole line: "ping A" counts "ping A" and "ping A retry", but also
       "ping A2". End the prefix with a space, or compare whole lines from calls(), where one
       device's name begins another's. */
    int count (const juce::String& prefix) const
    {
        const juce::ScopedLock sl (lock);
        int n = 0;

        for (const auto& line : lines)
            n += line.startsWith (prefix) ? 1 : 0;

        return n;
    }

    /* Forgets the lines only; what the calls did to the devices stays. */
    void clear()
    {
        const juce::ScopedLock sl (lock);
        lines.clear();
    }

private:
    juce::CriticalSection lock;
    juce::StringArray lines;
};

/* Methods that take a device read its name during the call, so the device must not be null, and
   lines already written keep the name it had then. */
class FakeDanteRoutingProcessor final : public DanteRoutingOperations, public FakeDanteRecorder
{
public:
    FakeDanteRoutingProcessor() : previous (DanteRoutingOperations::setInstance (this)) {}
    ~FakeDanteRoutingProcessor() override { DanteRoutingOperations::setInstance (previous); }

    void XaddListener (XDanteProcessorListener*) override             { record ("addListener"); }
    void XremoveListener (XDanteProcessorListener*) override          { record ("removeListener"); }
    void XinitializeRoutingService (dapi_t*) override                 { record ("initialize"); }
    void XsendRoutingCapabilitiesQurey (XDanteProcessDevice* d) override { record ("capabilities " + d->name); }

    void XopenDevice (XDanteProcessDevice* d) override
    {
        record ("open " + d->name);
        d->openPending = true;
        d->reopenTicks = 0;
        /* Only a non-null mark: it points to an int, so it must not be dereferenced or given to
           the Dante API. All devices opened here share the one address, which means nothing once
           the fake is gone. Nothing in this fake sets openPending back to false, closing included. */
        d->routingDevice = reinterpret_cast<dr_device_t*> (&routingDeviceStandIn);
    }

    void XpingDevice (XDanteProcessDevice* d, bool retry) override    { record ("ping " + d->name + (retry ? " retry" : "")); }
    void XclearOutstandingDeviceRequest (XDanteProcessDevice* d) override { record ("clearRequests " + d->name); }
    /* The five update methods share a word and differ by number: "update " counts them together,
       "update 4 " only the receive flows. */
    void XupdateTransmitChannelInfo (XDanteProcessDevice* d) override { record ("update 0 " + d->name); }
    void XupdateReceiveChannelInfo (XDanteProcessDevice* d) override  { record ("update 1 " + d->name); }
    void XupdateTransmitLabel (XDanteProcessDevice* d) override       { record ("update 2 " + d->name); }
    void XupdateReceiveChannelFlow (XDanteProcessDevice* d) override  { record ("update 4 " + d->name); }
    void XupdatePropertyInfo (XDanteProcessDevice* d) override        { record ("update 5 " + d->name); }

    /* Records the new name without applying it: later lines for the device still carry the old
       one. */
    void XsetDanteDeviceName (XDanteProcessDevice* d, const juce::String& n) override { record ("rename " + d->name + " " + n); }

    void XsetDanteUnicastPerformance (XDanteProcessDevice* d, juce::uint32 latency, juce::uint16 frames) override
    {
        record ("performance " + d->name + " " + juce::String (latency) + " " + juce::String (frames));
    }

    void XsetTransmitChannelEnable (XDanteProcessDevice* d, juce::uint32 c, bool on) override { record (channelLine ("txEnable", d, c, on)); }
    void XsetTransmitChannelMute (XDanteProcessDevice* d, juce::uint32 c, bool on) override   { record (channelLine ("txMute", d, c, on)); }
    void XsetReceiveChannelMute (XDanteProcessDevice* d, juce::uint32 c, bool on) override    { record (channelLine ("rxMute", d, c, on)); }

    /* Brackets keep labels with spaces apart, new before old: channel 3 of A going from "Old" to
       "Lead Vox" reads "txLabel A 3 [Lead Vox] [Old]". */
    void XsetTransmitChannelLabel (XDanteProcessDevice* d, juce::uint32 c, const juce::String& newLabel,
                                   const juce::String& oldLabel) override
    {
        record ("txLabel " + d->name + " " + juce::String (c) + " [" + newLabel + "] [" + oldLabel + "]");
    }

    void XsetReceiveChannelName (XDanteProcessDevice* d, juce::uint32 c, const juce::String& n) override
    {
        record ("rxName " + d->name + " " + juce::String (c) + " [" + n + "]");
    }

    /* The line turns the arguments round, channel before device: txDevice "Stage" and txChannel
       "Mic 1" on channel 2 of A give "subscribe A 2 Mic 1@Stage". */
    void XsubscribeReceiveChannel (XDanteProcessDevice* d, juce::uint32 c, const juce::String& txDevice,
                                   const juce::String& txChannel) override
    {
        record ("subscribe " + d->name + " " + juce::String (c) + " " + txChannel + "@" + txDevice);
    }

    void XunSubscribeReceiveChannel (XDanteProcessDevice* d, juce::uint32 c) override { record ("unsubscribe " + d->name + " " + juce::String (c)); }

    void closeRoutingDevice (XDanteProcessDevice* d) override
    {
        record ("close " + d->name);
        d->routingDevice = nullptr;
    }

    void XsendNextBackgroundUpdateChannelCommand() override           { record ("background"); }
    void xcheckOutstandingRequestTimeout() override                   { record ("routingTimeouts"); }
    void releaseAtTeardown() override                                 { record ("release"); }

private:
    /* Flags end the line as 1 or 0: muting transmit channel 5 of A gives "txMute A 5 1". */
    static juce::String channelLine (const char* what, XDanteProcessDevice* d, juce::uint32 c, bool on)
    {
        return juce::String (what) + " " + d->name + " " + juce::String (c) + " " + juce::String ((int) on);
    }

    DanteRoutingOperations* previous;
    /* Only its address is used, never its value. */
    int routingDeviceStandIn = 0;
};

class FakeDanteConmonProcessor final : public DanteConmonOperations, public FakeDanteRecorder
{
public:
    FakeDanteConmonProcessor() : previous (DanteConmonOperations::setInstance (this)) {}
    ~FakeDanteConmonProcessor() override { DanteConmonOperations::setInstance (previous); }

    void XaddListener (XDanteProcessorListener*) override              { record ("addListener"); }
    void XremoveListener (XDanteProcessorListener*) override           { record ("removeListener"); }
    void XinitializeConmonService (dapi_t*) override                   { record ("initialize"); }
    void XregisterDeviceKeepAliveMessage (XDanteProcessDevice* d) override { record ("keepAlive " + d->name); }
    /* Shares its word with the routing fake's line, which ends in a channel number; the separate
       lists keep them apart. */
    void XunRegisterDeviceKeepAliveMessage (XDanteProcessDevice* d) override { record ("unsubscribe " + d->name); }
    void XclearOutstandingDeviceRequest (XDanteProcessDevice* d) override  { record ("clearRequests " + d->name); }
    void XqueryDeviceAdditionalInformation (XDanteProcessDevice* d) override { record ("additional " + d->name); }

    void XsetEncoding (XDanteProcessDevice* d, juce::uint32 e) override          { record ("encoding " + d->name + " " + juce::String (e)); }
    void XsetSampleRate (XDanteProcessDevice* d, juce::uint32 r) override        { record ("srate " + d->name + " " + juce::String (r)); }
    void XsetClockingSlaveOnly (XDanteProcessDevice* d, bool on) override       { record ("slaveOnly " + d->name + " " + juce::String ((int) on)); }
    void XsetClockingPreferredMaster (XDanteProcessDevice* d, bool on) override { record ("preferred " + d->name + " " + juce::String ((int) on)); }

    /* The index is decimal, the four addresses hex without prefix or padding, so 0x0a000001 reads
       "a000001" and an unset 0 reads "0". Widening to 64 bits keeps values with the top bit set
       positive: 0xc0a80001 stays "c0a80001". */
    void XsetInterfaceStatic (XDanteProcessDevice* d, juce::uint16 i, juce::uint32 address, juce::uint32 netmask,
                              juce::uint32 dns, juce::uint32 gateway) override
    {
        record ("static " + d->name + " " + juce::String (i) + " " + juce::String::toHexString ((juce::int64) address) + " "
                + juce::String::toHexString ((juce::int64) netmask) + " " + juce::String::toHexString ((juce::int64) dns) + " "
                + juce::String::toHexString ((juce::int64) gateway));
    }

    void XsetInterfaceDynamic (XDanteProcessDevice* d, juce::uint16 i) override { record ("dynamic " + d->name + " " + juce::String (i)); }
    void XclearIfstatErrors (XDanteProcessDevice* d) override                  { record ("clearErrors " + d->name); }
    void XqueryIfstats (XDanteProcessDevice* d) override                       { record ("ifstats " + d->name); }
    void XsendIdentify (XDanteProcessDevice* d) override                       { record ("identify " + d->name); }
    void XsendSysReset (XDanteProcessDevice* d) override                       { record ("reset " + d->name); }

    void XsendConmonQuery (XDanteProcessDevice* d, juce::uint16 type) override
    {
        record ("query " + d->name + " " + juce::String (type));
    }

    void xcheckOutstandingRequestTimeout() override                    { record ("conmonTimeouts"); }
    void superviseConnection() override                                { record ("supervise"); }
    /* Answers from the test's setting and, like the interface name below, leaves no line. */
    DanteMonitoringState getMonitoringState() const override           { return monitoringState; }

    /* The hook runs on the caller's thread after the line is written and the lock released, so it
       can already find the call in the record. */
    void XsetConmonManagerInterface (juce::int32 index) override
    {
        record ("interface " + juce::String (index));

        if (onInterface)
            onInterface();
    }

    /* The same name whatever index was set before. */
    juce::String XgetConmonActiveInterfaceName() override              { return "eth0"; }
    void releaseAtTeardown() override                                  { record ("release"); }

    /* Optional. The recorder's lock does not cover this or monitoringState, so set both before
       another thread can call in. */
    std::function<void()> onInterface;
    DanteMonitoringState monitoringState = DanteMonitoringState::available;

private:
    /* Declared last, so the hook and the state are ready before the constructor registers this
       object. */
    DanteConmonOperations* previous;
};
