#pragma once

#include "transport/compact/XHalvoranCPUMessages.h"

class XDeviceID;

//==============================================================================
/** The identity of a compact device as its device-information frame carries
    it: 1024 bytes behind the CPU header. */
struct XHalvoranCPUDeviceInfoPayload : public XHalvoranCPUPayload
{
    static constexpr int numPasswordSlots = 8;
    static constexpr int numDanteInterfaces = 2;

    static constexpr Field analogId = frameField (25, 1);
    static constexpr Field analogVersion = frameField (26, 1);
    static constexpr Field modelName = frameField (27, 32);
    static constexpr Field version = frameField (59, 16);
    /** Slot 0 carries PASSWORD0; the other slots are sent as zeros. */
    static constexpr Field passwordSlot (int slot)      { return frameField (75 + 8 * slot, 8); }
    static constexpr Field mac = frameField (139, 6);
    static constexpr Field ip = frameField (145, 4);
    static constexpr Field gateway = frameField (149, 4);
    static constexpr Field subnetMask = frameField (153, 4);
    static constexpr Field name = frameField (157, 32);
    static constexpr Field dhcp = frameField (189, 1);
    static constexpr Field lastRecalledPreset = frameField (190, 1);
    static constexpr Field uninit = frameField (191, 1);
    static constexpr Field bootId = frameField (192, 2);
    static constexpr Field panelId = frameField (194, 1);
    static constexpr Field panelVersion = frameField (195, 1);
    /** The two identity bytes that follow PANEL_VERSION. */
    static constexpr Field panelTrailingByte (int index) { return frameField (196 + index, 1); }
    static constexpr Field danteIp (int index)       { return frameField (198 + 13 * index, 4); }
    static constexpr Field danteGateway (int index)  { return frameField (202 + 13 * index, 4); }
    static constexpr Field danteSubnet (int index)   { return frameField (206 + 13 * index, 4); }
    static constexpr Field danteDhcp (int index)     { return frameField (210 + 13 * index, 1); }
    /** The low byte of CONSOLE_APP. */
    static constexpr Field consoleApp = frameField (224, 1);
    /** 1 when an upgrade is pending, 0xFF when not; only 1 reads as pending. */
    static constexpr Field firmwareUpgrade = frameField (225, 1);
    static constexpr Field unused = frameField (226, 823);

    XHalvoranCPUDeviceInfoPayload() : XHalvoranCPUPayload (1030) {}
};

/** The settings of a site manager, 1024 bytes behind the CPU header; only
    read. The first 81 bytes after the header are laid out as the time-zone
    set-up. */
struct XHalvoranCPUDeviceSorvikInfoPayload : public XHalvoranCPUPayload
{
    static constexpr int numTexts = 6;

    static constexpr Field ntp = frameField (25, 1);
    static constexpr Field timeZone = frameField (26, 80);
    static constexpr Field dnsAddress = frameField (106, 4);

    /** The six texts, each read 33 bytes wide. Text 4 has only 6 bytes of its
        own (209-214): without a zero byte there it runs on into text 5. */
    static constexpr Field text (int index)
    {
        constexpr int offsets[numTexts] = { 110, 143, 176, 209, 215, 248 };
        return frameField (offsets[index], 33);
    }

    XHalvoranCPUDeviceSorvikInfoPayload() : XHalvoranCPUPayload (1030) {}
};

//==============================================================================
/**
    The device-information message: the own identity sent to devices, or a
    device's identity received. Only compact identities (XHalvoranDeviceID)
    are written or read; other kinds are left alone.

    The frame carries the device password (PASSWORD0) in clear, as devices
    expect it; it is never logged.
*/
class XHalvoranCPUDeviceInfoMessage : public HalvoranCPUMessageOf<XHalvoranCPUDeviceInfoPayload>
{
public:
    XHalvoranCPUDeviceInfoMessage() = default;

    /** Fills every field from the identity: texts cut to their widths, flags
        as 1 or 0, FW_UPGRADE as 1 or 0xFF, the unused bytes and password
        slots 1-7 zero. */
    void XloadDeviceInfo (const XDeviceID& identity);

    /** Writes every field into the identity: its ID becomes the MAC read as a
        48-bit number; the IP goes through the identity's IP setter, then
        gateway and mask, and the broadcast address follows. */
    void XreadDeviceInfo (XDeviceID& identity) const;
};

/** A site manager's settings as it reports them. */
class XHalvoranCPUDeviceSorvikInfoMessage : public HalvoranCPUMessageOf<XHalvoranCPUDeviceSorvikInfoPayload>
{
public:
    XHalvoranCPUDeviceSorvikInfoMessage() = default;

    /** NTP is set only when its byte is 1. */
    void XreadTimeZone (bool& useNTP, juce::String& timeZone) const;

    /** Copies the four DNS address bytes as they stand; null does nothing. */
    void XreadDNSIP (juce::uint8* address) const;

    /** Replaces texts with the six texts, in order. */
    void XreadSorvikTexts (juce::StringArray& texts) const;
};
