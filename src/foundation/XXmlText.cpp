#include "foundation/XXmlText.h"

#include "foundation/XLog.h"
#include "foundation/XUtf8Decoding.h"
#include "foundation/XValueTables.h"
#include "foundation/XmlNestingScan.h"

#include <array>
#include <cstring>
#include <string_view>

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

namespace
{
    // The entity of each byte value that has one, as UTF-8 bytes. The five
    // characters are ASCII, and no byte of a longer UTF-8 sequence is, so a
    // text's bytes are looked up as they are.
    struct Entity
    {
        const char* bytes = nullptr;
        size_t length = 0;
    };

    using EntityTable = std::array<Entity, 256>;

    EntityTable makeEntityTable()
    {
        const auto& t = XgetSharedTexts();
        EntityTable table {};

        for (const auto& [character, entity] : { std::make_pair (&t.ampersand, &t.ampersandEntity),
                                                  std::make_pair (&t.doubleQuote, &t.doubleQuoteEntity),
                                                  std::make_pair (&t.apostrophe, &t.apostropheEntity),
                                                  std::make_pair (&t.lessThan, &t.lessThanEntity),
                                                  std::make_pair (&t.greaterThan, &t.greaterThanEntity) })
            table[(size_t) (juce::uint8) character->toRawUTF8()[0]] = { entity->toRawUTF8(), entity->getNumBytesAsUTF8() };

        return table;
    }
}

juce::String XencodeXMLEntities (const juce::String& text)
{
    static const EntityTable entities = makeEntityTable();

    const auto* bytes = reinterpret_cast<const juce::uint8*> (text.toRawUTF8());
    const auto length = countBytes (text.toRawUTF8());
    size_t i = 0;

    while (i < length && entities[bytes[i]].bytes == nullptr)
        ++i;

    // Most texts hold none of the five and come back as they are.
    if (i == length)
        return text;

    // One pass: replacing entity by entity copied the whole text once per
    // character replaced.
    juce::MemoryOutputStream encoded (length + length / 8 + 16);
    size_t runStart = 0;

    for (; i < length; ++i)
    {
        const auto& entity = entities[bytes[i]];

        if (entity.bytes != nullptr)
        {
            encoded.write (bytes + runStart, i - runStart);
            encoded.write (entity.bytes, entity.length);
            runStart = i + 1;
        }
    }

    encoded.write (bytes + runStart, length - runStart);
    return textOfBytes (encoded.getData(), encoded.getDataSize());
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

    ParseOutcome parseCheckedText (const juce::String& text)
    {
        ParseOutcome outcome;
        outcome.refusedUnparsed = true;

        if ((juce::int64) text.getNumBytesAsUTF8() > maxXmlTextBytes)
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
        {
            outcome.overBound = nesting == XmlNesting::tooDeep;
            return outcome;
        }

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

    if (! file.existsAsFile())
    {
        outcome.reason = "not a file: " + path;
        return finish (std::move (outcome), parseError);
    }

    if (file.getSize() > maxXmlTextBytes)
    {
        outcome.reason = tooLargeReason();
        outcome.overBound = true;
    }
    else
    {
        juce::FileInputStream in (file);

        if (in.failedToOpen())
        {
            outcome.reason = "cannot open " + path + ": " + in.getStatus().getErrorMessage();
            return finish (std::move (outcome), parseError);
        }

        // Parsing from text leaves the parser without a file to resolve DOCTYPE or
        // entity paths against; parsing the File would read them as sibling files.
        juce::MemoryBlock bytes;
        in.readIntoMemoryBlock (bytes);
        outcome = parseCheckedText (textFromFileBytes (bytes.getData(), bytes.getSize()));
    }

    if (outcome.overBound)
        XlogMessageString (XlogError, "XUtility::XparseXMLFile: refused " + path + ": " + outcome.reason);

    if (outcome.root == nullptr && outcome.refusedUnparsed)
        outcome.reason << ": " << path;

    return finish (std::move (outcome), parseError);
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, juce::String* parseError)
{
    return finish (parseCheckedText (text), parseError);
}

}
