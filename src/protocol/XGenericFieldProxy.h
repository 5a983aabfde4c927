#pragma once

#include "protocol/GenericHardcodedKeys.h"

/**
    The FIELD_PROXY of a message field whose value comes from a proxy: the key
    fields that a proxy value built for the field replaces in the proxy's
    parameter ID, as hard-coded key values.

    Owned by its field description; copies are deep (XcopyTo). One thread at a
    time (the owner's). Loading never fails; writing stops at the first
    refused write.
*/
class XGenericFieldProxy
{
public:
    XGenericFieldProxy() = default;

    /** Reads the HARDCODE_PARAM_ID children of a FIELD_PROXY element, appending
        to the values already held. Always true. */
    bool XloadXML (const juce::XmlElement& element);

    /** Writes the FIELD_PROXY element with its values. */
    bool XwriteXML (juce::OutputStream& stream) const;

    /** Makes the target's values a copy of these; nothing for a null target. */
    void XcopyTo (XGenericFieldProxy* target) const;

    /** Forgets every value. */
    void XclearValues() noexcept                                { hardcodedKeys.clear(); }

    const GenericHardcodedKeys& getHardcodedKeys() const noexcept { return hardcodedKeys; }
    GenericHardcodedKeys& getHardcodedKeys() noexcept             { return hardcodedKeys; }

private:
    GenericHardcodedKeys hardcodedKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGenericFieldProxy)
};
