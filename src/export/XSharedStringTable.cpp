/*
 * Numbers cell texts and writes them as an escaped XML part. The list holds the entries in
 * position order, while the map remembers the first position of each text, so a repeated text is
 * found without a search. Both grow only in addFixed, which add also uses for new texts, and this
 * keeps them in step.
 */
#include "export/XSharedStringTable.h"
#include "export/XStreamText.h"

namespace
{
    const char* const partStart = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" ";

    bool isXmlCharacter (juce::juce_wchar c)
    {
        if (c < 0x20)
            return c == '\t' || c == '\n' || c == '\r';

        return c != 0xFFFE && c != 0xFFFF;
    }

    juce::String escapeCode (juce::juce_wchar c)
    {
        // Padding gives the four digits the escape needs: character 1 becomes "_x0001_" and an
        // underscore "_x005F_".
        return "_x" + juce::String::toHexString ((int) c).paddedLeft ('0', 4).toUpperCase() + "_";
    }

    // "_x0041_" in a text would be read back as "A": its underscore is escaped.
    bool startsEscapeSequence (juce::String::CharPointerType p)
    {
        // p is a copy, so the caller's position does not move. Each test stops at the first
        // mismatch, and the terminating null matches none of them, so a short text is never read
        // past its end.
        if (*p != '_' || *++p != 'x')
            return false;

        for (int i = 0; i < 4; ++i)
            if (juce::CharacterFunctions::getHexDigitValue (*++p) < 0)
                return false;

        return *++p == '_';
    }

    // Only the underscore that opens an escape is replaced: "_x0041_" becomes "_x005F_x0041_",
    // while "a_b" stays as it is.
    juce::String escapeText (const juce::String& text)
    {
        juce::String escaped;
        escaped.preallocateBytes (text.getNumBytesAsUTF8());

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (c == '&')
                escaped << "&amp;";
            else if (c == '<')
                escaped << "&lt;";
            else if (c == '>')
                escaped << "&gt;";
            else if (! isXmlCharacter (c) || startsEscapeSequence (p))
                escaped << escapeCode (c);
            else
                escaped << juce::String::charToString (c);
        }

        return escaped;
    }
}

void XSharedStringTable::reset()
{
    texts.clear();
    firstEntries.clear();
    referenceCount = 0;
}

int XSharedStringTable::add (const juce::String& text)
{
    if (firstEntries.contains (text))
    {
        ++referenceCount;
        return firstEntries[text];
    }

    // addFixed counts the reference itself, so counting here as well would make it two.
    return addFixed (text);
}

int XSharedStringTable::addFixed (const juce::String& text)
{
    ++referenceCount;
    texts.add (text);
    const int position = texts.size() - 1;

    // A later duplicate must not move the entry: with equal texts fixed at positions 0 and 4, add
    // keeps answering 0.
    if (! firstEntries.contains (text))
        firstEntries.set (text, position);

    return position;
}

bool XSharedStringTable::write (juce::OutputStream& out) const
{
    // Adding "A", "A" and "B" with add gives count 3 and uniqueCount 2; a duplicate from addFixed
    // raises both.
    if (! writeUTF8 (out, partStart + juce::String ("count=\"") + juce::String (referenceCount)
                              + "\" uniqueCount=\"" + juce::String (texts.size()) + "\">"))
        return false;

    for (const auto& text : texts)
        if (! writeUTF8 (out, "<si><t>" + escapeText (text) + "</t></si>"))
            return false;

    return writeUTF8 (out, "</sst>");
}
