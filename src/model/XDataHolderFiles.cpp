/*
 * Builds the paths of the application data folder and sends saves and reads of its files through
 * the XUtility calls bounded by that folder. A cache write runs from writeCacheFile through
 * saveDataFolderFile to saveOwnedFile; a cache read runs through readRegularFileInside. Both hand
 * back an outcome that the caller turns into its log line. No state is kept: the folder setting is
 * read again at each call. The stream helpers at the end assemble numbers byte by byte, so the
 * result does not depend on the machine's byte order.
 */
#include "model/XDataHolderFiles.h"

#include "foundation/XFileSaving.h"
#include "foundation/XSystemSettings.h"

namespace DataHolderFiles
{
juce::File getCacheFile (juce::uint64 deviceID, const char* suffix)
{
    return fileFromPath (XSystemSettings::XgetSystemSettings().applicationDataFolder
                         + "/" + juce::String (deviceID) + suffix);
}

juce::File getSiteFolder (juce::uint64 unitKey)
{
    const auto dataFolder = getDataFolder();

    if (dataFolder == juce::File())
        return {};

    // The key is padded with zeros to twelve digits: 0x1A2B3C names the folder 0000001A2B3C.
    // Twelve is a minimum, so a key above 48 bits would give a longer name.
    return dataFolder.getChildFile ("sites").getChildFile (juce::String::formatted ("%012llX", (unsigned long long) unitKey));
}

juce::File getDataFolder()
{
    return fileFromPath (XSystemSettings::XgetSystemSettings().applicationDataFolder);
}

bool saveDataFolderFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& writeContent,
                         bool ownerOnly)
{
    const auto folder = getDataFolder();
    // An unknown data folder ends the test here, before saveOwnedFile could be given an empty
    // folder as its bound.
    return folder != juce::File() && XUtility::saveOwnedFile (folder, file, writeContent, ownerOnly);
}

bool saveFileAt (const juce::File& file, const std::function<bool (juce::OutputStream&)>& writeContent,
                 bool ownerOnly)
{
    // isAChildOf goes by the path and does not resolve links, so a path inside the folder that
    // passes through a link still gets the bounded save.
    if (const auto folder = getDataFolder(); folder != juce::File() && file.isAChildOf (folder))
        return XUtility::saveOwnedFile (folder, file, writeContent, ownerOnly);

    return XUtility::XsaveFileAtomically (file, writeContent, ownerOnly);
}

WriteOutcome writeCacheFile (const juce::File& file,
                             const std::function<bool (juce::OutputStream&)>& writeContent)
{
    // A link in the file's place is not in the way: the save replaces the link itself.
    if (! file.isSymbolicLink() && file.isDirectory())
        return WriteOutcome::oldFileInTheWay;

    return saveDataFolderFile (file, writeContent) ? WriteOutcome::written : WriteOutcome::writeFailed;
}

WriteOutcome writeCacheFile (const juce::File& file, const void* data, size_t size)
{
    // The lambda keeps the pointer, not a copy, so the bytes must stay in place until the save
    // returns. A size of 0 counts as success without a write and leaves an empty file.
    return writeCacheFile (file, [data, size] (juce::OutputStream& out)
    {
        return size == 0 || out.write (data, size);
    });
}

juce::File fileFromPath (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    // A juce::File must be made from an absolute path, so a relative one is resolved against the
    // working directory at the time of the call.
    return juce::File::isAbsolutePath (path) ? juce::File (path)
                                             : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

namespace
{
    XUtility::RegularFileRead takeFolderAsMissing (const juce::File& file, XUtility::RegularFileRead result)
    {
        // No cache file was ever written where a folder stands.
        if (result == XUtility::RegularFileRead::notARegularFile && file.isDirectory())
            return XUtility::RegularFileRead::missing;

        return result;
    }
}

XUtility::RegularFileRead readWholeFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    return takeFolderAsMissing (file, XUtility::readRegularFile (file, maxBytes, bytes));
}

XUtility::RegularFileRead readCacheFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    const auto folder = getDataFolder();
    return takeFolderAsMissing (file, XUtility::readRegularFileInside (folder, file, maxBytes, bytes));
}

juce::String describeUnreadFile (const juce::File& file, XUtility::RegularFileRead result, juce::int64 maxBytes)
{
    return "Cannot read " + file.getFullPathName() + ": " + XUtility::describe (result, maxBytes);
}

bool readExactly (juce::InputStream& stream, void* destination, juce::uint64 count)
{
    constexpr juce::uint64 chunkSize = 1 << 20;
    auto* out = static_cast<char*> (destination);

    while (count > 0)
    {
        // The limit keeps the count within the int that read takes. For 2,500,000 bytes the
        // requests are 1,048,576, 1,048,576 and 402,848 when each is met in full.
        const auto wanted = static_cast<int> (juce::jmin (count, chunkSize));
        const auto got = stream.read (out, wanted);

        // A short read is normal and the loop asks for the rest; only 0 or a negative answer ends
        // it. The destination may then be partly filled.
        if (got <= 0)
            return false;

        out += got;
        count -= static_cast<juce::uint64> (got);
    }

    return true;
}

bool readUInt32BigEndian (juce::InputStream& stream, juce::uint32& value)
{
    juce::uint8 bytes[4];

    // On failure value keeps what it held before the call.
    if (! readExactly (stream, bytes, sizeof (bytes)))
        return false;

    value = getUInt32BigEndian (bytes);
    return true;
}

juce::uint32 getUInt32BigEndian (const juce::uint8* bytes) noexcept
{
    // Each byte is widened before its shift, since a plain uint8 becomes a signed int and 0x80 or
    // more shifted by 24 would not fit it. The bytes 00 01 02 03 give 66051.
    return (juce::uint32 (bytes[0]) << 24) | (juce::uint32 (bytes[1]) << 16)
         | (juce::uint32 (bytes[2]) << 8) | juce::uint32 (bytes[3]);
}

void setUInt16BigEndian (juce::uint8* bytes, juce::uint32 value) noexcept
{
    // The casts keep eight bits each: 0x1234 is stored as 12 34, and bits above the low 16 are
    // dropped.
    bytes[0] = static_cast<juce::uint8> (value >> 8);
    bytes[1] = static_cast<juce::uint8> (value);
}
}
