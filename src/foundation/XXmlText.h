#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <memory>

/**
    The primitives under every hand-written XML document of the system, and the
    one way the system parses an XML file.

    Documents are written piece by piece onto streams as UTF-8 text; free texts
    that go into attribute values are entity-encoded first, and texts that must
    survive as one attribute line keep their carriage returns as a two-character
    escape.

    All functions are stateless and run on the caller's thread; the stream and
    the file belong to the caller.
*/
namespace XUtility
{
    /** Writes the text's UTF-8 bytes to the stream in one write: no terminator,
        no byte-order mark, no line-end translation. Returns the stream's result;
        logs nothing. */
    bool XwriteStringToStream (juce::String text, juce::OutputStream& stream);

    /** The same for a text already held as UTF-8 bytes up to a terminator (a
        name or a fixed piece of markup), without making a juce::String of it. */
    bool XwriteStringToStream (const char* utf8, juce::OutputStream& stream);

    /** A piece of UTF-8 text to be written: its bytes, without a terminator,
        and their count. Refers to the caller's bytes, which must outlive it. */
    struct TextPiece
    {
        // Inline, so that the length of a fixed text (a key, a piece of markup) is
        // counted by the compiler: counting them at run time took a tenth of a save.
        TextPiece (const char* utf8) noexcept  : bytes (utf8), size (std::strlen (utf8)) {}     // up to its terminator
        TextPiece (const juce::String& text) noexcept  : TextPiece (text.toRawUTF8()) {}
        TextPiece (const char* utf8, size_t count) noexcept  : bytes (utf8), size (count) {}

        const char* bytes;
        size_t size;
    };

    /** The bytes the piece writers gather on the stack before one write. */
    constexpr size_t gatheredPiecesSize = 512;

    /** Writes each piece in a write of its own: for pieces longer together
        than gatheredPiecesSize. False at the first write the stream refuses. */
    bool writePiecesSeparately (juce::OutputStream& stream, const TextPiece* pieces, size_t count);

    /** Copies a piece's bytes. Pieces are mostly a few bytes (a key, a number,
        a quote), too short for a call to the library's copy to pay. A fixed
        text, whose size the compiler knows once the writer is inlined, is a
        few moves; up to sixteen bytes of any other go as two overlapping
        words, which read and write only the piece's own bytes. */
    forcedinline void copyPiece (char* to, const TextPiece& piece) noexcept
    {
        const auto* from = piece.bytes;
        const auto size = piece.size;

       #if defined (__GNUC__) || defined (__clang__)
        if (__builtin_constant_p (size))
        {
            std::memcpy (to, from, size);
            return;
        }
       #endif

        if (size >= 8 && size <= 16)
        {
            std::uint64_t head, tail;
            std::memcpy (&head, from, sizeof (head));
            std::memcpy (&tail, from + size - sizeof (tail), sizeof (tail));
            std::memcpy (to, &head, sizeof (head));
            std::memcpy (to + size - sizeof (tail), &tail, sizeof (tail));
        }
        else if (size >= 4 && size < 8)
        {
            std::uint32_t head, tail;
            std::memcpy (&head, from, sizeof (head));
            std::memcpy (&tail, from + size - sizeof (tail), sizeof (tail));
            std::memcpy (to, &head, sizeof (head));
            std::memcpy (to + size - sizeof (tail), &tail, sizeof (tail));
        }
        else if (size > 16)
        {
            std::memcpy (to, from, size);
        }
        else if (size > 0)
        {
            // One to three bytes: the first, the middle and the last.
            to[0] = from[0];
            to[size / 2] = from[size / 2];
            to[size - 1] = from[size - 1];
        }
    }

