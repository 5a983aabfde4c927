#pragma once

#include "XSettingsSandbox.h"

#include <juce_core/juce_core.h>

#include <string>

/** Byte fixtures and cache-file access for the tests of the compiled-data and firmware holders. */
namespace DataHolderTest
{
    inline juce::MemoryBlock bytesOf (const std::string& text)
    {
        return juce::MemoryBlock (text.data(), text.size());
    }

    /** The bytes as a string: compares empty blocks without handing null to memcmp. */
    inline std::string asString (const juce::MemoryBlock& block)
    {
        return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    inline juce::MemoryBlock readFile (const juce::File& file)
    {
        juce::MemoryBlock content;
        file.loadFileAsData (content);
        return content;
    }

    inline void writeFile (const juce::File& file, const juce::MemoryBlock& content)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (content.getData(), content.getSize());
    }

    /** The cache file of a device in the sandbox's application folder. */
    inline juce::File cacheFile (const XSettingsSandbox& sandbox, juce::uint64 deviceID, const char* suffix)
    {
        return sandbox.getApplicationFolder().getChildFile (juce::String (deviceID) + suffix);
    }

    /** The standard CRC-32 computed bit by bit, independent of the table the code uses. */
    inline juce::uint32 bitwiseCRC32 (const void* data, size_t length)
    {
        juce::uint32 crc = 0xFFFFFFFFu;
        const auto* bytes = static_cast<const juce::uint8*> (data);

        for (size_t i = 0; i < length; ++i)
        {
            crc ^= bytes[i];

            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }

        return ~crc;
    }

    inline void appendUInt32BigEndian (std::string& bytes, juce::uint32 value)
    {
        bytes += (char) (value >> 24);
        bytes += (char) (value >> 16);
        bytes += (char) (value >> 8);
        bytes += (char) value;
    }

    inline juce::uint8 byteAt (const juce::MemoryBlock& block, size_t offset)
    {
        return static_cast<const juce::uint8*> (block.getData())[offset];
    }

    inline juce::uint32 getUInt32BigEndian (const juce::MemoryBlock& block, size_t offset)
    {
        return (juce::uint32 (byteAt (block, offset)) << 24) | (juce::uint32 (byteAt (block, offset + 1)) << 16)
             | (juce::uint32 (byteAt (block, offset + 2)) << 8) | juce::uint32 (byteAt (block, offset + 3));
    }
}
