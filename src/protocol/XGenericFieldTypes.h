#pragma once

/**
    The codes a generic protocol description stores: field data types
    (FIELD_D_TYPE), parameter data types (PARAM_ID_D_TYPE, also the type codes
    of the typed field buffer), checksum types (CS_TYPE), frame types
    (FRAME_TYPE) and transports (TRANSPORT). They are saved in protocol files,
    so no value may change.
*/

/** How a message field's value is stored and sent. Codes 30 to 35 are the text
    kinds; only they carry termination settings. */
enum XGenericFieldType
{
    X_FIELD_BINARY              = 0,
    X_FIELD_UINT8               = 10,
    X_FIELD_UINT16              = 11,
    X_FIELD_UINT32              = 12,
    X_FIELD_UINT64              = 13,
    X_FIELD_INT8                = 14,
    X_FIELD_INT16               = 15,
    X_FIELD_INT32               = 16,
    X_FIELD_INT64               = 17,
    X_FIELD_DOUBLE              = 18,
    X_FIELD_FLOAT               = 19,
    X_FIELD_BOOL_TRUE_FALSE     = 20,
    X_FIELD_BOOL_YES_NO         = 21,
    X_FIELD_BOOL_ON_OFF         = 22,
    X_FIELD_ASCII               = 30,
    X_FIELD_QUOTED_ASCII        = 31,
    X_FIELD_DOUBLE_QUOTED_ASCII = 32,
    X_FIELD_ASCII_HEX_BYTE      = 33,
    X_FIELD_ASCII_DOUBLE        = 34,
    X_FIELD_ASCII_INT32         = 35,
    X_FIELD_KORVEL_INT          = 40,
    X_FIELD_KORVEL_BYTE         = 41,
    X_FIELD_KORVEL_DEVICE_ID    = 42,
    X_FIELD_CHECKSUM            = 100,
    X_FIELD_UNKNOW_TYPE         = 1000
};

/** The data type of a key or device parameter, and the type code of a field of
    the typed field buffer. */
enum XGenericParameterType
{
    X_INVALID = 0,
    X_BINARY  = 1,
    X_UINT8   = 2,
    X_UINT16  = 3,
    X_UINT32  = 4,
    X_UINT64  = 5,
    X_INT8    = 6,
    X_INT16   = 7,
    X_INT32   = 8,
    X_INT64   = 9,
    X_DOUBLE  = 10,
    X_BOOL    = 11,
    X_STRING  = 12,
    X_FLOAT   = 13
};

/** How message boundaries are found. */
enum XGenericFrameType
{
    X_FRAME_TYPE_NONE                     = 0,
    X_START_STOP_BYTE                     = 1,
    X_STOP_BYTE_ONLY                      = 2,
    X_FIXED_LENGTH                        = 3,
    X_USE_IP_FRAME                        = 4,
    X_LENGTH_IN_MESSAGE                   = 5,
    X_LENGTH_IN_MESSAGE_WITH_START_STOP   = 6
};

/** TRANSPORT. */
enum XGenericTransport
{
    X_TRANSPORT_TCP = 0,
    X_TRANSPORT_UDP = 1
};

/** CS_TYPE of a checksum field: 0 byte sum, 1 the special-handling checksum
    (a byte sum sent as one printable character), 2 CRC-16, 3 byte XOR. */
namespace GenericChecksumType
{
    inline constexpr int byteSum = 0;
    inline constexpr int korvel  = 1;
    inline constexpr int crc16   = 2;
    inline constexpr int byteXor = 3;
}

/** True for the text kinds 30 to 35, the only field types with termination settings. */
constexpr bool isGenericTextFieldType (int fieldType) noexcept
{
    return fieldType >= X_FIELD_ASCII && fieldType <= X_FIELD_ASCII_INT32;
}

/** The field type that stores a value of a parameter data type, by the data
    type's index (data type - 1): X_BINARY and X_BOOL give X_FIELD_BINARY, the
    integer types the X_FIELD_ integer of the same width and sign, X_DOUBLE and
    X_FLOAT the floating types, X_STRING X_FIELD_ASCII. An index outside 0-12
    gives X_FIELD_UNKNOW_TYPE. */
int XgetFieldTypeForParamType (int parameterTypeIndex) noexcept;
