/*
 * Converts typed value texts into the raw bytes of message fields, and checks such texts before
 * they are accepted. The two halves do not call each other: the conversion never refuses, but
 * saturates, cuts or gives no bytes, so a caller who wants errors reported has to run the matching
 * check first. Each check picks a rule by type code, and the rules share one helper that sets the
 * user's message and yields false. A type added to the conversion needs a case in the field check
 * as well.
 */
#include "protocol/GenericFieldValues.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLeadingInteger.h"
#include "foundation/XTextChecks.h"
#include "protocol/GenericProtocolText.h"
#include "protocol/XGenericFieldTypes.h"

#include <limits>

namespace GenericFieldValues
{
namespace
{
    // Copies the value's memory as it lies, so the cast at the call decides how many bytes a field
    // gets: a 16-bit 258 gives two bytes, 02 01 on a little-endian host.
    template <typename Number>
    juce::MemoryBlock bytesOf (Number value)
    {
        return juce::MemoryBlock (&value, sizeof (value));
    }

    // The value check passes these words in any case, so any case must store true.
    bool isTrueWord (const juce::String& text)
    {
        return text.equalsIgnoreCase ("TRUE") || text.equalsIgnoreCase ("YES") || text.equalsIgnoreCase ("ON");
    }
}

juce::MemoryBlock convertFieldValueText (int fieldType, const juce::String& text)
{
    using namespace GenericProtocolText;

    // No text is no value: a numeric field without DEFINED_V must not turn into a fixed 0.
    if (text.isEmpty())
        return {};

    switch (fieldType)
    {
        case X_FIELD_BINARY:
            return readHexBytes (text);

        // Signed and unsigned types of one width share a case because the cut leaves the same
        // bits: "-1" gives ff either way, and "300" gives 2c.
        case X_FIELD_UINT8:
        case X_FIELD_INT8:
        case X_FIELD_ASCII_HEX_BYTE:
            return bytesOf ((juce::uint8) XUtility::XreadLeadingInteger (text));

        case X_FIELD_UINT16:
        case X_FIELD_INT16:
            return bytesOf ((juce::uint16) XUtility::XreadLeadingInteger (text));

        case X_FIELD_UINT32:
            return bytesOf ((juce::uint32) readUnsigned (text, std::numeric_limits<juce::uint32>::max()));

        // The ASCII number kinds are kept as binary numbers here, not as their characters: "12"
        // takes four bytes.
        case X_FIELD_INT32:
        case X_FIELD_ASCII_INT32:
            return bytesOf ((juce::int32) XUtility::XreadLeadingInteger (text));

        case X_FIELD_UINT64:
            return bytesOf ((juce::uint64) readUnsigned (text, std::numeric_limits<juce::uint64>::max()));

        case X_FIELD_INT64:
            return bytesOf ((juce::int64) readSigned64 (text));

        case X_FIELD_DOUBLE:
        case X_FIELD_ASCII_DOUBLE:
            return bytesOf (text.getDoubleValue());

        case X_FIELD_FLOAT:
            return bytesOf (narrowToFloat (text.getDoubleValue()));

        case X_FIELD_BOOL_TRUE_FALSE:
        case X_FIELD_BOOL_YES_NO:
        case X_FIELD_BOOL_ON_OFF:
            // The flag is widened to 32 bits on purpose of the format: the field takes four bytes,
            // not the one byte of a bool.
            return bytesOf ((juce::int32) (isTrueWord (text) ? 1 : 0));

        case X_FIELD_ASCII:
        case X_FIELD_QUOTED_ASCII:
        case X_FIELD_DOUBLE_QUOTED_ASCII:
            // The byte count leaves out the terminating zero, so "On" gives exactly 4f 6e.
            return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());

        default:
            return {};
    }
}
}

