#pragma once

#include "model/XObjectXMLNames.h"

#include <juce_core/juce_core.h>

#include <limits>

/**
    How an object reads a number of its element that must fit its field: an
    identifier, a preset number, a time. The text is read as the lenient
    readers read it (leading blanks, a sign, the digits up to the first other
    character; no digits give 0), but a value outside the field's range is
    refused instead of being cut to the field's bits: a power-on preset of
    70000 must not become preset 4464, nor a COMP_ID of -1 become 65535.

    Stateless; runs on the caller's thread. A refusal is logged at XlogError
    as "<origin>: <NAME> out of range: <text>", NAME the attribute's name.
*/
namespace XBoundedAttributes
{
    /** The attribute's value when it lies within minimum to maximum; the
        default when the attribute is absent. Answers false, leaving value
        alone, for a value outside the range (or beyond 64 bits). */
    bool read (const juce::XmlElement& element, const XObjectXMLKey& key, juce::int64 minimum,
               juce::int64 maximum, juce::int64 defaultValue, juce::int64& value, const char* origin);

    /** read for a field of an integer type, its range the type's. */
    template <typename Field>
    bool readField (const juce::XmlElement& element, const XObjectXMLKey& key, Field defaultValue, Field& field,
                    const char* origin)
    {
        juce::int64 value = 0;

        if (! read (element, key, (juce::int64) std::numeric_limits<Field>::min(),
                    (juce::int64) std::numeric_limits<Field>::max(), (juce::int64) defaultValue, value, origin))
            return false;

        field = (Field) value;
        return true;
    }
}
