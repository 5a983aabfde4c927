/*
 * Passes the settings record's calls on to the one device record it owns. Nothing is cached here,
 * so changes made through XgetDeviceID are seen at once by these methods. Only XsetMACAddressAndID
 * does more than forward.
 */
#include "identity/XSystemDeviceIdentity.h"

XSystemDeviceIdentity::XSystemDeviceIdentity (std::unique_ptr<XDeviceID> identityRecord)
    : record (std::move (identityRecord))
{
    // The other methods use the record without testing it, so it must not be null.
    jassert (record != nullptr);
}

bool XSystemDeviceIdentity::XloadXMLElement (const juce::XmlElement& element)
{
    return record->XloadXMLElement (element);
}

bool XSystemDeviceIdentity::XwriteXMLAttributes (juce::OutputStream& stream) const
{
    return record->XwriteXMLAttributes (stream);
}

juce::String XSystemDeviceIdentity::XgetModelName() const
{
    return record->XgetModelName();
}

void XSystemDeviceIdentity::XsetModelName (const juce::String& modelName)
{
    record->XsetModelName (modelName);
}

void XSystemDeviceIdentity::XsetVersionText (const juce::String& version)
{
    record->XsetVersion (version);
}

void XSystemDeviceIdentity::XsetMACAddressAndID (const juce::uint8* macBytes)
{
    record->XsetMACAddress (macBytes);

    // The device ID is the six MAC bytes read as one big-endian 48-bit number.
    juce::uint64 id = 0;

    // Each step moves the earlier bytes up by eight bits: the bytes 0, 0, 0, 0, 1, 2 give 0x0102,
    // which is 258.
    for (int i = 0; i < 6; ++i)
        id = (id << 8) | macBytes[i];

    record->XsetID (id);
}

void XSystemDeviceIdentity::XsetIPAddress (const juce::uint8* addressBytes)
{
    record->XsetIPAddress (addressBytes);
}
