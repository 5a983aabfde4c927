#pragma once

#include "transport/compact/XHalvoranCPUMessage.h"

/*
    The CPU messages whose payload is a fixed layout behind the CPU header,
    and their payloads. Field constants give the frame offsets and widths of
    the wire layout. Texts are padded with zero bytes and read up to the first
    0x00 or 0xFF byte. A shown text (a device name) is cut after its last whole
    character that fits; one that a cut would change (a file name, a hash, a
    password, a time zone, a clock text) is refused whole: its setter leaves
    the field empty and answers false, and the caller sends nothing.

    Each message creates its payload and finds it again by its class: an
    operation on a message whose payload is missing, of another class or not
    bound to a buffer that holds its layout does nothing (out-values keep what
    they held), without a log line unless one is named.
*/

//==============================================================================
/** A CPU message of one payload class, which it creates. */
template <typename PayloadClass>
class HalvoranCPUMessageOf : public XHalvoranCPUMessage
{
protected:
    HalvoranCPUMessageOf()              { payload = std::make_unique<PayloadClass>(); }

    /** The payload when it is of this class and bound; else null. */
    PayloadClass* fields() const        { return boundPayloadAs<PayloadClass>(); }
};

//==============================================================================
struct XHalvoranCPUActionPayload : public XHalvoranCPUPayload
{
    static constexpr Field action = frameField (25, 1);
    XHalvoranCPUActionPayload() : XHalvoranCPUPayload (7) {}
};

struct XHalvoranCPULoadBeginPayload : public XHalvoranCPUPayload
{
    static constexpr Field loadType = frameField (25, 1);
    XHalvoranCPULoadBeginPayload() : XHalvoranCPUPayload (7) {}
};

struct XHalvoranCPUPasswordPayload : public XHalvoranCPUPayload
{
    static constexpr Field password = frameField (25, 8);
    XHalvoranCPUPasswordPayload() : XHalvoranCPUPayload (14) {}
};

struct XHalvoranCPUDeviceDNSSetupPayload : public XHalvoranCPUPayload
{
    static constexpr Field dnsAddress = frameField (25, 4);
    XHalvoranCPUDeviceDNSSetupPayload() : XHalvoranCPUPayload (10) {}
};

struct XHalvoranCPURTCPayload : public XHalvoranCPUPayload
{
    /** Local time as "%Y-%m-%d %H:%M:%S": exactly the width, no terminator. */
    static constexpr Field clockText = frameField (25, 19);
    XHalvoranCPURTCPayload() : XHalvoranCPUPayload (25) {}
};

struct XHalvoranCPUDeviceNamePayload : public XHalvoranCPUPayload
{
    static constexpr Field deviceName = frameField (25, 32);
    XHalvoranCPUDeviceNamePayload() : XHalvoranCPUPayload (38) {}
};

/** Size first, then hash (the file information has them the other way). */
struct XHalvoranCPUNetlistInfoPayload : public XHalvoranCPUPayload
{
    static constexpr Field size = frameField (25, 4);
    static constexpr Field hash = frameField (29, 32);
    XHalvoranCPUNetlistInfoPayload() : XHalvoranCPUPayload (42) {}
};

struct XHalvoranCPUSchematicInfoPayload : public XHalvoranCPUPayload
{
    static constexpr Field size = frameField (25, 4);
    static constexpr Field hash = frameField (29, 32);
    XHalvoranCPUSchematicInfoPayload() : XHalvoranCPUPayload (42) {}
};

struct XHalvoranCPUFileInfoPayload : public XHalvoranCPUPayload
{
    static constexpr Field hash = frameField (25, 32);
    static constexpr Field size = frameField (57, 4);
    XHalvoranCPUFileInfoPayload() : XHalvoranCPUPayload (42) {}
};

/** Three address groups of 13 bytes: the device's own network settings, then
    its first and second Dante interface. Within a group the gateway comes
    before the mask. */
struct XHalvoranCPUEthernetInfoPayload : public XHalvoranCPUPayload
{
    static constexpr int numGroups = 3;
    static constexpr Field ip (int group)        { return frameField (25 + 13 * group, 4); }
    static constexpr Field gateway (int group)   { return frameField (29 + 13 * group, 4); }
    static constexpr Field subnetMask (int group){ return frameField (33 + 13 * group, 4); }
    static constexpr Field dhcp (int group)      { return frameField (37 + 13 * group, 1); }
    XHalvoranCPUEthernetInfoPayload() : XHalvoranCPUPayload (45) {}
};

/** One byte for each preset number 0 to 69. */
struct XHalvoranCPUPresetEnableMaskPayload : public XHalvoranCPUPayload
{
    static constexpr Field mask = frameField (25, 70);
    XHalvoranCPUPresetEnableMaskPayload() : XHalvoranCPUPayload (76) {}
};

struct XHalvoranCPUDeviceTimeZoneSetupPayload : public XHalvoranCPUPayload
{
    static constexpr Field ntp = frameField (25, 1);
    static constexpr Field timeZone = frameField (26, 80);
    XHalvoranCPUDeviceTimeZoneSetupPayload() : XHalvoranCPUPayload (87) {}
};

struct XHalvoranCPUFileInfoReadPayload : public XHalvoranCPUPayload
{
    static constexpr Field fileName = frameField (25, 120);
    XHalvoranCPUFileInfoReadPayload() : XHalvoranCPUPayload (126) {}
};

struct XHalvoranCPUFileLoadBeginPayload : public XHalvoranCPUPayload
{
    static constexpr Field fileName = frameField (25, 120);
    static constexpr Field hash = frameField (145, 32);
    static constexpr Field size = frameField (177, 4);
    XHalvoranCPUFileLoadBeginPayload() : XHalvoranCPUPayload (162) {}
};

