/*
 * Turns command text into bytes, writes and checks checksums, and moves control values in and out
 * of byte windows. applyChecksum sums the bytes as they stand, so encodeValue has to fill its
 * window first or the checksum goes stale. Writing and checking share the helpers that locate the
 * checksum field, but not the byte order or signedness, so one does not simply mirror the other.
 * encodeValue and decodeValue get a bare pointer and test the length only against the format; the
 * caller must first make sure that the window lies inside its buffer.
 */
#include "model/ThirdPartyCommandBytes.h"

#include "protocol/GenericProtocolText.h"

#include <algorithm>
#include <limits>

namespace ThirdPartyCommandBytes
{
    namespace
    {
        constexpr juce::int64 intMax = std::numeric_limits<int>::max();
        constexpr juce::int64 intMin = std::numeric_limits<int>::min();

        // Narrows by clamping, so 3000000000 becomes 2147483647 instead of wrapping to a negative
        // number.
        int saturateToInt (juce::int64 value) noexcept
        {
            return (int) std::clamp (value, intMin, intMax);
        }

        // Integer arithmetic keeps decimal scaling exact. An exponent of 0 gives 1, so values
        // without decimals pass through the same formula.
        juce::int64 powerOfTen (int exponent) noexcept
        {
            juce::int64 result = 1;

            for (int i = 0; i < exponent; ++i)
                result *= 10;

            return result;
        }

        // A count outside 1 to 4 means no decimals rather than an error: 0, 5 and -1 all select
        // plain integers.
        int scalingDecimals (int decimals) noexcept
        {
            return decimals >= 1 && decimals <= 4 ? decimals : 0;
        }

        // Byte i (lowest first) of a sum that keeps its sign however many bytes are asked for.
        juce::uint8 byteOfSum (juce::int64 sum, juce::int64 index) noexcept
        {
            // Shifting a 64-bit number by 64 or more is undefined, so bytes from index 8 on are
            // supplied as the sign extension.
            if (index >= 8)
                return sum < 0 ? 0xff : 0;

            return (juce::uint8) ((sum >> (8 * index)) & 0xff);
        }

        void writeBigEndian (juce::uint8* out, juce::uint32 value, int count) noexcept
        {
            // Fills from the last byte back while the value shifts down: 0x1234 with count 2 gives
            // 0x12, 0x34. Bits above count bytes are dropped.
            for (int i = count - 1; i >= 0; --i, value >>= 8)
                out[i] = (juce::uint8) (value & 0xff);
        }

        bool isSummingType (int type) noexcept      { return type == 1 || type == 2; }

        // The checksum field of types 1 and 2 within size bytes: set, after the start
        // byte, and ending before the end bytes.
        bool summingFieldFits (size_t size, const Frame& frame) noexcept
        {
            const juce::int64 s = frame.checksumStart;
            const juce::int64 k = frame.checksumLength;

            // With start 4, length 2 and one end byte the size must be at least 4 + 2 + 1 - 1 = 6:
            // the field takes bytes 4 and 5, the end byte is 6. A length of 0 passes, and then no
            // checksum byte is written or compared.
            return s >= 1 && k >= 0 && frame.endLength >= 0 && frame.startLength < s
                && (juce::int64) size >= s + k + frame.endLength - 1;
        }

        // The 0-based index of the type-3 checksum character, or -1 when there is none.
        juce::int64 printableIndex (size_t size, const Frame& frame) noexcept
        {
            // For 10 bytes with one end byte this is 8, the ninth byte.
            const auto index = (juce::int64) size - frame.endLength - 1;
            return frame.endLength >= 0 && index >= 0 ? index : -1;
        }

        bool convertToken (const juce::String& token, bool hexadecimal, juce::uint8& byte)
        {
            if (hexadecimal)
            {
                const auto read = GenericProtocolText::readHexToken (token);
                // The byte is assigned even when the token is refused, so it means something only
                // after a true result.
                byte = read.lowestByte;
                return ! read.aboveByte;
            }

            const auto value = GenericProtocolText::readSigned64 (token);

            if (value < 0 || value > 255)
                return false;

            byte = (juce::uint8) value;
            return true;
        }

