/*
 * Turns the Dante notifications of one device into calls to two lists of listeners. Each channel
 * notification picks an event code and goes through postConnectionEvent; the identity and details
 * notifications post their own calls. The posted work runs later through callOnMessageThread, and
 * only there are the lists read. Both lists are walked as copies and checked against the live
 * list, so listeners may come and go while they are told. Connection listeners get a code, the
 * device and a channel, not the new text or value.
 */
#include "devices/XDanteConnectionDetailDevice.h"

#include "foundation/XLog.h"

#include <algorithm>

namespace
{
    // Null and a listener already in the list are ignored, so one remove undoes any number of
    // adds.
    template <typename Listener>
    void addOnce (std::vector<Listener*>& list, Listener* listener)
    {
        if (listener != nullptr && std::find (list.begin(), list.end(), listener) == list.end())
            list.push_back (listener);
    }

    // Erasing the first match is enough, because addOnce keeps each entry unique. Removing a
    // listener that is not in the list does nothing.
    template <typename Listener>
    void removeFirst (std::vector<Listener*>& list, Listener* listener)
    {
        auto found = std::find (list.begin(), list.end(), listener);

        if (found != list.end())
            list.erase (found);
    }

    // Receive-side and transmit-side event codes of the connection listeners.
    namespace Codes
    {
        // The codes ending in Off are sent when the flag of a notification is false; the two rate
        // codes have no such partner. The numbers reach the listeners as they are, so a changed
        // value here must be changed there too.
        constexpr int receiveNameOff = 0, receiveMuteOff = 1, receiveRate = 2, receiveConnectionOff = 3;
        constexpr int receiveName = 4, receiveMute = 5, receiveConnection = 6;
        constexpr int transmitNameOff = 7, transmitLabelOff = 8, transmitMuteOff = 9, transmitRate = 10;
        constexpr int transmitEnableOff = 11, transmitName = 12, transmitLabel = 13, transmitMute = 14;
        constexpr int transmitEnable = 15;
    }
}

XDanteConnectionDetailDevice::XDanteConnectionDetailDevice (DiscoveredDevice* physicalDevice)
    : XDanteDevice (physicalDevice)
{
}

XDanteConnectionDetailDevice::~XDanteConnectionDetailDevice() = default;

void XDanteConnectionDetailDevice::XobjectInitialize()
{
    // The label is cleared, but the registered listeners stay.
    label.clear();
    XDanteDevice::XobjectInitialize();
}

void XDanteConnectionDetailDevice::XobjectClone (XBaseObject& target, bool complete) const
{
    // The base part is copied before the type of the target is checked, so a target of another
    // type still gets it. The listener lists are not copied: the target keeps its own.
    XDanteDevice::XobjectClone (target, complete);

    if (auto* detail = dynamic_cast<XDanteConnectionDetailDevice*> (&target))
        detail->label = label;
    else
        XUtility::XlogMessage (XUtility::XlogError, "XDanteConnectionDetailDevice::XobjectClone: Invalid object type!");
}

void XDanteConnectionDetailDevice::addConnectionListener (XDanteConnectionListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    addOnce (connectionListeners, listener);
}

void XDanteConnectionDetailDevice::removeConnectionListener (XDanteConnectionListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    removeFirst (connectionListeners, listener);
}

void XDanteConnectionDetailDevice::addDetailListener (XDanteDetailListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    addOnce (detailListeners, listener);
}

void XDanteConnectionDetailDevice::removeDetailListener (XDanteDetailListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    removeFirst (detailListeners, listener);
}

bool XDanteConnectionDetailDevice::XsetCustomMasterCardConfig (int, int receiveCount, int transmitCount)
{
    // The braces set every entry to zero, so card kinds other than the detail entry get no points.
    // Counts of 64 and 32 give 64 at the input entry and 32 at the output entry.
    std::array<int, XDeviceIOCard::numCardKinds> inputs {}, outputs {};
    inputs[detailChannelEntry] = receiveCount;
    outputs[detailChannelEntry] = transmitCount;
    return applyMasterCardCounts (inputs, outputs);
}

//==============================================================================
void XDanteConnectionDetailDevice::tellConnectionListeners (Side side, int eventCode, int channel)
{
    // A copy: a listener may remove itself while it is told.
    const auto listeners = connectionListeners;

    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
    {
        // A listener told earlier in this round may have removed this one, which may no longer
        // exist, so the live list is asked before the pointer is used. A listener added during the
        // round is not in the copy and first hears the next event.
        if (std::find (connectionListeners.begin(), connectionListeners.end(), *it) == connectionListeners.end())
            continue;

        if (side == Side::input)
            (*it)->XdanteConnectionInputModifiedHandler (eventCode, this, channel);
        else
            (*it)->XdanteConnectionOutputModifiedHandler (eventCode, this, channel);
    }
}

