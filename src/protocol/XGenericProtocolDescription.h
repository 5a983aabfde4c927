#pragma once

#include "protocol/XGenericFieldTypes.h"
#include "protocol/XGenericMessageDescription.h"
#include "protocol/XGenericOutMessage.h"
#include "protocol/XGenericParameterKeyDefinition.h"
#include "protocol/XGenericStringToValueTable.h"
#include "protocol/XGenericValueTable.h"

#include <map>
#include <memory>

class XGenericFieldBuffer;

/**
    A user-editable description of how to talk to another maker's device: the
    transport and ports, how message boundaries are found (frame type, start
    and stop bytes, lengths), the key and device parameter definitions, the
    value and string tables, the messages with their fields, which incoming
    messages are processed, and the messages sent at connection start or
    periodically. It is the protocol part of a generic protocol definition.

    It owns every record: parameter definitions, messages (by ID, above 0),
    value and string tables (by TABLE_ID), and the three out-message lists. The
    process list, the out-message entries' messages and the fields' string
    tables point at its own records. Messages and tables are listed and
    written in ascending order of their IDs.

    Read from a DEFINITION element (XloadXML) and written as that element's
    protocol attributes and children (XsaveXML); the caller writes the rest of
    the DEFINITION element. Reading drops repeated or invalid IDs with a log
    line, and fails only on start or stop bytes above 0xFF.

    Built with its definition, filled once when the library loads, copied when
    a definition is cloned or edited, deleted with it. Used on one thread at a
    time (the message thread, or the thread a service copies it on).
*/
class XGenericProtocolDescription
{
public:
    /** The most start or stop bytes a saved description can hold and read
        back (a longer attribute text is not read). */
    static constexpr int maxFrameBytes = 10;

    /** A new description: TCP, ports 0, keep the TCP connection, frame type 4
        (one datagram or read per message), no start or stop bytes, lengths 0,
        length start -1, and no records. */
    XGenericProtocolDescription();
    ~XGenericProtocolDescription();

    //==============================================================================
    /** Reads the protocol attributes and children of a DEFINITION element,
        replacing every record held. Children are read kind by kind (key and
        device parameters, value tables, string tables, messages, then the
        out-message lists) whatever their order, tags compared without regard
        to case. False when a start or stop byte is above 0xFF; the rest of
        the element is then not read. */
    bool XloadXML (const juce::XmlElement& definition);

    /** Writes the protocol attributes, the '>' that ends the definition's start
        tag, and the children. False at the first refused write or when a text
        holds a character XML cannot carry. */
    bool XsaveXML (juce::OutputStream& stream) const;

    /** Makes the target a copy: every setting and deep copies of every record,
        linked among themselves (process list, out-message entries, string
        tables), never to this description's records. */
    void XcopyTo (XGenericProtocolDescription& target) const;

    /** Deletes every message, table, parameter definition and out-message
        entry; the settings stay. */
    void XclearContents();

    //==============================================================================
    /** Empties both lists, then appends each message's ID and description
        text (DESC), in ascending order of the IDs. */
    void XgetMessageList (juce::Array<int>& ids, juce::StringArray& descriptions) const;

    /** The message with the ID, or null. */
    XGenericMessageDescription* XfindMessage (int messageId) const;

    /** Clears the buffer and appends one field per device parameter
        definition, typed by its data type and valued from its default text:
        binary as hex tokens (no tokens: one byte 00), integers as decimal
        (uint32 and uint64 unsigned, every type saturating), floating values,
        boolean true when the text reads as 1, string as the text. Definitions
        of other types add nothing. */
    void XinitializeDeviceParamBuffer (XGenericFieldBuffer& buffer) const;

    //==============================================================================
    // Editing, as the protocol screens change the description.

    /** True when the text, after every "0x" becomes a blank, is not empty and
        holds only hex digits and blanks; otherwise false with the message to
        show. */
    static bool XcheckHexByteText (const juce::String& text, juce::String& message);

