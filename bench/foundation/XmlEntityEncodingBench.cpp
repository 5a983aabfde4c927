// Entity-encoding a free text on its way to a stream, beside writing the same
// text unencoded (a plain copy): the writer the element writer uses, which
// encodes straight into the stream, and the encoder that returns a new text
// for the callers that keep it. Both write into a memory stream that lends the
// writer its memory, as the buffer in front of a saved file does; the plain
// copy goes into the same stream.

#include "support/PairedTiming.h"

#include "foundation/GrowingMemoryOutputStream.h"
#include "foundation/XXmlText.h"

namespace
{
    // Each timed run writes at least this much, so that short texts are not
    // lost in the clock's own cost.
    constexpr int bytesPerRun = 64 << 10;

    enum TextShape
    {
        plainName,      // most attribute texts: nothing to encode
        nameWithMarks,  // a name holding a few of the five characters
        longText        // a 64 KiB free text, about one character in thirty to encode
    };

    juce::String makeText (TextShape shape)
    {
        switch (shape)
        {
            case plainName:     return "Main hall ceiling speakers, left array 2";
            case nameWithMarks: return "Gain & level <main> \"stage\" zone 4's feed";
            case longText:      break;
        }

        const juce::String paragraph ("Line array for the north balcony; delay <12 ms> & EQ set to \"voice\". "
                                      "The installer's note: keep the limiter at -6 dB > program peak. ");
        const auto paragraphBytes = (int) paragraph.getNumBytesAsUTF8();
        juce::String text;

        for (int bytes = 0; bytes < bytesPerRun; bytes += paragraphBytes)
            text << paragraph;

        return text;
    }

    template <typename WriteEncoded>
    void encodeAndWrite (benchmark::State& state, WriteEncoded&& writeEncoded)
    {
        const auto text = makeText ((TextShape) state.range (0));
        const auto textBytes = (int) text.getNumBytesAsUTF8();
        const int repetitions = juce::jmax (1, bytesPerRun / textBytes);
        XUtility::GrowingMemoryOutputStream out;

        PairedTiming timing (state);

        for (auto _ : state)
        {
            timing.baseline ([&]
            {
                out.reset();

                for (int i = 0; i < repetitions; ++i)
                    XUtility::XwriteStringToStream (text, out);

                benchmark::DoNotOptimize (out.getData());
            });

            timing.measure ([&]
            {
                out.reset();

                for (int i = 0; i < repetitions; ++i)
                    writeEncoded (text, out);

                benchmark::DoNotOptimize (out.getData());
            });
        }

        state.SetBytesProcessed (state.iterations() * (juce::int64) textBytes * repetitions);
        timing.reportThroughput ((double) textBytes * repetitions, benchmark::Counter::kIs1024);
    }

    void xmlEntityEncodingWriter (benchmark::State& state)
    {
        encodeAndWrite (state, [] (const juce::String& text, juce::OutputStream& out)
        {
            XUtility::writeEncodedXmlText (text, out);
        });
    }

    void xmlEntityEncodingToText (benchmark::State& state)
    {
        encodeAndWrite (state, [] (const juce::String& text, juce::OutputStream& out)
        {
            XUtility::XwriteStringToStream (XUtility::XencodeXMLEntities (text), out);
        });
    }
}

BENCHMARK (xmlEntityEncodingWriter)->ArgName ("shape")->Arg (plainName)->Arg (nameWithMarks)->Arg (longText)->UseManualTime();
BENCHMARK (xmlEntityEncodingToText)->ArgName ("shape")->Arg (plainName)->Arg (nameWithMarks)->Arg (longText)->UseManualTime();
