/*
 * Holds a whole protocol definition and keeps its cross-references right while it is loaded,
 * saved, copied and edited. The maps own the messages and tables, and the owned arrays the
 * parameters and out entries, while processList and the out entries only point at messages.
 * Lookups go by map key, but each message and table also carries its own ID, so relinkByCurrentIds
 * must run after those IDs are edited and before the next lookup or save. Loading goes from what
 * is referred to towards what refers to it; clearing goes the other way.
 */
#include "protocol/XGenericProtocolDescription.h"

#include "foundation/XByteBlocks.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "protocol/GenericFieldValues.h"
#include "protocol/GenericParameterDefaults.h"
#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericFieldBuffer.h"
#include "protocol/XGenericProtocolXMLNames.h"


namespace
{
    namespace Xml = XGenericProtocolXml;
    using namespace GenericProtocolText;

    /** Longer START_BYTES and STOP_BYTES texts are not read. */
    constexpr int maxFrameBytesTextLength = 30;

    // Also used for IDs below the allowed range, so the log can read "Duplicate message ID :0" for
    // a message whose ID is 0.
    void logDuplicate (const char* what, int id)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XGenericProtocolDescription->XloadXML: Duplicate "
                                                              + juce::String (what) + " ID :" + juce::String (id));
    }

    // Visits direct children only, in document order. Children with another tag are passed over,
    // so reading one kind does not depend on where the other kinds stand.
    template <typename Visit>
    void forEachChild (const juce::XmlElement& parent, const char* tag, Visit visit)
    {
        for (auto* child : parent.getChildIterator())
            if (hasTag (*child, tag))
                visit (*child);
    }

    // Each copy is keyed by its own table ID rather than by the source key, so a table whose ID
    // was edited lands under the new one. When two share an ID, emplace keeps the first and the
    // later copy is deleted.
    template <typename Table>
    void copyTables (const std::map<int, std::unique_ptr<Table>>& source, std::map<int, std::unique_ptr<Table>>& target)
    {
        for (const auto& entry : source)
        {
            auto copy = std::make_unique<Table>();
            entry.second->XcopyTo (copy.get());
            const int id = copy->getTableId();
            target.emplace (id, std::move (copy));
        }
    }

    void copyParameters (const juce::OwnedArray<XGenericParameterKeyDefinition>& source,
                         juce::OwnedArray<XGenericParameterKeyDefinition>& target)
    {
        for (auto* definition : source)
            definition->XcopyTo (target.add (new XGenericParameterKeyDefinition()));
    }
}

//==============================================================================
XGenericProtocolDescription::XGenericProtocolDescription() = default;

// Clears explicitly, so that the order is the one set in XclearContents, whatever the order in
// which the members are declared.
XGenericProtocolDescription::~XGenericProtocolDescription()
{
    XclearContents();
}

// Empties the lists and tables only. Ports, transport and frame settings keep their values, so
// XloadXML and XcopyTo have to set those themselves.
void XGenericProtocolDescription::XclearContents()
{
    // What points at the messages goes first.
    processList.clear();
    tcpStartMessages.clear();
    tcpPeriodicMessages.clear();
    udpPeriodicMessages.clear();

    // The fields link to string tables, so the messages go while those tables still exist.
    messages.clear();
    valueTables.clear();
    stringTables.clear();
    keyParameters.clear();
    deviceParameters.clear();
}

//==============================================================================
bool XGenericProtocolDescription::XloadXML (const juce::XmlElement& definition)
{
    // A second load must start from empty maps, or the IDs of the first would make the new ones
    // count as duplicates.
    XclearContents();

    remotePort = readInteger (definition, Xml::remotePort, 0);
    localUdpPort = readInteger (definition, Xml::localUdpPort, 0);
    udpServerPort = readInteger (definition, Xml::udpServerPort, 0);
    transport = readInteger (definition, Xml::transport, 0);
    frameType = readInteger (definition, Xml::frameType, 0);
    fixedLength = readInteger (definition, Xml::fixedLength, 0);
    lengthSize = readInteger (definition, Xml::lengthSize, 0);
    lengthStart = readInteger (definition, Xml::lengthStart, 0);
    needUdpServer = readFlag (definition, Xml::needsUdpServer);
    keepTcpConnection = readFlag (definition, Xml::keepTcpConnection);
    specialHandling = readFlag (definition, Xml::specialHandling);

    // A refusal ends the load here, with the numbers above already stored and the lists and tables
    // still empty.
    if (! readFrameBytes (definition, Xml::startBytes, startBytes)
        || ! readFrameBytes (definition, Xml::stopBytes, stopBytes))
        return false;

    readParameters (definition, Xml::keyParameter, keyParameters);
    readParameters (definition, Xml::deviceParameter, deviceParameters);
    // The order matters from here on: string tables come before the messages, whose fields link to
    // them, and messages before the process list and out entries, which look them up by ID.
    readValueTables (definition);
    readStringTables (definition);
    readMessages (definition);
    readProcessList (definition);
    readOutMessages (definition, Xml::tcpStartMessages, tcpStartMessages);
    readOutMessages (definition, Xml::tcpPeriodicMessages, tcpPeriodicMessages);
    readOutMessages (definition, Xml::udpPeriodicMessages, udpPeriodicMessages);
    return true;
}

