// One definition document of any kind through the real library manager. The
// first byte picks which of the manager's documents the input stands for; the
// documents loaded before it are empty libraries, so the input is reached.

#include "support/FuzzSupport.h"

#include "model/XDefinitionLibraryManager.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

namespace
{
    class OneDocumentSource final : public XDefinitionDocumentSource
    {
    public:
        OneDocumentSource (juce::String name, juce::String document)
            : fuzzedName (std::move (name)), fuzzedText (std::move (document)) {}

        bool XgetDocumentText (const juce::String& resourceName, juce::String& text) const override
        {
            text = resourceName == fuzzedName
                       ? fuzzedText
                       : juce::String ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TAVRIN>\n"
                                       "<TAVRIN_HEADER XML_TYPE=\"4\"></TAVRIN_HEADER>\n<LIBRARY>\n</LIBRARY>\n</TAVRIN>\n");
            return true;
        }

    private:
        const juce::String fuzzedName, fuzzedText;
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    const auto& documents = XDefinitionLibraryManager::XgetLibraryDocuments();
    const auto& chosen = documents[data[0] % documents.size()];

    OneDocumentSource source (chosen.resourceName, FuzzSupport::toText (data + 1, size - 1));
    XDefinitionLibraryManager manager (source);
    manager.XloadDefinitionLibraries();

    for (int kind = 0; kind < XDefinitionLibraryManager::XnumLibraryKinds; ++kind)
        for (auto identifier : manager.XgetLibraryDefinitionList (kind))
            manager.XgetDefinition (identifier);

    manager.XreleaseDefinitionLibraries();
    return 0;
}
