/*
 * Gives the reading and writing sides one spelling for each element tag, attribute name and flag
 * value of a generic protocol. A DEFINITION element carries transport and framing settings as
 * attributes and its records as child elements. Records refer to one another by number:
 * STRING_LOOKUP_TABLE in a field names a string table's TABLE_ID, and MESSAGE_ID in an out-message
 * entry names a message's ID. The constants are plain character pointers without state, and being
 * inline they are one object each across all sources that include them.
 */
#pragma once

/**
    The XML names of generic protocol descriptions, their records and the typed
    field buffer. They are stored in CustomGenericProtocolConf.xml, in the
    embedded protocol library and in project files, so none of them may change.
*/
namespace XGenericProtocolXml
{
    //==============================================================================
    /** Element names of the records. */
    inline constexpr const char* message            = "MSG";
    inline constexpr const char* field              = "FIELD";
    inline constexpr const char* fieldProxy         = "FIELD_PROXY";
    inline constexpr const char* processProxy       = "PROCESS_PROXY";
    inline constexpr const char* hardcodedKey       = "HARDCODE_PARAM_ID";
    inline constexpr const char* outMessage         = "OUT_MESSAGE";
    inline constexpr const char* keyParameter       = "KEY_PARAM_ID";
    // Has the same record type as KEY_PARAM_ID, and one reader serves both, so the tag alone
    // decides which of the two lists a definition joins.
    inline constexpr const char* deviceParameter    = "DEVICE_PARAM_ID";
    inline constexpr const char* valueTable         = "VALUE_TABLE";
    // String tables and value tables live in separate maps, so a TABLE_ID has to be unique only
    // within its own kind.
    inline constexpr const char* stringTable        = "STRING_TO_INT_TABLE";
    inline constexpr const char* tableEntry         = "ENTRY";

    /** Element names of the description's out-message lists. */
    inline constexpr const char* tcpStartMessages    = "TCP_START_MESSAGE";
    inline constexpr const char* tcpPeriodicMessages = "TCP_PERIODIC_MESSAGE";
    // All three lists hold the same entry type and differ only in this tag, which is passed to the
    // shared read and write helpers.
    inline constexpr const char* udpPeriodicMessages = "UDP_PERIODIC_MESSAGE";

    //==============================================================================
    /** Attributes shared by several records. */
    inline constexpr const char* id          = "ID";
    inline constexpr const char* name        = "NAME";
    inline constexpr const char* fieldType   = "FIELD_D_TYPE";

    /** MSG. */
    inline constexpr const char* description = "DESC";
    inline constexpr const char* lookupTable = "LOOKUP_TABLE";
    inline constexpr const char* direction   = "IN_OUT";

    /** FIELD. */
    inline constexpr const char* isKey              = "IS_KEY";
    inline constexpr const char* isDeviceKey        = "IS_DEVICE_KEY";
    inline constexpr const char* isValue            = "IS_VALUE";
    inline constexpr const char* isProxy            = "IS_PROXY";
    inline constexpr const char* isDynamicUdpPort   = "IS_DYNAMIC_UDP_PORT";
    inline constexpr const char* isSequenceNumber   = "IS_SEQUENCE_NUMBER";
    inline constexpr const char* parameterNumber    = "PARAM_NUM";
    inline constexpr const char* width              = "WIDTH";
    inline constexpr const char* littleEndian       = "BYTE_ORDER_LE";
    inline constexpr const char* writeTerminator    = "WRITE_TERM";
    inline constexpr const char* readTerminator     = "READ_TERM";
    inline constexpr const char* terminatorByte     = "TERM_BYTE";
    inline constexpr const char* stringFormat       = "STR_FORMAT";
    inline constexpr const char* checksumRequired   = "CS_REQ";
    inline constexpr const char* checksumType       = "CS_TYPE";
    inline constexpr const char* valueDecimals      = "VALUE_NUM_DEC";
    inline constexpr const char* validate           = "VALIDATE";
    // Stays in the field when its string table is removed; only the link is lost. Relinking by
    // current IDs uses this number to find the table again.
    inline constexpr const char* stringLookupTable  = "STRING_LOOKUP_TABLE";
    inline constexpr const char* definedValue       = "DEFINED_V";