    /** Replaces the start bytes by the text's hex tokens ("0x" read as a blank,
        each token's lowest byte kept; an empty text leaves none). More than
        maxFrameBytes tokens are refused: false with the message, nothing
        changed. */
    bool XsetStartBytes (const juce::String& text, juce::String& message);

    /** The same for the stop bytes, the tokens taken as typed. */
    bool XsetStopBytes (const juce::String& text, juce::String& message);

    /** Frame type 0: start and stop bytes, fixed length and length size
        cleared, length start -1. */
    void XsetFrameTypeNone();
    /** Frame type 1: start and stop bytes kept; lengths 0, length start -1. */
    void XsetFrameTypeStartStop();
    /** Frame type 2: start bytes cleared, stop bytes kept; lengths 0, length start -1. */
    void XsetFrameTypeStopOnly();
    /** Frame type 3: fixed length kept; start and stop bytes cleared, length
        size 0, length start -1. */
    void XsetFrameTypeFixedLength();
    /** Frame type 4: start and stop bytes and lengths cleared, length start -1. */
    void XsetFrameTypeIPFrame();

    //==============================================================================
    // Editing the lists, as the protocol editor adds, removes and renumbers entries.

    /** The three lists of messages sent on their own. */
    enum class OutList { tcpStart, tcpPeriodic, udpPeriodic };

    /** Appends a new empty definition and returns it. */
    XGenericParameterKeyDefinition* addKeyParameter();
    XGenericParameterKeyDefinition* addDeviceParameter();

    /** Deletes one of the description's definitions; nothing for another. */
    void removeKeyParameter (XGenericParameterKeyDefinition* definition);
    void removeDeviceParameter (XGenericParameterKeyDefinition* definition);

    /** A new empty string table under the TABLE_ID; null, adding nothing,
        when the id is taken or negative. */
    XGenericStringToValueTable* addStringTable (int tableId);

    /** Deletes the string table under the id; the fields that named it lose
        their link to it (their STRING_LOOKUP_TABLE stays). */
    void removeStringTable (int tableId);

    /** Takes the message under its ID; refused (null, the message deleted)
        when the ID is not above 0 or taken. */
    XGenericMessageDescription* addMessage (std::unique_ptr<XGenericMessageDescription> message);

    /** Deletes the message under the id and takes it off the process list;
        out-message entries that sent it keep their MESSAGE_ID but lose the link. */
    void removeMessage (int messageId);

    /** Appends a new entry (every number -1) to the list and returns it. */
    XGenericOutMessage* addOutMessage (OutList list);

    /** Deletes one of the list's entries; nothing for another. */
    void removeOutMessage (OutList list, XGenericOutMessage* entry);

    /** Deletes every out-message entry whose MESSAGE_ID names no message. */
    void removeOutMessagesWithoutMessage();

    /** After messages or string tables took new IDs: keys both maps by the
        current IDs again, links every field to its string table by
        STRING_LOOKUP_TABLE and every out-message entry to its message by
        MESSAGE_ID. Of records that came to share an ID the first one, in the
        old order, keeps it; the others are deleted. */
    void relinkByCurrentIds();

    //==============================================================================
    int getTransport() const noexcept                           { return transport; }
    void setTransport (int newTransport) noexcept               { transport = newTransport; }
    int getRemotePort() const noexcept                          { return remotePort; }
    void setRemotePort (int port) noexcept                      { remotePort = port; }
    int getLocalUdpPort() const noexcept                        { return localUdpPort; }
    void setLocalUdpPort (int port) noexcept                    { localUdpPort = port; }
    bool keepsTcpConnection() const noexcept                    { return keepTcpConnection; }
    void setKeepsTcpConnection (bool shouldKeep) noexcept       { keepTcpConnection = shouldKeep; }
    bool needsUdpServer() const noexcept                        { return needUdpServer; }
    void setNeedsUdpServer (bool needsServer) noexcept          { needUdpServer = needsServer; }
    int getUdpServerPort() const noexcept                       { return udpServerPort; }
    void setUdpServerPort (int port) noexcept                   { udpServerPort = port; }
    int getFrameType() const noexcept                           { return frameType; }
    const juce::MemoryBlock& getStartBytes() const noexcept     { return startBytes; }
    const juce::MemoryBlock& getStopBytes() const noexcept      { return stopBytes; }
    int getFixedLength() const noexcept                         { return fixedLength; }
    void setFixedLength (int length) noexcept                   { fixedLength = length; }
    int getLengthSize() const noexcept                          { return lengthSize; }
    int getLengthStart() const noexcept                         { return lengthStart; }
    bool hasSpecialHandling() const noexcept                    { return specialHandling; }

