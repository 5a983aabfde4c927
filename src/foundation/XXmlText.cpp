#include "foundation/XXmlText.h"

#include "foundation/GrowingMemoryOutputStream.h"
#include "foundation/RegularFileReading.h"
#include "foundation/XLog.h"
#include "foundation/XUtf8Decoding.h"
#include "foundation/XValueTables.h"
#include "foundation/XmlNestingScan.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined (__SSE2__)
 #include <immintrin.h>
#endif

namespace XUtility
{

namespace
{
    // The stored bytes up to the terminator. The framework's byte count decodes
    // every character, which took most of the time of writing a long text.
    size_t countBytes (const char* utf8) noexcept
    {
        return std::strlen (utf8);
    }

    // A text of valid UTF-8 bytes in one copy; the framework's conversions
    // decode and encode every character.
    juce::String textOfBytes (const void* utf8, size_t length)
    {
        const auto* start = static_cast<const char*> (utf8);
        juce::String text;
        text.appendCharPointer (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + length));
        return text;
    }
}

bool XwriteStringToStream (juce::String text, juce::OutputStream& stream)
{
    const auto* bytes = text.toRawUTF8();
    return stream.write (bytes, countBytes (bytes));
}

bool XwriteStringToStream (const char* utf8, juce::OutputStream& stream)
{
    return stream.write (utf8, countBytes (utf8));
}

bool writePiecesSeparately (juce::OutputStream& stream, const TextPiece* pieces, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (! stream.write (pieces[i].bytes, pieces[i].size))
            return false;

    return true;
}

namespace
{
    // The entity of each byte value that has one, as an eight-byte word that
    // is always stored whole: its UTF-8 bytes, then zeros, and in the last byte
    // the bytes it adds to the text (one less than its length), so that one
    // load gives both. Bytes that stand for themselves have the word zero. The
    // five characters are ASCII, and no byte of a longer UTF-8 sequence is, so
    // a text's bytes are looked up as they are.
    struct EntityTable
    {
        std::array<std::uint64_t, 256> words {};

        static size_t growthOf (std::uint64_t word) noexcept
        {
           #if JUCE_LITTLE_ENDIAN
            return (size_t) (word >> 56);
           #else
            return (size_t) (word & 0xff);
           #endif
        }
    };

    EntityTable makeEntityTable()
    {
        const auto& t = XgetSharedTexts();
        EntityTable table;

        for (const auto& [character, entity] : { std::make_pair (&t.ampersand, &t.ampersandEntity),
                                                  std::make_pair (&t.doubleQuote, &t.doubleQuoteEntity),
                                                  std::make_pair (&t.apostrophe, &t.apostropheEntity),
                                                  std::make_pair (&t.lessThan, &t.lessThanEntity),
                                                  std::make_pair (&t.greaterThan, &t.greaterThanEntity) })
        {
            const auto byte = (size_t) (juce::uint8) character->toRawUTF8()[0];
            std::array<char, sizeof (std::uint64_t)> word {};
            const auto length = juce::jmin (word.size() - 1, entity->getNumBytesAsUTF8());
            std::memcpy (word.data(), entity->toRawUTF8(), length);
            word.back() = (char) (length - 1);
            std::memcpy (&table.words[byte], word.data(), word.size());
        }

        return table;
    }

    const EntityTable& getEntityTable()
    {
        static const EntityTable table = makeEntityTable();
        return table;
    }

   #if defined (__SSE2__)
    /** Finds the five characters sixteen bytes at a time. x86-64 always has SSE2;
        other processors take the byte-by-byte loops alone. */
    class EntityBytesFinder
    {
    public:
        static constexpr size_t blockSize = 16;

        /** One bit per byte of the sixteen at bytes that has an entity. */
        unsigned int find (const juce::uint8* bytes) const noexcept
        {
            const auto block = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (bytes));
            // & is 0x26 and ' is 0x27, < is 0x3c and > is 0x3e: setting the bit
            // that tells each pair apart finds both with one comparison.
            const auto ampersandOrApostrophe = _mm_cmpeq_epi8 (_mm_or_si128 (block, bit0), ampersandWithBit0);
            const auto lessOrGreater = _mm_cmpeq_epi8 (_mm_or_si128 (block, bit1), lessThanWithBit1);
            const auto doubleQuote = _mm_cmpeq_epi8 (block, doubleQuoteByte);
            return (unsigned int) _mm_movemask_epi8 (_mm_or_si128 (_mm_or_si128 (ampersandOrApostrophe, lessOrGreater),
                                                                   doubleQuote));
        }

