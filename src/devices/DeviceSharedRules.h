#pragma once

#include <juce_core/juce_core.h>

#include <optional>

class DiscoveredDevice;
class XBOMItem;
class XComponent;
class XConnectivityComponent;
class XIO;
class XManufacturerDefinition;
class XObjectPropertyTable;

/**
    The rules the rack device base and the compact device base share, on
    either component chain: the Dante channel exchange with an attached
    Dante-capable device, the Dante output label rule, the manufacturer and
    model rows, the modified mark of a mapping change, the duplicate control
    IP message and the firmware and password state of the attached device.

    Free functions on the caller's objects; message thread, like the devices.
*/
namespace DeviceSharedRules
{
    /** The IO kind code of Dante (network audio) points. */
    constexpr int networkAudioKind = 2;

    /** A Dante proxy's channel tables hold this many texts. */
    constexpr int maxDanteChannels = 128;

    /** Network audio inputs take the receive-channel names, network audio
        outputs the transmit-channel labels (the names where a label is
        empty), each at its Dante index when that is below the device's
        count and the table size. The counts are DANTE_NUM_IN and DANTE_NUM_OUT. */
    void updateDanteNames (XConnectivityComponent& component, DiscoveredDevice& device,
                           int& receiveCount, int& transmitCount);

    /** Transmit side: each network audio output, numbered from 0, whose label
        differs from the transmit-channel name gets its label sent; every
        further channel up to DANTE_NUM_OUT gets an empty label. Receive side:
        each network audio input gets its label sent as receive-channel name
        where it differs, then its subscription connected or cleared; every
        further channel up to DANTE_NUM_IN is cleared. */
    void pushDanteChannels (XConnectivityComponent& component, DiscoveredDevice& device);

    /** Asks for the mute (or unmute) of the transmit channel of every network
        audio output, numbered from 0. */
    void setDanteTransmitMutes (XConnectivityComponent& component, DiscoveredDevice& device, bool mute);

    /** The label rule of Dante outputs: false with message row 224 for an
        empty label, false with row 225 and the label when another network
        audio output carries it. Nothing (the caller's rule applies) for
        every other point. */
    std::optional<bool> validateDanteOutputLabel (const XConnectivityComponent& component, const XIO* point,
                                                  const juce::String& label, juce::String& errorText);

    /** Rows 20 and 42: with a definition, its manufacturer and model, read-
        only, unless its manufacturer is "Unknown", when the user's texts
        replace them where not empty and the rows are editable (within the
        permissions); without a definition, the user's texts, editable. */
    void fillMakerRows (XObjectPropertyTable& table, const XComponent& component, const XManufacturerDefinition* definition,
                        bool permission1, bool permission2);

    /** Manufacturer and model of a bill-of-material entry: the definition's
        (none without one), replaced by the user's texts where they are not empty. */
    void fillMakerEntry (XBOMItem& item, const XComponent& component, const XManufacturerDefinition* definition);

    /** Marks the component modified when a mapping change took effect; the
        answer is the change's own. */
    bool markModifiedIf (XComponent& component, bool changed);

    /** True, with messages 233, 234, 235 around the address and the device
        name, when the address is exactly the device's control IP. */
    bool checkDuplicateControlIP (const juce::String& ipAddress, const juce::String& deviceControlIP,
                                  const juce::String& deviceName, juce::String& message);

    /** 0, 1 or 2 from the proxy state word of a compact- or rack-family
        device with a proxy (bit value 8 gives 0, else bit value 4 gives 1,
        else 2; no identity gives 2); 0 without proxy or device. A Dante
        device answers danteAnswer, any other 0. */
    int getFirmwareSupportState (const DiscoveredDevice* device, int danteAnswer);

    /** Whether the device's identity carries a password, and whether it is
        empty or the one the user logged in with (false without a device). */
    bool hasDevicePassword (const DiscoveredDevice* device);
    bool isDeviceLoggedIn (const DiscoveredDevice* device);

    /** Whether a file name a definition gives stays inside the folder it is
        looked up in: no path separator and no "..". */
    bool isPlainFileName (const juce::String& name);
}