//==============================================================================
/** A command with no more than the CPU header. */
class XHalvoranCPUCommandMessage : public HalvoranCPUMessageOf<XHalvoranCPUPayload>
{
public:
    XHalvoranCPUCommandMessage() = default;
};

class XHalvoranCPUActionMessage : public HalvoranCPUMessageOf<XHalvoranCPUActionPayload>
{
public:
    XHalvoranCPUActionMessage() = default;
    void XloadAction (juce::uint8 value);
    void XreadAction (juce::uint8& value) const;
};

class XHalvoranCPULoadBeginMessage : public HalvoranCPUMessageOf<XHalvoranCPULoadBeginPayload>
{
public:
    XHalvoranCPULoadBeginMessage() = default;

    /** Without its payload: logs "Null payload. Command aborted!". */
    void XloadLoadType (juce::uint8 type);
};

/** Carries the device password in clear, as the device expects it. */
class XHalvoranCPUPasswordMessage : public HalvoranCPUMessageOf<XHalvoranCPUPasswordPayload>
{
public:
    XHalvoranCPUPasswordMessage() = default;
    bool XloadPassword (const juce::String& password);
};

class XHalvoranCPUDeviceDNSSetupMessage : public HalvoranCPUMessageOf<XHalvoranCPUDeviceDNSSetupPayload>
{
public:
    XHalvoranCPUDeviceDNSSetupMessage() = default;

    /** Four address bytes, first octet first; null leaves the field as it is. */
    void XloadDNSIP (const juce::uint8* address);
};

class XHalvoranCPURTCMessage : public HalvoranCPUMessageOf<XHalvoranCPURTCPayload>
{
public:
    XHalvoranCPURTCMessage() = default;
    bool XloadClockText (const juce::String& text);
    void XreadClockText (juce::String& text) const;
};

class XHalvoranCPUDeviceNameMessage : public HalvoranCPUMessageOf<XHalvoranCPUDeviceNamePayload>
{
public:
    XHalvoranCPUDeviceNameMessage() = default;
    void XloadDeviceName (const juce::String& name);
    void XreadDeviceName (juce::String& name) const;
};

class XHalvoranCPUNetlistInfoMessage : public HalvoranCPUMessageOf<XHalvoranCPUNetlistInfoPayload>
{
public:
    XHalvoranCPUNetlistInfoMessage() = default;
    bool XloadNetlistInfo (juce::uint32 size, const juce::String& hash);
    void XreadNetlistInfo (juce::uint32& size, juce::String& hash) const;
};

class XHalvoranCPUSchematicInfoMessage : public HalvoranCPUMessageOf<XHalvoranCPUSchematicInfoPayload>
{
public:
    XHalvoranCPUSchematicInfoMessage() = default;
    bool XloadSchematicInfo (juce::uint32 size, const juce::String& hash);
    void XreadSchematicInfo (juce::uint32& size, juce::String& hash) const;
};

class XHalvoranCPUFileInfoMessage : public HalvoranCPUMessageOf<XHalvoranCPUFileInfoPayload>
{
public:
    XHalvoranCPUFileInfoMessage() = default;
    void XreadFileInfo (juce::uint32& size, juce::String& hash) const;
};

/** Each setter fills one address group; a null address leaves that field as
    it is, the DHCP byte is always written as given. */
class XHalvoranCPUEthernetInfoMessage : public HalvoranCPUMessageOf<XHalvoranCPUEthernetInfoPayload>
{
public:
    XHalvoranCPUEthernetInfoMessage() = default;
    void XloadNetworkSetup (const juce::uint8* ip, const juce::uint8* gateway, const juce::uint8* mask, juce::uint8 dhcp);
    void XloadDante1Setup (const juce::uint8* ip, const juce::uint8* gateway, const juce::uint8* mask, juce::uint8 dhcp);
    void XloadDante2Setup (const juce::uint8* ip, const juce::uint8* gateway, const juce::uint8* mask, juce::uint8 dhcp);

private:
    void loadGroup (int group, const juce::uint8* ip, const juce::uint8* gateway, const juce::uint8* mask, juce::uint8 dhcp);
};

class XHalvoranCPUPresetEnableMaskMessage : public HalvoranCPUMessageOf<XHalvoranCPUPresetEnableMaskPayload>
{
public:
    XHalvoranCPUPresetEnableMaskMessage() = default;

    /** Copies 70 bytes as given; null does nothing. */
    void XloadPresetEnableMask (const juce::uint8* mask);
};

class XHalvoranCPUDeviceTimeZoneSetupMessage : public HalvoranCPUMessageOf<XHalvoranCPUDeviceTimeZoneSetupPayload>
{
public:
    XHalvoranCPUDeviceTimeZoneSetupMessage() = default;
    bool XloadTimeZone (bool useNTP, const juce::String& timeZone);
};

class XHalvoranCPUFileInfoReadMessage : public HalvoranCPUMessageOf<XHalvoranCPUFileInfoReadPayload>
{
public:
    XHalvoranCPUFileInfoReadMessage() = default;
    bool XloadFileName (const juce::String& fileName);
};

class XHalvoranCPUFileLoadBeginMessage : public HalvoranCPUMessageOf<XHalvoranCPUFileLoadBeginPayload>
{
public:
    XHalvoranCPUFileLoadBeginMessage() = default;
    bool XloadFileLoadBegin (const juce::String& fileName, juce::uint32 size, const juce::String& hash);
};
