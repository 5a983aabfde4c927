/*
 * Loads, saves and copies a field's hard-coded key values by passing each job to the key list it
 * holds.
 */
#include "protocol/XGenericFieldProxy.h"

#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericProtocolXMLNames.h"

bool XGenericFieldProxy::XloadXML (const juce::XmlElement& element)
{
    hardcodedKeys.loadEntries (element);
    return true;
}

bool XGenericFieldProxy::XwriteXML (juce::OutputStream& stream) const
{
    namespace Xml = XGenericProtocolXml;

    // The last argument tells writeEndTag whether the element has any keys inside it.
    return GenericProtocolText::writeStartTag (stream, Xml::fieldProxy, {})
        && hardcodedKeys.writeXML (stream)
        && GenericProtocolText::writeEndTag (stream, Xml::fieldProxy, ! hardcodedKeys.isEmpty());
}

void XGenericFieldProxy::XcopyTo (XGenericFieldProxy* target) const
{
    if (target != nullptr && target != this)
        target->hardcodedKeys = hardcodedKeys;
}
