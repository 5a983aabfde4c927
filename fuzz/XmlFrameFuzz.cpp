// The common XML file frame: the header reader and the parse every file goes
// through, the search for the line where a refused text is damaged, and the
// entity encoders, whose sixteen-byte blocks must give what a plain
// byte-by-byte encoding gives.

#include "support/FuzzSupport.h"

#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"
#include "foundation/XmlDamageLocation.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Runs before the first input, so that the settings already point at the scratch folder when
    // the target writes its file there.
    FuzzSupport::prepareQuietProcess();
    return 0;
}

namespace
{
    // Aborts instead of asserting, so a failed comparison also stops a build with NDEBUG and the
    // fuzzer keeps the input.
    void check (bool condition)
    {
        if (! condition)
            std::abort();
    }

    // The reference result: five characters are replaced and other bytes copied one by one.
    // Multi-byte UTF-8 passes through unchanged, because its bytes are all 0x80 or above.
    std::string encodedByteByByte (const juce::String& text)
    {
        std::string encoded;

        for (const auto* byte = text.toRawUTF8(); *byte != 0; ++byte)
        {
            switch (*byte)
            {
                case '&':  encoded += "&amp;"; break;
                case '"':  encoded += "&quot;"; break;
                case '\'': encoded += "&apos;"; break;
                case '<':  encoded += "&lt;"; break;
                case '>':  encoded += "&gt;"; break;
                default:   encoded += *byte; break;
            }
        }

        return encoded;
    }

    void checkEntityEncoding (const juce::String& text)
    {
        const auto expected = encodedByteByByte (text);

        for (const auto blocks : { XUtility::EntityBlocks::widest, XUtility::EntityBlocks::sixteenBytes })
        {
            juce::MemoryOutputStream written;
            check (XUtility::writeEncodedXmlText (text, written, blocks));
            // Built with the stream's byte count, so a zero or surplus byte at the end counts as a
            // difference.
            check (std::string (static_cast<const char*> (written.getData()), written.getDataSize()) == expected);
        }

        check (XUtility::XencodeXMLEntities (text).toStdString() == expected);
        // Each replacement is longer than the one byte it stands for, so the sizes differ exactly
        // when something was replaced: "a&b" has 3 bytes and becomes the 7 of "a&amp;b".
        check (XUtility::needsEntityEncoding (text) == (expected.size() != text.getNumBytesAsUTF8()));
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The raw bytes go to the file, invalid UTF-8 included; only the checks further down work on
    // decoded text.
    const auto file = FuzzSupport::writeScratchFile ("Document.xml", data, size);

    juce::String application, version;
    int edition = 0;
    XUtility::XreadXMLFileHeader (file, application, version, edition);

    juce::String error;
    XUtility::XparseXMLFile (file, &error);

    const auto text = FuzzSupport::toText (data, size);
    const auto damagedLine = XUtility::locateXmlDamage (text);
    // The upper bound is the number of lines, one more than the newlines: for "a\nb" the answer
    // may be 0, 1 or 2.
    check (damagedLine >= 0 && damagedLine <= text.retainCharacters ("\n").length() + 1);

    checkEntityEncoding (text);
    XUtility::XdecodeCarriageReturns (XUtility::XencodeCarriageReturns (XUtility::XencodeXMLEntities (text)));
    return 0;
}
