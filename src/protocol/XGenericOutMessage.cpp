/*
 * Reads, writes and copies the four numbers of one start or periodic list entry. The message
 * pointer takes no part: the description sets it after loading or copying.
 */
#include "protocol/XGenericOutMessage.h"

#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericProtocolXMLNames.h"

bool XGenericOutMessage::XloadXML (const juce::XmlElement& element)
{
    namespace Xml = XGenericProtocolXml;
    using GenericProtocolText::readInteger;

    messageId = readInteger (element, Xml::messageId, -1);
    periodicTime = readInteger (element, Xml::periodicTime, -1);
    startOffset = readInteger (element, Xml::startOffset, -1);
    sendGap = readInteger (element, Xml::sendGap, -1);
    return true;
}

bool XGenericOutMessage::XwriteXML (juce::OutputStream& stream) const
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    AttributeText attributes;

    // Loading gives an absent attribute -1, so leaving out a -1 reads back the same: a periodic
    // time of 0 is written, one of -1 is not.
    for (auto [name, value] : { std::pair<const char*, int> { Xml::messageId, messageId },
                                { Xml::periodicTime, periodicTime },
                                { Xml::sendGap, sendGap },
                                { Xml::startOffset, startOffset } })
        if (value != -1)
            attributes.number (name, value);

    return writeStartTag (stream, Xml::outMessage, attributes) && writeEndTag (stream, Xml::outMessage, false);
}

void XGenericOutMessage::XcopyTo (XGenericOutMessage* target) const
{
    if (target == nullptr)
        return;

    // The pointer is left out because it leads to a message of the source's own description.
    target->messageId = messageId;
    target->periodicTime = periodicTime;
    target->startOffset = startOffset;
    target->sendGap = sendGap;
}
