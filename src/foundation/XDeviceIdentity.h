#pragma once

#include <juce_core/juce_core.h>

/**
    What the settings record needs of the PC's own device identity (the
    system device), whose class belongs to the device layer above the
    foundation. That layer's identity record implements this.

    The settings record owns the object; it guards it with its own lock
    because a service thread may rename and save it while the message thread
    reads it.
*/
class XDeviceIdentity
{
public:
    virtual ~XDeviceIdentity() = default;

    /** Assigns the identity's fields from the attributes of one DEVICE element. */
    virtual bool XloadXMLElement (const juce::XmlElement& element) = 0;

    /** Writes the identity's attributes, each as ` NAME="value"`; false at the
        first write that fails. */
    virtual bool XwriteXMLAttributes (juce::OutputStream& stream) const = 0;

    virtual juce::String XgetModelName() const = 0;
    virtual void XsetModelName (const juce::String& modelName) = 0;

    virtual void XsetVersionText (const juce::String& version) = 0;

    /** Stores the six MAC bytes and makes the device ID the same six bytes read
        as one big-endian 48-bit number. */
    virtual void XsetMACAddressAndID (const juce::uint8* macBytes) = 0;

    /** Stores the four IPv4 bytes, given in dotted order (first number first),
        and derives the identity's address texts from them. */
    virtual void XsetIPAddress (const juce::uint8* addressBytes) = 0;
};
