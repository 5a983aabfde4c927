/*
 * Checks how XML text is written and how XML files and texts are parsed. On the writing side, the
 * block-wise entity encoders are compared with a simple byte-by-byte encoder kept here, over many
 * lengths, positions and kinds of output stream, and streams that refuse writes show that failures
 * are reported. On the parsing side, small files in a temporary folder show what is accepted and
 * what is refused before the framework's parser sees it, with the error text and the log line of a
 * refusal. Parses that might not return run on another thread with a time limit.
 */
#include "foundation/BufferedOutputStream.h"
#include "foundation/GrowingMemoryOutputStream.h"
#include "foundation/XXmlText.h"

#include "XLogCapture.h"
#include "XNestedXml.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Shared between the test and the worker that parses. Only the flag is atomic: the worker sets
    // it last, so the other two fields may be read only after it has been seen as true.
    struct ParseOutcome
    {
        std::atomic<bool> done { false };
        bool refused = false;
        juce::String error;
    };

    // Parses on a worker and waits at most ten seconds, so that a parser that
    // loops fails the test instead of hanging the run.
    std::shared_ptr<ParseOutcome> parseOnAWorker (const juce::File& file)
    {
        auto outcome = std::make_shared<ParseOutcome>();

        // The thread is detached and may outlive both this function and the test if the parser
        // loops. It therefore holds its own copy of the file and a share in the outcome, not
        // references to locals.
        std::thread ([outcome, file]
        {
            outcome->refused = XUtility::XparseXMLFile (file, &outcome->error) == nullptr;
            outcome->done = true;
        }).detach();

        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        // Looks every 5 ms. When the time runs out, the outcome is returned with the flag still
        // false, and callers must check that before they look at anything else.
        while (! outcome->done && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);

        return outcome;
    }

    std::vector<juce::uint8> bytesOf (const juce::MemoryOutputStream& stream)
    {
        auto* data = static_cast<const juce::uint8*> (stream.getData());
        // Pointers in the braces select the vector's range constructor, so an empty stream gives
        // an empty vector.
        return { data, data + stream.getDataSize() };
    }

    // Accepts a fixed number of writes, then refuses every further one.
    class RefusingStream : public juce::MemoryOutputStream
    {
    public:
        explicit RefusingStream (int writesAccepted) : remaining (writesAccepted) {}

        bool write (const void* data, size_t numBytes) override
        {
            // A refused write stores nothing, so the stream holds exactly the bytes of the
            // accepted ones.
            if (remaining-- <= 0)
                return false;

            return juce::MemoryOutputStream::write (data, numBytes);
        }

    private:
        int remaining;
    };
}

//==============================================================================
TEST (XmlText, WritesTheUtf8BytesOfTheTextAndNothingElse)
{
    struct Case { const char* name; juce::String text; std::vector<juce::uint8> bytes; };
    const Case cases[] = {
        { "line feed stays one byte", "a\nb", { 0x61, 0x0A, 0x62 } },
        { "carriage return is kept", "a\r\n", { 0x61, 0x0D, 0x0A } },
        { "non-ASCII as UTF-8, no BOM", juce::String (juce::CharPointer_UTF8 ("\xc3\xa4")), { 0xC3, 0xA4 } },
        { "empty text writes nothing", juce::String(), {} }
    };

    for (const auto& c : cases)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (XUtility::XwriteStringToStream (c.text, stream)) << c.name;
        EXPECT_EQ (bytesOf (stream), c.bytes) << c.name;
    }
}

TEST (XmlText, ReportsARefusedWrite)
{
    RefusingStream stream (0);
    EXPECT_FALSE (XUtility::XwriteStringToStream ("abc", stream));
    EXPECT_EQ (stream.getDataSize(), 0u);
}