namespace GenericFieldValues
{
namespace
{
    namespace Messages
    {
        const char* const nonHexParameter = "Value contains non hex data. Proper format shoudl be space separated Hex value \"FF FF FF\"";
        const char* const nonHexField     = "Value contains non hex data. Proper format should be space separated Hex value \"FF FF FF\"";
        const char* const nonDecimal      = "Value contain non-decimal characters.";
        const char* const nonDouble       = "Value contain non-double value characters.";
        const char* const emptyText       = "Value cannot be empty string.";
        const char* const notZeroOrOne    = "Value should be either be \"0\" or \"1\".";
        const char* const notTrueFalse    = "Value can only be \"True\" or \"False\".";
        const char* const notYesNo        = "Value can only be \"Yes\" or \"No\".";
        const char* const notOnOff        = "Value can only be \"On\" or \"Off\".";
        const char* const unknownParameterType = "Unknown Data Type.";
        const char* const unknownFieldType     = "Unknown data type.";
    }

    // An integer type's range and the texts of its refusals. The upper bound's
    // text is one above the largest value, as the screens have always shown it.
    struct IntegerRange
    {
        // Both bounds are inclusive, and 64 bits wide so that 4294967295 fits.
        juce::int64 lowest;
        juce::int64 highest;
        const char* tooLow;
        const char* tooHigh;
        // Needed for the 32-bit types: a read saturating at 32 bits would turn "2147483648" into
        // 2147483647, which then passes as a valid int32. For the narrower types the 32-bit read
        // is enough, since its saturated ends still lie outside their ranges.
        bool readsSixtyFourBits;
    };

    constexpr IntegerRange uint8Range  { 0, 255, "Value cannot be less than 0.", "Value cannot be greater than 255.", false };
    constexpr IntegerRange uint16Range { 0, 65535, "Value cannot be less than 0.", "Value cannot be greater than 65536.", false };
    constexpr IntegerRange uint32Range { 0, 4294967295LL, "Value cannot be less than 0.", "Value cannot be greater than 4294967296.", true };
    constexpr IntegerRange int8Range   { -128, 127, "Value cannot be less than -128.", "Value cannot be greater than 127.", false };
    constexpr IntegerRange int16Range  { -32768, 32767, "Value cannot be less than -32768.", "Value cannot be greater than 32768.", false };
    constexpr IntegerRange int32Range  { -2147483648LL, 2147483647LL, "Value cannot be less than -2147483648.",
                                         "Value cannot be greater than 2147483648.", true };

    // Returns false in every case, so a check can be written as "condition || refuse (...)". The
    // message is written only on refusal; after a success it still holds whatever the caller had
    // in it.
    bool refuse (juce::String& message, const char* text)
    {
        message = text;
        return false;
    }

    bool checkInteger (const juce::String& text, juce::String& message)
    {
        return XUtility::XisIntegerText (text) || refuse (message, Messages::nonDecimal);
    }

    // Tests the form before the range, because the number readers stop at the first character that
    // is no digit: "12abc" would read as 12 and pass. For uint8, "300" is then refused as too high
    // and "-1" as too low.
    bool checkIntegerInRange (const juce::String& text, juce::String& message, const IntegerRange& range)
    {
        if (! checkInteger (text, message))
            return false;

        const auto value = range.readsSixtyFourBits ? GenericProtocolText::readSigned64 (text)
                                                    : (juce::int64) XUtility::XreadLeadingInteger (text);

        if (value < range.lowest)
            return refuse (message, range.tooLow);

        if (value > range.highest)
            return refuse (message, range.tooHigh);

        return true;
    }

    bool checkDouble (const juce::String& text, juce::String& message)
    {
        return XUtility::XisNumberText (text) || refuse (message, Messages::nonDouble);
    }

    // Only a text of no characters is refused; a single blank passes.
    bool checkNotEmpty (const juce::String& text, juce::String& message)
    {
        return text.isNotEmpty() || refuse (message, Messages::emptyText);
    }

