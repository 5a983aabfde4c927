/*
 * Gives the fuzz targets a quiet process, one temporary folder and ways to cut raw input into
 * pieces. The folder is made on first use, normally by prepareQuietProcess, which points the
 * settings at it. Splits and reads hand out pointers into the caller's bytes, not copies, so the
 * input must outlive them.
 */
#include "FuzzSupport.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XUtf8Decoding.h"

#include <algorithm>
#include <cstring>

namespace FuzzSupport
{
    void prepareQuietProcess()
    {
        XUtility::XcurrentLogLevel = XUtility::XlogNone;
        auto& settings = XSystemSettings::XgetSystemSettings();
        settings.logToFile = false;
        settings.applicationDataFolder = getScratchFolder().getFullPathName();
    }

    namespace
    {
        struct ScratchFolder
        {
            // Takes a name not yet present in the temporary folder, so a folder left by an aborted
            // run is not reused.
            ScratchFolder()
                : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("harborline-fuzz", {}, false))
            {
                folder.createDirectory();
            }

            ~ScratchFolder()   { folder.deleteRecursively(); }

            const juce::File folder;
        };
    }

    const juce::File& getScratchFolder()
    {
        // Made once, on the first call, and deleted by the static's destructor at normal exit; an
        // abort skips that.
        static const ScratchFolder scratch;
        return scratch.folder;
    }

    juce::File writeScratchFile (const juce::String& name, const uint8_t* data, size_t size)
    {
        const auto file = getScratchFolder().getChildFile (name);
        file.replaceWithData (data, size);
        return file;
    }

    juce::String toText (const uint8_t* data, size_t size)
    {
        // JUCE's own UTF-8 check lets overlong forms such as C0 80 through, and a
        // string made of them can be read past its end.
        return XUtility::textFromUtf8Bytes (data, size);
    }

    Split splitAtZero (const uint8_t* data, size_t size)
    {
        const auto* zero = static_cast<const uint8_t*> (std::memchr (data, 0, size));

        if (zero == nullptr)
            return { data, size, data + size, 0 };

        const auto firstSize = (size_t) (zero - data);
        // The zero byte belongs to neither part: five bytes "ab", 0, "cd" give sizes 2 and 2.
        // Without a zero the rest is empty.
        return { data, firstSize, zero + 1, size - firstSize - 1 };
    }

    uint8_t InputReader::takeByte()
    {
        return isEmpty() ? 0 : *next++;
    }

    size_t InputReader::takeSize (size_t largeStep)
    {
        const size_t value = takeByte();
        // With a largeStep of 256, byte 127 gives 127, byte 128 gives 256 and byte 255 gives 128 *
        // 256 = 32768.
        return value < 128 ? value : (value - 127) * largeStep;
    }

    const uint8_t* InputReader::take (size_t numBytes, size_t& numTaken)
    {
        const auto* taken = next;
        // Cut to what is left, so next never passes end and the equality test in isEmpty holds.
        numTaken = std::min (numBytes, (size_t) (end - next));
        next += numTaken;
        return taken;
    }
}
