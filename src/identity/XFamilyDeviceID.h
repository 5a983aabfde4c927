#pragma once

#include "identity/DeviceIDFieldGroups.h"

/**
    What the compact-family and rack-family identity records add alike to
    XDeviceID: the password the device holds (PASSWORD0), the one typed in to
    reach it (LOCAL_PASS), whether a firmware upgrade is under way
    (UPGRADING), the time settings (DNS_IP, NTP, TIMEZONE) and the addresses
    of the two Dante interfaces. Each family reads, writes, compares and
    copies them among its own attributes, in its own order.

    Ownership, thread and failure: as XDeviceID.
*/
class XFamilyDeviceID : public XDeviceID
{
public:
    /** LOCAL_PASS, the password typed in to reach the device. */
    void XsetLocalPassword (const juce::String& text)          { localPassword = text; }
    const juce::String& XgetLocalPassword() const noexcept     { return localPassword; }

    /** PASSWORD0, the password the device itself holds. */
    void XsetPassword (const juce::String& text)               { password = text; }
    const juce::String& XgetPassword() const noexcept          { return password; }

    void XsetUpgrading (bool underWay) noexcept                { upgrading = underWay; }
    bool XisUpgrading() const noexcept                         { return upgrading; }

    void XsetTimeZone (const juce::String& text)               { time.timeZone = text; }
    const juce::String& XgetTimeZone() const noexcept          { return time.timeZone; }
    void XsetNTP (bool useNTP) noexcept                        { time.ntp = useNTP; }
    bool XisNTP() const noexcept                               { return time.ntp; }

    /** Copies four DNS server address bytes in dotted order. */
    void XsetDNSServerIP (const juce::uint8* addressBytes)     { time.setDNSServer (addressBytes); }
    const juce::uint8* XgetDNSServerIP() const noexcept        { return time.dnsIp; }

    /** The addresses of Dante interface 0 or 1 (each family keeps its own
        settings around them); fresh ones for other indexes. */
    virtual const DanteInterfaceAddresses& XgetDanteInterface (int index) const = 0;

protected:
    XFamilyDeviceID() = default;

    juce::String localPassword, password;
    bool upgrading = false;
    TimeSettings time;
};
