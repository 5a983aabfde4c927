/*
 * Keeps the drawn links between Dante devices in step with the subscriptions their mapped physical
 * devices report. Each receive channel's subscription text names a channel and a device, which are
 * matched against the other devices' transmit names and labels. Adding a device registers this
 * container as its listener and links it both ways; later events rebuild a single input or output
 * channel. Device data is read afresh for each operation instead of being stored, so every rebuild
 * works on the state of that moment.
 */
#include "containers/XDanteConnectionDetailContainer.h"

#include "containers/XBaseDevice.h"
#include "containers/XSystemIO.h"
#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"
#include "foundation/XTextChecks.h"
#include "model/XConnectivityComponent.h"
#include "model/XLink.h"

namespace
{
    constexpr const char* className = "XDanteConnectionDetailContainer";

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    void logInvalidObject (const char* operation)
    {
        logError (juce::String (className) + "::" + operation + ": Invalid object type passed in!");
    }

    /** "channel@device" split at its first at sign; both empty without one. */
    struct ConnectionText
    {
        // For "Mic 1@Stage" the channel is "Mic 1" and the device "Stage". Text without an at sign
        // counts as no subscription.
        explicit ConnectionText (const juce::String& text)
        {
            if (text.containsChar ('@'))
                XUtility::XsplitAtSign (text, device, channel);
        }

        // Only the device part decides. As it is non-empty for every subscription, a device whose
        // Dante name is empty can never be matched as a source.
        bool isSubscribed() const noexcept      { return device.isNotEmpty(); }

        juce::String channel;
        juce::String device;
    };

    // A list the device has not supplied is treated like an empty one, which the clamping in
    // readDanteData then turns into a count of 0.
    juce::StringArray listOrEmpty (const std::optional<juce::StringArray>& list)
    {
        return list.has_value() ? *list : juce::StringArray();
    }

    void mark (XIO* point)
    {
        if (point != nullptr)
            point->XsetModified (true);
    }

    // Tells whether the device can report connection changes, which is what makes it take part in
    // linking.
    bool isDetailDevice (XBaseDevice* device)
    {
        return dynamic_cast<DanteConnectionDetailDevice*> (device) != nullptr;
    }
}

//==============================================================================
bool XDanteConnectionDetailContainer::DanteData::transmitChannelMatches (int k, const juce::String& channel) const
{
    // A subscription may use either the channel's name or its label. Each list has its own bounds
    // check because the two can differ in length.
    return (k < transmitNames.size() && transmitNames[k] == channel)
        || (k < transmitLabels.size() && transmitLabels[k] == channel);
}

//==============================================================================
XDanteConnectionDetailContainer::XDanteConnectionDetailContainer()
{
    setNonEditable (true);
}

XDanteConnectionDetailContainer::~XDanteConnectionDetailContainer()
{
    // The devices hold a pointer to this listener, so it is taken back here, while the children
    // still exist; the base class is destroyed only afterwards.
    for (auto* child : getChildren())
        if (auto* detail = dynamic_cast<DanteConnectionDetailDevice*> (child))
            detail->removeConnectionListener (this);
}

void XDanteConnectionDetailContainer::XobjectInitialize()
{
    XNamedContainer::XobjectInitialize();
    setNonEditable (true);
}

//==============================================================================
XDanteConnectionDetailContainer::DanteData XDanteConnectionDetailContainer::readDanteData (const XBaseDevice& device)
{
    DanteData data;
    auto* physical = device.getMappedPhysicalDevice();

    // An unmapped device is no error: it gets default data, and its entry still stands in the
    // device list.
    if (physical == nullptr)
        return data;

    data.name = physical->XgetDanteDeviceName();
    data.receiveCount = physical->getDanteInputCount();
    data.transmitCount = physical->getDanteOutputCount();
    data.transmitNames = listOrEmpty (physical->getDanteTransmitChannelNames());
    data.transmitLabels = listOrEmpty (physical->getDanteTransmitChannelLabels());
    data.receiveConnections = listOrEmpty (physical->getDanteReceiveConnectionNames());

    // The lists come from the network and may be shorter than the counts.
    data.receiveCount = juce::jlimit (0, data.receiveConnections.size(), data.receiveCount);
    // Transmit channels need only a name or a label, so the longer list sets the limit: a count of
    // 16 with 8 names and 12 labels becomes 12. The receive count is held to its one list, which
    // lets later loops index it without a check.
    data.transmitCount = juce::jlimit (0, juce::jmax (data.transmitNames.size(), data.transmitLabels.size()),
                                       data.transmitCount);
    return data;
}