        /** Stores the sixteen bytes at from at to. */
        static void copy (char* to, const juce::uint8* from) noexcept
        {
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (to), _mm_loadu_si128 (reinterpret_cast<const __m128i*> (from)));
        }

    private:
        const __m128i bit0 = _mm_set1_epi8 (0x01);
        const __m128i bit1 = _mm_set1_epi8 (0x02);
        const __m128i ampersandWithBit0 = _mm_set1_epi8 ('&' | 0x01);
        const __m128i lessThanWithBit1 = _mm_set1_epi8 ('<' | 0x02);
        const __m128i doubleQuoteByte = _mm_set1_epi8 ('"');
    };

    /** The same for 32 bytes at a time with AVX2, where one byte shuffle finds
        all five: half the blocks, each found in three instructions instead of
        eight, for a long text that spent half its time on the blocks alone.
        Only code compiled for AVX2 may use it (see hasWideEntityBlocks). */
    class WideEntityBytesFinder
    {
    public:
        static constexpr size_t blockSize = 32;

        /** One bit per byte of the 32 at bytes that has an entity. */
        __attribute__ ((target ("avx2")))
        unsigned int find (const juce::uint8* bytes) const noexcept
        {
            // The five have distinct low halves (" 2, & 6, ' 7, < c, > e): each
            // byte looks up the one character with its low half and matches
            // only if it is that character. The shuffle gives zero for bytes
            // from 0x80 on, and the zero byte looks up 0x01, so neither matches.
            const auto characterWithLowHalf = _mm256_setr_epi8 (0x01, 0, '"', 0, 0, 0, '&', '\'', 0, 0, 0, 0, '<', 0, '>', 0,
                                                                0x01, 0, '"', 0, 0, 0, '&', '\'', 0, 0, 0, 0, '<', 0, '>', 0);
            const auto block = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (bytes));
            const auto looked = _mm256_shuffle_epi8 (characterWithLowHalf, block);
            return (unsigned int) _mm256_movemask_epi8 (_mm256_cmpeq_epi8 (looked, block));
        }

        /** Stores the 32 bytes at from at to. */
        __attribute__ ((target ("avx2")))
        static void copy (char* to, const juce::uint8* from) noexcept
        {
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (to), _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (from)));
        }
    };

    /** True when the processor has AVX2, and BMI for the entity loop's bit
        steps; the build itself assumes no more than SSE2. */
    bool hasWideEntityBlocks() noexcept
    {
        static const bool has = []
        {
            __builtin_cpu_init();
            return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("bmi");
        }();

        return has;
    }
   #endif

    /** The position of the first byte at or after from that has an entity; length when none. */
    size_t findEntityByte (const juce::uint8* bytes, size_t from, size_t length, const EntityTable& table) noexcept
    {
       #if defined (__SSE2__)
        // Sixteen bytes at a time: most texts hold none of the five.
        const EntityBytesFinder finder;

        for (; from + 16 <= length; from += 16)
            if (const auto found = finder.find (bytes + from))
                return from + (size_t) __builtin_ctz (found);
       #endif

        while (from < length && table.words[bytes[from]] == 0)
            ++from;

        return from;
    }

   #if defined (__SSE2__)
    /** Encodes one block of Finder::blockSize bytes at out and returns the end
        of its encoded bytes. The stores run up to a block past that end. */
    template <typename Finder>
    forcedinline char* encodeBlock (const Finder& finder, const juce::uint8* block, char* out, const EntityTable& table) noexcept
    {
        std::uint64_t found = finder.find (block);

        // The whole block, then each entity over its byte followed by the
        // rest of the block, moved up by what the entity adds: a block
        // without any takes the one store alone.
        Finder::copy (out, block);

        while (found != 0)
        {
            const auto at = (size_t) __builtin_ctzll (found);
            const auto word = table.words[block[at]];
            std::memcpy (out + at, &word, sizeof (word));
            out += EntityTable::growthOf (word);
            Finder::copy (out + at + 1, block + at + 1);
            found &= found - 1;
        }

        return out + Finder::blockSize;
    }
   #endif

    // A block of up to 32 bytes gives at most six bytes for each, and the
    // stores run up to a block past what they keep.
    constexpr size_t mostPerWideBlock = 32 * 6 + 32;

    /** The memory a stream that lends it gives the encoder: the encoded
        bytes are made where they stay. Each room holds at least
        mostPerWideBlock bytes. */
    class LentRoom
    {
    public:
        explicit LentRoom (ReservingOutputStream& streamToFill) : stream (streamToFill) {}

        /** Takes a new room; false when the stream has none. */
        bool renew()
        {
            room = stream.reserve (mostPerWideBlock);
            return room.start != nullptr;
        }

        char* start() const noexcept    { return room.start; }
        char* end() const noexcept      { return room.start + room.size; }

        /** Adds the bytes from start() up to end to the stream. */
        bool handOver (const char* encodedEnd)
        {
            stream.commit ((size_t) (encodedEnd - room.start));
            return true;
        }

    private:
        ReservingOutputStream& stream;
        ReservingOutputStream::Room room;
    };

    /** A buffer on the stack for any other stream, written to it in large
        pieces: a write per run and per entity took most of the time of a
        long text. */
    class StackRoom
    {
    public:
        explicit StackRoom (juce::OutputStream& streamToFill) : stream (streamToFill) {}

        bool renew() noexcept           { return true; }
        char* start() noexcept          { return buffer; }
        char* end() noexcept            { return buffer + sizeof (buffer); }

        /** Writes the bytes from start() up to end to the stream; false when it refuses them. */
        bool handOver (const char* encodedEnd)
        {
            const auto used = (size_t) (encodedEnd - buffer);
            return used == 0 || stream.write (buffer, used);
        }

    private:
        // Emptied at about 8 KiB: half the writes of 4 KiB, and pieces that
        // large reach the C library's string-move copy rather than its vector
        // loop, together a few hundredths of a long text's time. Buffers of 12
        // and 16 KiB, which fill more of the first-level cache, lost that again.
        static constexpr size_t handOverAt = 8192;

        juce::OutputStream& stream;
        char buffer[handOverAt + mostPerWideBlock];
    };

    /** Encodes the bytes from firstEntity on (the plain run before it is
        written already) into a Room (LentRoom or StackRoom), block by block
        with a Finder (void where there is no SSE2). Inlined (in release
        builds) into each caller, so that the finder's instructions are
        compiled for the caller's processor. */
    template <typename Finder, typename Room>
    forcedinline bool writeEncodedBytesWith (const juce::uint8* bytes, size_t length, size_t firstEntity, Room& room)
    {
        const auto& table = getEntityTable();
        char* out = room.start();
        size_t from = firstEntity;

        const auto handOverAndRenew = [&]
        {
            const bool renewed = room.handOver (out) && room.renew();
            out = room.start();
            return renewed;
        };

       #if defined (__SSE2__)
        // Block by block at fixed steps, so that finding the next block never
        // waits for the last one's entities. Each plain run is stored as a
        // whole block of which only the run's bytes are kept; such a store
        // reads up to a block past its own, so the last two blocks' worth of
        // bytes or fewer are left to the loop below.
        constexpr auto blockSize = Finder::blockSize;
        constexpr auto mostPerBlock = blockSize * 6 + blockSize;
        static_assert (mostPerBlock <= mostPerWideBlock, "every room has space for a block of up to 32 bytes");
        const Finder finder;

        while (from + 2 * blockSize <= length)
        {
            // The room is checked once for as many blocks as it has space
            // for rather than before each block.
            auto blocksWithRoom = (size_t) (room.end() - out) / mostPerBlock;

            if (blocksWithRoom == 0)
            {
                if (! handOverAndRenew())
                    return false;

                blocksWithRoom = (size_t) (room.end() - out) / mostPerBlock;
            }

            const auto end = juce::jmin (from + blocksWithRoom * blockSize, length - 2 * blockSize + 1);

            // Two blocks a step, which halves the loop's own steps.
            for (; from + blockSize < end; from += 2 * blockSize)
            {
                out = encodeBlock (finder, bytes + from, out, table);
                out = encodeBlock (finder, bytes + from + blockSize, out, table);
            }

            if (from < end)
            {
                out = encodeBlock (finder, bytes + from, out, table);
                from += blockSize;
            }
        }
       #endif

        for (; from < length; ++from)
        {
            const auto word = table.words[bytes[from]];

            // An entity's word is stored whole.
            if ((size_t) (room.end() - out) < sizeof (word) && ! handOverAndRenew())
                return false;

            if (word == 0)
            {
                *out++ = (char) bytes[from];
                continue;
            }

            std::memcpy (out, &word, sizeof (word));
            out += EntityTable::growthOf (word) + 1;
        }

        return room.handOver (out);
    }

   #if defined (__SSE2__)
    /** writeEncodedBytesWith compiled for AVX2 and BMI: call only when hasWideEntityBlocks. */
    template <typename Room>
    __attribute__ ((target ("avx2,bmi")))
    bool writeEncodedBytesInWideBlocks (const juce::uint8* bytes, size_t length, size_t firstEntity, Room& room)
    {
        return writeEncodedBytesWith<WideEntityBytesFinder> (bytes, length, firstEntity, room);
    }
   #endif

    template <typename Room>
    bool writeEncodedBytesInto (Room& room, const juce::uint8* bytes, size_t length, size_t firstEntity, EntityBlocks blocks)
    {
       #if defined (__SSE2__)
        // Fewer than two wide blocks would go to the byte-by-byte loop alone.
        const auto fillsTwoWideBlocks = length - firstEntity >= 2 * WideEntityBytesFinder::blockSize;

        if (blocks == EntityBlocks::widest && fillsTwoWideBlocks && hasWideEntityBlocks())
            return writeEncodedBytesInWideBlocks (bytes, length, firstEntity, room);

        return writeEncodedBytesWith<EntityBytesFinder> (bytes, length, firstEntity, room);
       #else
        juce::ignoreUnused (blocks);
        return writeEncodedBytesWith<void> (bytes, length, firstEntity, room);
       #endif
    }

    /** Writes the bytes from firstEntity on, encoded, after the plain run
        before it: into the stream's own memory when it lends it, else
        through a buffer on the stack. */
    bool writeEncodedBytes (const juce::uint8* bytes, size_t length, size_t firstEntity,
                            juce::OutputStream& stream, EntityBlocks blocks)
    {
        // Below this, asking the stream costs more than the copy it saves.
        constexpr size_t lendingPaysFrom = 256;

        if (firstEntity > 0 && ! stream.write (bytes, firstEntity))
            return false;

        if (length - firstEntity >= lendingPaysFrom)
        {
            if (auto* lending = dynamic_cast<ReservingOutputStream*> (&stream))
            {
                LentRoom room (*lending);

                if (room.renew())
                    return writeEncodedBytesInto (room, bytes, length, firstEntity, blocks);
            }
        }

        StackRoom room (stream);
        return writeEncodedBytesInto (room, bytes, length, firstEntity, blocks);
    }
}