        bool isBlank (juce::uint8 c) noexcept
        {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
        }

        bool isDigit (juce::uint8 c) noexcept     { return c >= '0' && c <= '9'; }

        // A decimal text read digit by digit: the integer part, then the first
        // `decimals` fraction digits, so "0.29" with 2 decimals is exactly 29.
        int readScaledDecimal (const juce::uint8* bytes, int length, int decimals) noexcept
        {
            // Beyond this the result saturates anyway; the cap keeps the sums in 64 bits.
            constexpr juce::int64 cap = 1000000000000ll;

            int i = 0;

            while (i < length && isBlank (bytes[i]))
                ++i;

            // The sign is kept apart from the magnitude because the integer part of "-0.5" is 0
            // and could not carry it.
            bool negative = false;

            if (i < length && (bytes[i] == '-' || bytes[i] == '+'))
                negative = bytes[i++] == '-';

            juce::int64 magnitude = 0;

            for (; i < length && isDigit (bytes[i]); ++i)
                magnitude = std::min (cap, magnitude * 10 + (bytes[i] - '0'));

            juce::int64 fraction = 0;
            int fractionDigits = 0;

            if (decimals > 0 && i < length && bytes[i] == '.')
                for (++i; i < length && isDigit (bytes[i]) && fractionDigits < decimals; ++i, ++fractionDigits)
                    fraction = fraction * 10 + (bytes[i] - '0');

            // The second power makes up for fraction digits the text lacks: "12.3" with 2 decimals
            // is 12 * 100 + 3 * 10 = 1230. Text without digits gives 0, not a failure.
            const auto scaled = magnitude * powerOfTen (decimals) + fraction * powerOfTen (decimals - fractionDigits);
            return saturateToInt (negative ? -scaled : scaled);
        }
    }

    //==============================================================================
    bool convertCommandText (const juce::String& text, int stringFormat,
                             juce::MemoryBlock& body, juce::StringArray* tokens)
    {
        // The body starts empty, while tokens keeps what it already held. A failure further down
        // leaves the entries converted before the bad token: "10 300" in format 3 returns false
        // with the single byte 10 in the body.
        body.reset();

        if (stringFormat == 0)
        {
            // Bytes and tokens can differ in number here: a character outside ASCII takes several
            // UTF-8 bytes but gives one token.
            body.append (text.toRawUTF8(), text.getNumBytesAsUTF8());

            if (tokens != nullptr)
                for (auto character : text)
                    tokens->add (juce::String::charToString (character));

            return true;
        }

        if (stringFormat < 1 || stringFormat > 4)
            return false;

        const bool hexadecimal = stringFormat <= 2;
        const auto separator = (stringFormat == 1 || stringFormat == 3) ? " " : ",";

        for (const auto& token : juce::StringArray::fromTokens (text, separator, {}))
        {
            if (token.isEmpty())
                continue;

            juce::uint8 byte = 0;

            if (! convertToken (token, hexadecimal, byte))
                return false;

            // Body and tokens grow together in these formats, so byte n of the body belongs to the
            // nth token added by this call.
            body.append (&byte, 1);

            if (tokens != nullptr)
                tokens->add (token);
        }

        return true;
    }

    //==============================================================================
    bool applyChecksum (juce::MemoryBlock& bytes, const Frame& frame)
    {
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        const auto size = bytes.getSize();

        if (isSummingType (frame.checksumType))
        {
            if (! summingFieldFits (size, frame))
                return false;

            const juce::int64 first = frame.checksumStart - 1;
            const juce::int64 length = frame.checksumLength;
            // The field lies inside the summed range, so it is cleared first; otherwise its old
            // contents would be counted.
            std::fill (data + first, data + first + length, (juce::uint8) 0);

            const juce::int64 from = frame.checksumType == 2 ? frame.startLength : 0;
            const juce::int64 to = (juce::int64) size - frame.endLength;
            juce::int64 sum = 0;

            // Bytes count as -128 to 127: a lone 0xf0 sums to -16, and a two-byte field then
            // receives 0xf0, 0xff.
            for (auto i = from; i < to; ++i)
                sum += (juce::int8) data[i];

            for (juce::int64 i = 0; i < length; ++i)
                data[first + i] = byteOfSum (sum, i);

            return true;
        }

        if (frame.checksumType == 3)
        {
            const auto index = printableIndex (size, frame);

            if (size < 3 || index < 0)
                return false;

            data[index] = 0;
            unsigned int sum = 0;

            // The sum is cut to one byte before the modulo 96: 300 becomes 44, and 44 % 96 + 32 =
            // 76 is stored. The result stays within 32 to 127.
            for (juce::int64 i = 0; i < index; ++i)
                sum = (sum + data[i]) & 0xffu;

            data[index] = (juce::uint8) (sum % 96 + 32);
            return true;
        }

        return true;
    }