// An overlong text leaves the bytes empty and still counts as success, while a token too large for
// one byte fails the load. For example, "02 1FF" stores 02 and then returns false.
bool XGenericProtocolDescription::readFrameBytes (const juce::XmlElement& definition, const char* attribute,
                                                  juce::MemoryBlock& bytes)
{
    bytes.reset();
    const auto text = definition.getStringAttribute (attribute);

    if (text.length() > maxFrameBytesTextLength)
        return true;

    for (const auto& token : splitTokens (text))
    {
        const auto byte = readHexToken (token);

        if (byte.aboveByte)
            return false;

        bytes.append (&byte.lowestByte, 1);
    }

    return true;
}

void XGenericProtocolDescription::readParameters (const juce::XmlElement& definition, const char* tag,
                                                  juce::OwnedArray<XGenericParameterKeyDefinition>& list)
{
    forEachChild (definition, tag, [&list] (const juce::XmlElement& element)
    {
        auto parameter = std::make_unique<XGenericParameterKeyDefinition>();

        // XloadXML returns the ID, -1 when absent. A definition with a negative ID stays with the
        // unique_ptr, which deletes it. IDs are not compared, so definitions that share one are
        // all kept.
        if (parameter->XloadXML (element) >= 0)
            list.add (parameter.release());
    });
}

void XGenericProtocolDescription::readValueTables (const juce::XmlElement& definition)
{
    forEachChild (definition, Xml::valueTable, [this] (const juce::XmlElement& element)
    {
        auto table = std::make_unique<XGenericValueTable>();
        table->XloadXML (element);
        const int id = table->getTableId();

        // The first table with an ID wins: of two with ID 4, the second is logged and deleted with
        // its unique_ptr, and loading goes on.
        if (id < 0 || valueTables.count (id) != 0)
            logDuplicate ("value lookup table", id);
        else
            valueTables.emplace (id, std::move (table));
    });
}

void XGenericProtocolDescription::readStringTables (const juce::XmlElement& definition)
{
    forEachChild (definition, Xml::stringTable, [this] (const juce::XmlElement& element)
    {
        auto table = std::make_unique<XGenericStringToValueTable>();
        table->XloadXML (element);
        const int id = table->getTableId();

        // Same rule as for value tables; 0 is a valid ID here, unlike for messages.
        if (id < 0 || stringTables.count (id) != 0)
            logDuplicate ("string lookup table", id);
        else
            stringTables.emplace (id, std::move (table));
    });
}

void XGenericProtocolDescription::readMessages (const juce::XmlElement& definition)
{
    forEachChild (definition, Xml::message, [this] (const juce::XmlElement& element)
    {
        auto message = std::make_unique<XGenericMessageDescription>();
        const int id = message->XloadXML (element);

        // Message IDs must be above 0, so 0 is refused along with negative numbers. A refused
        // message is deleted together with its fields and process proxies.
        if (id <= 0 || messages.count (id) != 0)
        {
            logDuplicate ("message", id);
            return;
        }

        // The fields can only be linked to tables already in the map, so readStringTables must
        // have run.
        message->XresolveStringTables (stringTables);
        messages.emplace (id, std::move (message));
    });
}

void XGenericProtocolDescription::readProcessList (const juce::XmlElement& definition)
{
    // The order of the text becomes the order of processList. An ID without a loaded message is
    // skipped, so no null enters the list.
    for (const auto& token : splitTokens (definition.getStringAttribute (Xml::processMessageIds)))
        if (auto* message = XfindMessage (XUtility::XreadLeadingInteger (token)))
            processList.add (message);
}

