#pragma once

#include "identity/XDeviceID.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/**
    The known-device list ("Devices.xml") as it lies on the disk, read and
    judged before any of its devices is brought back.

    A list that cannot be what the system wrote is refused whole: one that is
    no regular file, one larger than a list of the allowed number of devices
    can be, one that does not parse (cut short, a stray byte, declared
    entities, nesting deeper than the parser's bound), and one that holds more
    device elements than allowed. Such a list is kept aside under a name of
    its own (keepAside) before the next write of the list replaces it, so
    that the devices and passwords it holds can still be recovered by hand.

    Stateless; any thread (the registry reads on a thread of its own); logs
    nothing: the caller says what was refused and why.
*/
namespace StoredDeviceList
{
    /** Which proxy manager a stored record goes to. */
    enum class Kind
    {
        compact,
        rack,
        dante,
        serialBridge
    };

    struct StoredDevice
    {
        Kind kind;
        std::unique_ptr<XDeviceID> record;
    };

    struct Contents
    {
        /** The records that load, in the order they are brought back: for each
            DEVICES element the compact records (rack control devices left
            out), then the rack, Dante and serial-bridge ones. */
        std::vector<StoredDevice> devices;

        /** Why the list is refused; empty when it is not (devices may then
            still be none). */
        juce::String refusal;
    };

    /** The most bytes a list of that many devices may take: far more than
        the largest record written, per device. */
    juce::int64 maxBytesFor (int maxDevices);

    /** Reads the list file and the records of its devices, or refuses it
        (with no devices) for one of the reasons above. */
    Contents read (const juce::File& file, int maxDevices);

    /** Moves a refused list to "<name>.damaged" beside it (a numbered name
        when that one is taken, so an earlier damaged list is never lost).
        The file the list now is, or a null File when it could not be moved. */
    juce::File keepAside (const juce::File& file);
}
