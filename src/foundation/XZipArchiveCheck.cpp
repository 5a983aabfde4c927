/*
 * Checks a zip archive held in memory, reading its headers without unpacking anything. The end
 * record is located first, since it gives the entry count and the directory's offset; the
 * directory is then walked entry by entry, and each entry is followed to its local header and
 * data. Every stage relies on bounds the stage before has proved, so the order of the tests
 * matters. The first failure ends the check and is returned as the reason. Nothing is kept between
 * calls, and the caller's bytes are only read.
 */
#include "foundation/XZipArchiveCheck.h"
#include "foundation/XUtf8Decoding.h"

#include <algorithm>
#include <cstring>

namespace XUtility
{
namespace
{
    constexpr juce::uint32 endRecordSignature = 0x06054b50;
    constexpr juce::uint32 directoryEntrySignature = 0x02014b50;
    constexpr juce::uint32 localHeaderSignature = 0x04034b50;

    // Fixed parts only; names, extra fields and comments follow them, with lengths read from the
    // record itself.
    constexpr size_t endRecordSize = 22;
    constexpr size_t directoryEntrySize = 46;
    constexpr size_t localHeaderSize = 30;

    // How far back from the end JUCE's reader looks for the end record.
    constexpr juce::int64 endRecordSearchSpan = 1048576;

    constexpr int storedMethod = 0;
    constexpr int deflatedMethod = 8;

    // Deflate codes a 258-byte match in two bits at best.
    constexpr juce::uint64 largestDeflateRatio = 1032;

    // A view of the caller's bytes. u16 and u32 test no bounds, so a caller must first have proved
    // the range, as hasSignature does with holds.
    struct Bytes
    {
        const juce::uint8* data;
        size_t size;

        bool holds (juce::uint64 offset, juce::uint64 length) const noexcept
        {
            // Subtracting only after offset <= size keeps the right side from wrapping: with size
            // 100, offset 90 and length 20, 20 <= 10 fails.
            return offset <= size && length <= size - offset;
        }

        juce::uint32 u16 (size_t at) const noexcept
        {
            return juce::uint32 (data[at] | (data[at + 1] << 8));
        }

        juce::uint32 u32 (size_t at) const noexcept
        {
            return juce::uint32 (data[at]) | (juce::uint32 (data[at + 1]) << 8)
                 | (juce::uint32 (data[at + 2]) << 16) | (juce::uint32 (data[at + 3]) << 24);
        }

        bool hasSignature (juce::uint64 at, juce::uint32 signature) const noexcept
        {
            return holds (at, 4) && u32 ((size_t) at) == signature;
        }
    };

    // The end record JUCE's reader settles on, found as it finds it: stepping
    // back from the end in 22-byte windows, each also seeing the first four
    // bytes of the window after it, and taking the first signature in the
    // first window that holds one. Returns -1 when it would find none.
    juce::int64 findEndRecordAsJuceDoes (const Bytes& bytes)
    {
        const auto total = (juce::int64) bytes.size;
        const auto lowest = std::max<juce::int64> (0, total - endRecordSearchSpan);
        juce::uint8 window[32] = {};
        const Bytes view { window, sizeof (window) };
        auto position = total;

        while (position > lowest)
        {
            position = std::max<juce::int64> (0, position - (juce::int64) endRecordSize);
            // Must come before the window is refilled: it keeps the later window's first four
            // bytes, so that a signature straddling both is seen.
            std::memcpy (window + endRecordSize, window, 4);

            // True only for fewer than 22 bytes in total; the copy below would then read past the
            // end.
            if (position + (juce::int64) endRecordSize > total)
                return -1;

            std::memcpy (window, bytes.data + position, endRecordSize);

            for (size_t i = 0; i < endRecordSize; ++i)
                if (view.u32 (i) == endRecordSignature)
                    return position + (juce::int64) i;
        }

        return -1;
    }

    juce::Result fail (const juce::String& reason, int entryIndex = -1)
    {
        return juce::Result::fail (entryIndex < 0 ? reason : "entry " + juce::String (entryIndex) + ": " + reason);
    }

