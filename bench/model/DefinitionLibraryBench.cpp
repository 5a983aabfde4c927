// Start-up loading of the definition libraries through the real manager: a
// generated DSP-module library of 2,000 definitions with 20 parameters each,
// per definition, beside the bare parse of the same document text.

#include "support/PairedTiming.h"

#include "model/XDefinitionLibraryManager.h"
#include "model/XDefinitionKeyTables.h"
#include "model/XDefinitionXMLNames.h"
#include "foundation/XXmlFileHeader.h"

namespace
{
    constexpr int definitionCount = 2000;
    constexpr int parametersPerDefinition = 20;

    namespace A = XDefinitionXMLNames::Attributes;
    namespace E = XDefinitionXMLNames::Elements;

    // The key's text already holds everything up to the opening quote, so the value and the
    // closing quote are all that is added. Like the overload below, it encodes nothing: values
    // must be free of XML's special characters.
    juce::String attribute (const XObjectXMLKey& key, const juce::String& value)
    {
        return key.key + value + "\"";
    }

    juce::String attribute (const juce::String& name, const juce::String& value)
    {
        return " " + name + "=\"" + value + "\"";
    }

    // The attributes text must bring its own leading space, as both attribute overloads do.
    // Without children the element still gets a separate end tag.
    juce::String element (const char* tag, const juce::String& attributes, const juce::String& children = {})
    {
        return "<" + juce::String (tag) + attributes + ">" + children + "</" + tag + ">";
    }

    /** A library document of DSP modules, each with an IO layout, a cost and
        its parameters; every fifth parameter maps its values to texts. */
    juce::String makeDspLibraryText()
    {
        // Attribute names come from the model's own key tables, so the generated text follows them
        // if they change. The code below needs two connectivity keys and at least four value text
        // keys.
        const auto& valueTexts = XDefinitionKeys::XgetValueTextKeys();
        const auto& connectivity = XDefinitionKeys::XgetConnectivityKeys();
        juce::MemoryOutputStream body;

        // IDs run from 1 to 2000 without a repeat, so the number of loaded definitions can be
        // compared with definitionCount afterwards.
        for (int d = 1; d <= definitionCount; ++d)
        {
            juce::String children;
            children << element (E::io, attribute (connectivity[0], "2") + attribute (connectivity[1], "2")
                                            + attribute (A::inputs1To64, "TRUE"))
                     << element (E::dspDravikMips, attribute (A::mipsBase, "10") + attribute (A::mipsFirstChannel, "5")
                                                       + attribute (A::mipsAdditionalChannel, "2")
                                                       + attribute (A::memoryBase, "4 0 16"));

            // Parameter IDs start again at 0 in each definition; they are unique within it, not
            // across the library.
            for (int p = 0; p < parametersPerDefinition; ++p)
            {
                auto attributes = attribute (A::id, juce::String (p)) + attribute (A::name, "Parameter " + juce::String (p))
                                + attribute (A::description, "Band " + juce::String (p) + " level")
                                + attribute (A::valueType, "0") + attribute (A::defaultValue, "0")
                                + attribute (A::unit, "dB") + attribute (A::precision, "1");

                // True for p = 0, 5, 10 and 15, so 4 of the 20 parameters carry texts, 8,000 in
                // the whole document. Their range of 0 to 3 matches the four texts written below.
                if (p % 5 == 0)
                {
                    attributes << attribute (A::minimum, "0") << attribute (A::maximum, "3") << attribute (A::mapStrings, "TRUE");

                    for (int v = 0; v < 4; ++v)
                        attributes << attribute (valueTexts[(size_t) v], "Choice " + juce::String (v));
                }
                else
                {
                    attributes << attribute (A::minimum, "-1000") << attribute (A::maximum, "120") << attribute (A::step, "1");
                }

                children << element (E::dspParameter, attributes);
            }

            body << "\n" << element (E::definition, attribute (A::id, juce::String (d))
                                                        + attribute (A::name, "Module " + juce::String (d))
                                                        + attribute (A::description, "Generated module " + juce::String (d))
                                                        + attribute (A::supportedProcessors, "(SHARC_2)"),
                                     children);
        }

        return juce::String (XUtility::XXmlFrame::declaration) + "\n<" + XUtility::XXmlFrame::rootTag + ">\n<"
             + XUtility::XXmlFrame::headerTag + attribute (XUtility::XXmlFrame::typeAttribute, "4") + "></"
             + XUtility::XXmlFrame::headerTag + ">\n" + element (E::library, {}, body.toString() + "\n")
             + "\n</" + XUtility::XXmlFrame::rootTag + ">\n";
    }

