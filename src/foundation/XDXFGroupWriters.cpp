#include "foundation/XDXFGroupWriters.h"
#include "foundation/XGeneralNumberText.h"

namespace XUtility
{
namespace
{
    const char* const lineBreak = "\r\n";

    bool writeLine (juce::OutputStream& stream, const juce::String& text)
    {
        return stream.write (lineBreak, 2) && stream.writeText (text, false, false, lineBreak);
    }
}

bool XwriteDXFString (juce::OutputStream& stream, const juce::String& text)
{
    return writeLine (stream, text);
}

bool XwriteDXFInt (juce::OutputStream& stream, int value)
{
    return writeLine (stream, juce::String (value));
}

bool XwriteDXFFloat (juce::OutputStream& stream, float value)
{
    return writeLine (stream, XformatGeneralNumber (static_cast<double> (value)));
}

bool XwriteDXFUnicodeText (juce::OutputStream& stream, const juce::String& text)
{
    juce::String escaped;
    escaped.preallocateBytes (static_cast<size_t> (text.length()) * 7);

    for (auto character : text)
        escaped << "\\U+" << juce::String::toHexString (static_cast<int> (character & 0xFFFF)).toUpperCase().paddedLeft ('0', 4);

    return writeLine (stream, escaped);
}
}