    /** Writes the pieces (UTF-8 texts, juce::Strings or TextPieces) one after
        the other in one write: they are gathered in a buffer on the stack, so
        that a piece of markup made of several texts costs no new text. Pieces
        longer together than gatheredPiecesSize are written one write each.
        Returns false at the first write the stream refuses; what was written
        before stays in the stream.

        Always inlined, with the copies unrolled: the compiler counts the fixed
        texts among the pieces and copies each with moves of its known size.
        A shared loop over the pieces took a tenth of a large save. */
    template <typename... Pieces>
    forcedinline bool writeToStream (juce::OutputStream& stream, const Pieces&... pieces)
    {
        const TextPiece all[] = { TextPiece (pieces)... };
        size_t total = 0;

        for (const auto& piece : all)
            total += piece.size;

        if (total > gatheredPiecesSize)
            return writePiecesSeparately (stream, all, sizeof... (Pieces));

        char gathered[gatheredPiecesSize];
        char* end = gathered;

        for (const auto& piece : all)
        {
            copyPiece (end, piece);
            end += piece.size;
        }

        return stream.write (gathered, total);
    }

    /** True when the text holds any of the five characters XencodeXMLEntities replaces. */
    bool needsEntityEncoding (const juce::String& text);

    /** The text with & " ' < > replaced by their five entities; nothing else is
        touched. An existing entity is encoded again ("&amp;" gives "&amp;amp;"). */
    juce::String XencodeXMLEntities (const juce::String& text);

    /** The blocks the entity encoders search: the widest the processor has
        (32 bytes with AVX2, else 16), or 16 bytes on any processor, so that a
        test reaches the path of processors without AVX2. */
    enum class EntityBlocks { widest, sixteenBytes };

    /** Writes XencodeXMLEntities (text) to the stream without making the encoded
        text: a long text is encoded into the stream's own memory when it lends
        it (a ReservingOutputStream), else the runs between the five characters
        and their entities are gathered in a small buffer and written in large
        pieces. Returns false when a write fails; what was written stays in the
        stream. Logs nothing. */
    bool writeEncodedXmlText (const juce::String& text, juce::OutputStream& stream,
                              EntityBlocks blocks = EntityBlocks::widest);

    /** The text with every carriage return written as backslash and 'r'. */
    juce::String XencodeCarriageReturns (const juce::String& text);

    /** The text with every backslash followed by 'r' turned into a carriage return.
        Backslashes are not escaped, so a "\r" typed by the user also turns into one. */
    juce::String XdecodeCarriageReturns (const juce::String& text);

    //==============================================================================
    /** The largest XML text the system parses, in bytes, and the deepest element
        nesting it lets through to the framework's parser, which recurses once per
        open element. Both lie far beyond any file the system writes. */
    constexpr juce::int64 maxXmlTextBytes = juce::int64 (256) * 1024 * 1024;
    constexpr int maxXmlElementDepth = 256;

    /** Parses an XML file and returns its document element, or null.

        Every XML file the system reads goes through here. The file is read as
        text and only that text is parsed: a DOCTYPE that names a SYSTEM file or
        an external entity is never resolved against the file system, so a
        hostile project or settings file cannot pull in another local file
        (such references expand to nothing). A file whose document type
        declaration declares entities is refused: the framework's expansion of
        nested entities can loop forever, and the system writes none.

        A file larger than maxXmlTextBytes or nested deeper than
        maxXmlElementDepth is refused before it is parsed (see parseXmlText);
        such a refusal is the one failure that is logged, as an error naming
        the file.

        On failure (empty path, missing file, folder, unreadable or malformed
        text) returns null and, when parseError is given, sets it to a short
        reason. Logs nothing else.
    */
    std::unique_ptr<juce::XmlElement> XparseXMLFile (const juce::File& file, juce::String* parseError = nullptr);

    /** Parses XML text held in memory under the rules of XparseXMLFile: entity
        declarations, a text above maxXmlTextBytes, elements nested deeper than
        maxXmlElementDepth and markup whose nesting cannot be followed
        (XmlNestingScan.h) are refused before the framework parses anything.
        Returns the document element, or null with a short reason in
        parseError when given. Logs nothing. */
    std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, juce::String* parseError = nullptr);

    /** True when parseXmlText would hand the text to the framework's parser:
        none of its refusals before parsing applies. Lets another parser keep
        the same bounds. Logs nothing. */
    bool passesXmlTextChecks (const juce::String& text);
}
