/*
 * Runs value texts through the checks of parameter definitions and field descriptions, and
 * compares both the verdict and the exact refusal message. The two large case tables feed one
 * shared comparison, with a fresh object for each row so that no state carries over. Two further
 * tests cover the default texts per data type and the mapping from parameter types to field types.
 * Changing the wording of a message in the checked classes means changing it here too.
 */
#include "ProtocolTestHelpers.h"

#include "protocol/XGenericFieldDescription.h"
#include "protocol/XGenericFieldTypes.h"
#include "protocol/XGenericParameterKeyDefinition.h"

namespace
{
    // The two texts differ in one word. Parameter checks are compared with the first and field
    // checks with the second, so they cannot be merged.
    const juce::String nonHexShoudl ("Value contains non hex data. Proper format shoudl be space separated Hex value \"FF FF FF\"");
    const juce::String nonHexShould ("Value contains non hex data. Proper format should be space separated Hex value \"FF FF FF\"");
    const juce::String nonDecimal ("Value contain non-decimal characters.");
    const juce::String nonDouble ("Value contain non-double value characters.");
    const juce::String emptyText ("Value cannot be empty string.");

    // One row of a case table: the type to set, the text to check and the expected message. The
    // name only labels a failure.
    struct CheckCase
    {
        const char* name;
        int type;
        juce::String text;
        juce::String refusal;   // empty: the text passes
    };

    // Derives the expected verdict from the row: an empty refusal means the text has to pass, any
    // other means it has to fail with exactly that message. After a pass the message is not looked
    // at, so a check is free to leave something in it.
    void expectCheck (const CheckCase& c, bool passed, const juce::String& message)
    {
        EXPECT_EQ (passed, c.refusal.isEmpty()) << c.name;

        if (c.refusal.isNotEmpty())
        {
            EXPECT_EQ (message, c.refusal) << c.name;
        }
    }
}

//==============================================================================
TEST (GenericValueChecks, CheckParameterDefaultsByDataType)
{
    // Several rows guard against wrapping. 4294967301 is 2^32 + 5, so cutting it to 32 bits would
    // give 5 and let it pass as an int8; it has to be refused as too big. The twenty nines exceed
    // even 64 bits and must still count as too big for a uint32, while uint64 accepts them because
    // its digits are not held to a range. A minus in front of an unsigned number is a range error,
    // but one after a digit is a non-decimal character.
    const CheckCase cases[] = {
        { "binary with prefixes", X_BINARY, "0x01 0x02", {} },
        { "binary non-hex", X_BINARY, "GG", nonHexShoudl },
        { "binary empty", X_BINARY, "", nonHexShoudl },
        { "uint8 top", X_UINT8, "255", {} },
        { "uint8 negative", X_UINT8, "-1", "Value cannot be less than 0." },
        { "uint8 too big", X_UINT8, "256", "Value cannot be greater than 255." },
        { "uint8 letters", X_UINT8, "1a", nonDecimal },
        { "uint16 top", X_UINT16, "65535", {} },
        { "uint16 too big", X_UINT16, "65536", "Value cannot be greater than 65536." },
        { "uint32 top", X_UINT32, "4294967295", {} },
        { "uint32 too big", X_UINT32, "4294967296", "Value cannot be greater than 4294967296." },
        { "uint32 far too big", X_UINT32, "99999999999999999999", "Value cannot be greater than 4294967296." },
        { "uint64 any digits", X_UINT64, "99999999999999999999", {} },
        { "int64 blank", X_INT64, "1 2", nonDecimal },
        { "int8 wrapping text", X_INT8, "4294967301", "Value cannot be greater than 127." },
        { "int8 bottom", X_INT8, "-128", {} },
        { "int8 too small", X_INT8, "-129", "Value cannot be less than -128." },
        { "int16 too big", X_INT16, "32768", "Value cannot be greater than 32768." },
        { "int16 too small", X_INT16, "-32769", "Value cannot be less than -32768." },
        { "int32 five", X_INT32, "5", {} },
        { "int32 too big", X_INT32, "2147483648", "Value cannot be greater than 2147483648." },
        { "int32 too small", X_INT32, "-2147483649", "Value cannot be less than -2147483648." },
        { "int32 minus inside", X_INT32, "5-", nonDecimal },
        { "double", X_DOUBLE, "-0.5", {} },
        { "double two points", X_DOUBLE, "1.5.2", nonDouble },
        { "float exponent", X_FLOAT, "1e3", nonDouble },
        { "boolean one", X_BOOL, "1", {} },
        { "boolean word", X_BOOL, "true", "Value should be either be \"0\" or \"1\"." },
        { "boolean empty", X_BOOL, "", emptyText },
        { "string", X_STRING, "GAIN", {} },
        { "string empty", X_STRING, "", emptyText },
        { "invalid type", X_INVALID, "0", "Unknown Data Type." },
        { "type beyond the list", 14, "0", "Unknown Data Type." },
    };

    for (const auto& c : cases)
    {
        XGenericParameterKeyDefinition definition;
        definition.setDataType (c.type);

        juce::String message;
        // The message is passed by reference, so the comparison sees what the check wrote,
        // whichever argument is evaluated first.
        expectCheck (c, definition.XcheckValueText (c.text, message), message);
    }
}

