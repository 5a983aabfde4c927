/*
 * Turns device settings and actions into commands addressed by target path. The plain setters
 * format their value as text, hand it to a TCP sender and return that sender's result, without
 * checking the identity themselves. Resetting a device and changing its network data try TCP first
 * and fall back to a broadcast, so a device that TCP cannot reach may still take them. The
 * device-information request waits for its reply and feeds it to the reply reader, while the
 * connection update drops existing connections rather than opening new ones.
 */
#include "services/XDravikService.h"

#include "services/RackFrameText.h"

#include "identity/XDravikDeviceID.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"

namespace
{
    constexpr const char* firmwarePath = "/root/tmp/Firmware.zip";

    // Takes the first dotted number from the top byte, so the result does not depend on the
    // machine's byte order: 0xC0A8010A gives the bytes 192, 168, 1, 10.
    juce::String dottedText (juce::uint32 address)
    {
        juce::uint8 bytes[4] = { (juce::uint8) (address >> 24), (juce::uint8) (address >> 16),
                                 (juce::uint8) (address >> 8), (juce::uint8) address };
        return XUtility::XipBytesToString (bytes);
    }

    // Stores the lowest byte first by shifting, whatever the host's own byte order: 0xC0A8010A
    // becomes 0A 01 A8 C0. The destination needs room for four bytes but no alignment.
    void writeLittleEndian (juce::uint32 value, juce::uint8* destination)
    {
        for (int i = 0; i < 4; ++i)
            destination[i] = (juce::uint8) (value >> (8 * i));
    }
}

//==============================================================================
bool XDravikService::XsetDeviceRTClock (const XDeviceID* identity, const juce::String& clockText)
{
    return XsendTCPStringCommand (identity, XdravikCommandSetStr, "/Sys/Clock", clockText);
}

bool XDravikService::XsetDeviceTimeZone (const XDeviceID* identity, const juce::String& timeZone)
{
    return XsendTCPStringCommand (identity, XdravikCommandSetStr, "/Sys/TimeZone", timeZone);
}

bool XDravikService::XsetDeviceNTPEnable (const XDeviceID* identity, bool enable)
{
    return XsendTCPCommand (identity, "/Sys/NTPEnable", RackFrameText::flagText (enable));
}

// The address must carry its first dotted number in the top byte, unlike the network-order values
// that ethernetSetupRequested hands to its listeners.
bool XDravikService::XsetDeviceDNSIp (const XDeviceID* identity, juce::uint32 address)
{
    return XsendTCPStringCommand (identity, XdravikCommandSetStr, "/Sys/DNSIp", dottedText (address));
}

bool XDravikService::XsetDeviceName (const XDeviceID* identity, const juce::String& name)
{
    return XsendTCPStringCommand (identity, XdravikCommandSetStr, "/Dev/Name", name);
}

bool XDravikService::XsetDevicePassword (const XDeviceID* identity, const juce::String& password)
{
    return XsendTCPStringCommand (identity, XdravikCommandSetStr, "/Dev/Password", password);
}

bool XDravikService::XsetDeviceCurrentPreset (const XDeviceID* identity, juce::uint32 preset, juce::uint64 onConnection)
{
    return XsendTCPCommand (identity, "/Dev/CurrentPreset", juce::String (preset), onConnection);
}

bool XDravikService::XsetDevicePowerOnPreset (const XDeviceID* identity, juce::uint16 preset)
{
    return XsendTCPCommand (identity, "/Dev/PowerOnPreset", juce::String (preset));
}

bool XDravikService::XsetDeviceSamplingRate (const XDeviceID* identity, juce::int32 rate)
{
    // Goes through the NoReply sender, unlike the other settings here, so the result says nothing
    // about an answer from the device.
    return XsendTCPCommandNoReply (identity, "/Dev/SamplingRate", juce::String (rate));
}

bool XDravikService::XsetDeviceControllerEnable (const XDeviceID* identity, bool enable)
{
    return XsendTCPCommand (identity, "/Dev/Controller/Enable", RackFrameText::flagText (enable));
}

bool XDravikService::XsetDeviceSchedulerEnable (const XDeviceID* identity, bool enable)
{
    return XsendTCPCommand (identity, "/Dev/Scheduler/Enable", RackFrameText::flagText (enable));
}

bool XDravikService::XsetDeviceMute (const XDeviceID* identity, bool mute)
{
    return XsendTCPCommand (identity, "/Dev/Mute", RackFrameText::flagText (mute));
}

bool XDravikService::XsetDeviceFlash (const XDeviceID* identity, bool flash)
{
    return XsendTCPCommand (identity, "/Dev/Flash", RackFrameText::flagText (flash));
}

bool XDravikService::XclearDeviceData (const XDeviceID* identity)
{
    return XsendTCPStringCommand (identity, XdravikCommandRun, "/Dev/ClearData", "1");
}

bool XDravikService::XinitializeDeviceNetlist (const XDeviceID* identity)
{
    return XsendTCPStringCommand (identity, XdravikCommandRun, "/Dev/NetlistInit", "1");
}

bool XDravikService::XrunDeviceNetlist (const XDeviceID* identity)
{
    return XsendTCPStringCommand (identity, XdravikCommandRun, "/Dev/NetlistRun", "1");
}