juce::String XencodeXMLEntities (const juce::String& text)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text.toRawUTF8());
    const auto length = countBytes (text.toRawUTF8());
    const auto first = findEntityByte (bytes, 0, length, getEntityTable());

    // Most texts hold none of the five and come back as they are.
    if (first == length)
        return text;

    GrowingMemoryOutputStream encoded (length + length / 8 + 16);
    writeEncodedBytes (bytes, length, first, encoded, EntityBlocks::widest);
    return textOfBytes (encoded.getData(), encoded.getDataSize());
}

bool needsEntityEncoding (const juce::String& text)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text.toRawUTF8());
    const auto length = countBytes (text.toRawUTF8());
    return findEntityByte (bytes, 0, length, getEntityTable()) != length;
}

bool writeEncodedXmlText (const juce::String& text, juce::OutputStream& stream, EntityBlocks blocks)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text.toRawUTF8());
    const auto length = countBytes (text.toRawUTF8());
    const auto first = findEntityByte (bytes, 0, length, getEntityTable());

    if (first == length)
        return length == 0 || stream.write (bytes, length);

    return writeEncodedBytes (bytes, length, first, stream, blocks);
}

juce::String XencodeCarriageReturns (const juce::String& text)
{
    const auto& t = XgetSharedTexts();
    return text.replace (t.carriageReturn, t.carriageReturnEscape);
}

