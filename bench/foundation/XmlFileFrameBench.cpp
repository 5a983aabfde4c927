// Reading a large document in the common file frame: the system's parse of
// the file's text, and the header reader, which reads only as far as the
// header element, each beside a pugixml DOM parse of the same bytes.

#include "support/PairedTiming.h"

#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"

#include <pugixml.hpp>

namespace
{
    // A floor, not an exact size: it is checked between devices, so the document passes it by less
    // than one device, plus the closing tags.
    constexpr size_t targetSize = 5 << 20;

    // The element and attribute names of a made-up project-shaped document:
    // devices holding modules holding parameters, each with many attributes.
    namespace Names
    {
        constexpr const char* project = "PROJECT";
        constexpr const char* device = "DEVICE";
        constexpr const char* module = "MODULE";
        constexpr const char* parameter = "PARAMETER";
    }

    // Encodes the values but not the names or the tag, which must already be valid XML. The
    // element stays open until writeElementEnd is called with the same depth and tag.
    void writeElementStart (juce::MemoryOutputStream& out, int depth, const char* tag,
                            std::initializer_list<std::pair<const char*, juce::String>> attributes)
    {
        out << juce::String::repeatedString ("  ", depth) << "<" << tag;

        for (const auto& [name, value] : attributes)
            out << " " << name << "=\"" << XUtility::XencodeXMLEntities (value) << "\"";

        out << ">\n";
    }

    void writeElementEnd (juce::MemoryOutputStream& out, int depth, const char* tag)
    {
        out << juce::String::repeatedString ("  ", depth) << "</" << tag << ">\n";
    }

    /** A file of about 5 MiB in the frame: header, then nested elements. */
    class ProjectShapedFile
    {
    public:
        // Builds the whole document in memory and writes it to disk in one go. A failed write does
        // not throw; it leaves isWritten false, which readFrame checks.
        ProjectShapedFile()
        {
            juce::MemoryOutputStream out;
            XUtility::XwriteXMLFileHeader (out, XUtility::XXmlType::general);
            out << "\n";
            writeElementStart (out, 1, Names::project, { { "NAME", "Convention centre & hall B" },
                                                         { "VERSION", "4_0_0" },
                                                         { "SAMPLE_RATE", "48000" } });

            // The size reached ends the loop, not a device count; d serves to vary the values from
            // device to device.
            for (int d = 0; out.getDataSize() < targetSize; ++d)
            {
                // With d = 613 the ID is 1613, the last two parts of ADDRESS are 613 / 250 = 2 and
                // 613 % 250 = 113, X is 22681 % 2000 = 681 and Y is 32489 % 1500 = 989.
                writeElementStart (out, 2, Names::device, {
                    { "ID", juce::String (1000 + d) }, { "NAME", "Rack " + juce::String (d) + " <stage left>" },
                    { "MODEL", "DVK-4800" }, { "ADDRESS", "10.0." + juce::String (d / 250) + "." + juce::String (d % 250) },
                    { "X", juce::String (d * 37 % 2000) }, { "Y", juce::String (d * 53 % 1500) },
                    { "WIDTH", "160" }, { "HEIGHT", "90" }, { "ROTATION", "0" }, { "LOCKED", "FALSE" },
                    { "COLOR", "FF3A7BD5" }, { "NOTES", "Feeds \"zone\" " + juce::String (d % 12) } });

                for (int m = 0; m < 8; ++m)
                {
                    writeElementStart (out, 3, Names::module, {
                        { "ID", juce::String (m + 1) }, { "DEF_ID", juce::String (200 + m * 3) },
                        { "NAME", "Gain & EQ " + juce::String (m) }, { "X", juce::String (40 + m * 120) },
                        { "Y", juce::String (60 + m * 15) }, { "CHANNELS", "8" }, { "BYPASS", "FALSE" },
                        { "PRESET", "0" } });

                    // Written without the helpers, as no value here needs encoding and the element
                    // closes on its own line. VALUE stays within -600 to 599: d = 100, m = 2, p =
                    // 5 gives 711 % 1200 - 600 = 111.
                    for (int p = 0; p < 8; ++p)
                        out << juce::String::repeatedString ("  ", 4) << "<" << Names::parameter
                            << " ID=\"" << p << "\" VALUE=\"" << (d * 7 + m * 3 + p) % 1200 - 600
                            << "\" MIN=\"-1000\" MAX=\"120\" LABEL=\"Band " << p
                            << "\" LINKED=\"FALSE\"></" << Names::parameter << ">\n";

                    writeElementEnd (out, 3, Names::module);
                }

                writeElementEnd (out, 2, Names::device);
            }

            writeElementEnd (out, 1, Names::project);
            XUtility::XwriteXMLFileFooter (out);
            written = file.getFile().replaceWithData (out.getData(), out.getDataSize());
        }

