#pragma once

#include "model/XObjectXMLNames.h"

#include <juce_core/juce_core.h>

/**
    How an object writes one attribute of its element: the attribute's key text
    (a blank, the name, an equals sign and a double quote), the value and one
    closing double quote, as a single write.

    The value is written as given: free texts must be passed through
    XUtility::XencodeXMLEntities by the caller first; numbers are plain decimal.
    Each writer returns false when the stream refuses the write, so that the
    object's writer can stop at once.

    Stateless; runs on the caller's thread on the caller's stream.
*/
namespace XObjectXML
{
    /** Writes a fixed attribute. */
    bool XwriteAttribute (juce::OutputStream& stream, const XObjectXMLKey& key, const juce::String& value);

    /** Writes an attribute whose name is composed at run time (a numbered name). */
    bool XwriteNamedAttribute (juce::OutputStream& stream, const juce::String& name, const juce::String& value);

    /** A numbered name: the prefix, the number in decimal and the suffix, for
        example "DYN_NAME_" 12 gives "DYN_NAME_12", "TYPE_" 3 "_INOUT" gives
        "TYPE_3_INOUT", "P" 0 "X" gives "P0X". */
    juce::String XgetNumberedName (const char* prefix, int number, const char* suffix = "");
}
