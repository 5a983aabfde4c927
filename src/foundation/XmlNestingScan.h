#pragma once

#include <juce_core/juce_core.h>

/**
    A linear walk over the markup of an XML text that measures how deeply its
    elements nest, before the text reaches the framework's parser, which
    recurses once per open element and runs out of stack on deep nesting.

    The walk reads the text as that parser does: comments, CDATA sections,
    processing instructions before the document element, the document type
    declaration and quoted attribute values are skipped whole, so a '<', '>'
    or '/' inside them counts for nothing; a self-closing tag opens nothing;
    an end tag closes one element whatever its name; the walk stops where the
    document element ends. Where the parser's reading could differ from a
    plain reading (text that is not plain UTF-8 or spells ASCII in more bytes
    than it needs, markup names that are not ASCII, an attribute value without
    quotes, a '&' that starts no complete reference, markup that is not XML),
    the text is refused as unreadable: a count that could come out lower than
    the parser's depth would be worthless. So are two inputs the parser
    mishandles outright: a processing instruction inside the document element
    (before text the parser loops on it forever) and a character reference
    cut short (the parser steps over the end of the text). A text that simply
    ends early (truncated) is left to the parser, which reports it.

    Stateless; any thread; logs nothing.
*/
namespace XUtility
{
    enum class XmlNesting
    {
        withinBound,    ///< no element is nested deeper than the bound
        tooDeep,        ///< an element opens below the bound
        unreadable      ///< the markup cannot be followed the way the parser reads it
    };

    /** Walks the text; for tooDeep and unreadable sets reason to a short
        description (left alone for withinBound). The document element is at
        depth 1. */
    XmlNesting scanXmlNesting (const juce::String& text, int maxDepth, juce::String& reason);
}