TEST (XmlText, EncodesTheFiveSpecialCharactersAndNothingElse)
{
    struct Case { juce::String text, expected; };
    // Encoding is not idempotent: "&amp;" becomes "&amp;amp;", so a text must be encoded exactly
    // once on its way out. Tabs, line feeds and carriage returns pass unchanged.
    const Case cases[] = {
        { "<\"&'>", "&lt;&quot;&amp;&apos;&gt;" },
        { "&amp;", "&amp;amp;" },
        { "&lt;", "&amp;lt;" },
        { "Tom & \"Jerry\"", "Tom &amp; &quot;Jerry&quot;" },
        { "line\nfeed\ttab\rcr", "line\nfeed\ttab\rcr" },
        { juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f <1>")),
          juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f &lt;1&gt;")) },
        { "", "" }
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XencodeXMLEntities (c.text), c.expected) << "text: " << c.text;
}

namespace
{
    // Byte by byte into a plain buffer: the framework's replace and appends
    // take quadratic time on long texts.
    juce::String encodedByteByByte (const juce::String& text)
    {
        std::string encoded;

        // Going byte by byte is enough for UTF-8: the bytes of a multi-byte character are all 0x80
        // or above, so none of them can be mistaken for one of the five characters. The loop ends
        // at the terminating zero.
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

        return juce::String::fromUTF8 (encoded.data(), (int) encoded.size());
    }
}

TEST (XmlText, EveryCharacterEncodesTheSameAtEveryPlaceInTheBlocks)
{
    // The encoders look at sixteen or 32 bytes at a time and leave the last
    // two blocks' worth or fewer to a byte-by-byte loop: each piece goes at
    // every offset of texts around those lengths, alone and next to a copy of
    // itself, through the writer's blocks of both widths.
    const juce::String pieces[] = {
        "&", "\"", "'", "<", ">", "<\"&'>",
        "\x01", "\t", "\n", "\r", "\x1f", "\x7f", "%", "=", "?", ";", "$", "#", "!", "(", "6",
        juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")),            // two bytes
        juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")),        // three bytes
        juce::String (juce::CharPointer_UTF8 ("\xf0\x9d\x84\x9e"))     // four bytes
    };

    for (const auto& piece : pieces)
    {
        // The lengths lie at and next to multiples of sixteen, where a block ends or a tail
        // begins. They hold for a one-byte piece; doubled or longer pieces make the text longer.
        for (const auto bytes : { 1, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 80, 96, 97, 127, 128 })
        {
            // The piece moves through the text one byte at a time. With 17 bytes and position 16
            // it follows sixteen plain letters and so is the first byte of the second block.
            for (int at = 0; at < bytes; ++at)
            {
                for (const auto& inserted : { piece, piece + piece, piece + "a" + piece })
                {
                    const auto text = juce::String::repeatedString ("a", at) + inserted
                                    + juce::String::repeatedString ("z", bytes - at - 1);
                    // Both widths are requested by name, so the sixteen-byte path is run even
                    // where the widest blocks have 32 bytes.
                    for (const auto blocks : { XUtility::EntityBlocks::widest, XUtility::EntityBlocks::sixteenBytes })
                    {
                        juce::MemoryOutputStream written;
                        ASSERT_TRUE (XUtility::writeEncodedXmlText (text, written, blocks));
                        EXPECT_EQ (written.toString(), encodedByteByByte (text)) << "text: " << text;
                    }

                    EXPECT_EQ (XUtility::XencodeXMLEntities (text), encodedByteByByte (text)) << "text: " << text;
                    // The quick test must say yes exactly when encoding would change the text: a
                    // wrong no would let a special character through unencoded.
                    EXPECT_EQ (XUtility::needsEntityEncoding (text), text != encodedByteByByte (text)) << "text: " << text;
                }
            }
        }
    }
}

TEST (XmlText, TheStreamingEncoderWritesWhatTheEncoderGivesAtEveryLengthAndPosition)
{
    // The writer works on blocks of sixteen or 32 bytes with a plain tail and
    // a buffer it empties every 8 KiB: every length around those edges, with
    // the five characters and multi-byte characters at every position, and
    // long texts of plain runs and of entities alone across many emptyings.
    const auto reference = encodedByteByByte;

    const juce::String pieces[] = { "a", "<", "&", "\"", "'", ">", juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), "z" };
    // The fixed seed gives the same texts in each run, so a reported length and variant can be
    // reproduced.
    juce::Random random (117);

    for (int length = 0; length < 200; ++length)
    {
        // Variant 0 is plain text without anything to encode; the other three are random mixtures
        // drawn from the pieces.
        for (int variant = 0; variant < 4; ++variant)
        {
            juce::String text;

            for (int i = 0; i < length; ++i)
                text << (variant == 0 ? juce::String ("x") : pieces[random.nextInt ((int) std::size (pieces))]);

            for (const auto blocks : { XUtility::EntityBlocks::widest, XUtility::EntityBlocks::sixteenBytes })
            {
                juce::MemoryOutputStream written;
                ASSERT_TRUE (XUtility::writeEncodedXmlText (text, written, blocks));
                EXPECT_EQ (written.toString(), reference (text)) << "length " << length << ", variant " << variant;
            }

            EXPECT_EQ (XUtility::XencodeXMLEntities (text), reference (text)) << "length " << length << ", variant " << variant;
        }
    }

    // The second text turns each 5 characters into 25 bytes, 75025 in all, and so fills 8 KiB more
    // than nine times. The third gives 7 bytes for each repeat, 35021 in all. Neither 25 nor 7
    // divides 8192, so the emptyings fall at different places within the entities.
    const juce::String longTexts[] = {
        juce::String::repeatedString ("Gain & level <main> \"stage\" zone 4's feed. ", 2000),
        juce::String::repeatedString ("<\"&'>", 3001),
        juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac<")), 5003)
    };

    for (const auto& longText : longTexts)
    {
        for (const auto blocks : { XUtility::EntityBlocks::widest, XUtility::EntityBlocks::sixteenBytes })
        {
            juce::MemoryOutputStream written;
            ASSERT_TRUE (XUtility::writeEncodedXmlText (longText, written, blocks));
            EXPECT_EQ (written.toString(), reference (longText)) << longText.substring (0, 12);
        }
    }
}