    /** PROCESS_PROXY. */
    inline constexpr const char* keyFields          = "KEY_FIELDS";
    inline constexpr const char* valueField         = "VALUE_FIELD";
    inline constexpr const char* valueBitMask       = "VALUE_BIT_MASK";
    inline constexpr const char* valueBitShift      = "VALUE_BIT_SHIFT";
    inline constexpr const char* createProxy        = "CREATE_PROXY_IF_NEEDED";

    /** HARDCODE_PARAM_ID. */
    inline constexpr const char* keyNumber          = "PARAM_KEY_NUM";
    inline constexpr const char* hardcodedValue     = "HARDCODED_VALUE";
    inline constexpr const char* valueWidth         = "VALUE_WIDTH";

    /** OUT_MESSAGE. */
    inline constexpr const char* messageId          = "MESSAGE_ID";
    // Starts at -1 in a newly added entry, like the entry's other numbers.
    inline constexpr const char* periodicTime       = "PERIODIC_TIME";
    inline constexpr const char* sendGap            = "MSG_SEND_GAP";
    inline constexpr const char* startOffset        = "MSG_START_OFFSET";

    /** KEY_PARAM_ID and DEVICE_PARAM_ID. */
    inline constexpr const char* parameterType      = "PARAM_ID_D_TYPE";
    // Kept as text and interpreted by the definition's data type when the device parameter buffer
    // is filled. A boolean default is true when it reads as 1, unlike the TRUE of flag attributes,
    // and a binary default without tokens gives one byte 00.
    inline constexpr const char* defaultValue       = "DEFAULT";

    /** VALUE_TABLE and STRING_TO_INT_TABLE with their ENTRY elements. */
    inline constexpr const char* tableId            = "TABLE_ID";
    inline constexpr const char* decimals           = "NUM_DECIMAL";
    inline constexpr const char* deviceValue        = "DSP";
    inline constexpr const char* controlValue       = "UI";
    inline constexpr const char* displayText        = "DS";
    inline constexpr const char* deviceText         = "DSP_STR";
    inline constexpr const char* deviceInteger      = "DSP_INT";

    //==============================================================================
    /** Protocol attributes of a DEFINITION element. */
    inline constexpr const char* transport          = "TRANSPORT";
    inline constexpr const char* remotePort         = "REMOTE_PORT";
    inline constexpr const char* localUdpPort       = "LOCAL_UDP_PORT";
    inline constexpr const char* keepTcpConnection  = "TCP_KEEP";
    inline constexpr const char* needsUdpServer     = "NEED_UDP_SERVER";
    inline constexpr const char* udpServerPort      = "UDP_SERVER_PORT";
    // Decides which framing settings survive an edit: switching to type 3 keeps the fixed length
    // but clears the start and stop bytes.
    inline constexpr const char* frameType          = "FRAME_TYPE";
    // A byte above 0xFF here fails the whole load, whereas the editing call cuts a token such as
    // 1FF to its lowest byte, FF.
    inline constexpr const char* startBytes         = "START_BYTES";
    inline constexpr const char* stopBytes          = "STOP_BYTES";
    inline constexpr const char* fixedLength        = "FIXED_LENGTH";
    inline constexpr const char* lengthSize         = "LENGTH_SIZE";
    // Every frame type setter resets this to -1 and the length size to 0, so other values come
    // from loading or copying.
    inline constexpr const char* lengthStart        = "LENGTH_START";
    // The process list holds pointers to the description's own messages, so these IDs can be
    // resolved only after the MSG children are read.
    inline constexpr const char* processMessageIds  = "PROCESS_MESSAGE_ID_LIST";
    inline constexpr const char* specialHandling    = "QW_SPECIAL_HANDLE";

    //==============================================================================
    /** The typed field buffer: one element per field, its type code and value. */
    inline constexpr const char* deviceAttribute    = "DEV_ATTR";
    inline constexpr const char* bufferType         = "T";
    // Attribute values are text, so a 1 here could be a number, a boolean or a string; the type
    // code in T is needed to tell.
    inline constexpr const char* bufferValue        = "V";

    //==============================================================================
    /** The two values of a flag; only the exact upper-case "TRUE" reads as true. */
    inline constexpr const char* trueValue  = "TRUE";
    // Compare flag text by content, as with juce::String: == between two of these pointers
    // compares addresses.
    inline constexpr const char* falseValue = "FALSE";
}
