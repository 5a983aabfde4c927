/*
 * Loads, writes, copies and searches one protocol definition. Load, export and copy each run the
 * maker base class first and then handle the custom flag and the owned description. The highest
 * custom identifier sits in one file-scope variable shared by the whole process; loading a
 * definition does not touch it, so the code that accepts a definition has to raise it.
 */
#include "model/XGenericProtocolDefinition.h"

#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionXMLNames.h"
#include "model/XObjectXMLWriting.h"

namespace A = XDefinitionXMLNames::Attributes;
namespace E = XDefinitionXMLNames::Elements;

namespace
{
    juce::uint32 highestCustomID = XGenericProtocolDefinition::XinitialHighestCustomID;
}

juce::uint32 XGenericProtocolDefinition::XgetHighestCustomID() noexcept
{
    return highestCustomID;
}

void XGenericProtocolDefinition::XraiseHighestCustomID (juce::uint32 identifier) noexcept
{
    highestCustomID = juce::jmax (highestCustomID, identifier);
}

//==============================================================================
int XGenericProtocolDefinition::loadDefinition (const DefinitionElement& element)
{
    const auto result = XManufacturerDefinition::loadDefinition (element);

    // A result of 0 means the base class rejected the element; the custom flag and the description
    // then keep their previous values.
    if (result == 0)
        return 0;

    custom = XDefinitionAttributes::XreadFlag (element, A::custom);

    // A description that stops reading (a start or stop byte above 0xFF) still
    // leaves a usable definition.
    protocol.XloadXML (*element.createXmlElement());
    return result;
}

bool XGenericProtocolDefinition::XexportXML (juce::OutputStream& stream) const
{
    // The chain stops at the first failed write. CUSTOM must come before the description, because
    // the description closes the start tag; for a definition that is not custom the middle term
    // counts as success without writing.
    return XUtility::writeToStream (stream, "\n<", E::definition)
        && XManufacturerDefinition::XexportXML (stream)
        && (! custom || XObjectXML::XwriteAttribute (stream, A::custom, XObjectXMLNames::Values::trueText))
        && protocol.XsaveXML (stream)
        && XUtility::writeToStream (stream, "\n</", E::definition, ">");
}

void XGenericProtocolDefinition::XcopyDefinition (XObjectDefinition& target) const
{
    XManufacturerDefinition::XcopyDefinition (target);

    // A target of another class keeps just the maker's part copied above.
    if (auto* protocolTarget = dynamic_cast<XGenericProtocolDefinition*> (&target))
    {
        protocolTarget->custom = custom;
        protocol.XcopyTo (protocolTarget->protocol);
    }
}

const XGenericValueTable* XGenericProtocolDefinition::XfindLookupTable (int writeMessage, int readMessage,
                                                                        int writeReply, int readReply) const
{
    const auto& tables = protocol.getValueTables();

    // This order differs from the parameter order, and four plain ints can be swapped without a
    // compile error. With write 0, read 12, write reply 7 and read reply 0, message 7 is tried
    // before message 12.
    for (const auto messageId : { writeMessage, writeReply, readMessage, readReply })
    {
        if (messageId == 0)
            continue;

        if (const auto* message = protocol.XfindMessage (messageId))
        {
            const auto table = tables.find (message->getLookupTable());

            // A negative number means no table. A message that fails either test does not end the
            // search; the next identifier gets its turn.
            if (message->getLookupTable() >= 0 && table != tables.end())
                return table->second.get();
        }
    }

    return nullptr;
}
