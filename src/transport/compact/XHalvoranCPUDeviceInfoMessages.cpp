/*
 * Copies a compact device's identity into and out of a 1024-byte information block, and reads a
 * site manager's settings from a block of the same size. Loading and reading go through the same
 * field table, so a value written from one identity lands in the matching property of another.
 * Each method first asks fields() for the payload and leaves its target untouched when that gives
 * null. None of them touches the six CPU header bytes in front of the block; command, preset
 * number and sequence have to be loaded separately.
 */
#include "transport/compact/XHalvoranCPUDeviceInfoMessages.h"

#include "foundation/XAddressConversions.h"
#include "identity/XHalvoranDeviceID.h"

namespace
{
    using Layout = XHalvoranCPUDeviceInfoPayload;

    // Both marks are non-zero, so a received byte has to be compared with 1; a plain non-zero test
    // would take 0xFF for a pending upgrade.
    constexpr juce::uint8 upgradePending = 1;
    constexpr juce::uint8 noUpgrade = 0xFF;

    juce::uint8 flagByte (bool flag) noexcept { return flag ? 1 : 0; }
}

//==============================================================================
void XHalvoranCPUDeviceInfoMessage::XloadDeviceInfo (const XDeviceID& identity)
{
    // A pointer cast gives null for an identity of another kind instead of throwing, so the check
    // below can drop the call before a byte is written.
    const auto* compact = dynamic_cast<const XHalvoranDeviceID*> (&identity);
    auto* p = fields();

    if (compact == nullptr || p == nullptr)
        return;

    p->writeByte (Layout::analogId, compact->XgetAnalogID());
    p->writeByte (Layout::analogVersion, compact->XgetAnalogVersion());
    p->writeText (Layout::modelName, compact->XgetModelName());
    p->writeText (Layout::version, compact->XgetVersion());

    p->writeText (Layout::passwordSlot (0), compact->XgetPassword());

    // Slots are 8 bytes wide: slot 1 starts at frame offset 83 and slot 7 ends at 138, right
    // before the MAC. Clearing them removes whatever the buffer held there.
    for (int slot = 1; slot < Layout::numPasswordSlots; ++slot)
        p->clear (Layout::passwordSlot (slot));

    p->writeBytes (Layout::mac, compact->XgetMACAddress());
    p->writeBytes (Layout::ip, compact->XgetIPAddress());
    p->writeBytes (Layout::gateway, compact->XgetGateway());
    p->writeBytes (Layout::subnetMask, compact->XgetSubnetMask());
    p->writeText (Layout::name, compact->XgetName());
    p->writeByte (Layout::dhcp, flagByte (compact->XisDHCP()));
    p->writeByte (Layout::lastRecalledPreset, compact->XgetLastRecalledPreset());
    p->writeByte (Layout::uninit, compact->XgetUninit());
    p->writeUInt16 (Layout::bootId, compact->XgetBootID());
    p->writeByte (Layout::panelId, compact->XgetPanelID());
    p->writeByte (Layout::panelVersion, compact->XgetPanelVersion());

    for (int i = 0; i < 2; ++i)
        p->writeByte (Layout::panelTrailingByte (i), compact->getPanelTrailingByte (i));

    // An interface takes 13 bytes (4 + 4 + 4 + 1): interface 0 fills frame offsets 198-210 and
    // interface 1 fills 211-223, ending just before the console byte at 224.
    for (int i = 0; i < Layout::numDanteInterfaces; ++i)
    {
        const auto& dante = compact->XgetDanteInterface (i);
        p->writeBytes (Layout::danteIp (i), dante.ip);
        p->writeBytes (Layout::danteGateway (i), dante.gateway);
        p->writeBytes (Layout::danteSubnet (i), dante.subnetMask);
        p->writeByte (Layout::danteDhcp (i), flagByte (dante.dhcp != 0));
    }

    // Only the low 8 bits have room: 0x0102 goes out as 0x02, and XreadDeviceInfo cannot bring the
    // rest back.
    p->writeByte (Layout::consoleApp, (juce::uint8) (compact->XgetConsoleApp() & 0xFF));
    p->writeByte (Layout::firmwareUpgrade, compact->XisFirmwareUpgrade() ? upgradePending : noUpgrade);
    // 823 bytes from frame offset 226 reach offset 1048, the last byte of the 1030-byte layout
    // that starts at 19, so no old buffer content is left behind the fields.
    p->clear (Layout::unused);
}

