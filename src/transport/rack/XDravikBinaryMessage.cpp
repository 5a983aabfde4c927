#include "transport/rack/XDravikMessage.h"

#include "foundation/XLog.h"
#include "transport/PeerFaultLog.h"

#include <cstring>

namespace
{
    constexpr juce::uint8 codingMask = 0x0D;
    constexpr juce::uint8 endByte = 0x0D;
    constexpr int longestRun = 254;
}

bool XDravikBinaryMessage::XvalidateMessageCommandType (int commandToCheck) const
{
    return xacceptsCommand (commandToCheck, XDravikTables::XkindBinary, "XDravikBinaryMessage");
}

//==============================================================================
namespace
{
    // A plain loop over separate blocks, which the compiler turns into vector code.
    void copyMasked (juce::uint8* destination, const juce::uint8* source, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
            destination[k] = (juce::uint8) (source[k] ^ codingMask);
    }

    // The bytes before the next zero, at most limit of them.
    int countNonZero (const juce::uint8* bytes, int limit) noexcept
    {
        if (limit <= 0 || bytes[0] == 0x00)
            return 0;

        const auto* zero = static_cast<const juce::uint8*> (std::memchr (bytes, 0x00, (size_t) limit));
        return zero != nullptr ? (int) (zero - bytes) : limit;
    }

    // How many bytes from the first are equal to value, at most limit; eight at a time.
    int countRunOf (juce::uint8 value, const juce::uint8* bytes, int limit) noexcept
    {
        const auto pattern = 0x0101010101010101ull * value;
        int count = 0;

        for (; count + 8 <= limit; count += 8)
        {
            juce::uint64 word;
            std::memcpy (&word, bytes + count, sizeof (word));

            if (word != pattern)
                break;
        }

        while (count < limit && bytes[count] == value)
            ++count;

        return count;
    }

    // A zero behind a zero is a block of no bytes: its code byte alone.
    constexpr juce::uint8 loneZeroCode = 1 ^ codingMask;
}

int XDravikBinaryMessage::xencodeBuffer (const juce::uint8* raw, int length, juce::uint8* out)
{
    int written = 1;
    int codePosition = 0;
    int i = 0;

    // Run by run: a code byte (the run's length plus one), then up to 254 non-zero bytes.
    for (;;)
    {
        const int count = countNonZero (raw + i, juce::jmin (longestRun, length - i));
        copyMasked (out + written, raw + i, count);
        written += count;
        i += count;

        if (count == longestRun)
        {
            // A full run has no zero behind it; a zero that follows opens a block of its own.
            out[codePosition] = (juce::uint8) ((longestRun + 1) ^ codingMask);
            codePosition = written++;
        }
        else if (i < length)
        {
            // The run stopped at a zero, which is not written: the code byte stands for it.
            out[codePosition] = (juce::uint8) ((count + 1) ^ codingMask);
            codePosition = written++;
            ++i;

            // Zeros that follow (padding) are one lone code byte each, written at once.
            const int zeros = countRunOf (0x00, raw + i, length - i);
            std::memset (out + codePosition, loneZeroCode, (size_t) zeros);
            codePosition += zeros;
            written += zeros;
            i += zeros;
        }
        else
        {
            out[codePosition] = (juce::uint8) ((count + 1) ^ codingMask);
            return written;
        }
    }
}

bool XDravikBinaryMessage::xdecodeBuffer (const juce::uint8* coded, int length)
{
    // The block only grows, so reading values of similar sizes allocates nothing.
    rawBlock.ensureSize ((size_t) length + 1);
    decodedLength = 0;

    auto* out = static_cast<juce::uint8*> (rawBlock.getData());
    int produced = 0;
    int i = 0;

    while (i < length)
    {
        // Lone code bytes (runs of zeros) are decoded at once; each fits, as
        // no block gives more bytes than it takes.
        if (coded[i] == loneZeroCode)
        {
            const int zeros = countRunOf (loneZeroCode, coded + i, length - i);
            std::memset (out + produced, 0x00, (size_t) zeros);
            produced += zeros;
            i += zeros;
            continue;
        }

        const int blockSize = coded[i++] ^ codingMask;

        // A code byte of 0x0D (block size 0) is never written by the coding.
        if (blockSize == 0 || i + blockSize - 1 > length || produced + blockSize > length)
        {
            PeerFaultLog::logError ("XDravikBinaryMessage::xdecodeBuffer: Got unexpected encoded message! message chopped");
            return false;
        }

        copyMasked (out + produced, coded + i, blockSize - 1);
        produced += blockSize - 1;
        i += blockSize - 1;

        if (blockSize < longestRun + 1)
            out[produced++] = 0x00;
    }

    // The zero that closes the last block is not part of the value.
    if (produced >= 2)
        --produced;

    decodedLength = produced;
    return true;
}

//==============================================================================
bool XDravikBinaryMessage::xreadData (const juce::uint8*& value, int& valueLength)
{
    value = nullptr;
    valueLength = 0;

    if (inputLength == 0 || inputBytes[inputLength - 1] != endByte)
    {
        PeerFaultLog::logError ("XDravikBinaryMessage::xreadData: Cannot find message Stop byte! Abort read");
        return false;
    }

    if (readPosition >= inputLength || inputLength - readPosition < 2)
        return true;

    const bool decoded = xdecodeBuffer (inputBytes + readPosition, (int) (inputLength - 1 - readPosition));
    readPosition = inputLength - 1;

    if (decoded && decodedLength > 0)
    {
        value = static_cast<const juce::uint8*> (rawBlock.getData());
        valueLength = decodedLength;
    }

    return true;
}

bool XDravikBinaryMessage::xwriteData (const void* bytes, int length)
{
    const bool hasBytes = bytes != nullptr && length > 0;

    // Room for the longest coding (a code byte per 254 bytes and one more),
    // so the value is coded straight into the frame.
    const auto longestCoding = hasBytes ? (juce::uint64) length + (juce::uint64) (length / longestRun) + 1 : 0;

    if (! xensureCapacity ((juce::uint64) XgetUsedLength() + longestCoding + 2))
        return false;

    if (hasBytes)
        appendWritten (xencodeBuffer (static_cast<const juce::uint8*> (bytes), length, getAppendPosition()));

    xappendByte (endByte);
    return true;
}

bool XDravikBinaryMessage::xwriteData (const juce::String&)
{
    XUtility::XlogMessage (XUtility::XlogError,
                           "XDravikBinaryMessage::xwriteData: Binary message does not support string data");
    return false;
}
