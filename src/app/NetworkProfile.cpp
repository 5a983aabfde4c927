/*
 * Turns the profile file named by the environment into network settings. fromEnvironment() checks
 * the path and size, then hands the text to read(), which parses it and validates each value.
 * read() works on a copy and assigns it only at the end, so a refusal at any step leaves the
 * caller's profile unchanged. Refusal reasons travel back as text and are logged in one place.
 */
#include "app/NetworkProfile.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"

namespace
{
    bool isIPv4 (const juce::String& text)
    {
        juce::uint8 bytes[4] {};
        return text.length() <= 15 && text.containsOnly ("0123456789.") && XUtility::XparseIPAddress (text, bytes);
    }

    /** A port attribute: absent keeps the value; false when present but not 1-65535. */
    bool readPort (const juce::XmlElement& element, const char* name, int& port)
    {
        if (! element.hasAttribute (name))
            return true;

        const auto text = element.getStringAttribute (name).trim();

        // Five digits at most keep the number within an int: 99999 converts correctly and is then
        // refused by the range check, while a longer text could overflow.
        if (text.isEmpty() || text.length() > 5 || ! text.containsOnly ("0123456789"))
            return false;

        const auto value = text.getIntValue();

        if (value < 1 || value > 65535)
            return false;

        port = value;
        return true;
    }

    void logRefusal (const juce::String& reason)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "NetworkProfile::fromEnvironment: Profile refused, defaults kept: " + reason);
    }
}

bool NetworkProfile::read (const juce::String& xmlText, NetworkProfile& profile, juce::String& reason)
{
    const auto root = juce::parseXML (xmlText);

    if (root == nullptr || ! root->hasTagName ("NETWORK_PROFILE"))
    {
        reason = "no NETWORK_PROFILE element";
        return false;
    }

    // Ports absent from the file keep the values passed in, but addresses start empty, so the list
    // holds only this file's. With no ADDRESS element, given is true and the list stays empty.
    auto result = profile;
    result.given = true;
    result.addresses.clear();

    for (const auto& attribute : portAttributes)
    {
        if (! readPort (*root, attribute.name, result.services.*(attribute.port)))
        {
            reason = juce::String (attribute.name) + " is no port";
            return false;
        }
    }

    // readPort() needs an int to write to, while the fields are 16 bits wide. The casts back lose
    // nothing, as the values are either unchanged or at most 65535.
    int conmon = result.conmonPort, cmm = result.cmmPort;

    if (! readPort (*root, "CONMON_PORT", conmon) || ! readPort (*root, "CMM_PORT", cmm))
    {
        reason = "CONMON_PORT or CMM_PORT is no port";
        return false;
    }

    result.conmonPort = (juce::uint16) conmon;
    result.cmmPort = (juce::uint16) cmm;

    if (root->hasAttribute ("BROADCAST"))
    {
        const auto broadcast = root->getStringAttribute ("BROADCAST").trim();

        if (! isIPv4 (broadcast))
        {
            reason = "BROADCAST is no IPv4 address";
            return false;
        }

        result.services.broadcastAddress = broadcast;
    }

    for (auto* address : root->getChildWithTagNameIterator ("ADDRESS"))
    {
        const auto ip = address->getStringAttribute ("IP").trim();

        if (! isIPv4 (ip))
        {
            reason = "an ADDRESS is no IPv4 address";
            return false;
        }

        // Tested before adding: the 16th address is still taken, the 17th refuses the whole
        // profile.
        if (result.addresses.size() >= maxAddresses)
        {
            reason = "more than " + juce::String (maxAddresses) + " addresses";
            return false;
        }

        result.addresses.add (ip);
    }

    profile = result;
    return true;
}

NetworkProfile NetworkProfile::fromEnvironment()
{
    NetworkProfile profile;
    const auto path = juce::SystemStats::getEnvironmentVariable (environmentVariable, {});

    if (path.isEmpty())
        return profile;

    if (! juce::File::isAbsolutePath (path))
    {
        logRefusal ("the path is not absolute");
        return profile;
    }

    const juce::File file (path);

    // The size is checked before loading, so an oversized file is not read into memory; exactly
    // 65536 bytes is still accepted.
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
    {
        logRefusal ("no file, or larger than " + juce::String (maxFileBytes) + " bytes: " + path);
        return profile;
    }

    juce::String reason;

    // After a refusal the profile still holds its defaults, so the same return serves both
    // outcomes.
    if (! read (file.loadFileAsString(), profile, reason))
        logRefusal (reason);

    return profile;
}