    const juce::OwnedArray<XGenericParameterKeyDefinition>& getKeyParameters() const noexcept    { return keyParameters; }
    const juce::OwnedArray<XGenericParameterKeyDefinition>& getDeviceParameters() const noexcept { return deviceParameters; }
    const std::map<int, std::unique_ptr<XGenericMessageDescription>>& getMessages() const noexcept { return messages; }
    /** The incoming messages that are processed. */
    const juce::Array<XGenericMessageDescription*>& getProcessList() const noexcept { return processList; }
    const juce::OwnedArray<XGenericOutMessage>& getTcpStartMessages() const noexcept    { return tcpStartMessages; }
    const juce::OwnedArray<XGenericOutMessage>& getTcpPeriodicMessages() const noexcept { return tcpPeriodicMessages; }
    const juce::OwnedArray<XGenericOutMessage>& getUdpPeriodicMessages() const noexcept { return udpPeriodicMessages; }
    const std::map<int, std::unique_ptr<XGenericValueTable>>& getValueTables() const noexcept { return valueTables; }
    const GenericStringTables& getStringTables() const noexcept { return stringTables; }

private:
    bool readFrameBytes (const juce::XmlElement& definition, const char* attribute, juce::MemoryBlock& bytes);
    void readParameters (const juce::XmlElement& definition, const char* tag,
                         juce::OwnedArray<XGenericParameterKeyDefinition>& list);
    void readValueTables (const juce::XmlElement& definition);
    void readStringTables (const juce::XmlElement& definition);
    void readMessages (const juce::XmlElement& definition);
    void readProcessList (const juce::XmlElement& definition);
    void readOutMessages (const juce::XmlElement& definition, const char* tag, juce::OwnedArray<XGenericOutMessage>& list);
    void linkOutMessages (juce::OwnedArray<XGenericOutMessage>& list);
    juce::OwnedArray<XGenericOutMessage>& outList (OutList list) noexcept;

    juce::String protocolAttributes() const;
    bool writeOutMessages (juce::OutputStream& stream, const char* tag, const juce::OwnedArray<XGenericOutMessage>& list) const;

    bool setFrameBytes (const juce::String& text, juce::MemoryBlock& bytes, juce::String& message);

    int transport = X_TRANSPORT_TCP;
    int remotePort = 0;
    int localUdpPort = 0;
    bool keepTcpConnection = true;
    bool needUdpServer = false;
    int udpServerPort = 0;
    int frameType = X_USE_IP_FRAME;
    juce::MemoryBlock startBytes;
    juce::MemoryBlock stopBytes;
    int fixedLength = 0;
    int lengthSize = 0;
    int lengthStart = -1;
    juce::OwnedArray<XGenericParameterKeyDefinition> keyParameters;
    juce::OwnedArray<XGenericParameterKeyDefinition> deviceParameters;
    std::map<int, std::unique_ptr<XGenericMessageDescription>> messages;
    juce::Array<XGenericMessageDescription*> processList;
    juce::OwnedArray<XGenericOutMessage> tcpStartMessages;
    juce::OwnedArray<XGenericOutMessage> tcpPeriodicMessages;
    juce::OwnedArray<XGenericOutMessage> udpPeriodicMessages;
    std::map<int, std::unique_ptr<XGenericValueTable>> valueTables;
    GenericStringTables stringTables;
    bool specialHandling = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGenericProtocolDescription)
};