        juce::File getFile() const { return file.getFile(); }
        bool isWritten() const noexcept { return written; }
        juce::int64 getSize() const { return file.getFile().getSize(); }

    private:
        // Deletes the file on disk when destroyed, so this object has to outlive whoever reads the
        // path from getFile.
        juce::TemporaryFile file { ".xml" };
        bool written = false;
    };

    // Generated on the first call and then shared by both benchmarks, however often the framework
    // calls them; the file goes when the program exits.
    const ProjectShapedFile& getProjectShapedFile()
    {
        static const ProjectShapedFile generated;
        return generated;
    }

    /** The baseline: the file's bytes, parsed by pugixml, and the header's type read. */
    int pugixmlHeaderType (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
            return 0;

        pugi::xml_document document;

        if (! document.load_buffer (bytes.getData(), bytes.getSize()))
            return 0;

        return document.document_element().child (XUtility::XXmlFrame::headerTag)
                       .attribute (XUtility::XXmlFrame::typeAttribute).as_int();
    }

    // Times readDocument, which takes the file and returns whether it succeeded, against the
    // pugixml baseline.
    template <typename ReadDocument>
    void readFrame (benchmark::State& state, ReadDocument&& readDocument)
    {
        // The first call generates the document here, ahead of the timing, so that cost lands in
        // neither side.
        const auto& generated = getProjectShapedFile();
        const auto file = generated.getFile();

        if (! generated.isWritten())
            return HarborlineBench::failBenchmark (state, "cannot write the generated document");

        PairedTiming timing (state);
        bool read = true;
        int baselineType = 0;

        for (auto _ : state)
        {
            timing.baseline ([&] { baselineType = pugixmlHeaderType (file); });
            timing.measure ([&] { read = readDocument (file); });

            // Checked after both timed parts of an iteration, since a reader that gave up early
            // would otherwise pass for a fast one.
            if (! read || baselineType != XUtility::XXmlType::general)
                return HarborlineBench::failBenchmark (state, "the generated document did not read");
        }

        // Counts the whole file even for the header reader, which stops early. A header read in
        // 0.1 ms would show as roughly 50 GiB/s, so compare that case by time, not by throughput.
        state.SetBytesProcessed (state.iterations() * generated.getSize());
        state.counters["file_bytes"] = (double) generated.getSize();
        timing.reportTime();
    }

    void xmlFileFrameParse (benchmark::State& state)
    {
        readFrame (state, [] (const juce::File& file) { return XUtility::XparseXMLFile (file) != nullptr; });
    }

    void xmlFileFrameHeader (benchmark::State& state)
    {
        // The returned type alone decides success; the other three results are needed for the call
        // and then dropped.
        readFrame (state, [] (const juce::File& file)
        {
            juce::String application, version;
            int edition = 0;
            return XUtility::XreadXMLFileHeader (file, application, version, edition) == XUtility::XXmlType::general;
        });
    }
}

// Manual time, because an iteration runs the baseline as well and the loop's wall time would add
// the two together.
BENCHMARK (xmlFileFrameParse)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (xmlFileFrameHeader)->UseManualTime()->Unit (benchmark::kMillisecond);
