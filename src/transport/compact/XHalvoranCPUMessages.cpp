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
    if (auto* p = fields())
        value = p->readByte (XHalvoranCPUActionPayload::action);
}

void XHalvoranCPULoadBeginMessage::XloadLoadType (juce::uint8 type)
{
    auto* p = fields();

    if (p == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XHalvoranCPUNetlistLoadMessage->XloadLoadType: Null payload. Command aborted!");
        return;
    }

    p->writeByte (XHalvoranCPULoadBeginPayload::loadType, type);
}

void XHalvoranCPUPasswordMessage::XloadPassword (const juce::String& password)
{
    if (auto* p = fields())
        p->writeText (XHalvoranCPUPasswordPayload::password, password);
}

void XHalvoranCPUDeviceDNSSetupMessage::XloadDNSIP (const juce::uint8* address)
{
    if (auto* p = fields())
        p->writeBytes (XHalvoranCPUDeviceDNSSetupPayload::dnsAddress, address);
}

void XHalvoranCPURTCMessage::XloadClockText (const juce::String& text)
{
    if (auto* p = fields())
        p->writeText (XHalvoranCPURTCPayload::clockText, text);
}

void XHalvoranCPURTCMessage::XreadClockText (juce::String& text) const
{
    if (auto* p = fields())
        text = p->readText (XHalvoranCPURTCPayload::clockText);
}

void XHalvoranCPUDeviceNameMessage::XloadDeviceName (const juce::String& name)
{
    if (auto* p = fields())
        p->writeText (XHalvoranCPUDeviceNamePayload::deviceName, name);
}

void XHalvoranCPUDeviceNameMessage::XreadDeviceName (juce::String& name) const
{
    if (auto* p = fields())
        name = p->readText (XHalvoranCPUDeviceNamePayload::deviceName);
}

//==============================================================================
void XHalvoranCPUNetlistInfoMessage::XloadNetlistInfo (juce::uint32 size, const juce::String& hash)
{
    if (auto* p = fields())
    {
        p->writeUInt32 (XHalvoranCPUNetlistInfoPayload::size, size);
        p->writeText (XHalvoranCPUNetlistInfoPayload::hash, hash);
    }
}

void XHalvoranCPUNetlistInfoMessage::XreadNetlistInfo (juce::uint32& size, juce::String& hash) const
{
    if (auto* p = fields())
    {
        size = p->readUInt32 (XHalvoranCPUNetlistInfoPayload::size);
        hash = p->readText (XHalvoranCPUNetlistInfoPayload::hash);
    }
}

void XHalvoranCPUSchematicInfoMessage::XloadSchematicInfo (juce::uint32 size, const juce::String& hash)
{
    if (auto* p = fields())
    {
        p->writeUInt32 (XHalvoranCPUSchematicInfoPayload::size, size);
        p->writeText (XHalvoranCPUSchematicInfoPayload::hash, hash);
    }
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
        size = p->readUInt32 (XHalvoranCPUFileInfoPayload::size);
        hash = p->readText (XHalvoranCPUFileInfoPayload::hash);
    }
}

//==============================================================================
void XHalvoranCPUEthernetInfoMessage::loadGroup (int group, const juce::uint8* ip, const juce::uint8* gateway,
                                                 const juce::uint8* mask, juce::uint8 dhcp)
{
    using Layout = XHalvoranCPUEthernetInfoPayload;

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
    if (auto* p = fields())
        p->writeBytes (XHalvoranCPUPresetEnableMaskPayload::mask, mask);
}

void XHalvoranCPUDeviceTimeZoneSetupMessage::XloadTimeZone (bool useNTP, const juce::String& timeZone)
{
    if (auto* p = fields())
    {
        p->writeByte (XHalvoranCPUDeviceTimeZoneSetupPayload::ntp, useNTP ? 1 : 0);
        p->writeText (XHalvoranCPUDeviceTimeZoneSetupPayload::timeZone, timeZone);
    }
}

void XHalvoranCPUFileInfoReadMessage::XloadFileName (const juce::String& fileName)
{
    if (auto* p = fields())
        p->writeText (XHalvoranCPUFileInfoReadPayload::fileName, fileName);
}

void XHalvoranCPUFileLoadBeginMessage::XloadFileLoadBegin (const juce::String& fileName, juce::uint32 size,
                                                           const juce::String& hash)
{
    if (auto* p = fields())
    {
        p->writeText (XHalvoranCPUFileLoadBeginPayload::fileName, fileName);
        p->writeText (XHalvoranCPUFileLoadBeginPayload::hash, hash);
        p->writeUInt32 (XHalvoranCPUFileLoadBeginPayload::size, size);
    }
}