    /** The generated DSP document; every other library document is an empty library. */
    class GeneratedDocuments final : public XDefinitionDocumentSource
    {
    public:
        explicit GeneratedDocuments (juce::String dspText) : dspDocument (std::move (dspText)) {}

        // Never reports a missing document: a name other than the DSP one gets the empty library,
        // so the load has a well-formed text for it.
        bool XgetDocumentText (const juce::String& resourceName, juce::String& text) const override
        {
            text = resourceName == dspResourceName() ? dspDocument : emptyLibrary;
            return true;
        }

        // Finds the name in the manager's own document list by kind, so the benchmark does not
        // repeat it. The search runs again on each XgetDocumentText call, a small cost inside the
        // measured load.
        static juce::String dspResourceName()
        {
            for (const auto& document : XDefinitionLibraryManager::XgetLibraryDocuments())
                if (document.kind == XDefinitionLibraryManager::XkindDSP)
                    return document.resourceName;

            return {};
        }

    private:
        const juce::String dspDocument;
        // Holds just the root and an empty library element, with neither a declaration nor a
        // header.
        const juce::String emptyLibrary { juce::String ("<") + XUtility::XXmlFrame::rootTag + "><" + E::library
                                          + "></" + E::library + "></" + XUtility::XXmlFrame::rootTag + ">" };
    };

    void definitionLibraryLoad (benchmark::State& state)
    {
        // Built before the timing starts, and declared before the manager that is given it, so it
        // is destroyed after the manager.
        const GeneratedDocuments documents (makeDspLibraryText());
        juce::String dspText;
        // Fetched through the same source the manager uses, so the baseline parses exactly the
        // text the load receives.
        documents.XgetDocumentText (GeneratedDocuments::dspResourceName(), dspText);

        XDefinitionLibraryManager manager (documents);
        PairedTiming timing (state);
        bool parsed = true;

        for (auto _ : state)
        {
            // Outside both timed parts: each load starts from a released manager, and freeing the
            // previous 2,000 definitions is not counted.
            manager.XreleaseDefinitionLibraries();

            // The parsed tree is a temporary that dies within the lambda, so the baseline includes
            // freeing it.
            timing.baseline ([&] { parsed = juce::XmlDocument (dspText).getDocumentElement() != nullptr; });

            // The user's own protocol file is not there: loading ends false after the documents.
            timing.measure ([&] { manager.XloadDefinitionLibraries(); });

            // The load's own result cannot tell success here, so the definition count does:
            // anything but exactly 2,000 ends the benchmark as failed.
            if (! parsed || manager.XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindDSP).size() != definitionCount)
                return HarborlineBench::failBenchmark (state, "the generated library did not load whole");
        }

        manager.XreleaseDefinitionLibraries();

        state.SetItemsProcessed (state.iterations() * definitionCount);
        // Rate and invert together give seconds per definition: a load of 100 ms over 2,000
        // definitions shows as 50 microseconds. The iterations are multiplied in because the rate
        // divides by the time of all of them.
        state.counters["per_definition"] = benchmark::Counter ((double) definitionCount * (double) state.iterations(),
                                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["document_bytes"] = (double) dspText.getNumBytesAsUTF8();
        timing.reportTime();
    }
}

BENCHMARK (definitionLibraryLoad)->UseManualTime()->Unit (benchmark::kMillisecond);
