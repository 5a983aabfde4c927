/*
 * Puts typed values into a CPU frame, and takes them out again, at the offsets that the payload
 * structs name. Each method first asks fields() for its payload, which is null until the message
 * has been bound to a large enough buffer, so binding must come before loading or reading. Setters
 * write straight into that buffer and keep no copy. Those that answer a bool pass on whether the
 * text went in whole, and the caller must test this before it sends.
 */
#include "transport/compact/XHalvoranCPUMessages.h"

#include "foundation/XLog.h"

//==============================================================================
void XHalvoranCPUActionMessage::XloadAction (juce::uint8 value)
{
    if (auto* p = fields())
        p->writeByte (XHalvoranCPUActionPayload::action, value);
}

void XHalvoranCPUActionMessage::XreadAction (juce::uint8& value) const
{
    // The out-value changes only on success, so a caller that must tell the cases apart sets it to
    // a known value first.
    if (auto* p = fields())
        value = p->readByte (XHalvoranCPUActionPayload::action);
}

void XHalvoranCPULoadBeginMessage::XloadLoadType (juce::uint8 type)
{
    auto* p = fields();

    // Unlike the other setters here, this one reports a missing payload in the log, since its void
    // result can't tell the caller.
    if (p == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XHalvoranCPUNetlistLoadMessage->XloadLoadType: Null payload. Command aborted!");
        return;
    }

    p->writeByte (XHalvoranCPULoadBeginPayload::loadType, type);
}

bool XHalvoranCPUPasswordMessage::XloadPassword (const juce::String& password)
{
    auto* p = fields();
    // False covers both an unbound payload and a password over 8 bytes. The null test must stay
    // first, as it guards the write.
    return p != nullptr && p->writeWholeText (XHalvoranCPUPasswordPayload::password, password);
}

void XHalvoranCPUDeviceDNSSetupMessage::XloadDNSIP (const juce::uint8* address)
{
    // Only a pointer comes in, so the caller's array must hold the field's full 4 bytes.
    if (auto* p = fields())
        p->writeBytes (XHalvoranCPUDeviceDNSSetupPayload::dnsAddress, address);
}

bool XHalvoranCPURTCMessage::XloadClockText (const juce::String& text)
{
    auto* p = fields();
    // A text such as "2024-01-31 08:05:09" has 19 characters and fills the field to its last byte.
    return p != nullptr && p->writeWholeText (XHalvoranCPURTCPayload::clockText, text);
}

void XHalvoranCPURTCMessage::XreadClockText (juce::String& text) const
{
    if (auto* p = fields())
        text = p->readText (XHalvoranCPURTCPayload::clockText);
}

void XHalvoranCPUDeviceNameMessage::XloadDeviceName (const juce::String& name)
{
    // A cut name is still usable, hence writeText and no result: of 40 ASCII letters the first 32
    // are kept.
    if (auto* p = fields())
        p->writeText (XHalvoranCPUDeviceNamePayload::deviceName, name);
}

void XHalvoranCPUDeviceNameMessage::XreadDeviceName (juce::String& name) const
{
    if (auto* p = fields())
        name = p->readText (XHalvoranCPUDeviceNamePayload::deviceName);
}

//==============================================================================
bool XHalvoranCPUNetlistInfoMessage::XloadNetlistInfo (juce::uint32 size, const juce::String& hash)
{
    auto* p = fields();

    if (p == nullptr)
        return false;

    // The size is in the frame before the hash is tried. After false the frame is therefore
    // changed, but not fit to send.
    p->writeUInt32 (XHalvoranCPUNetlistInfoPayload::size, size);
    return p->writeWholeText (XHalvoranCPUNetlistInfoPayload::hash, hash);
}

void XHalvoranCPUNetlistInfoMessage::XreadNetlistInfo (juce::uint32& size, juce::String& hash) const
{
    if (auto* p = fields())
    {
        // Both out-values are set or neither is, so size and hash come from the same frame.
        size = p->readUInt32 (XHalvoranCPUNetlistInfoPayload::size);
        hash = p->readText (XHalvoranCPUNetlistInfoPayload::hash);
    }
}

bool XHalvoranCPUSchematicInfoMessage::XloadSchematicInfo (juce::uint32 size, const juce::String& hash)
{
    auto* p = fields();

    if (p == nullptr)
        return false;

    // Same offsets as the netlist information, but a payload class of its own, because fields()
    // finds the payload by class.
    p->writeUInt32 (XHalvoranCPUSchematicInfoPayload::size, size);
    return p->writeWholeText (XHalvoranCPUSchematicInfoPayload::hash, hash);
}