    // Compares the whole text without regard to case and does not trim it, so "yes" passes and
    // "yes " does not.
    bool checkWords (const juce::String& text, juce::String& message, const char* yes, const char* no,
                     const char* refusal)
    {
        return text.equalsIgnoreCase (yes) || text.equalsIgnoreCase (no) || refuse (message, refusal);
    }
}

bool checkHexByteText (const juce::String& text, juce::String& message, bool forFieldValue)
{
    // Works on a copy, and the replacement is case-sensitive: "0xFF0x01" becomes " FF 01" and
    // passes, while the X of "0XFF" stays and is refused.
    const auto withoutPrefixes = text.replace ("0x", " ");

    // The test for emptiness is needed because containsOnly is true for an empty text. Tabs and
    // line breaks are not in the list and are refused.
    if (withoutPrefixes.isNotEmpty() && withoutPrefixes.containsOnly ("0123456789AaBbCcDdEeFf "))
        return true;

    return refuse (message, forFieldValue ? Messages::nonHexField : Messages::nonHexParameter);
}

bool checkParameterValueText (int parameterType, const juce::String& text, juce::String& message)
{
    switch (parameterType)
    {
        case X_BINARY:  return checkHexByteText (text, message, false);
        case X_UINT8:   return checkIntegerInRange (text, message, uint8Range);
        case X_UINT16:  return checkIntegerInRange (text, message, uint16Range);
        case X_UINT32:  return checkIntegerInRange (text, message, uint32Range);
        // The 64-bit types are checked for form only, with no range test, so a text with too many
        // digits passes here.
        case X_UINT64:
        case X_INT64:   return checkInteger (text, message);
        case X_INT8:    return checkIntegerInRange (text, message, int8Range);
        case X_INT16:   return checkIntegerInRange (text, message, int16Range);
        case X_INT32:   return checkIntegerInRange (text, message, int32Range);
        case X_DOUBLE:
        case X_FLOAT:   return checkDouble (text, message);
        // The order chooses the message: an empty text stops at the first check and is reported as
        // empty, not as neither "0" nor "1". The comparison is exact, so "01" is refused.
        case X_BOOL:    return checkNotEmpty (text, message)
                            && (text == "0" || text == "1" || refuse (message, Messages::notZeroOrOne));
        case X_STRING:  return checkNotEmpty (text, message);
        default:        return refuse (message, Messages::unknownParameterType);
    }
}

bool checkFieldValueText (int fieldType, const juce::String& text, juce::String& message)
{
    switch (fieldType)
    {
        case X_FIELD_BINARY:            return checkHexByteText (text, message, true);
        case X_FIELD_UINT8:
        // The hex byte kind is checked as a decimal number, in step with the conversion, which
        // reads it as decimal too: "255" passes and "FF" is refused.
        case X_FIELD_ASCII_HEX_BYTE:    return checkIntegerInRange (text, message, uint8Range);
        case X_FIELD_UINT16:            return checkIntegerInRange (text, message, uint16Range);
        case X_FIELD_UINT32:            return checkIntegerInRange (text, message, uint32Range);
        case X_FIELD_UINT64:
        case X_FIELD_INT64:             return checkInteger (text, message);
        case X_FIELD_INT8:              return checkIntegerInRange (text, message, int8Range);
        case X_FIELD_INT16:             return checkIntegerInRange (text, message, int16Range);
        case X_FIELD_INT32:
        case X_FIELD_ASCII_INT32:       return checkIntegerInRange (text, message, int32Range);
        case X_FIELD_DOUBLE:
        case X_FIELD_FLOAT:
        case X_FIELD_ASCII_DOUBLE:      return checkDouble (text, message);
        // The first word of each pair must be one the conversion knows as true; another word would
        // pass here and be stored as 0.
        case X_FIELD_BOOL_TRUE_FALSE:   return checkWords (text, message, "TRUE", "FALSE", Messages::notTrueFalse);
        case X_FIELD_BOOL_YES_NO:       return checkWords (text, message, "YES", "NO", Messages::notYesNo);
        case X_FIELD_BOOL_ON_OFF:       return checkWords (text, message, "ON", "OFF", Messages::notOnOff);
        case X_FIELD_ASCII:
        case X_FIELD_QUOTED_ASCII:
        case X_FIELD_DOUBLE_QUOTED_ASCII: return checkNotEmpty (text, message);
        default:                        return refuse (message, Messages::unknownFieldType);
    }
}
}