juce::String XdecodeCarriageReturns (const juce::String& text)
{
    const auto& t = XgetSharedTexts();
    return text.replace (t.carriageReturnEscape, t.carriageReturn);
}

namespace
{
    struct ParseOutcome
    {
        std::unique_ptr<juce::XmlElement> root;
        juce::String reason;
        bool refusedUnparsed = false;   // the framework never saw the text
        bool overBound = false;         // refused for its size or its depth
    };

    juce::String tooLargeReason()
    {
        return "larger than " + juce::String (maxXmlTextBytes) + " bytes";
    }

    // The checks made before the framework sees a text; an outcome without a
    // reason lets it through.
    ParseOutcome checkText (const juce::String& text)
    {
        ParseOutcome outcome;
        outcome.refusedUnparsed = true;

        // The stored bytes are counted as they are: the framework's count decodes
        // every character, a tenth of the time of reading a definition library.
        if ((juce::int64) countBytes (text.toRawUTF8()) > maxXmlTextBytes)
        {
            outcome.reason = tooLargeReason();
            outcome.overBound = true;
            return outcome;
        }

        // The framework expands entities declared in a document type declaration, and
        // nested ones can send it into an endless loop. The system never writes any,
        // so a text that declares them is refused rather than risked.
        // The bytes are searched as they are (the marker is ASCII): a search by
        // characters took a fifth of the time of reading a large project.
        const std::string_view bytes (text.toRawUTF8(), countBytes (text.toRawUTF8()));

        if (bytes.find ("<!DOCTYPE") != std::string_view::npos && text.containsIgnoreCase ("<!ENTITY"))
        {
            outcome.reason = "entity declarations are not accepted";
            return outcome;
        }

        // The framework's parser recurses per open element: deep nesting would
        // exhaust the stack before it could report anything.
        const auto nesting = scanXmlNesting (text, maxXmlElementDepth, outcome.reason);

        if (nesting != XmlNesting::withinBound)
            outcome.overBound = nesting == XmlNesting::tooDeep;

        return outcome;
    }

