#pragma once

#include "containers/XDanteConnectionListener.h"
#include "containers/XNamedContainer.h"

class XConnectivityComponent;
class XIO;
class XSystemDanteConnectionDetailIO;

/**
    The model behind the Dante connection view: one Dante connection detail
    device per Dante device shown, and a link from a device's transmit
    channel k (output point k) to another's receive channel j (input point j)
    exactly while that receive channel is subscribed to that transmit
    channel. The links are rebuilt from what each device's mapped physical
    device reports: its name, channel counts, transmit channel names and
    labels, and the receive channels' connection texts ("channel@device",
    matched exactly against a transmit channel's name or label and a device
    name). A device without a mapped physical device takes part with no name
    and no channels. Lists from the network shorter than the channel counts
    bound the walks too.

    Made by the Dante connection view panel and owned by it; not saved, not
    undoable, not editable. Every device holds the container in its
    connection listener list from XaddChild to XremoveChild. Message thread
    only (the devices hand their Dante events over to it). Failures are log
    lines (XlogError) only.
*/
class XDanteConnectionDetailContainer : public XNamedContainer,
                                        public XDanteConnectionListener
{
public:
    XDanteConnectionDetailContainer();
    ~XDanteConnectionDetailContainer() override;

    /** The container's reset, then non-editable. */
    void XobjectInitialize() override;

    /** Adds and marks the container modified; a Dante connection detail
        device is also listened to, logged with its name and counts, and its
        links to and from the other devices are built. */
    void XaddChild (std::unique_ptr<XBaseObject> child) override;

    /** Stops listening to a Dante connection detail device, then removes it
        (its links go with it) and marks the container modified. */
    void XremoveChild (XBaseObject* child) override;

    /** Receive-channel events: codes 3 and 6 rebuild the channel's links,
        0 to 2, 4 and 5 change nothing, others are logged as invalid. */
    void XdanteConnectionInputModifiedHandler (int eventCode, XBaseDevice* device, int channelIndex) override;

    /** Transmit-channel events: code 7 links the channel to the receive
        channels subscribed to it, 8 to 15 change nothing, others are logged. */
    void XdanteConnectionOutputModifiedHandler (int eventCode, XBaseDevice* device, int channelIndex) override;

    /** Builds every link between the device and the other devices, both ways,
        and shows each subscribed receive channel's text at its point. */
    void XreConstructDanteIOConnection (XBaseDevice* device);

    /** The device's input point at the index when it is a Dante connection
        detail point; null otherwise. */
    XSystemDanteConnectionDetailIO* xgetDanteInputIO (XBaseDevice* device, int index) const;

private:
    /** The Dante data of a device as its mapped physical device reports it. */
    struct DanteData
    {
        juce::String name;
        int receiveCount = 0;
        int transmitCount = 0;
        juce::StringArray transmitNames;
        juce::StringArray transmitLabels;
        juce::StringArray receiveConnections;

        bool transmitChannelMatches (int k, const juce::String& channel) const;
    };

    struct DeviceEntry
    {
        XBaseDevice* device;
        XConnectivityComponent* component;
        DanteData data;
    };

    void xreConstructDanteInputConnection (XBaseDevice* device, int channelIndex);
    void xreConstructDanteOutputConnection (XBaseDevice* device, int channelIndex);

    static DanteData readDanteData (const XBaseDevice& device);
    static DeviceEntry makeEntry (XBaseDevice& device);
    juce::Array<DeviceEntry> getDetailDevices() const;

    /** Links E.out[k] to D.in[j] unless the output point is missing or already links there. */
    static void linkOnce (const DeviceEntry& source, int k, const DeviceEntry& destination, int j);

    /** Deletes every link into the point from an output of a device, stopping
        (true) at the first that the split text still matches when given. */
    bool unlinkInto (XIO& point, const DeviceEntry& destination, const juce::String* channel,
                     const juce::String* deviceName);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteConnectionDetailContainer)
};
