#include "foundation/XChecksums.h"

#include <juce_cryptography/juce_cryptography.h>

namespace XUtility
{
namespace
{
    constexpr std::array<juce::uint32, 256> makeCRC32Table() noexcept
    {
        std::array<juce::uint32, 256> table {};

        for (juce::uint32 i = 0; i < 256; ++i)
        {
            auto value = i;

            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1u) != 0 ? (value >> 1) ^ 0xEDB88320u : value >> 1;

            table[i] = value;
        }

        return table;
    }

    // Built by the compiler, so no thread can ever see it half filled.
    constexpr auto crc32Table = makeCRC32Table();

    // The digest text is plain ASCII, so these folds equal the framework's
    // String::hashCode64 and String::hashCode of the same text.
    juce::int64 fold64 (const juce::String& digestText) noexcept
    {
        juce::uint64 value = 0;

        for (auto c : digestText)
            value = value * 101u + static_cast<juce::uint64> (c);

        return static_cast<juce::int64> (value);
    }

    int fold32 (const juce::String& digestText) noexcept
    {
        juce::uint32 value = 0;

        for (auto c : digestText)
            value = value * 31u + static_cast<juce::uint32> (c);

        return static_cast<int> (value);
    }
}

const std::array<juce::uint32, 256>& XgetCRC32Table() noexcept
{
    return crc32Table;
}

juce::uint32 XgetCRC32 (const juce::uint8* data, int length) noexcept
{
    juce::uint32 crc = 0xFFFFFFFFu;

    if (data == nullptr)
        return crc;

    for (int i = 0; i < length; ++i)
        crc = (crc >> 8) ^ crc32Table[(crc ^ data[i]) & 0xFFu];

    return crc;
}

juce::String XgetMD5HexString (const void* data, size_t length)
{
    // The framework copies from the pointer even for zero bytes, so never hand it null.
    static const char noBytes = 0;

    if (data == nullptr || length == 0)
        return juce::MD5 (&noBytes, 0).toHexString();

    return juce::MD5 (data, length).toHexString();
}

juce::int64 XgetMD5Value64 (const void* data, size_t length)
{
    return fold64 (XgetMD5HexString (data, length));
}

juce::int64 XgetMD5Value64FromBlock (const juce::MemoryBlock& block)
{
    return XgetMD5Value64 (block.getData(), block.getSize());
}

int XgetMD5Value32 (const void* data, size_t length)
{
    return fold32 (XgetMD5HexString (data, length));
}

int XgetMD5Value32FromBlock (const juce::MemoryBlock& block)
{
    return XgetMD5Value32 (block.getData(), block.getSize());
}
}