TEST (XmlText, TheEncoderWritesTheSameIntoTheMemoryAStreamLends)
{
    // Texts of a few hundred bytes are encoded into the stream's own memory
    // when it lends it: into a growing memory stream, and into buffers in
    // front of another stream whose room ends at every place of the encoded
    // text (a buffer too small to lend takes the stack path), with the five
    // characters at the text's ends, next to each other and spread.
    const juce::String pieces[] = { "a", "<", "&", "\"", "'", ">", juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), "z" };
    juce::Random random (71);
    std::vector<juce::String> texts;

    // These lengths include the ones directly around 256 characters and some well above it.
    for (const auto length : { 255, 256, 257, 300, 511, 700 })
    {
        // Two characters fewer in the middle leave room for the special ones at both ends. At 255
        // characters the encoded text has 5 + 253 + 4 = 262 bytes.
        texts.push_back ("&" + juce::String::repeatedString ("x", length - 2) + ">");
        // At 255 this is 51 repeats, which grow from 255 to 1275 bytes: a text in which each
        // character expands.
        texts.push_back (juce::String::repeatedString ("<\"&'>", length / 5));

        juce::String mixed;

        for (int i = 0; i < length; ++i)
            mixed << pieces[random.nextInt ((int) std::size (pieces))];

        texts.push_back (mixed);
    }

    for (const auto& text : texts)
    {
        const auto expected = encodedByteByByte (text);

        for (const auto blocks : { XUtility::EntityBlocks::widest, XUtility::EntityBlocks::sixteenBytes })
        {
            XUtility::GrowingMemoryOutputStream grown;
            ASSERT_TRUE (XUtility::writeEncodedXmlText (text, grown, blocks));
            EXPECT_EQ (juce::String::fromUTF8 (grown.getData(), (int) grown.getDataSize()), expected)
                << "growing, text: " << text.substring (0, 12) << ", " << text.length() << " characters";

            // Changing the size by one byte at a time moves the end of the buffer through the
            // encoded text, so it falls inside entities as well as between them.
            for (size_t bufferSize = 200; bufferSize <= 520; ++bufferSize)
            {
                juce::MemoryOutputStream file;

                {
                    // The inner scope ends the buffered stream before the file is compared.
                    // Nothing here flushes it, so whatever is still in the buffer has to reach the
                    // file when the stream is destroyed.
                    XUtility::BufferedOutputStream buffered (file, bufferSize);
                    // One byte in front means that the encoder does not start at the beginning of
                    // the buffer. It also shows whether bytes already waiting there are kept and
                    // stay ahead of the text.
                    ASSERT_TRUE (buffered.write ("|", 1));
                    ASSERT_TRUE (XUtility::writeEncodedXmlText (text, buffered, blocks));
                }

                EXPECT_EQ (file.toString(), "|" + expected)
                    << "buffer " << bufferSize << ", text: " << text.substring (0, 12) << ", " << text.length() << " characters";
            }
        }
    }
}