void XGenericProtocolDescription::readOutMessages (const juce::XmlElement& definition, const char* tag,
                                                   juce::OwnedArray<XGenericOutMessage>& list)
{
    forEachChild (definition, tag, [this, &list] (const juce::XmlElement& group)
    {
        for (auto* element : group.getChildIterator())
        {
            // The tag of an entry is not compared, so each child element becomes an entry; text
            // has no attributes to read.
            if (element->isTextElement())
                continue;

            auto* entry = list.add (new XGenericOutMessage());
            entry->XloadXML (*element);
            // Null when no message has the ID. The entry stays and keeps its ID, so
            // relinkByCurrentIds can link it later.
            entry->setMessage (XfindMessage (entry->getMessageId()));
        }
    });
}

//==============================================================================
juce::String XGenericProtocolDescription::protocolAttributes() const
{
    // Builds the attributes and the ">" that ends the start tag, but adds no element name, so the
    // caller must have written that first.
    AttributeText attributes;
    attributes.number (Xml::remotePort, remotePort)
              .number (Xml::transport, transport);

    // Only the settings of the chosen transport are saved: a TCP protocol saves no UDP ports, and
    // they read back as 0.
    if (transport != X_TRANSPORT_TCP)
        attributes.number (Xml::localUdpPort, localUdpPort)
                  .number (Xml::udpServerPort, udpServerPort)
                  .flag (Xml::needsUdpServer, needUdpServer);
    else
        attributes.flag (Xml::keepTcpConnection, keepTcpConnection);

    attributes.number (Xml::frameType, frameType);

    if (frameType == X_START_STOP_BYTE)
        attributes.plain (Xml::startBytes, formatHexBytes (startBytes));

    if (frameType == X_START_STOP_BYTE || frameType == X_STOP_BYTE_ONLY)
        attributes.plain (Xml::stopBytes, formatHexBytes (stopBytes));

    // The reader has always read these; without them a saved protocol of these frame types lost its lengths.
    if (frameType == X_FIXED_LENGTH)
        attributes.number (Xml::fixedLength, fixedLength);

    if (frameType == X_LENGTH_IN_MESSAGE || frameType == X_LENGTH_IN_MESSAGE_WITH_START_STOP)
        attributes.number (Xml::lengthSize, lengthSize)
                  .number (Xml::lengthStart, lengthStart);

    juce::StringArray incoming;

    // Taken from each message's direction, not from processList, in ascending key order: incoming
    // messages 2 and 9 with an outgoing 5 give "2 9".
    for (const auto& [id, message] : messages)
        if (message->getDirection() == XGenericMessageDescription::incoming)
            incoming.add (juce::String (id));

    if (! incoming.isEmpty())
        attributes.plain (Xml::processMessageIds, incoming.joinIntoString (" "));

    attributes.flag (Xml::specialHandling, specialHandling);
    return attributes.get() + ">";
}

bool XGenericProtocolDescription::XsaveXML (juce::OutputStream& stream) const
{
    // The chain stops at the first refused write, so after a false return the stream can hold part
    // of the definition. The end tag of the protocol element is not written in this method; that
    // is left to the caller.
    if (! XUtility::XwriteStringToStream (protocolAttributes(), stream)
        || ! writeOutMessages (stream, Xml::tcpStartMessages, tcpStartMessages)
        || ! writeOutMessages (stream, Xml::tcpPeriodicMessages, tcpPeriodicMessages)
        || ! writeOutMessages (stream, Xml::udpPeriodicMessages, udpPeriodicMessages))
        return false;

    for (auto* parameter : keyParameters)
        if (! parameter->XwriteXML (stream, Xml::keyParameter))
            return false;

    for (auto* parameter : deviceParameters)
        if (! parameter->XwriteXML (stream, Xml::deviceParameter))
            return false;

    for (const auto& entry : valueTables)
        if (! entry.second->XwriteXML (stream))
            return false;

    for (const auto& entry : stringTables)
        if (! entry.second->XwriteXML (stream))
            return false;

    // Each message writes its own ID, while protocolAttributes lists the map keys. The two agree
    // after an ID change once relinkByCurrentIds has run.
    for (const auto& entry : messages)
        if (! entry.second->XwriteXML (stream))
            return false;

    return true;
}