bool XDravikService::XrunDeviceFirmware (const XDeviceID* identity)
{
    // The value is the firmware path, where the other Run commands here carry "1".
    return XsendTCPStringCommandNoReply (identity, "/Dev/FirmwareRun", firmwarePath);
}

//==============================================================================
bool XDravikService::XresetDevice (const XDeviceID* identity)
{
    // Checked here because the broadcast fallback dereferences identity.
    if (identity == nullptr)
        return false;

    // A device out of TCP reach may still hear the broadcast.
    if (XsendSimpleTCPStringCommand (identity))
        return true;

    return broadcastToDevice (*identity, XdravikCommandReset, {}, {});
}

// Packs 17 bytes without gaps: address at 0 to 3, gateway at 4 to 7, subnet mask at 8 to 11, the
// DHCP flag at 12 and the DNS server at 13 to 16. The DNS field starts at an odd offset, which is
// why the numbers are written byte by byte. The record must have room for all 17.
void XDravikService::writeNetworkConfigRecord (juce::uint32 ipAddress, juce::uint32 gateway, juce::uint32 subnetMask,
                                               bool dhcp, juce::uint32 dnsServer, juce::uint8* record)
{
    writeLittleEndian (ipAddress, record);
    writeLittleEndian (gateway, record + 4);
    writeLittleEndian (subnetMask, record + 8);
    record[12] = dhcp ? 1 : 0;
    writeLittleEndian (dnsServer, record + 13);
}

bool XDravikService::XsetDeviceNetworkConfig (const XDeviceID* identity, juce::uint32 ipAddress, juce::uint32 gateway,
                                              juce::uint32 subnetMask, bool dhcp, juce::uint32 dnsServer)
{
    if (identity == nullptr)
        return false;

    juce::uint8 record[networkConfigRecordSize];
    writeNetworkConfigRecord (ipAddress, gateway, subnetMask, dhcp, dnsServer, record);

    if (XsendTCPBinaryCommand (identity, XdravikCommandUpload, "/Sys/NetworkConfig", record, networkConfigRecordSize))
        return true;

    // Reached only when the upload returned false. Paths and values are listed in the same order,
    // for example the third path "/Sys/Subnet" beside the mask, so a new field needs the same
    // position in both lists.
    return broadcastToDevice (*identity, XdravikCommandSetEthernet,
                              { "/Sys/Ip", "/Sys/Gateway", "/Sys/Subnet", "/Sys/Dhcp", "/Sys/DNSIp" },
                              { dottedText (ipAddress), dottedText (gateway), dottedText (subnetMask),
                                RackFrameText::flagText (dhcp), dottedText (dnsServer) });
}

//==============================================================================
bool XDravikService::XsendDeviceInfoRequest (const XDeviceID* identity)
{
    // The cast gives null both for a null identity and for a device of another kind, so one test
    // covers both.
    const auto* rack = dynamic_cast<const XDravikDeviceID*> (identity);

    if (rack == nullptr)
        return false;

    juce::MemoryBlock reply ((size_t) replyBlockBytes);
    int replyLength = 0;
    // Starts as a failure, so a request that cannot be made at all ends in the same error line as
    // one that went unanswered.
    int result = -1;

    if (controlClient != nullptr && deviceInfoRequest.XgetOutputBuffer() != nullptr && rack->XgetControlPort() != 0)
        result = controlClient->XsendMessageAndGetReply (rack->XgetID(), rack->XgetIPAddressText(),
                                                         (int) rack->XgetControlPort(),
                                                         deviceInfoRequest.XgetOutputBuffer(),
                                                         (int) deviceInfoRequest.XgetUsedLength(), reply, replyLength);

    // Whatever the reply's command word, its segments decide.
    XDravikStringMessage parsed;

    // A positive result is also the number of reply bytes to parse. True means that a reply frame
    // was parsed; the handler reports it to the listeners only when its content names a usable
    // device.
    if (result > 0 && parsed.XinterpretMessageBuffer (reply.getData(), result)
         && xhandleDeviceInfoReplyMessage (parsed))
        return true;

    XUtility::XlogMessage (XUtility::XlogError, "XDravikService::XsendDeviceInfoRequest: Error getting device info from device");
    return false;
}

// Closes the device's update connection and, on request, its control connection. A client that
// does not exist is passed over and the answer is still true; false means only that identity is
// not a rack device.
bool XDravikService::XupdateDeviceTCPConnection (const XDeviceID* identity, bool alsoControlConnection)
{
    const auto* rack = dynamic_cast<const XDravikDeviceID*> (identity);

    if (rack == nullptr)
        return false;

    if (alsoControlConnection && controlClient != nullptr)
        controlClient->XdeactivateConnection (rack->XgetID(), rack->XgetIPAddressText(), (int) rack->XgetControlPort());

    if (updateClient != nullptr)
    {
        // Unsubscribing comes first, while the update connection it concerns has not yet been
        // deactivated.
        xunscribeAllforUpdateTCPConnection (rack->XgetID(), rack->XgetIPAddressText(), (int) rack->XgetUpdatePort());
        updateClient->XdeactivateConnection (rack->XgetID(), rack->XgetIPAddressText(), (int) rack->XgetUpdatePort());
    }

    return true;
}