TEST (XmlText, TheEncoderReportsAStreamThatRefusesWhatItLent)
{
    // The encoded text has 400 times 9, or 3600 bytes, against a buffer of 300. The file takes one
    // write and refuses the next, and that refusal must come back through the buffer as a false
    // result of the encoder.
    RefusingStream file (1);
    XUtility::BufferedOutputStream buffered (file, 300);
    const auto text = juce::String::repeatedString ("<a>", 400);

    EXPECT_FALSE (XUtility::writeEncodedXmlText (text, buffered));
    // How much arrives with the accepted write is left open, but it must be the beginning of the
    // right text. All of it is ASCII, so bytes and characters count alike.
    EXPECT_EQ (file.toString(), encodedByteByByte (text).substring (0, (int) file.getDataSize()));
}

TEST (XmlText, PiecesReachTheStreamInOneWriteUnlessTooLongTogether)
{
    struct CountingStream : juce::MemoryOutputStream
    {
        // Counts the calls that reach the stream, which shows whether the pieces were gathered
        // first or handed over one by one.
        bool write (const void* data, size_t numBytes) override { ++writes; return juce::MemoryOutputStream::write (data, numBytes); }
        int writes = 0;
    };

    // The stack buffer holds 512 bytes: the key and quote take 5 of them.
    struct Case { const char* name; juce::String value; int writes; };
    // A value of 507 bytes makes 512 with the other two pieces and still goes out in one write.
    // With 508 the total is 513, and each of the three pieces is written separately.
    const Case cases[] = {
        { "short", "short", 1 },
        { "empty", "", 1 },
        { "filling the buffer", juce::String::repeatedString ("v", 507), 1 },
        { "one byte over", juce::String::repeatedString ("v", 508), 3 },
        { "long", juce::String::repeatedString ("<value>", 200), 3 },
    };

    for (const auto& c : cases)
    {
        CountingStream stream;
        // The last piece is given a length of 1 on a longer text: only the quote may be written,
        // and an "xyz" in the result would mean that the length was ignored.
        EXPECT_TRUE (XUtility::writeToStream (stream, " V=\"", c.value, XUtility::TextPiece ("\"xyz", 1))) << c.name;
        EXPECT_EQ (stream.writes, c.writes) << c.name;
        EXPECT_EQ (stream.toString(), " V=\"" + c.value + "\"") << c.name;
    }
}

TEST (XmlText, PiecesOfEveryShortLengthArriveWholeAndInOrder)
{
    // Short pieces are copied by size class (up to 3, 4 to 7, 8 to 16 bytes,
    // longer): each length between distinct pieces, at every offset of the
    // gathered buffer up to a word.
    const std::string source = "0123456789abcdefghijklmnopqrstuvwxyz";

    // Lengths 0 to 20 cover each size class with its edges and some longer pieces. The piece is
    // taken from a longer source, so copying too many bytes would bring in letters that the
    // comparison catches.
    for (size_t length = 0; length <= 20; ++length)
    {
        for (size_t offset = 0; offset <= 8; ++offset)
        {
            // The lead shifts where the piece lands in the gathered buffer. It also shows that
            // these pieces are written as they are, since '<' is not encoded here.
            const std::string lead (offset, '<');
            const auto piece = source.substr (0, length);
            juce::MemoryOutputStream stream;
            ASSERT_TRUE (XUtility::writeToStream (stream, lead.c_str(), XUtility::TextPiece (source.data(), length), ">|"));
            EXPECT_EQ (stream.toString().toStdString(), lead + piece + ">|") << "length " << length << ", offset " << offset;
        }
    }
}

TEST (XmlText, EncodedTextReadsBackThroughTheParser)
{
    // Contains something that already looks like an entity. Its ampersand is encoded again, so the
    // parser gives back the five typed characters and not a single '&'.
    const juce::String text ("a<b>&c\"d'e &amp; f");
    const auto xml = juce::parseXML ("<E V=\"" + XUtility::XencodeXMLEntities (text) + "\"/>");

    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("V"), text);
}

