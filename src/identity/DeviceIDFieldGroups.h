#pragma once

#include "identity/XDeviceID.h"

/**
    Groups of fields that the rack and compact identity records both hold,
    each read from and written to the record's element as a whole.

    Plain values owned by their record; the record's thread. Writers return
    false at the first write the stream refuses.
*/

/** The addresses of one of the device's two Dante interfaces, in dotted
    order, and its DHCP byte. Index 0 is saved in the attributes ending "_1",
    index 1 in those ending "_2". */
struct XDeviceID::DanteInterfaceAddresses
{
    juce::uint8 ip[4] = {};
    juce::uint8 gateway[4] = {};
    juce::uint8 subnetMask[4] = {};
    juce::uint8 dhcp = 1;

    bool operator== (const DanteInterfaceAddresses& other) const noexcept;
    bool operator!= (const DanteInterfaceAddresses& other) const noexcept { return ! operator== (other); }

    /** The name of an attribute of interface index 0 or 1. */
    static juce::String attributeName (const char* prefix, int index);

    /** DANTE_IP_, DANTE_GATEWAY_, DANTE_SUBNET_ and DANTE_DHCP_ of the
        interface; malformed addresses read as zero bytes. */
    void read (const juce::XmlElement& element, int index);
    bool write (juce::OutputStream& stream, int index) const;
};

/** DNS_IP, NTP and TIMEZONE: the time settings the device reports. */
struct XDeviceID::TimeSettings
{
    juce::uint8 dnsIp[4] = {};
    bool ntp = false;
    juce::String timeZone;

    bool operator== (const TimeSettings& other) const noexcept;

    /** Copies four DNS server address bytes in dotted order. */
    void setDNSServer (const juce::uint8* addressBytes);

    void read (const juce::XmlElement& element);

    /** DNS_IP and NTP always, TIMEZONE only when it is not empty. */
    bool write (juce::OutputStream& stream) const;
};

/** NETLIST_SIZE, NETLIST_HASH, SCHEMATIC_SIZE and SCHEMATIC_HASH: the design
    last loaded into the device. */
struct XDeviceID::LoadedDesign
{
    juce::uint32 netlistSize = 0;
    juce::String netlistHash;
    juce::uint32 schematicSize = 0;
    juce::String schematicHash;

    void read (const juce::XmlElement& element);

    /** All four, the hashes entity-encoded. */
    bool write (juce::OutputStream& stream) const;
};
