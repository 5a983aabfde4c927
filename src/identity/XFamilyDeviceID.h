#pragma once

#include "identity/DeviceIDFieldGroups.h"

/**
    What the compact-family and rack-family identity records add alike to
    XDeviceID: the password the device holds (PASSWORD0), the one typed in to
    reach it (LOCAL_PASS), and whether a firmware upgrade is under way
    (UPGRADING). Each family reads, writes, compares and copies them among
    its own attributes, in its own order.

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

protected:
    XFamilyDeviceID() = default;

    juce::String localPassword, password;
    bool upgrading = false;
};