void XHalvoranCPUSchematicInfoMessage::XreadSchematicInfo (juce::uint32& size, juce::String& hash) const
{
    if (auto* p = fields())
    {
        size = p->readUInt32 (XHalvoranCPUSchematicInfoPayload::size);
        hash = p->readText (XHalvoranCPUSchematicInfoPayload::hash);
    }
}

void XHalvoranCPUFileInfoMessage::XreadFileInfo (juce::uint32& size, juce::String& hash) const
{
    if (auto* p = fields())
    {
        // Here the hash fills frame bytes 25 to 56 and the size follows at 57, so the netlist
        // constants would read wrong bytes.
        size = p->readUInt32 (XHalvoranCPUFileInfoPayload::size);
        hash = p->readText (XHalvoranCPUFileInfoPayload::hash);
    }
}

//==============================================================================
void XHalvoranCPUEthernetInfoMessage::loadGroup (int group, const juce::uint8* ip, const juce::uint8* gateway,
                                                 const juce::uint8* mask, juce::uint8 dhcp)
{
    using Layout = XHalvoranCPUEthernetInfoPayload;

    // Groups are 13 bytes apart: group 1 has its address at 25 + 13 = 38, gateway at 42, mask at
    // 46 and DHCP at 50. The group number is not checked here; the three callers pass 0, 1 and 2.
    if (auto* p = fields())
    {
        // writeBytes leaves a field alone for a null address.
        p->writeBytes (Layout::ip (group), ip);
        p->writeBytes (Layout::gateway (group), gateway);
        p->writeBytes (Layout::subnetMask (group), mask);
        p->writeByte (Layout::dhcp (group), dhcp);
    }
}

void XHalvoranCPUEthernetInfoMessage::XloadNetworkSetup (const juce::uint8* ip, const juce::uint8* gateway,
                                                         const juce::uint8* mask, juce::uint8 dhcp)
{
    // Touches group 0 only, so the three setters can fill one message in whatever order.
    loadGroup (0, ip, gateway, mask, dhcp);
}

void XHalvoranCPUEthernetInfoMessage::XloadDante1Setup (const juce::uint8* ip, const juce::uint8* gateway,
                                                        const juce::uint8* mask, juce::uint8 dhcp)
{
    loadGroup (1, ip, gateway, mask, dhcp);
}

void XHalvoranCPUEthernetInfoMessage::XloadDante2Setup (const juce::uint8* ip, const juce::uint8* gateway,
                                                        const juce::uint8* mask, juce::uint8 dhcp)
{
    loadGroup (2, ip, gateway, mask, dhcp);
}

//==============================================================================
void XHalvoranCPUPresetEnableMaskMessage::XloadPresetEnableMask (const juce::uint8* mask)
{
    // The source must hold 70 bytes, one for each preset.
    if (auto* p = fields())
        p->writeBytes (XHalvoranCPUPresetEnableMaskPayload::mask, mask);
}

bool XHalvoranCPUDeviceTimeZoneSetupMessage::XloadTimeZone (bool useNTP, const juce::String& timeZone)
{
    auto* p = fields();

    if (p == nullptr)
        return false;

    // Stays written even when the time zone is refused below.
    p->writeByte (XHalvoranCPUDeviceTimeZoneSetupPayload::ntp, useNTP ? 1 : 0);
    return p->writeWholeText (XHalvoranCPUDeviceTimeZoneSetupPayload::timeZone, timeZone);
}

bool XHalvoranCPUFileInfoReadMessage::XloadFileName (const juce::String& fileName)
{
    auto* p = fields();
    return p != nullptr && p->writeWholeText (XHalvoranCPUFileInfoReadPayload::fileName, fileName);
}

bool XHalvoranCPUFileLoadBeginMessage::XloadFileLoadBegin (const juce::String& fileName, juce::uint32 size,
                                                           const juce::String& hash)
{
    auto* p = fields();

    if (p == nullptr)
        return false;

    p->writeUInt32 (XHalvoranCPUFileLoadBeginPayload::size, size);

    // Both written, so that neither field keeps a part of an earlier text.
    const bool nameWhole = p->writeWholeText (XHalvoranCPUFileLoadBeginPayload::fileName, fileName);
    // Kept as a statement of its own: joined to the name's write by &&, it would be skipped after
    // a refused name.
    const bool hashWhole = p->writeWholeText (XHalvoranCPUFileLoadBeginPayload::hash, hash);
    return nameWhole && hashWhole;
}