XDanteConnectionDetailContainer::DeviceEntry XDanteConnectionDetailContainer::makeEntry (XBaseDevice& device)
{
    // The component is null when the device is no connectivity component; users of an entry must
    // check it. The entry does not own the device.
    return { &device, dynamic_cast<XConnectivityComponent*> (&device), readDanteData (device) };
}

juce::Array<XDanteConnectionDetailContainer::DeviceEntry> XDanteConnectionDetailContainer::getDetailDevices() const
{
    // Reads the data of every detail device on each call, so callers get a snapshot and should ask
    // once per operation rather than inside an inner loop.
    juce::Array<DeviceEntry> entries;

    for (auto* child : getChildren())
        if (auto* device = dynamic_cast<XBaseDevice*> (child))
            if (isDetailDevice (device))
                entries.add (makeEntry (*device));

    return entries;
}

void XDanteConnectionDetailContainer::linkOnce (const DeviceEntry& source, int k, const DeviceEntry& destination, int j)
{
    if (source.component == nullptr || destination.component == nullptr)
        return;

    // The index is the zero-based Dante channel, which is also the index of the point: transmit
    // channel k leaves from output point k, receive channel j enters at input point j.
    auto* output = source.component->XgetOutputPoint (k);
    auto* input = destination.component->XgetInputPoint (j);

    if (output == nullptr || input == nullptr)
        return;

    const auto sourceID = source.component->XgetComponentID();
    const auto destinationID = destination.component->XgetComponentID();

    // The same pair can be found again by a later rebuild, so an existing link is kept and its
    // points are not marked modified.
    if (output->XcheckLinkAlreadyExists (sourceID, k, destinationID, j))
        return;

    if (output->XcreateNewOutputLink (sourceID, k, destinationID, j) == nullptr)
        return;

    // Marked only once a link was really made, so a refused or repeated link changes nothing.
    mark (input);
    mark (output);
}

// Deletes the links that end at the point, until it meets one that fits the given channel and
// device; that link is kept and the answer is true. With null for both, no link can fit, so all
// that are found go and the answer is false. Links from sources visited before the fitting one are
// already deleted by then, and sources after it are not looked at.
bool XDanteConnectionDetailContainer::unlinkInto (XIO& point, const DeviceEntry& destination, const juce::String* channel,
                                                  const juce::String* deviceName)
{
    // The receiving device itself included: a channel subscribed to its own
    // device's output loses that link like any other.
    for (const auto& source : getDetailDevices())
    {
        if (source.component == nullptr)
            continue;

        for (int k = 0; k < source.data.transmitCount; ++k)
        {
            auto* output = source.component->XgetOutputPoint (k);
            auto* link = output != nullptr ? output->XgetOutputLinkToPoint (&point) : nullptr;

            if (link == nullptr)
                continue;

            // The device name is compared as well as the channel, because different devices can
            // use the same channel names.
            if (channel != nullptr && deviceName != nullptr && source.data.name == *deviceName
                && source.data.transmitChannelMatches (k, *channel))
                return true;

            output->XdeleteOutputSourceLink (link);
            mark (&point);
            mark (output);
        }
    }

    juce::ignoreUnused (destination);
    return false;
}

