#include "foundation/XXmlFileHeader.h"

#include "foundation/XEditions.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/RegularFileReading.h"
#include "foundation/XUtf8Decoding.h"
#include "foundation/XXmlText.h"

namespace XUtility
{
namespace
{
    juce::String attributeText (const char* name, const juce::String& value)
    {
        return " " + juce::String (name) + "=\"" + value + "\"";
    }

    int integerAttribute (const juce::XmlElement& element, const char* name)
    {
        return XreadLeadingInteger (element.getStringAttribute (name));
    }

    const juce::XmlElement* firstChildNamedIgnoringCase (const juce::XmlElement& parent, const char* name)
    {
        for (auto* child : parent.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (name))
                return child;

        return nullptr;
    }
}

bool XwriteXMLFileHeader (juce::OutputStream& stream, int xmlType)
{
    const juce::String pieces[] = {
        juce::String (XXmlFrame::declaration) + "\n",
        juce::String ("<") + XXmlFrame::rootTag + ">\n",
        juce::String ("  <") + XXmlFrame::headerTag,
        attributeText (XXmlFrame::typeAttribute, juce::String (xmlType)),
        attributeText (XXmlFrame::applicationAttribute, XXmlFrame::applicationName),
        attributeText (XXmlFrame::versionAttribute, XXmlFrame::applicationVersion),
        attributeText (XXmlFrame::editionIdAttribute, juce::String (XgetCurrentEdition())),
        juce::String ("></") + XXmlFrame::headerTag + ">"
    };

    for (const auto& piece : pieces)
        if (! XwriteStringToStream (piece, stream))
            return false;

    return true;
}

bool XwriteXMLFileFooter (juce::OutputStream& stream)
{
    return XwriteStringToStream (juce::String ("</") + XXmlFrame::rootTag + ">", stream);
}

namespace
{
    // How far into a file the header is looked for before the whole file is
    // parsed instead: the header comes within the first few hundred bytes.
    constexpr size_t headerReadSizes[] = { 4096, 65536 };

    /** The position just after the end of the first header element in the
        text, or -1 when the text holds no complete one. */
    int findHeaderEnd (const juce::String& text)
    {
        const auto start = text.indexOfIgnoreCase (juce::String ("<") + XXmlFrame::headerTag);

        if (start < 0)
            return -1;

        const auto startTagEnd = text.indexOfChar (start, '>');

        if (startTagEnd < 0)
            return -1;

        if (text[startTagEnd - 1] == '/')
            return startTagEnd + 1;

        const auto endTag = text.indexOfIgnoreCase (startTagEnd, juce::String ("</") + XXmlFrame::headerTag);
        const auto endTagEnd = endTag < 0 ? -1 : text.indexOfChar (endTag, '>');
        return endTagEnd < 0 ? -1 : endTagEnd + 1;
    }

    /** The root element of the file's text up to the end of its header
        element, closed there; null when the file is shorter than what was
        read, or the header is not found in it or does not parse. */
    std::unique_ptr<juce::XmlElement> parseUpToHeader (juce::FileInputStream& in, size_t readSize)
    {
        juce::MemoryBlock bytes;

        if (! in.setPosition (0) || in.readIntoMemoryBlock (bytes, (ssize_t) readSize) == 0)
            return {};

        const auto text = textFromFileBytes (bytes.getData(), bytes.getSize());
        const auto headerEnd = findHeaderEnd (text);

        if (headerEnd < 0)
            return {};

        return parseXmlText (text.substring (0, headerEnd) + "</" + XXmlFrame::rootTag + ">");
    }

    /** The file's root element as far as the header reader needs it. The
        text up to the header is parsed alone, so that a large project is not
        parsed twice on opening. When that does not give a root with its
        header as a child (the header is damaged, missing, far into the file
        or inside something else), the whole file is parsed as before, and
        refused as before. */
    std::unique_ptr<juce::XmlElement> parseHeaderPart (const juce::File& file)
    {
        // Anything but a regular file (a FIFO would hold the opening for ever) is left to the full parse to refuse.
        if (isRegularFile (file) && file.getSize() <= maxXmlTextBytes)
        {
            juce::FileInputStream in (file);

            for (auto readSize : headerReadSizes)
            {
                if (in.failedToOpen())
                    break;

                auto root = parseUpToHeader (in, readSize);

                if (root != nullptr && root->getTagName().equalsIgnoreCase (XXmlFrame::rootTag)
                     && firstChildNamedIgnoringCase (*root, XXmlFrame::headerTag) != nullptr)
                    return root;

                if ((juce::int64) readSize >= in.getTotalLength())
                    break;
            }
        }

        return XparseXMLFile (file);
    }
}

int XreadXMLFileHeader (const juce::File& file, juce::String& application,
                        juce::String& version, int& edition)
{
    const auto root = parseHeaderPart (file);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (XXmlFrame::rootTag))
        return XXmlType::unreadable;

    const auto* header = firstChildNamedIgnoringCase (*root, XXmlFrame::headerTag);

    if (header == nullptr)
        return XXmlType::unreadable;

    const auto type = integerAttribute (*header, XXmlFrame::typeAttribute);
    application = header->getStringAttribute (XXmlFrame::applicationAttribute);
    version = header->getStringAttribute (XXmlFrame::versionAttribute);

    // A known edition key wins over the index; an unknown one falls back to it.
    const auto editionKey = header->getStringAttribute (XXmlFrame::editionKeyAttribute);
    const auto keyedEdition = editionKey.isNotEmpty() ? XgetEditionIndex (editionKey) : XunknownEdition;
    edition = keyedEdition != XunknownEdition ? keyedEdition
                                              : integerAttribute (*header, XXmlFrame::editionIdAttribute);

    if (application.isNotEmpty()
         && application != XXmlFrame::consoleApplicationName
         && application != XXmlFrame::applicationName)
        return XXmlType::otherApplication;

    return type;
}

}
