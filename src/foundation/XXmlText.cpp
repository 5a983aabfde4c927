#include "foundation/XXmlText.h"

#include "foundation/XValueTables.h"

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

std::unique_ptr<juce::XmlElement> XparseXMLFile (const juce::File& file, juce::String* parseError)
{
    auto fail = [parseError] (const juce::String& reason) -> std::unique_ptr<juce::XmlElement>
    {
        if (parseError != nullptr)
            *parseError = reason;

        return {};
    };

    if (file.getFullPathName().isEmpty())
        return fail ("no file given");

    if (! file.existsAsFile())
        return fail ("not a file: " + file.getFullPathName());

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return fail ("cannot open " + file.getFullPathName() + ": " + in.getStatus().getErrorMessage());

    const auto text = in.readEntireStreamAsString();

    // The framework expands entities declared in a document type declaration, and
    // nested ones can send it into an endless loop. The system never writes any,
    // so a file that declares them is refused rather than risked. The bytes are
    // searched as they are (the marker is ASCII): a search by characters took a
    // fifth of the time of reading a large project.
    const std::string_view bytes (text.toRawUTF8(), countBytes (text.toRawUTF8()));

    if (bytes.find ("<!DOCTYPE") != std::string_view::npos && text.containsIgnoreCase ("<!ENTITY"))
        return fail ("entity declarations are not accepted: " + file.getFullPathName());

    // Parsing from text leaves the parser without a file to resolve DOCTYPE or
    // entity paths against; parsing the File would read them as sibling files.
    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();

    if (root == nullptr)
        return fail (document.getLastParseError().isNotEmpty() ? document.getLastParseError()
                                                               : juce::String ("no document element"));

    if (parseError != nullptr)
        parseError->clear();

    return root;
}

}
