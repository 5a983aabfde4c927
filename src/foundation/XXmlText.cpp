#include "foundation/XXmlText.h"

#include "foundation/XLog.h"
#include "foundation/XValueTables.h"
#include "foundation/XmlNestingScan.h"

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
        if (text.contains ("<!DOCTYPE") && text.containsIgnoreCase ("<!ENTITY"))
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
        outcome = parseCheckedText (in.readEntireStreamAsString());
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