    ParseOutcome parseCheckedText (const juce::String& text)
    {
        auto outcome = checkText (text);

        if (outcome.reason.isNotEmpty())
            return outcome;

        outcome.refusedUnparsed = false;
        juce::XmlDocument document (text);
        outcome.root = document.getDocumentElement();

        if (outcome.root == nullptr)
            outcome.reason = document.getLastParseError().isNotEmpty() ? document.getLastParseError()
                                                                      : juce::String ("no document element");

        return outcome;
    }

    std::unique_ptr<juce::XmlElement> finish (ParseOutcome outcome, juce::String* parseError)
    {
        if (parseError != nullptr)
            *parseError = outcome.root != nullptr ? juce::String() : outcome.reason;

        return std::move (outcome.root);
    }
}

std::unique_ptr<juce::XmlElement> XparseXMLFile (const juce::File& file, juce::String* parseError)
{
    ParseOutcome outcome;
    outcome.refusedUnparsed = true;
    const auto path = file.getFullPathName();

    if (path.isEmpty())
    {
        outcome.reason = "no file given";
        return finish (std::move (outcome), parseError);
    }

    juce::MemoryBlock bytes;

    // Parsing from text leaves the parser without a file to resolve DOCTYPE or
    // entity paths against; parsing the File would read them as sibling files.
    switch (readRegularFile (file, maxXmlTextBytes, bytes))
    {
        case RegularFileRead::read:
            outcome = parseCheckedText (textFromFileBytes (bytes.getData(), bytes.getSize()));
            break;

        case RegularFileRead::missing:
        case RegularFileRead::notARegularFile:
        case RegularFileRead::outsideFolder:
            outcome.reason = "not a file: " + path;
            return finish (std::move (outcome), parseError);

        case RegularFileRead::tooLarge:
            outcome.reason = tooLargeReason();
            outcome.overBound = true;
            break;

        case RegularFileRead::unreadable:
            outcome.reason = "cannot read " + path;
            return finish (std::move (outcome), parseError);
    }

    if (outcome.overBound)
        XlogMessageString (XlogError, "XUtility::XparseXMLFile: refused " + path + ": " + outcome.reason);

    if (outcome.root == nullptr && outcome.refusedUnparsed)
        outcome.reason << ": " << path;

    return finish (std::move (outcome), parseError);
}

bool passesXmlTextChecks (const juce::String& text)
{
    return checkText (text).reason.isEmpty();
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, juce::String* parseError)
{
    return finish (parseCheckedText (text), parseError);
}

}
