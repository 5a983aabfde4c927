#include "foundation/XXmlFileHeader.h"

#include "foundation/XEditions.h"
#include "foundation/XLeadingInteger.h"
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

int XreadXMLFileHeader (const juce::File& file, juce::String& application,
                        juce::String& version, int& edition)
{
    const auto root = XparseXMLFile (file);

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