bool XGenericProtocolDescription::writeOutMessages (juce::OutputStream& stream, const char* tag,
                                                    const juce::OwnedArray<XGenericOutMessage>& list) const
{
    // No element is written for an empty list; loading then finds no group and leaves the list
    // empty, which is the same result.
    if (list.isEmpty())
        return true;

    if (! writeStartTag (stream, tag, {}))
        return false;

    for (auto* entry : list)
        if (! entry->XwriteXML (stream))
            return false;

    return writeEndTag (stream, tag, true);
}

//==============================================================================
void XGenericProtocolDescription::XcopyTo (XGenericProtocolDescription& target) const
{
    // The target is cleared next, so copying a description onto itself would lose its contents.
    if (&target == this)
        return;

    target.XclearContents();

    target.transport = transport;
    target.remotePort = remotePort;
    target.localUdpPort = localUdpPort;
    target.keepTcpConnection = keepTcpConnection;
    target.needUdpServer = needUdpServer;
    target.udpServerPort = udpServerPort;
    target.frameType = frameType;
    XUtility::XcopyBytes (target.startBytes, startBytes);
    XUtility::XcopyBytes (target.stopBytes, stopBytes);
    target.fixedLength = fixedLength;
    target.lengthSize = lengthSize;
    target.lengthStart = lengthStart;
    target.specialHandling = specialHandling;

    copyParameters (keyParameters, target.keyParameters);
    copyParameters (deviceParameters, target.deviceParameters);
    copyTables (valueTables, target.valueTables);
    copyTables (stringTables, target.stringTables);

    for (const auto& entry : messages)
    {
        auto copy = std::make_unique<XGenericMessageDescription>();
        entry.second->XcopyTo (copy.get());
        // The copied fields arrive without links. They must lead to the target's own tables, which
        // is why those are copied before the messages.
        copy->XresolveStringTables (target.stringTables);
        const int id = copy->getId();
        target.messages.emplace (id, std::move (copy));
    }

    // The copy's references lead to the copy's own messages, found by the IDs of the originals.
    const auto copiedMessage = [&target] (const XGenericMessageDescription* original)
    {
        // The original's own ID is used, which is also the key its copy was stored under. A
        // message kept under 3 whose ID was set to 7 is therefore found at 7 in the target.
        return original != nullptr ? target.XfindMessage (original->getId()) : nullptr;
    };

    // A reference without a copy is dropped here, while copyList below keeps such an entry with a
    // null message, so the out lists keep their length and order.
    for (auto* message : processList)
        if (auto* copy = copiedMessage (message))
            target.processList.add (copy);

    const auto copyList = [&copiedMessage] (const juce::OwnedArray<XGenericOutMessage>& source,
                                            juce::OwnedArray<XGenericOutMessage>& list)
    {
        for (auto* entry : source)
        {
            auto* copy = list.add (new XGenericOutMessage());
            entry->XcopyTo (copy);
            copy->setMessage (copiedMessage (entry->getMessage()));
        }
    };

    copyList (tcpStartMessages, target.tcpStartMessages);
    copyList (tcpPeriodicMessages, target.tcpPeriodicMessages);
    copyList (udpPeriodicMessages, target.udpPeriodicMessages);
}

//==============================================================================
void XGenericProtocolDescription::XgetMessageList (juce::Array<int>& ids, juce::StringArray& descriptions) const
{
    // Both arrays are filled in step, so the same index in each belongs to one message.
    ids.clearQuick();
    descriptions.clearQuick();

    for (const auto& [id, message] : messages)
    {
        ids.add (message->getId());
        descriptions.add (message->getDescription());
    }
}

XGenericMessageDescription* XGenericProtocolDescription::XfindMessage (int messageId) const
{
    // Searches by map key, not by the message's own ID: after setId changes 3 to 7, the message is
    // still found under 3 until relinkByCurrentIds runs.
    const auto found = messages.find (messageId);
    return found != messages.end() ? found->second.get() : nullptr;
}

void XGenericProtocolDescription::XinitializeDeviceParamBuffer (XGenericFieldBuffer& buffer) const
{
    // Only the device parameters are passed on; key parameters play no part in this buffer.
    GenericParameterDefaults::fillBuffer (buffer, deviceParameters);
}

//==============================================================================
bool XGenericProtocolDescription::XcheckHexByteText (const juce::String& text, juce::String& message)
{
    return GenericFieldValues::checkHexByteText (text, message, false);
}