TEST (XmlText, CarriageReturnEscapeRoundTrips)
{
    // Only the carriage return is replaced, by a backslash and the letter r; the line feed stays a
    // real one.
    EXPECT_EQ (XUtility::XencodeCarriageReturns ("\r\n"), "\\r\n");
    EXPECT_EQ (XUtility::XdecodeCarriageReturns ("\\r\n"), "\r\n");

    const juce::String script ("line 1\r\nline 2\r\n\r\nend\n");
    EXPECT_FALSE (XUtility::XencodeCarriageReturns (script).containsChar ('\r'));
    EXPECT_EQ (XUtility::XdecodeCarriageReturns (XUtility::XencodeCarriageReturns (script)), script);
}

TEST (XmlText, DecodingTurnsATypedBackslashRIntoACarriageReturn)
{
    // Backslashes are not escaped, so this text does not survive a round trip.
    EXPECT_EQ (XUtility::XdecodeCarriageReturns ("C:\\root"), "C:\root");
    // A backslash passes through unchanged, so a typed backslash and r, and a real carriage
    // return, both end up as the same two characters. Decoding cannot tell them apart and gives
    // the carriage return for both.
    EXPECT_EQ (XUtility::XencodeCarriageReturns ("C:\\root"), "C:\\root");
}

//==============================================================================
TEST (XmlFileParsing, ParsesTheFileText)
{
    XTemporaryFolder scratch;
    const auto file = scratch.writeFile ("plain.xml", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
                                                      "<ROOT A=\"x &amp; y\"><CHILD/></ROOT>");
    // Starting with some text shows that a successful parse clears the error of an earlier call.
    juce::String error ("unchanged");
    const auto xml = XUtility::XparseXMLFile (file, &error);

    ASSERT_NE (xml, nullptr) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (xml->getTagName(), "ROOT");
    EXPECT_EQ (xml->getStringAttribute ("A"), "x & y");
    EXPECT_NE (xml->getChildByName ("CHILD"), nullptr);
}

TEST (XmlFileParsing, SkipsAUtf8ByteOrderMark)
{
    XTemporaryFolder scratch;
    // The first three bytes are the mark; were they handed on as text, something would stand
    // before the document element.
    const auto file = scratch.writeFile ("bom.xml", juce::String (juce::CharPointer_UTF8 ("\xef\xbb\xbf<ROOT/>")));
    const auto xml = XUtility::XparseXMLFile (file);

    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ROOT");
}

TEST (XmlFileParsing, ReadsBytesThatAreNoUtf8AsReplacementCharacters)
{
    // Overlong and surrogate forms must not reach the parser as the characters they imitate.
    XTemporaryFolder scratch;
    // C0 80 is an overlong form of the zero character, and ED A0 80 encodes a surrogate, which
    // UTF-8 does not allow.
    const std::string bytes = "<ROOT A=\"x\xc0\x80y\" B=\"\xed\xa0\x80\"/>";
    const auto file = scratch.getFolder().getChildFile ("bad.xml");
    // Written as raw bytes, so that the invalid sequences reach the file exactly as they stand.
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    const auto xml = XUtility::XparseXMLFile (file);

    ASSERT_NE (xml, nullptr);
    // Each invalid byte becomes a replacement character of its own, EF BF BD in UTF-8: two for the
    // overlong pair, three for the surrogate.
    EXPECT_EQ (xml->getStringAttribute ("A"), juce::String (juce::CharPointer_UTF8 ("x\xef\xbf\xbd\xef\xbf\xbdy")));
    EXPECT_EQ (xml->getStringAttribute ("B"), juce::String (juce::CharPointer_UTF8 ("\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd")));
}

TEST (XmlFileParsing, GivesNullWithAReasonForWhatIsNotAnXmlFile)
{
    XTemporaryFolder scratch;
    struct Case { const char* name; juce::File file; };
    const Case cases[] = {
        { "empty path", juce::File() },
        { "missing file", scratch.getFolder().getChildFile ("missing.xml") },
        { "folder", scratch.getFolder() },
        { "empty file", scratch.writeFile ("empty.xml", "") },
        { "malformed", scratch.writeFile ("bad.xml", "<ROOT><OPEN></ROOT>") },
        { "not XML", scratch.writeFile ("text.xml", "just some words") }
    };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (XUtility::XparseXMLFile (c.file, &error), nullptr) << c.name;
        EXPECT_TRUE (error.isNotEmpty()) << c.name;
        // The error argument is optional, so the failure paths must also work without one.
        EXPECT_EQ (XUtility::XparseXMLFile (c.file), nullptr) << c.name << " (no error text wanted)";
    }
}