void XHalvoranCPUDeviceInfoMessage::XreadDeviceInfo (XDeviceID& identity) const
{
    auto* compact = dynamic_cast<XHalvoranDeviceID*> (&identity);
    const auto* p = fields();

    if (compact == nullptr || p == nullptr)
        return;

    juce::uint8 mac[6], address[4];

    p->readBytes (Layout::mac, mac);
    compact->XsetID (XUtility::XmacBytesToValue (mac));
    compact->XsetMACAddress (mac);

    compact->XsetName (p->readText (Layout::name));
    compact->XsetModelName (p->readText (Layout::modelName));
    compact->XsetVersion (p->readText (Layout::version));
    compact->XsetPassword (p->readText (Layout::passwordSlot (0)));

    // The one address array serves IP, gateway and mask in turn, so each setter has to run before
    // the next read overwrites it.
    p->readBytes (Layout::ip, address);
    compact->XsetIPAddress (address);
    p->readBytes (Layout::gateway, address);
    compact->XsetGateway (address);
    p->readBytes (Layout::subnetMask, address);
    compact->XsetSubnetMask (address);
    compact->XsetDHCP (p->readByte (Layout::dhcp) != 0);

    compact->XsetAnalogID (p->readByte (Layout::analogId));
    compact->XsetAnalogVersion (p->readByte (Layout::analogVersion));
    compact->XsetLastRecalledPreset (p->readByte (Layout::lastRecalledPreset));
    compact->XsetUninit (p->readByte (Layout::uninit));
    compact->XsetBootID (p->readUInt16 (Layout::bootId));
    compact->XsetPanelID (p->readByte (Layout::panelId));
    compact->XsetPanelVersion (p->readByte (Layout::panelVersion));

    for (int i = 0; i < 2; ++i)
        compact->setPanelTrailingByte (i, p->readByte (Layout::panelTrailingByte (i)));

    for (int i = 0; i < Layout::numDanteInterfaces; ++i)
    {
        XHalvoranDeviceID::XDanteInterfaceSettings dante;
        p->readBytes (Layout::danteIp (i), dante.ip);
        p->readBytes (Layout::danteGateway (i), dante.gateway);
        p->readBytes (Layout::danteSubnet (i), dante.subnetMask);
        // Any non-zero byte is stored as 1, so a received 0xFF does not survive as such.
        dante.dhcp = flagByte (p->readByte (Layout::danteDhcp (i)) != 0);
        compact->XsetDanteInterface (i, dante);
    }

    compact->XsetConsoleApp (p->readByte (Layout::consoleApp));
    compact->XsetFirmwareUpgrade (p->readByte (Layout::firmwareUpgrade) == upgradePending);
}

//==============================================================================
void XHalvoranCPUDeviceSorvikInfoMessage::XreadTimeZone (bool& useNTP, juce::String& timeZone) const
{
    // Without a payload both outputs keep what the caller put in them, so they need a sensible
    // value beforehand.
    if (const auto* p = fields())
    {
        // Stricter than the DHCP flags above: a byte of 2 leaves NTP off, while the same byte
        // would turn DHCP on.
        useNTP = p->readByte (XHalvoranCPUDeviceSorvikInfoPayload::ntp) == 1;
        timeZone = p->readText (XHalvoranCPUDeviceSorvikInfoPayload::timeZone);
    }
}

// The destination needs room for 4 bytes, the width of the field.
void XHalvoranCPUDeviceSorvikInfoMessage::XreadDNSIP (juce::uint8* address) const
{
    if (const auto* p = fields())
        p->readBytes (XHalvoranCPUDeviceSorvikInfoPayload::dnsAddress, address);
}

void XHalvoranCPUDeviceSorvikInfoMessage::XreadSorvikTexts (juce::StringArray& texts) const
{
    if (const auto* p = fields())
    {
        // Cleared only once a payload is there, so a failed read keeps the old list. A successful
        // one always gives six entries, empty texts included, and an index therefore keeps its
        // meaning.
        texts.clear();

        for (int i = 0; i < XHalvoranCPUDeviceSorvikInfoPayload::numTexts; ++i)
            texts.add (p->readText (XHalvoranCPUDeviceSorvikInfoPayload::text (i)));
    }
}