    bool verifyChecksum (const juce::uint8* bytes, size_t size, const Frame& frame)
    {
        // Tested before the type, so an empty reply fails even when the frame asks for no
        // checksum.
        if (size == 0)
            return false;

        if (isSummingType (frame.checksumType))
        {
            if (! summingFieldFits (size, frame))
                return false;

            const juce::int64 first = frame.checksumStart - 1;
            const juce::int64 length = frame.checksumLength;
            const juce::int64 from = frame.checksumType == 2 ? frame.startLength : 0;
            const juce::int64 to = (juce::int64) size - frame.endLength;
            juce::uint64 sum = 0;

            for (auto i = from; i < to; ++i)
                sum += bytes[i];

            // The reply is read-only, so the field cannot be cleared as in applyChecksum; its
            // bytes are taken out of the sum again. summingFieldFits has shown that they lie
            // inside the summed range, so the unsigned sum cannot drop below zero.
            for (juce::int64 i = 0; i < length; ++i)
                sum -= bytes[first + i];

            for (juce::int64 i = 0; i < length; ++i)
            {
                // The first field byte is compared with the most significant part: a sum of 0x130
                // in two bytes must read 0x01, 0x30. Field bytes beyond the sum's 64 bits must be
                // 0.
                const auto shift = length - 1 - i;
                const auto expected = shift < 8 ? (juce::uint8) ((sum >> (8 * shift)) & 0xff) : (juce::uint8) 0;

                if (bytes[first + i] != expected)
                    return false;
            }

            return true;
        }

        if (frame.checksumType == 3)
        {
            const auto index = printableIndex (size, frame);

            if (size <= 2 || index < 0)
                return false;

            juce::uint64 sum = 0;

            for (juce::int64 i = 0; i <= index; ++i)
                sum += bytes[i];

            const juce::uint64 character = bytes[index];
            // The sum is not cut to a byte here: 300 expects 300 % 96 + 32 = 44, where
            // applyChecksum would store 76.
            return character == (sum - character) % 96 + 32;
        }

        return true;
    }

    bool isChecksumPosition (juce::int64 position, size_t size, const Frame& frame)
    {
        // Answers from the frame alone, without asking whether the field fits the size: start 4
        // with length 2 covers positions 4 and 5.
        if (isSummingType (frame.checksumType))
            return frame.checksumStart >= 1 && frame.checksumLength >= 0
                && position >= frame.checksumStart
                && position <= (juce::int64) frame.checksumStart + frame.checksumLength - 1;

        // One more than printableIndex because positions are 1-based: 10 bytes with one end byte
        // give 9.
        if (frame.checksumType == 3)
            return position == (juce::int64) size - frame.endLength;

        return false;
    }

    bool windowFits (int start, int length, size_t count) noexcept
    {
        // Tests the upper bound only: start 3 with length 2 ends at 4. True does not mean that the
        // window is set, which windowWithEndFits does test.
        return (juce::int64) start + length - 1 <= (juce::int64) count;
    }

    bool windowWithEndFits (int start, int length, int endLength, size_t size) noexcept
    {
        return start >= 1 && length >= 0
            && (juce::int64) size >= (juce::int64) start + endLength + length - 1;
    }