TEST (XmlFileParsing, NeverReadsAFileNamedByTheDocumentType)
{
    XTemporaryFolder scratch;
    const auto secret = scratch.writeFile ("secret.dtd", "<!ENTITY leak \"TOP-SECRET\">");

    struct Case { const char* name; juce::String doctype; bool parsed; };
    // The first two name the outside file only in the document type: they parse, but without its
    // contents. The third declares an entity inside the brackets, and such a declaration is
    // refused altogether.
    const Case cases[] = {
        { "DOCTYPE SYSTEM, sibling file", "<!DOCTYPE ROOT SYSTEM \"secret.dtd\">", true },
        { "DOCTYPE SYSTEM, absolute path", "<!DOCTYPE ROOT SYSTEM \"" + secret.getFullPathName() + "\">", true },
        { "external parameter entity", "<!DOCTYPE ROOT [ <!ENTITY % ext SYSTEM \"secret.dtd\"> %ext; ]>", false }
    };

    for (const auto& c : cases)
    {
        const auto file = scratch.writeFile ("hostile.xml", "<?xml version=\"1.0\"?>\n" + c.doctype
                                                              + "\n<ROOT A=\"&leak;\">&leak;</ROOT>");

        // The framework's file parser does follow the path: the fixture is a real threat.
        const auto viaFile = juce::XmlDocument (file).getDocumentElement();
        // If the framework stopped following the path, the checks below would pass without proving
        // anything, so the fixture is tested first.
        ASSERT_NE (viaFile, nullptr) << c.name;
        ASSERT_EQ (viaFile->getStringAttribute ("A"), "TOP-SECRET") << c.name << ": fixture does not reach the file";

        juce::String error;
        const auto xml = XUtility::XparseXMLFile (file, &error);

        if (! c.parsed)
        {
            EXPECT_EQ (xml, nullptr) << c.name;
            EXPECT_TRUE (error.contains ("entity")) << c.name << ": " << error;
            continue;
        }

        ASSERT_NE (xml, nullptr) << c.name << ": " << error;
        EXPECT_EQ (xml->getTagName(), "ROOT") << c.name;
        EXPECT_FALSE (xml->getStringAttribute ("A").contains ("TOP-SECRET")) << c.name;
        // The whole tree is written out and searched as well, because the entity also stands in
        // the element's text, which the attribute check does not reach.
        EXPECT_FALSE (xml->toString().contains ("TOP-SECRET")) << c.name;
    }
}

TEST (XmlFileParsing, RefusesEntityDeclarationsInsteadOfLoopingOnThem)
{
    XTemporaryFolder scratch;

    // Two entities, one built from the other: enough to hang the framework's expansion.
    const auto nested = scratch.writeFile ("nested.xml", "<!DOCTYPE R [ <!ENTITY a \"aa\"> "
                                                         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"> ]>\n"
                                                         "<R A=\"&b;\"/>");
    const auto lowerCase = scratch.writeFile ("lower.xml", "<!DOCTYPE R [ <!entity a \"x\"> ]><R A=\"&a;\"/>");

    // The second file has the keyword in lower case and must be refused all the same.
    for (const auto& file : { nested, lowerCase })
    {
        const auto outcome = parseOnAWorker (file);

        // This must be fatal and come first: while the worker is still running, the other fields
        // may not be read.
        ASSERT_TRUE (outcome->done) << file.getFileName() << ": parser did not return";
        EXPECT_TRUE (outcome->refused) << file.getFileName();
        EXPECT_TRUE (outcome->error.contains ("entity")) << file.getFileName() << ": " << outcome->error;
    }
}