bool XGenericProtocolDescription::setFrameBytes (const juce::String& text, juce::MemoryBlock& bytes,
                                                 juce::String& message)
{
    // More would be saved in a text too long to be read back.
    if (splitTokens (text).size() > maxFrameBytes)
    {
        // Returning before the assignment keeps the earlier bytes in place.
        message = "Value cannot hold more than " + juce::String (maxFrameBytes) + " bytes.";
        return false;
    }

    bytes = readHexBytes (text);
    return true;
}

bool XGenericProtocolDescription::XsetStartBytes (const juce::String& text, juce::String& message)
{
    // Turning each "0x" into a space separates bytes typed without gaps: "0x020x03" becomes " 02
    // 03", which is two tokens.
    return setFrameBytes (text.replace ("0x", " "), startBytes, message);
}

bool XGenericProtocolDescription::XsetStopBytes (const juce::String& text, juce::String& message)
{
    return setFrameBytes (text, stopBytes, message);
}

void XGenericProtocolDescription::XsetFrameTypeNone()
{
    // Drops the settings of the other frame types. The unset lengthStart is -1 here, while loading
    // gives 0 for an absent one.
    frameType = X_FRAME_TYPE_NONE;
    startBytes.reset();
    stopBytes.reset();
    fixedLength = 0;
    lengthSize = 0;
    lengthStart = -1;
}

void XGenericProtocolDescription::XsetFrameTypeStartStop()
{
    // Start and stop bytes both stay as they are, since this frame type uses them; the length
    // settings go.
    frameType = X_START_STOP_BYTE;
    fixedLength = 0;
    lengthSize = 0;
    lengthStart = -1;
}

void XGenericProtocolDescription::XsetFrameTypeStopOnly()
{
    // The stop bytes survive the change, and the start bytes go because this type does not save
    // them.
    frameType = X_STOP_BYTE_ONLY;
    startBytes.reset();
    fixedLength = 0;
    lengthSize = 0;
    lengthStart = -1;
}

void XGenericProtocolDescription::XsetFrameTypeFixedLength()
{
    // fixedLength keeps its value, as the setting this frame type saves.
    frameType = X_FIXED_LENGTH;
    startBytes.reset();
    stopBytes.reset();
    lengthSize = 0;
    lengthStart = -1;
}

void XGenericProtocolDescription::XsetFrameTypeIPFrame()
{
    // Must come before the next line, because it sets the frame type itself.
    XsetFrameTypeNone();
    frameType = X_USE_IP_FRAME;
}

//==============================================================================
XGenericParameterKeyDefinition* XGenericProtocolDescription::addKeyParameter()
{
    // The new definition has ID -1, which readParameters drops, so it needs an ID of 0 or more
    // before saving if it is to be read back.
    return keyParameters.add (new XGenericParameterKeyDefinition());
}

XGenericParameterKeyDefinition* XGenericProtocolDescription::addDeviceParameter()
{
    return deviceParameters.add (new XGenericParameterKeyDefinition());
}

void XGenericProtocolDescription::removeKeyParameter (XGenericParameterKeyDefinition* definition)
{
    // Deletes the definition as well, so pointers to it must not be used afterwards; one that is
    // not in the list is left alone.
    keyParameters.removeObject (definition);
}

void XGenericProtocolDescription::removeDeviceParameter (XGenericParameterKeyDefinition* definition)
{
    deviceParameters.removeObject (definition);
}

XGenericStringToValueTable* XGenericProtocolDescription::addStringTable (int tableId)
{
    // Null tells the caller that the ID is negative or taken; a table already there is not
    // replaced.
    if (tableId < 0 || stringTables.count (tableId) != 0)
        return nullptr;

    auto table = std::make_unique<XGenericStringToValueTable>();
    table->setTableId (tableId);
    return stringTables.emplace (tableId, std::move (table)).first->second.get();
}

void XGenericProtocolDescription::removeStringTable (int tableId)
{
    const auto found = stringTables.find (tableId);

    if (found == stringTables.end())
        return;

    // The fields drop their link first, so none points at the deleted table.
    auto table = std::move (found->second);
    // This erases only the emptied map entry; the local keeps the table alive until the method
    // returns, after the relinking below.
    stringTables.erase (found);

    for (const auto& entry : messages)
        entry.second->XresolveStringTables (stringTables);
}

