#pragma once

#include "foundation/RegularFileReading.h"

#include <juce_core/juce_core.h>

#include <functional>

/**
    The file work shared by the compiled-data holders and the firmware
    holders: where a device's cache file lives, how it is replaced, and how a
    whole file or a fixed number of bytes is read without trusting sizes that
    come from the file, nor a file that is not a regular one.

    The files of the application data folder are the application's own: they
    are saved with no symbolic link followed (XUtility::saveOwnedFile), so no
    link put into the folder takes a write out of it.

    Stateless; each call runs on the caller's thread. Nothing logs but the
    refusal of a link on the way to a saved file (XUtility::saveOwnedFile):
    the holder that calls maps each outcome to its own line.
*/
namespace DataHolderFiles
{
    //==============================================================================
    /** The application data folder; none while it is not known. */
    juce::File getDataFolder();

    /** Saves a file the application keeps in its data folder, at any depth:
        XUtility::saveOwnedFile bounded by the data folder, so a link at the
        file is replaced and a linked folder on the way fails the save. False
        for a file outside the data folder. */
    bool saveDataFolderFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& writeContent,
                             bool ownerOnly = false);

    /** Saves a file at a path that may come from either side: inside the
        application data folder it is the application's own
        (saveDataFolderFile); anywhere else the user chose it
        (XUtility::XsaveFileAtomically, which writes where the user's link
        leads). */
    bool saveFileAt (const juce::File& file, const std::function<bool (juce::OutputStream&)>& writeContent,
                     bool ownerOnly = false);

    /** The application data folder, "/", the device ID in unsigned decimal and
        the suffix ("_Preset.dat", "_Panel.xml", ...). */
    juce::File getCacheFile (juce::uint64 deviceID, const char* suffix);

    enum class WriteOutcome
    {
        written,
        oldFileInTheWay,   ///< a folder stands where the file goes and cannot be replaced
        writeFailed        ///< the temporary file could not be written or renamed
    };

    /** The folder on this computer that holds the web site of the
        site-manager unit with this key: the application data folder,
        "sites", then the key as twelve upper-case hexadecimal digits (the
        unit's MAC address). Its "web" folder holds what the unit serves (the
        home page, the pages, their object lists in "javascript") with
        password.conf and webserver.conf; project.conf, scheduler.conf and
        translator.conf lie beside it. A unit is sent files of its own site
        only. None while the application data folder is not known. */
    juce::File getSiteFolder (juce::uint64 unitKey);

    /** Replaces the file through the atomic save; the old file stays as it was
        unless the whole new content was written. A file of the data folder
        (saveDataFolderFile): a symbolic link in the file's place is replaced,
        never written through. */
    WriteOutcome writeCacheFile (const juce::File& file,
                                 const std::function<bool (juce::OutputStream&)>& writeContent);

    /** The same for one run of bytes. */
    WriteOutcome writeCacheFile (const juce::File& file, const void* data, size_t size);

    //==============================================================================
    /** Reads the whole file into bytes when it is a regular file of at most
        maxBytes (XUtility::readRegularFile: a FIFO, a device or a longer file
        is never read, and opening never waits). A folder in the file's place
        counts as missing. bytes change only when the answer is read. */
    XUtility::RegularFileRead readWholeFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

    /** readWholeFile for a cache file of getCacheFile: refused unread, as
        outsideFolder, where it leads through a link out of the application
        data folder. */
    XUtility::RegularFileRead readCacheFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

    /** "Cannot read <path>: <why>": what a holder logs after its origin for a
        file that readWholeFile or readCacheFile refused or could not read. */
    juce::String describeUnreadFile (const juce::File& file, XUtility::RegularFileRead result, juce::int64 maxBytes);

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
