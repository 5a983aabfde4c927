#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The file work shared by the compiled-data holders and the firmware
    holders: where a device's cache file lives, how it is replaced, and how a
    whole file or a fixed number of bytes is read without trusting sizes that
    come from the file.

    Stateless; each call runs on the caller's thread. Nothing logs: the holder
    that calls maps each outcome to its own line.
*/
namespace DataHolderFiles
{
    //==============================================================================
    /** The application data folder, "/", the device ID in unsigned decimal and
        the suffix ("_Preset.dat", "_Panel.xml", ...). */
    juce::File getCacheFile (juce::uint64 deviceID, const char* suffix);

    enum class WriteOutcome
    {
        written,
        oldFileInTheWay,   ///< a folder stands where the file goes and cannot be replaced
        writeFailed        ///< the temporary file could not be written or renamed
    };

    /** Replaces the file through the atomic save; the old file stays as it was
        unless the whole new content was written. */
    WriteOutcome writeCacheFile (const juce::File& file,
                                 const std::function<bool (juce::OutputStream&)>& writeContent);

    /** The same for one run of bytes. */
    WriteOutcome writeCacheFile (const juce::File& file, const void* data, size_t size);

    //==============================================================================
    enum class ReadOutcome
    {
        read,
        unusable,    ///< an empty path, a missing file, no regular file (a folder, a FIFO, a device) or one that does not open
        tooLarge,    ///< longer than the caller's limit; nothing was allocated
        shortRead    ///< fewer bytes arrived than the file's length, or no memory for them
    };

    /** Reads the whole file into the block (replacing its content) when it is
        at most maxSize bytes long. On any outcome but read the block is left
        as it was. */
    ReadOutcome readWholeFile (const juce::File& file, juce::uint64 maxSize, juce::MemoryBlock& bytes);

    /** The file of a path the user or a caller gave: none for an empty path. */
    juce::File fileFromPath (const juce::String& path);

    /** Reads exactly count bytes, in chunks the stream takes; false when the
        stream ends first. */
    bool readExactly (juce::InputStream& stream, void* destination, juce::uint64 count);

    /** Reads a 32-bit number stored highest byte first; false at the end of the stream. */
    bool readUInt32BigEndian (juce::InputStream& stream, juce::uint32& value);

    /** The 32-bit number stored highest byte first at the bytes. */
    juce::uint32 getUInt32BigEndian (const juce::uint8* bytes) noexcept;

    /** Writes the low 16 bits of the value highest byte first. */
    void setUInt16BigEndian (juce::uint8* bytes, juce::uint32 value) noexcept;
}