//==============================================================================
void XDanteConnectionDetailContainer::XaddChild (std::unique_ptr<XBaseObject> child)
{
    // The raw pointer is taken before the move, which leaves the unique_ptr empty; the container
    // owns the child from the next line on.
    auto* device = dynamic_cast<XBaseDevice*> (child.get());
    XNamedContainer::XaddChild (std::move (child));

    if (device == nullptr || ! isDetailDevice (device))
        return;

    dynamic_cast<DanteConnectionDetailDevice*> (device)->addConnectionListener (this);

    const auto data = readDanteData (*device);
    logError ("Adding Device :" + XUtility::escapeForLog (data.name) + " numIn:" + juce::String (data.receiveCount)
              + " numOut:" + juce::String (data.transmitCount));

    // Comes after the child has joined and the listener is registered, so the device is linked
    // with every detail device that was there before it.
    XreConstructDanteIOConnection (device);
}

void XDanteConnectionDetailContainer::XremoveChild (XBaseObject* child)
{
    // Only a child that is really held here is unregistered, and before the base class removes it,
    // after which the pointer may no longer be used.
    if (auto* detail = dynamic_cast<DanteConnectionDetailDevice*> (child))
        if (getChildren().contains (child))
            detail->removeConnectionListener (this);

    XNamedContainer::XremoveChild (child);
}

//==============================================================================
void XDanteConnectionDetailContainer::XdanteConnectionInputModifiedHandler (int eventCode, XBaseDevice* device,
                                                                         int channelIndex)
{
    // A null device passes on purpose: the rebuild method then logs it as an invalid object. A
    // device of another type is ignored silently.
    if (device != nullptr && ! isDetailDevice (device))
        return;

    switch (eventCode)
    {
        // Events 3 and 6 rebuild the one input channel. The other known codes are listed apart so
        // that only a truly unknown code reaches the log.
        case 3:
        case 6:
            xreConstructDanteInputConnection (device, channelIndex);
            break;

        case 0: case 1: case 2: case 4: case 5:
            break;

        default:
            logError (juce::String (className) + "::XdanteConnectionInputModifiedHandler: Invalid event type:"
                      + juce::String (eventCode));
            break;
    }
}

void XDanteConnectionDetailContainer::XdanteConnectionOutputModifiedHandler (int eventCode, XBaseDevice* device,
                                                                          int channelIndex)
{
    if (device != nullptr && ! isDetailDevice (device))
        return;

    switch (eventCode)
    {
        // Event 7 alone rebuilds an output; codes 8 to 15 are known and need nothing here. Codes 0
        // to 6 belong to the input handler and would be logged as invalid.
        case 7:
            xreConstructDanteOutputConnection (device, channelIndex);
            break;

        case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15:
            break;

        default:
            logError (juce::String (className) + "::XdanteConnectionOutputModifiedHandler: Invalid event type:"
                      + juce::String (eventCode));
            break;
    }
}

//==============================================================================
XSystemDanteConnectionDetailIO* XDanteConnectionDetailContainer::xgetDanteInputIO (XBaseDevice* device, int index) const
{
    if (device == nullptr)
    {
        logInvalidObject ("xgetDanteInputIO");
        return nullptr;
    }

    auto* component = dynamic_cast<XConnectivityComponent*> (device);
    return component != nullptr ? dynamic_cast<XSystemDanteConnectionDetailIO*> (component->XgetInputPoint (index))
                                : nullptr;
}

// Only adds links and never deletes any, so it fits a newly added device. Both directions are
// needed, since the new device may be the source of existing subscriptions as well as a receiver.
void XDanteConnectionDetailContainer::XreConstructDanteIOConnection (XBaseDevice* device)
{
    if (device == nullptr)
    {
        logInvalidObject ("XreConstructDanteIOConnection");
        return;
    }

    const auto added = makeEntry (*device);

    for (const auto& other : getDetailDevices())
    {
        // The device is already among the children when XaddChild calls this, so it has to be
        // passed over here.
        if (other.device == device)
            continue;

        // The other device's receive channels subscribed to the added one...
        for (int j = 0; j < other.data.receiveCount; ++j)
        {
            const ConnectionText text (other.data.receiveConnections[j]);

            if (! text.isSubscribed() || text.device != added.data.name)
                continue;

            // Goes on after a match: if one channel's name equals another channel's label, both
            // are linked.
            for (int k = 0; k < added.data.transmitCount; ++k)
                if (added.data.transmitChannelMatches (k, text.channel))
                    linkOnce (added, k, other, j);
        }

        // ...and the added device's receive channels subscribed to the other.
        for (int j = 0; j < added.data.receiveCount; ++j)
        {
            const ConnectionText text (added.data.receiveConnections[j]);

            if (! text.isSubscribed() || text.device != other.data.name)
                continue;

            for (int k = 0; k < other.data.transmitCount; ++k)
                if (other.data.transmitChannelMatches (k, text.channel))
                    linkOnce (other, k, added, j);
        }
    }

    // The text is shown for every non-empty entry, even when its source device is not in this
    // container and no link could be drawn.
    for (int j = 0; j < added.data.receiveCount; ++j)
    {
        const auto& text = added.data.receiveConnections[j];

        if (text.isNotEmpty())
            if (auto* point = xgetDanteInputIO (device, j))
                point->XaddConnectionText (text);
    }
}