TEST (GenericValueChecks, CheckFieldValuesByFieldType)
{
    // Field types written as ASCII share the rules of their numeric counterparts: the hex byte
    // type is checked here as a decimal uint8, so -1 is below its range. The boolean words ignore
    // case, but each pair accepts only its own words, so YES is refused for true/false. Types
    // without a value check, such as the checksum, refuse even a plain 1.
    const CheckCase cases[] = {
        { "binary", X_FIELD_BINARY, "aa 55", {} },
        { "binary non-hex", X_FIELD_BINARY, "GG", nonHexShould },
        { "uint8", X_FIELD_UINT8, "256", "Value cannot be greater than 255." },
        { "hex byte text as uint8", X_FIELD_ASCII_HEX_BYTE, "-1", "Value cannot be less than 0." },
        { "uint16", X_FIELD_UINT16, "65536", "Value cannot be greater than 65536." },
        { "uint32", X_FIELD_UINT32, "4294967295", {} },
        { "uint64 digits only", X_FIELD_UINT64, "-5", {} },
        { "int64 letters", X_FIELD_INT64, "x", nonDecimal },
        { "int8", X_FIELD_INT8, "128", "Value cannot be greater than 127." },
        { "int16", X_FIELD_INT16, "-32769", "Value cannot be less than -32768." },
        { "int32", X_FIELD_INT32, "2147483648", "Value cannot be greater than 2147483648." },
        { "ASCII int32", X_FIELD_ASCII_INT32, "-2147483648", {} },
        { "double", X_FIELD_DOUBLE, "abc", nonDouble },
        { "float", X_FIELD_FLOAT, ".5", {} },
        { "ASCII double", X_FIELD_ASCII_DOUBLE, "2.5", {} },
        { "true in any case", X_FIELD_BOOL_TRUE_FALSE, "true", {} },
        { "false in any case", X_FIELD_BOOL_TRUE_FALSE, "False", {} },
        { "yes for true/false", X_FIELD_BOOL_TRUE_FALSE, "YES", "Value can only be \"True\" or \"False\"." },
        { "no", X_FIELD_BOOL_YES_NO, "No", {} },
        { "on for yes/no", X_FIELD_BOOL_YES_NO, "ON", "Value can only be \"Yes\" or \"No\"." },
        { "off", X_FIELD_BOOL_ON_OFF, "oFF", {} },
        { "true for on/off", X_FIELD_BOOL_ON_OFF, "TRUE", "Value can only be \"On\" or \"Off\"." },
        { "ASCII", X_FIELD_ASCII, "x", {} },
        { "quoted ASCII empty", X_FIELD_QUOTED_ASCII, "", emptyText },
        { "checksum", X_FIELD_CHECKSUM, "1", "Unknown data type." },
        { "special-handling integer", X_FIELD_KORVEL_INT, "1", "Unknown data type." },
        { "unknown", X_FIELD_UNKNOW_TYPE, "1", "Unknown data type." },
    };

    for (const auto& c : cases)
    {
        XGenericFieldDescription field;
        field.XsetFieldType (c.type);

        juce::String message;
        expectCheck (c, field.XcheckDefinedValueText (c.text, message), message);
    }
}

TEST (GenericValueChecks, GiveNeutralDefaultsByDataType)
{
    struct Case { int type; const char* text; };
    // Strings and the invalid type have an empty neutral text, so for them an empty default stays
    // empty.
    const Case cases[] = { { X_BINARY, "00" }, { X_UINT8, "0" }, { X_INT64, "0" }, { X_BOOL, "0" },
                           { X_DOUBLE, "0.0" }, { X_FLOAT, "0.0" }, { X_STRING, "" }, { X_INVALID, "" } };

    for (const auto& c : cases)
    {
        XGenericParameterKeyDefinition definition;
        definition.setDataType (c.type);
        EXPECT_EQ (definition.XgetNeutralValueText(), c.text) << c.type;

        // An empty default is replaced by the neutral text of the current data type, which is why
        // the type is set first.
        definition.XsetDefault ({});
        EXPECT_EQ (definition.getDefault(), c.text) << c.type;

        // A text that is not empty is stored as given, even for the invalid type.
        definition.XsetDefault ("7");
        EXPECT_EQ (definition.getDefault(), "7") << c.type;
    }
}

TEST (GenericValueChecks, MapParameterTypesToFieldTypes)
{
    // Listed in the numeric order of the data types. A type added between X_BINARY and X_FLOAT
    // needs an entry at the same position, or the loop reads the wrong element or runs past the
    // end.
    const int expected[] = { X_FIELD_BINARY, X_FIELD_UINT8, X_FIELD_UINT16, X_FIELD_UINT32, X_FIELD_UINT64,
                             X_FIELD_INT8, X_FIELD_INT16, X_FIELD_INT32, X_FIELD_INT64, X_FIELD_DOUBLE,
                             X_FIELD_BINARY, X_FIELD_ASCII, X_FIELD_FLOAT };

    // The mapping counts from zero while the data types count from one, hence the minus one on
    // both sides.
    for (int type = X_BINARY; type <= X_FLOAT; ++type)
        EXPECT_EQ (XgetFieldTypeForParamType (type - 1), expected[type - 1]) << type;

    // These are the nearest indices outside the thirteen mapped ones, 0 to 12; they give the
    // unknown type instead of reading outside a list.
    EXPECT_EQ (XgetFieldTypeForParamType (-1), X_FIELD_UNKNOW_TYPE);
    EXPECT_EQ (XgetFieldTypeForParamType (13), X_FIELD_UNKNOW_TYPE);
}
