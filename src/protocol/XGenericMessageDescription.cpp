/*
 * Loads, saves and copies one message with its fields and process proxies, which it owns. Beside
 * them it keeps proxyFields, a list of plain pointers to those fields whose source is a proxy.
 * That list has to be rebuilt after fields are loaded or copied, and cleared of a field before the
 * field is deleted.
 */
#include "protocol/XGenericMessageDescription.h"

#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericProtocolXMLNames.h"

XGenericMessageDescription::~XGenericMessageDescription() = default;

int XGenericMessageDescription::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    messageId = readInteger (element, Xml::id, 0);
    name = element.getStringAttribute (Xml::name);
    description = element.getStringAttribute (Xml::description);
    lookupTable = readInteger (element, Xml::lookupTable, -1);
    direction = readInteger (element, Xml::direction, outgoing);

    int position = 0;

    for (auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
            continue;

        if (hasTag (*child, Xml::field))
        {
            XaddField()->XloadXML (*child);
        }
        else if (hasTag (*child, Xml::processProxy))
        {
            auto* proxy = XaddProcessProxy();
            proxy->XloadXML (*child);
            // Set after loading so that the position decides the ID. Position counts every child
            // element that is not text, so a process proxy after two fields gets ID 2.
            proxy->setId ((juce::uint8) position);
        }

        ++position;
    }

    // Only now are the fields' proxy flags known, as XaddField adds them blank.
    XrebuildProxyFieldList();
    return messageId;
}

bool XGenericMessageDescription::XwriteXML (juce::OutputStream& stream) const
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    AttributeText attributes;
    attributes.number (Xml::id, messageId)
              .text (Xml::name, name)
              .text (Xml::description, description);

    if (lookupTable >= 0)
        attributes.number (Xml::lookupTable, lookupTable);

    attributes.number (Xml::direction, direction);

    if (! writeStartTag (stream, Xml::message, attributes))
        return false;

    for (auto* field : fields)
        if (! field->XwriteXML (stream))
            return false;

    // Process proxies follow all fields, and loading numbers them by position: with 3 fields, the
    // first proxy reads back as ID 3.
    for (auto* proxy : processProxies)
        if (! proxy->XwriteXML (stream))
            return false;

    return writeEndTag (stream, Xml::message, ! fields.isEmpty() || ! processProxies.isEmpty());
}

void XGenericMessageDescription::XcopyTo (XGenericMessageDescription* target) const
{
    if (target == nullptr || target == this)
        return;

    target->messageId = messageId;
    target->name = name;
    target->description = description;
    target->lookupTable = lookupTable;
    target->direction = direction;

    // Cleared before the fields, since it points to objects that the next line deletes.
    target->proxyFields.clear();
    target->fields.clear();
    target->processProxies.clear();

    for (auto* field : fields)
        field->XcopyTo (target->XaddField());

    for (auto* proxy : processProxies)
        proxy->XcopyTo (target->XaddProcessProxy());

    target->XrebuildProxyFieldList();
}

XGenericFieldDescription* XGenericMessageDescription::XaddField()
{
    return fields.add (new XGenericFieldDescription());
}

XGenericProcessProxy* XGenericMessageDescription::XaddProcessProxy()
{
    return processProxies.add (new XGenericProcessProxy());
}

void XGenericMessageDescription::removeField (XGenericFieldDescription* field)
{
    // A null pointer or a field of another message ends here with nothing changed.
    if (! fields.contains (field))
        return;

    // Must precede removeObject, which deletes the field and would leave a dangling pointer in the
    // list.
    proxyFields.removeAllInstancesOf (field);
    fields.removeObject (field);
}

void XGenericMessageDescription::removeProcessProxy (XGenericProcessProxy* proxy)
{
    processProxies.removeObject (proxy);
}

// Changing a field's source does not update this list, so call this after such an edit.
void XGenericMessageDescription::XrebuildProxyFieldList()
{
    proxyFields.clear();

    for (auto* field : fields)
        if (field->isProxy())
            proxyFields.add (field);
}

// Run this after loading or copying, as both leave the fields unlinked.
void XGenericMessageDescription::XresolveStringTables (const GenericStringTables& tables)
{
    for (auto* field : fields)
        field->XresolveStringTable (tables);
}
