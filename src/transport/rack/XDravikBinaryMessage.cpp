#include "transport/rack/XDravikMessage.h"

#include "foundation/XLog.h"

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
int XDravikBinaryMessage::xencodeBuffer (const juce::uint8* raw, int length)
{
    codedBlock.ensureSize ((size_t) length + (size_t) (length / longestRun) + 1);
    auto* out = static_cast<juce::uint8*> (codedBlock.getData());

    int written = 1;
    int codePosition = 0;
    int run = 1;

    for (int i = 0; i < length; ++i)
    {
        const auto byte = raw[i];

        if (byte == 0x00)
        {
            out[codePosition] = (juce::uint8) (run ^ codingMask);
            codePosition = written++;
            run = 1;
            continue;
        }

        out[written++] = (juce::uint8) (byte ^ codingMask);

        if (++run == longestRun + 1)
        {
            out[codePosition] = (juce::uint8) (run ^ codingMask);
            codePosition = written++;
            run = 1;
        }
    }

    out[codePosition] = (juce::uint8) (run ^ codingMask);
    return written;
}

bool XDravikBinaryMessage::xdecodeBuffer (const juce::uint8* coded, int length)
{
    rawBlock.setSize ((size_t) length + 1);
    auto* out = static_cast<juce::uint8*> (rawBlock.getData());
    int produced = 0;
    int i = 0;

    const auto chopped = [this]
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XDravikBinaryMessage::xdecodeBuffer: Got unexpected encoded message! message chopped");
        rawBlock.setSize (0);
        return false;
    };

    while (i < length)
    {
        const int blockSize = coded[i++] ^ codingMask;

        // A code byte of 0x0D (block size 0) is never written by the coding.
        if (blockSize == 0 || i + blockSize - 1 > length || produced + blockSize > length)
            return chopped();

        for (int k = 1; k < blockSize; ++k)
            out[produced++] = (juce::uint8) (coded[i++] ^ codingMask);

        if (blockSize < longestRun + 1)
            out[produced++] = 0x00;
    }

    // The zero that closes the last block is not part of the value.
    if (produced >= 2)
        --produced;

    rawBlock.setSize ((size_t) produced);
    return true;
}

//==============================================================================
bool XDravikBinaryMessage::xreadData (const juce::uint8*& value, int& valueLength)
{
    value = nullptr;
    valueLength = 0;

    if (inputLength == 0 || inputBytes[inputLength - 1] != endByte)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XDravikBinaryMessage::xreadData: Cannot find message Stop byte! Abort read");
        return false;
    }

    if (readPosition >= inputLength || inputLength - readPosition < 2)
        return true;

    const bool decoded = xdecodeBuffer (inputBytes + readPosition, (int) (inputLength - 1 - readPosition));
    readPosition = inputLength - 1;

    if (decoded && rawBlock.getSize() > 0)
    {
        value = static_cast<const juce::uint8*> (rawBlock.getData());
        valueLength = (int) rawBlock.getSize();
    }

    return true;
}

bool XDravikBinaryMessage::xwriteData (const void* bytes, int length)
{
    int codedLength = 0;

    if (bytes != nullptr && length > 0)
    {
        rawBlock.replaceAll (bytes, (size_t) length);
        codedLength = xencodeBuffer (static_cast<const juce::uint8*> (rawBlock.getData()), length);
    }

    if (! xensureCapacity ((juce::uint64) XgetUsedLength() + (juce::uint64) codedLength + 2))
        return false;

    xappend (codedBlock.getData(), codedLength);
    xappendByte (endByte);
    return true;
}

bool XDravikBinaryMessage::xwriteData (const juce::String&)
{
    XUtility::XlogMessage (XUtility::XlogError,
                           "XDravikBinaryMessage::xwriteData: Binary message does not support string data");
    return false;
}