    //==============================================================================
    juce::String formatScaled (juce::int64 value, int decimals)
    {
        const auto divisor = (juce::uint64) powerOfTen (decimals);
        // Negating in unsigned arithmetic gives the right magnitude even for the lowest 64-bit
        // value, which has no positive signed counterpart.
        const auto magnitude = value < 0 ? (juce::uint64) 0 - (juce::uint64) value : (juce::uint64) value;

        // The remainder needs its leading zeros: 1205 with 2 decimals splits into 12 and 5 and
        // must read "12.05".
        return (value < 0 ? "-" : "") + juce::String (magnitude / divisor) + "."
             + juce::String (magnitude % divisor).paddedLeft ('0', decimals);
    }

    bool encodeValue (int valueFormat, int decimals, juce::uint8* window, int length, int value)
    {
        switch (valueFormat)
        {
            case 1:
            {
                if (length < 1)
                    return false;

                const auto d = scalingDecimals (decimals);
                auto text = d > 0 ? formatScaled (value, d) : juce::String (value);

                // Zeros go after the sign, as printf's zero padding puts them.
                if (text.length() < length)
                {
                    // For example, -5 in a window of 4 becomes "-005", and with 1 decimal in a
                    // window of 5 it becomes "-00.5".
                    const auto zeros = juce::String::repeatedString ("0", length - text.length());
                    text = text.startsWithChar ('-') ? "-" + zeros + text.substring (1) : zeros + text;
                }

                // A value wider than its window would lose its leading digits.
                if (text.length() > length)
                    return false;

                // The text is now exactly length ASCII characters, one byte each; no terminator is
                // written into the window.
                std::copy_n (text.toRawUTF8(), length, window);
                return true;
            }

            case 2:
                if (length != 4)
                    return false;

                writeBigEndian (window, (juce::uint32) value, 4);
                return true;

            case 3:
                if (length != 2)
                    return false;

                writeBigEndian (window, (juce::uint32) value, 2);
                return true;

            case 4:
                if (length != 1)
                    return false;

                window[0] = (juce::uint8) value;
                return true;

            case 5:
            {
                if (length < 1 || value < 0)
                    return false;

                // Grows to 96^length but stops once past the int range, since no int can then be
                // too large and the product stays within 64 bits. One byte holds 0 to 95; five or
                // more hold any non-negative int.
                juce::int64 limit = 1;

                for (int i = 0; i < length && limit <= intMax; ++i)
                    limit *= 96;

                if (value >= limit)
                    return false;

                // Digits come out lowest first, hence the backward loop: 100 in two bytes is 1 *
                // 96 + 4, written as 33, 36.
                for (int i = length - 1; i >= 0; --i)
                {
                    window[i] = (juce::uint8) (value % 96 + 32);
                    value /= 96;
                }

                return true;
            }

            default:
                return false;
        }
    }

    bool decodeValue (int valueFormat, int decimals, const juce::uint8* bytes, int length, int& value)
    {
        switch (valueFormat)
        {
            case 1:
                if (length < 1)
                    return false;

                // Only the length can make this format fail; unreadable text still gives a value.
                value = readScaledDecimal (bytes, length, scalingDecimals (decimals));
                return true;

            case 2:
                if (length != 4)
                    return false;

                value = (juce::int32) juce::ByteOrder::bigEndianInt (bytes);
                return true;

            case 3:
                if (length != 2)
                    return false;

                // Widened without a sign, so 0xff, 0xff reads as 65535, whereas format 4 reads
                // 0xff as -1.
                value = (int) juce::ByteOrder::bigEndianShort (bytes);
                return true;

            case 4:
                if (length != 1)
                    return false;

                value = (juce::int8) bytes[0];
                return true;

            case 5:
            {
                if (length < 1)
                    return false;

                // Clamped at every step: once beyond the int range a base-96 number stays there.
                juce::int64 result = 0;

                // The bytes 33, 36 read as 1 * 96 + 4 = 100. A byte below 32 counts as a negative
                // digit and is not refused.
                for (int i = 0; i < length; ++i)
                    result = std::clamp (result * 96 + (bytes[i] - 32), intMin, intMax);

                value = (int) result;
                return true;
            }

            default:
                return false;
        }
    }
}
