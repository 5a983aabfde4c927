#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    The primitives under every hand-written XML document of the system, and the
    one way the system parses an XML file.

    Documents are written piece by piece onto streams as UTF-8 text; free texts
    that go into attribute values are entity-encoded first, and texts that must
    survive as one attribute line keep their carriage returns as a two-character
    escape.

    All functions are stateless and run on the caller's thread; the stream and
    the file belong to the caller.
*/
namespace XUtility
{
    /** Writes the text's UTF-8 bytes to the stream in one write: no terminator,
        no byte-order mark, no line-end translation. Returns the stream's result;
        logs nothing. */
    bool XwriteStringToStream (juce::String text, juce::OutputStream& stream);

    /** The text with & " ' < > replaced by their five entities; nothing else is
        touched. An existing entity is encoded again ("&amp;" gives "&amp;amp;"). */
    juce::String XencodeXMLEntities (const juce::String& text);

    /** The text with every carriage return written as backslash and 'r'. */
    juce::String XencodeCarriageReturns (const juce::String& text);

    /** The text with every backslash followed by 'r' turned into a carriage return.
        Backslashes are not escaped, so a "\r" typed by the user also turns into one. */
    juce::String XdecodeCarriageReturns (const juce::String& text);

    //==============================================================================
    /** Parses an XML file and returns its document element, or null.

        Every XML file the system reads goes through here. The file is read as
        text and only that text is parsed: a DOCTYPE that names a SYSTEM file or
        an external entity is never resolved against the file system, so a
        hostile project or settings file cannot pull in another local file
        (such references expand to nothing). A file whose document type
        declaration declares entities is refused: the framework's expansion of
        nested entities can loop forever, and the system writes none.

        On failure (empty path, missing file, folder, unreadable or malformed
        text) returns null and, when parseError is given, sets it to a short
        reason. Logs nothing.
    */
    std::unique_ptr<juce::XmlElement> XparseXMLFile (const juce::File& file, juce::String* parseError = nullptr);
}
