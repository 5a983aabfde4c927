/*
 * Keeps what is set on a device identity in public fields, so that a test can read it back, and
 * writes three attributes as XML text.
 */
#pragma once

#include "foundation/XDeviceIdentity.h"

#include <array>

/**
    A device identity for tests of code that only needs the foundation's view of
    one: it keeps every value it is given and writes the attributes it knows.
*/
class XFakeDeviceIdentity final : public XDeviceIdentity
{
public:
    bool XloadXMLElement (const juce::XmlElement& element) override
    {
        ++elementsLoaded;

        /* A second load merges: attributes of the same name are replaced, the others stay. */
        for (int i = 0; i < element.getNumAttributes(); ++i)
            attributes.set (element.getAttributeName (i), element.getAttributeValue (i));

        /* An element without this attribute leaves the model name as it was. */
        if (element.hasAttribute ("MODEL_NAME"))
            modelName = element.getStringAttribute ("MODEL_NAME");

        return true;
    }

    bool XwriteXMLAttributes (juce::OutputStream& stream) const override
    {
        /* The name comes from the loaded attributes, the model name and version from their own
           fields. */
        return stream.writeText (" NAME=\"" + attributes["NAME"] + "\" MODEL_NAME=\"" + modelName
                                   + "\" VERSION=\"" + version + "\"", false, false, nullptr);
    }

    juce::String XgetModelName() const override              { return modelName; }
    void XsetModelName (const juce::String& name) override    { modelName = name; }
    void XsetVersionText (const juce::String& text) override  { version = text; }

    void XsetMACAddressAndID (const juce::uint8* bytes) override
    {
        std::copy (bytes, bytes + 6, mac.begin());
        id = 0;

        /* The first byte ends up highest: 02-DE-00-00-01-05 gives 0x02DE00000105. */
        for (auto b : mac)
            id = (id << 8) | b;
    }

    void XsetIPAddress (const juce::uint8* bytes) override
    {
        std::copy (bytes, bytes + 4, ip.begin());
    }

    juce::StringPairArray attributes;
    juce::String modelName, version;
    std::array<juce::uint8, 6> mac {};
    std::array<juce::uint8, 4> ip {};
    juce::uint64 id = 0;
    int elementsLoaded = 0;
};