    // The caller must have proved that the whole directory entry, name included, lies before the
    // end record.
    juce::Result checkEntry (const Bytes& bytes, size_t at, juce::uint64 directoryStart, int index)
    {
        const auto nameLength = bytes.u16 (at + 28);
        const auto* name = bytes.data + at + directoryEntrySize;

        if (! isWellFormedUtf8 (name, nameLength) || std::memchr (name, 0, nameLength) != nullptr)
            return fail ("name is not UTF-8", index);

        const auto method = (int) bytes.u16 (at + 10);
        // The 32-bit fields are widened so that the sums and the product below cannot wrap.
        const juce::uint64 compressedSize = bytes.u32 (at + 20);
        const juce::uint64 uncompressedSize = bytes.u32 (at + 24);
        const juce::uint64 localHeader = bytes.u32 (at + 42);

        if (method != storedMethod && method != deflatedMethod)
            return fail ("unknown compression method", index);

        // Stored data must match exactly; 10 deflated bytes may declare at most 11 * 1032 = 11352.
        const bool sizeFits = method == storedMethod ? uncompressedSize == compressedSize
                                                     : uncompressedSize <= (compressedSize + 1) * largestDeflateRatio;

        if (! sizeFits)
            return fail ("declared size does not fit its data", index);

        if (localHeader + localHeaderSize > directoryStart || ! bytes.hasSignature (localHeader, localHeaderSignature))
            return fail ("local header missing", index);

        // The local header's own name and extra lengths count here, as they may differ from the
        // directory's. A header at 0 with a 5-byte name puts the data at 35.
        const auto dataStart = localHeader + localHeaderSize + bytes.u16 ((size_t) localHeader + 26)
                             + bytes.u16 ((size_t) localHeader + 28);

        if (dataStart + compressedSize > directoryStart)
            return fail ("data runs past the archive", index);

        return juce::Result::ok();
    }
}

juce::Result checkZipArchive (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return fail ("no data");

    const Bytes bytes { static_cast<const juce::uint8*> (data), size };
    const auto found = findEndRecordAsJuceDoes (bytes);

    // The signature is tested again because the last window, clamped to offset 0, can be followed
    // by four bytes that are not its neighbours in the archive, giving a false match.
    if (found < 0 || ! bytes.holds ((juce::uint64) found, endRecordSize) || ! bytes.hasSignature ((juce::uint64) found, endRecordSignature))
        return fail ("no end record: not an archive, or cut short");

    const auto endRecord = (size_t) found;

    if (! bytes.holds (endRecord + endRecordSize, bytes.u16 (endRecord + 20)))
        return fail ("comment cut short");

    const int numEntries = (int) bytes.u16 (endRecord + 10);

    if (numEntries == 0)
        return fail ("no entries");

    // JUCE's reader takes an offset that points just past the first entry's
    // signature as pointing at it.
    juce::uint64 directoryStart = bytes.u32 (endRecord + 16);

    // An offset of 104 becomes 100 when only 100 holds the signature. The test for 4 keeps the
    // unsigned subtraction from wrapping.
    if (directoryStart >= 4 && ! bytes.hasSignature (directoryStart, directoryEntrySignature)
        && bytes.hasSignature (directoryStart - 4, directoryEntrySignature))
        directoryStart -= 4;

    auto at = directoryStart;

    for (int i = 0; i < numEntries; ++i)
    {
        // Proves the fixed part readable before its length fields are used; for the first entry it
        // also places directoryStart before the end record, which checkEntry's bounds rest on.
        if (at + directoryEntrySize > endRecord || ! bytes.hasSignature (at, directoryEntrySignature))
            return fail ("directory damaged or cut short", i);

        const auto entryEnd = at + directoryEntrySize + bytes.u16 ((size_t) at + 28)
                            + bytes.u16 ((size_t) at + 30) + bytes.u16 ((size_t) at + 32);

        if (entryEnd > endRecord)
            return fail ("directory damaged or cut short", i);

        const auto entry = checkEntry (bytes, (size_t) at, directoryStart, i);

        if (entry.failed())
            return entry;

        at = entryEnd;
    }

    return juce::Result::ok();
}
}