// Links the receivers that subscribe to this one output channel. Links already there are left
// alone, even where the channel's name has changed and no longer fits.
void XDanteConnectionDetailContainer::xreConstructDanteOutputConnection (XBaseDevice* device, int channelIndex)
{
    if (device == nullptr)
    {
        logInvalidObject ("xreConstructDanteOutputConnection");
        return;
    }

    const auto changed = makeEntry (*device);

    // Checked against the clamped count, so an event for a channel the device has not listed yet
    // does nothing.
    if (channelIndex < 0 || channelIndex >= changed.data.transmitCount)
        return;

    for (const auto& other : getDetailDevices())
    {
        if (other.device == device)
            continue;

        for (int j = 0; j < other.data.receiveCount; ++j)
        {
            const ConnectionText text (other.data.receiveConnections[j]);

            if (text.isSubscribed() && text.device == changed.data.name
                && changed.data.transmitChannelMatches (channelIndex, text.channel))
                linkOnce (changed, channelIndex, other, j);
        }
    }
}

// Brings one input in line with its subscription: the old text goes, links that no longer fit are
// deleted, and the new source is linked unless it already was.
void XDanteConnectionDetailContainer::xreConstructDanteInputConnection (XBaseDevice* device, int channelIndex)
{
    if (device == nullptr)
    {
        logInvalidObject ("xreConstructDanteInputConnection");
        return;
    }

    const auto receiver = makeEntry (*device);
    auto* point = receiver.component != nullptr ? receiver.component->XgetInputPoint (channelIndex) : nullptr;
    auto* shownPoint = dynamic_cast<XSystemDanteConnectionDetailIO*> (point);

    // Cleared before any of the exits below, so an input that has lost its subscription keeps no
    // old text; the paths that are subscribed put it back.
    if (shownPoint != nullptr)
        shownPoint->XclearConnectionText();

    // An index outside the list gives empty text, which is then handled like an ended subscription
    // and removes the input's links.
    const auto connection = channelIndex >= 0 && channelIndex < receiver.data.receiveCount
                                ? receiver.data.receiveConnections[channelIndex] : juce::String();
    const ConnectionText text (connection);

    if (point == nullptr)
        return;

    if (! text.isSubscribed())
    {
        // No wanted source is passed, so every link found into this point is removed.
        unlinkInto (*point, receiver, nullptr, nullptr);
        return;
    }

    if (unlinkInto (*point, receiver, &text.channel, &text.device))
    {
        // Already shown: the link stays, and so does the text.
        if (shownPoint != nullptr)
            shownPoint->XaddConnectionText (connection);

        return;
    }

    if (shownPoint != nullptr)
        shownPoint->XaddConnectionText (connection);

    // Reached only when no fitting link was left. The receiver itself is among the sources here,
    // so a channel subscribed to its own device is linked too.
    for (const auto& source : getDetailDevices())
    {
        if (source.data.name != text.device)
            continue;

        for (int k = 0; k < source.data.transmitCount; ++k)
            if (source.data.transmitChannelMatches (k, text.channel))
                linkOnce (source, k, receiver, channelIndex);
    }
}