XGenericMessageDescription* XGenericProtocolDescription::addMessage (std::unique_ptr<XGenericMessageDescription> message)
{
    // The parameter owns the message, so a refused one is deleted and the caller's raw pointers to
    // it end with this call.
    if (message == nullptr || message->getId() <= 0 || messages.count (message->getId()) != 0)
        return nullptr;

    message->XresolveStringTables (stringTables);
    const int id = message->getId();
    return messages.emplace (id, std::move (message)).first->second.get();
}

void XGenericProtocolDescription::removeMessage (int messageId)
{
    const auto found = messages.find (messageId);

    if (found == messages.end())
        return;

    // The pointers to the message go before the erase at the end deletes it. Out entries stay in
    // their lists and keep their message ID, now with a null message.
    auto* message = found->second.get();
    processList.removeAllInstancesOf (message);

    for (auto* list : { &tcpStartMessages, &tcpPeriodicMessages, &udpPeriodicMessages })
        for (auto* entry : *list)
            if (entry->getMessage() == message)
                entry->setMessage (nullptr);

    messages.erase (found);
}

juce::OwnedArray<XGenericOutMessage>& XGenericProtocolDescription::outList (OutList list) noexcept
{
    switch (list)
    {
        case OutList::tcpStart:     return tcpStartMessages;
        case OutList::tcpPeriodic:  return tcpPeriodicMessages;
        case OutList::udpPeriodic:  break;
    }

    // udpPeriodic breaks out of the switch to here, so the method returns a list on each path.
    return udpPeriodicMessages;
}

XGenericOutMessage* XGenericProtocolDescription::addOutMessage (OutList list)
{
    // The entry starts with message ID -1 and no message. Its setters for the two do not update
    // each other, so both need setting.
    return outList (list).add (new XGenericOutMessage());
}

void XGenericProtocolDescription::removeOutMessage (OutList list, XGenericOutMessage* entry)
{
    outList (list).removeObject (entry);
}

void XGenericProtocolDescription::removeOutMessagesWithoutMessage()
{
    // Going backwards, a removal shifts only entries already checked. The test uses the message
    // ID, not the stored pointer, so an entry with a null message stays if its ID is found.
    for (auto* list : { &tcpStartMessages, &tcpPeriodicMessages, &udpPeriodicMessages })
        for (int i = list->size(); --i >= 0;)
            if (XfindMessage ((*list)[i]->getMessageId()) == nullptr)
                list->remove (i);
}

void XGenericProtocolDescription::linkOutMessages (juce::OwnedArray<XGenericOutMessage>& list)
{
    for (auto* entry : list)
        entry->setMessage (XfindMessage (entry->getMessageId()));
}

// Moves messages and string tables to the keys that match their own IDs, then renews the links. It
// runs in old key order: if the messages under 1 and 2 both now have ID 2, the one from 1 keeps it
// and the other is set aside, as is one with an ID of 0 or less.
void XGenericProtocolDescription::relinkByCurrentIds()
{
    std::map<int, std::unique_ptr<XGenericMessageDescription>> byId;
    // Keeps the messages set aside alive until the method returns, because out entries may point
    // at them until the last loop.
    std::vector<std::unique_ptr<XGenericMessageDescription>> clashing;

    for (auto& entry : messages)
    {
        const int id = entry.second->getId();

        if (id > 0 && byId.count (id) == 0)
            byId.emplace (id, std::move (entry.second));
        else
            clashing.push_back (std::move (entry.second));
    }

    // Moving a unique_ptr leaves its message where it is, so the other pointers in processList
    // stay valid and only these have to go.
    for (const auto& message : clashing)
        processList.removeAllInstancesOf (message.get());

    messages = std::move (byId);

    GenericStringTables tablesById;

    // The same rule for tables, with 0 allowed; a table that loses its ID stays in the old map and
    // is deleted when that is replaced.
    for (auto& entry : stringTables)
        if (const int id = entry.second->getTableId(); id >= 0 && tablesById.count (id) == 0)
            tablesById.emplace (id, std::move (entry.second));

    stringTables = std::move (tablesById);

    // The fields are looked up again only now, as they must link to what the new map holds.
    for (const auto& entry : messages)
        entry.second->XresolveStringTables (stringTables);

    // Needs the new message keys, so it comes last. Entries follow their ID, not the earlier
    // pointer: one with ID 3 whose message became 7 now gets the message with ID 3, or null.
    for (auto* list : { &tcpStartMessages, &tcpPeriodicMessages, &udpPeriodicMessages })
        linkOutMessages (*list);
}