void XDanteConnectionDetailDevice::postConnectionEvent (Side side, int eventCode, int channel, bool sendChange)
{
    // Captures values and not this: the device may be gone when the message runs, and
    // callOnMessageThread then drops the call.
    callOnMessageThread ([side, eventCode, channel, sendChange] (XDanteDevice& device)
    {
        // The cast holds because callOnMessageThread hands back the same object that posted the
        // call.
        auto& detail = static_cast<XDanteConnectionDetailDevice&> (device);
        detail.tellConnectionListeners (side, eventCode, channel);

        // Sent after the connection listeners have been told, so they have handled the event
        // before the change message is asked for.
        if (sendChange)
            XComponent::xsendChangeMessage (&detail);
    });
}

void XDanteConnectionDetailDevice::XdanteDeviceIdentityChanged (const juce::String& deviceName, const juce::String&,
                                                                const juce::String&)
{
    // The name is captured as a copy, since the caller's string may be gone by the time the call
    // runs.
    callOnMessageThread ([deviceName] (XDanteDevice& device)
    {
        device.XreplaceName (deviceName);
        XComponent::xsendChangeMessage (&device);
    });
}

void XDanteConnectionDetailDevice::XdanteDeviceDetailsChanged()
{
    callOnMessageThread ([] (XDanteDevice& device)
    {
        auto& detail = static_cast<XDanteConnectionDetailDevice&> (device);
        // The same copy and live check as in tellConnectionListeners, for the detail listeners.
        const auto listeners = detail.detailListeners;

        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
            if (std::find (detail.detailListeners.begin(), detail.detailListeners.end(), *it) != detail.detailListeners.end())
                (*it)->XdanteDetailsChanged();
    });
}

void XDanteConnectionDetailDevice::XdanteTransmitChannelNameChanged (bool flag, int channel, const juce::String&)
{
    // A true flag sends code 12, a false one code 7, and both are followed by a change message.
    postConnectionEvent (Side::output, flag ? Codes::transmitName : Codes::transmitNameOff, channel, true);
}

void XDanteConnectionDetailDevice::XdanteTransmitChannelLabelChanged (bool flag, int channel, const juce::String&)
{
    postConnectionEvent (Side::output, flag ? Codes::transmitLabel : Codes::transmitLabelOff, channel, true);
}

void XDanteConnectionDetailDevice::XdanteTransmitChannelEnableChanged (bool flag, int channel, bool)
{
    // No change message here: an enable change reaches the connection listeners alone.
    postConnectionEvent (Side::output, flag ? Codes::transmitEnable : Codes::transmitEnableOff, channel, false);
}

void XDanteConnectionDetailDevice::XdanteTransmitChannelMuteChanged (bool flag, int channel, bool)
{
    postConnectionEvent (Side::output, flag ? Codes::transmitMute : Codes::transmitMuteOff, channel, true);
}

void XDanteConnectionDetailDevice::XdanteTransmitChannelSamplingRateChanged (int channel, juce::int64)
{
    // The new rate is not passed on and there is no flag, so one code serves every rate change.
    postConnectionEvent (Side::output, Codes::transmitRate, channel, false);
}

void XDanteConnectionDetailDevice::XdanteReceiveChannelChanged (bool flag, int channel, const juce::String&)
{
    postConnectionEvent (Side::input, flag ? Codes::receiveName : Codes::receiveNameOff, channel, true);
}

void XDanteConnectionDetailDevice::XdanteReceiveChannelMuteChanged (bool flag, int channel, bool)
{
    // Unlike a transmit mute, a receive mute sends no change message.
    postConnectionEvent (Side::input, flag ? Codes::receiveMute : Codes::receiveMuteOff, channel, false);
}

void XDanteConnectionDetailDevice::XdanteReceiveChannelConnectionChanged (bool flag, int channel, const juce::String&)
{
    // Code 6 for a true flag, 3 for a false one, to the connection listeners alone.
    postConnectionEvent (Side::input, flag ? Codes::receiveConnection : Codes::receiveConnectionOff, channel, false);
}

void XDanteConnectionDetailDevice::XdanteReceiveChannelSamplingRateChanged (int channel, juce::int64)
{
    postConnectionEvent (Side::input, Codes::receiveRate, channel, false);
}
