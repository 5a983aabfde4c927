#include "foundation/XXmlText.h"

#include "foundation/XValueTables.h"

namespace XUtility
{

bool XwriteStringToStream (juce::String text, juce::OutputStream& stream)
{
    return stream.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String XencodeXMLEntities (const juce::String& text)
{
    const auto& t = XgetSharedTexts();

    // The ampersand goes first so that the ampersands of the other entities stay single.
    return text.replace (t.ampersand, t.ampersandEntity)
               .replace (t.doubleQuote, t.doubleQuoteEntity)
               .replace (t.apostrophe, t.apostropheEntity)
               .replace (t.lessThan, t.lessThanEntity)
               .replace (t.greaterThan, t.greaterThanEntity);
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
    // so a file that declares them is refused rather than risked.
    if (text.contains ("<!DOCTYPE") && text.containsIgnoreCase ("<!ENTITY"))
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
