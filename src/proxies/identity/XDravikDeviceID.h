#pragma once

#include "proxies/identity/XDeviceID.h"

/**
    The identity record of a rack-family device (rack DSP processors and the
    family's panels). Adds to XDeviceID the ports of the device's control and
    update services, its password, main firmware version, time settings, DNS
    server, sampling rate, the MACs of its two Dante interfaces, and the
    option cards in its 24 slots with their firmware versions.

    This is the part the rack-device service fills from a device-information
    reply and reads to reach a device (ID, IP text, CONTROL_PORT,
    UPDATE_PORT); the element it is saved as comes with the known-device list.

    Slots are numbered 0 to 23 here (CARD_1 to CARD_24 on the device); the
    setters ignore any other slot and the getters answer 0 or "" for it. Dante
    interfaces are numbered 0 and 1 (DANTE_MAC_1 and DANTE_MAC_2).

    Ownership, thread and failure: as XDeviceID. The password is a credential
    of the device: never log it.
*/
class XDravikDeviceID : public XDeviceID
{
public:
    static constexpr int XnumCardSlots = 24;
    static constexpr int XnumDanteInterfaces = 2;

    /** Everything 0 or empty, DHCP on (the base record's defaults). */
    XDravikDeviceID() = default;
    ~XDravikDeviceID() override = default;

    //==============================================================================
    void XsetControlPort (juce::uint32 port) noexcept          { controlPort = port; }
    juce::uint32 XgetControlPort() const noexcept              { return controlPort; }
    void XsetUpdatePort (juce::uint32 port) noexcept           { updatePort = port; }
    juce::uint32 XgetUpdatePort() const noexcept               { return updatePort; }

    /** PASSWORD0, the password the device itself holds. */
    void XsetPassword (const juce::String& text)               { password = text; }
    const juce::String& XgetPassword() const noexcept          { return password; }

    /** MAIN_VER, the main board's firmware version. */
    void XsetMainVersion (const juce::String& text)            { mainVersion = text; }
    const juce::String& XgetMainVersion() const noexcept       { return mainVersion; }

    void XsetTimeZone (const juce::String& text)               { timeZone = text; }
    const juce::String& XgetTimeZone() const noexcept          { return timeZone; }
    void XsetNTP (bool useNTP) noexcept                        { ntp = useNTP; }
    bool XisNTP() const noexcept                               { return ntp; }

    /** Copies four DNS server address bytes in dotted order. */
    void XsetDNSServerIP (const juce::uint8* addressBytes);
    const juce::uint8* XgetDNSServerIP() const noexcept        { return dnsIp; }

    void XsetSamplingRate (juce::int32 rate) noexcept          { samplingRate = rate; }
    juce::int32 XgetSamplingRate() const noexcept              { return samplingRate; }

    //==============================================================================
    /** Copies six MAC bytes of Dante interface 0 or 1; other indexes are ignored. */
    void XsetDanteMAC (int index, const juce::uint8* macBytes);

    /** The six MAC bytes of Dante interface 0 or 1; six zero bytes for other indexes. */
    const juce::uint8* XgetDanteMAC (int index) const noexcept;

    /** CARD_DANTE: the Dante card fitted (0: none). */
    void XsetDanteCard (juce::int32 card) noexcept             { danteCard = card; }
    juce::int32 XgetDanteCard() const noexcept                 { return danteCard; }

    /** The card fitted in a slot (0: empty). */
    void XsetCardValue (int slot, juce::int32 card) noexcept;
    juce::int32 XgetCardValue (int slot) const noexcept;

    /** The firmware version text of the card in a slot. */
    void XsetCardVersion (int slot, const juce::String& text);
    juce::String XgetCardVersion (int slot) const;

private:
    static bool isSlot (int slot) noexcept { return juce::isPositiveAndBelow (slot, XnumCardSlots); }

    //==============================================================================
    juce::uint32 controlPort = 0;
    juce::uint32 updatePort = 0;
    juce::String password;
    juce::String mainVersion;
    juce::int32 samplingRate = 0;
    juce::int32 danteCard = 0;
    juce::int32 cardValues[XnumCardSlots] = {};
    juce::String cardVersions[XnumCardSlots];
    juce::uint8 danteMacs[XnumDanteInterfaces][6] = {};
    juce::uint8 dnsIp[4] = {};
    bool ntp = false;
    juce::String timeZone;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDravikDeviceID)
};
