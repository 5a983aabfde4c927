#pragma once

#include <juce_core/juce_core.h>

/**
    Where an XML text that the parser refused goes wrong, so that a user can
    be told which line of a damaged file to look at: the framework's parser
    reports what it disliked but not where.

    The walk follows the markup from the start and stops at the first place
    where the text cannot continue as a well-formed document: markup that
    runs to the end of the text (a file cut short), an end tag that does not
    close the element open at that point, a '<' or '&' that starts nothing
    the parser accepts, an attribute without '=' or quotes, a reference to an
    entity that is not one of XML's five, or anything but white space,
    comments and processing instructions after the document element. Text
    before the document element other than those and one document type
    declaration counts as damage too.

    Stateless; any thread; logs nothing. Only called once a parse has failed,
    so it is written for clarity rather than speed.
*/
namespace XUtility
{
    /** The line (counted from 1; a line ends at a line feed) on which the walk
        found the first damage, or 0 when it found none, as for a text the
        parser refused on other grounds (its size, its nesting, its entity
        declarations). When the text simply ends too early, the line is that
        of its last character. */
    int locateXmlDamage (const juce::String& text);
}