TEST (XmlFileParsing, RefusesTextTheFrameworkParserWouldLoopOnOrReadBeyond)
{
    XTemporaryFolder scratch;

    struct Case { const char* name; const char* text; const char* reasonPart; };
    const Case cases[] = {
        // Before text, the framework steps back over the instruction it skipped, forever.
        { "instruction before text", "<R><?pi?>text</R>", "processing instruction" },
        { "instruction before a reference", "<R>\n<?pi?> &amp;</R>", "processing instruction" },
        // The framework steps over the end of the text after a cut hexadecimal reference.
        { "reference cut at the end", "<R>&#x", "character reference" },
    };

    for (const auto& c : cases)
    {
        // On a worker again, because a case that slips past the check would loop and not just give
        // a wrong result.
        const auto outcome = parseOnAWorker (scratch.writeFile ("case.xml", c.text));

        ASSERT_TRUE (outcome->done) << c.name << ": parser did not return";
        EXPECT_TRUE (outcome->refused) << c.name;
        EXPECT_TRUE (outcome->error.contains (c.reasonPart)) << c.name << ": " << outcome->error;
    }

    // The position decides: the same instruction is refused inside an element, before text, but
    // accepted ahead of the root.
    const auto instructionBeforeElement = XUtility::XparseXMLFile (scratch.writeFile ("ok.xml", "<?pi?><R><A/></R>"));
    EXPECT_NE (instructionBeforeElement, nullptr) << "instructions before the document element stay accepted";
}

TEST (XmlFileParsing, AcceptsADocumentTypeWithoutEntitiesAndEntityTextOutsideOne)
{
    XTemporaryFolder scratch;
    const auto doctype = scratch.writeFile ("doctype.xml", "<!DOCTYPE ROOT>\n<ROOT A=\"x &amp; y\"/>");
    // Here the declaration is only escaped text in an attribute value, with no '<' of its own in
    // the file. It must come back as text and not lead to a refusal.
    const auto text = scratch.writeFile ("text.xml", "<ROOT A=\"&lt;!ENTITY a &quot;b&quot;&gt;\"/>");

    const auto withDoctype = XUtility::XparseXMLFile (doctype);
    ASSERT_NE (withDoctype, nullptr);
    EXPECT_EQ (withDoctype->getStringAttribute ("A"), "x & y");

    const auto withText = XUtility::XparseXMLFile (text);
    ASSERT_NE (withText, nullptr);
    EXPECT_EQ (withText->getStringAttribute ("A"), "<!ENTITY a \"b\">");
}

TEST (XmlFileParsing, RefusesDeepNestingBeforeParsingAndLogsTheRefusal)
{
    XTemporaryFolder scratch;
    const auto depthBound = XUtility::maxXmlElementDepth;

    // From one level above the bound up to depths far beyond it; the answer and its wording are
    // the same for all three.
    for (const int depth : { depthBound + 1, 30000, 100000 })
    {
        const auto file = scratch.writeFile ("deep.xml", makeNestedElements ("a", depth));
        XLogCapture log (1);
        juce::String error;

        EXPECT_EQ (XUtility::XparseXMLFile (file, &error), nullptr) << depth;
        // The caller's error puts the reason before the path, the log line puts the path before
        // the reason. Both wordings are compared in full, so a change to either shows here.
        EXPECT_EQ (error, "elements nested deeper than 256: " + file.getFullPathName()) << depth;
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XUtility::XparseXMLFile: refused " + file.getFullPathName()
                                                         + ": elements nested deeper than 256")) << depth;
    }
}

TEST (XmlFileParsing, ParsesAFileNestedExactlyToTheBound)
{
    XTemporaryFolder scratch;
    // Two things must not be counted: the open tags inside the comment and the self-closing leaf
    // below the deepest element. The "/>" in the leaf's value must not be taken for the end of its
    // tag either.
    const auto file = scratch.writeFile ("bound.xml", "<?xml version=\"1.0\"?>\n<!-- <a><a><a> -->"
                                                      + makeNestedElements ("a", XUtility::maxXmlElementDepth,
                                                                            "<leaf v=\"/>\"/>"));
    XLogCapture log (1);
    juce::String error;
    const auto root = XUtility::XparseXMLFile (file, &error);

    ASSERT_NE (root, nullptr) << error;
    const juce::XmlElement* element = root.get();
    int depth = 1;

    // Goes down the first children. It starts at 1 on the root, reaches 256 on the innermost "a"
    // and 257 on the leaf, where it stops.
    for (; element->getFirstChildElement() != nullptr && element->getTagName() == "a"; ++depth)
        element = element->getFirstChildElement();

    EXPECT_EQ (depth, XUtility::maxXmlElementDepth + 1) << "the self-closing leaf sits below the deepest element";
    EXPECT_EQ (element->getStringAttribute ("v"), "/>");
    EXPECT_TRUE (log.getMessages().isEmpty());
}

