/*
 * Passes an attribute's number on only when it lies in the caller's range; value is written on
 * success and left untouched on refusal.
 */
#include "model/XBoundedAttributes.h"

#include "foundation/XLeadingInteger.h"
#include "foundation/XLog.h"

bool XBoundedAttributes::read (const juce::XmlElement& element, const XObjectXMLKey& key, juce::int64 minimum,
                               juce::int64 maximum, juce::int64 defaultValue, juce::int64& value, const char* origin)
{
    if (! element.hasAttribute (key.name))
    {
        value = defaultValue;
        return true;
    }

    const auto text = element.getStringAttribute (key.name);
    juce::int64 read = 0;

    if (! XUtility::readLeadingInt64 (text, read) || read < minimum || read > maximum)
    {
        // Only the first 64 characters are logged, so an overlong attribute cannot flood the log.
        XUtility::XlogMessageString (XUtility::XlogError, juce::String (origin) + ": " + key.name + " out of range: "
                                                              + text.substring (0, 64));
        return false;
    }

    value = read;
    return true;
}