TEST (XmlFileParsing, RefusesAFileAboveTheSizeBoundWithoutReadingIt)
{
    XTemporaryFolder scratch;
    const auto file = scratch.writeFile ("huge.xml", "<ROOT/>");

    // A sparse file: its size is real, its blocks are never written.
    std::filesystem::resize_file (file.getFullPathName().toStdString(),
                                  (std::uintmax_t) XUtility::maxXmlTextBytes + 1);
    // Makes sure that the file system really reports the enlarged size, one byte above the bound
    // of 268435456 bytes, or 256 MiB.
    ASSERT_EQ (file.getSize(), XUtility::maxXmlTextBytes + 1);

    XLogCapture log (1);
    juce::String error;
    EXPECT_EQ (XUtility::XparseXMLFile (file, &error), nullptr);
    EXPECT_EQ (error, "larger than 268435456 bytes: " + file.getFullPathName());
    EXPECT_EQ (log.getMessages(), juce::StringArray ("XUtility::XparseXMLFile: refused " + file.getFullPathName()
                                                     + ": larger than 268435456 bytes"));
}

TEST (XmlFileParsing, NeverOpensWhatIsNoRegularFileForReading)
{
    XTemporaryFolder scratch;

    // A FIFO would hold the read until a writer came; /dev/zero would fill the memory.
    const auto fifo = scratch.getFolder().getChildFile ("Settings.xml");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zeros = scratch.getFolder().getChildFile ("Zeros.xml");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zeros, true));

    // The second is a symbolic link, so the check has to look at what the link leads to, and not
    // just at the entry in the folder.
    for (const auto& file : { fifo, zeros })
    {
        // Runs on another thread so that a parse that blocks is noticed after five seconds. The
        // error text is returned by value along with the result, so nothing is shared with the
        // test.
        auto parsing = std::async (std::launch::async, [file]
        {
            juce::String error;
            const bool parsed = XUtility::XparseXMLFile (file, &error) != nullptr;
            return std::make_pair (parsed, error);
        });

        const bool ended = parsing.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
        EXPECT_TRUE (ended) << file.getFileName() << ": the parse waited on it";

        // A read left waiting for a writer is let go: a writer comes and leaves at once.
        if (! ended && file == fifo)
            ::close (::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK));

        // Waits for the thread to finish, however long that takes. This is why a reader stuck on
        // the FIFO is released first; opening without blocking keeps the test itself from waiting
        // if no reader is there.
        const auto [parsed, error] = parsing.get();
        EXPECT_FALSE (parsed) << file.getFileName();
        // The message names the path as it was given, for the link too, and not the target of the
        // link.
        EXPECT_EQ (error, "not a file: " + file.getFullPathName()) << file.getFileName();
    }
}

TEST (XmlTextParsing, AppliesTheRulesOfFilesToTextAndLogsNothing)
{
    // In place before the first parse and kept to the end, so it would catch a message from the
    // refusals as well as from the successful parse. Unlike the file parser, the text parser
    // leaves the logging to its caller.
    XLogCapture log (4);

    struct Case { const char* name; juce::String text; const char* reasonPart; };
    const Case cases[] = {
        { "deep nesting",         makeNestedElements ("a", 100000), "nested deeper than 256" },
        { "entity declarations",  "<!DOCTYPE R [ <!ENTITY a \"x\"> ]><R A=\"&a;\"/>", "entity" },
        { "markup it cannot follow", "<R>a & b</R>", "'&'" },
        { "unclosed elements",    "<R><A>", "" },
        { "empty",                "", "" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (XUtility::parseXmlText (c.text, &error), nullptr) << c.name;
        EXPECT_TRUE (error.isNotEmpty()) << c.name;
        // Where the case gives no part of a reason, only the check above counts: there must be
        // some error text, whatever its wording.
        EXPECT_TRUE (error.contains (c.reasonPart)) << c.name << ": " << error;
    }

    juce::String error ("unchanged");
    // A text exactly at the bound is accepted, just as a file is, and the earlier contents of the
    // error are cleared.
    const auto root = XUtility::parseXmlText (makeNestedElements ("a", XUtility::maxXmlElementDepth), &error);
    ASSERT_NE (root, nullptr) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
}
